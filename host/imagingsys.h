// The imaging system as the trying host opens it, and the export device
// contexts its jobs draw into: the output processor for a file is the one
// the imaging system's type choice (slot 116) picks by the file's extension.
#pragma once

#include <string>

#include "ima.h"

namespace zrhost {

// zrimag32, loaded by name and opened with the host's profile; closed and
// freed when it goes.
class ImagingSystem {
 public:
  explicit ImagingSystem(const char *job) : job_(job) {}
  ~ImagingSystem();
  ImagingSystem(const ImagingSystem &) = delete;
  ImagingSystem &operator=(const ImagingSystem &) = delete;
  // False after one line on standard error.
  bool Open();
  // The processor's descriptor (slot 2); false when it does not bind.
  bool Descriptor(int index, OpDescriptor *out);
  const char *job() const { return job_; }
  IMA_TABLE ima{};

 private:
  const char *job_;
  HMODULE module_ = nullptr;
  bool open_ = false;
};

// A picture's size "WxH", each from 1 to 16384 pixels; false when the text
// is not one.
bool PictureSize(const std::string &text, int *width, int *height);
constexpr const char *kPictureSizeRule = "--size takes WxH, each 1 to 16384: ";

// A white bitmap device context of width x height pixels, made on the
// screen's; freed when it goes.
class BitmapPicture {
 public:
  BitmapPicture(ImagingSystem &imaging, int width, int height);
  ~BitmapPicture();
  BitmapPicture(const BitmapPicture &) = delete;
  BitmapPicture &operator=(const BitmapPicture &) = delete;
  // Null after one line on standard error.
  IMA_ZDC zdc() const { return old_ ? zdc_ : nullptr; }
  // Saves the picture; false after one line on standard error.
  bool Save(const std::string &png);

 private:
  ImagingSystem &imaging_;
  IMA_ZDC screen_ = nullptr, zdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The drawing area of an export: width x height device units at 96 a
// page inch, y growing upward on the page.
struct ExportPage {
  int width = 400;
  int height = 300;
};

// What an output processor cannot draw: what the entry table its export
// device context draws through lacks, and what is known of the processors
// whose table does not tell it.
struct ProcessorGaps {
  std::string name;      // the processor's display name
  bool bitmaps = false;  // no bitmap slot (the DXF and CGM writers)
  bool fills = false;    // outlines only: a shape filled without an outline leaves nothing
  bool screenSize = false;  // a raster file of the screen's size, whatever the page (the raster processor)
};
// Of processor `index`, once its export device context `zdc` is made.
ProcessorGaps GapsOf(ImagingSystem &imaging, int index, IMA_ZDC zdc);

// What a drawing lost on its way into a file, counted by kind and said in
// one warning a kind on standard error.
class DropCount {
 public:
  enum Kind { kFillWithoutOutline, kBitmap, kText, kShape, kKinds };
  explicit DropCount(const ProcessorGaps &gaps) : gaps_(gaps) {}
  void Add(Kind kind) { ++counts_[kind]; }
  size_t total() const;
  void Warn(const char *job) const;

 private:
  ProcessorGaps gaps_;
  size_t counts_[kKinds] = {};
};

// The processor slot 116 picks for `file`; -1 after one line on standard
// error (no processor writes the extension, or the user's choice was
// cancelled).
int ExportProcessor(ImagingSystem &imaging, const std::string &file);
// A file device context of processor `index` writing `file`; null after
// one line on standard error. `options` is the processor's options string
// or null. `request` must outlive the device context.
IMA_ZDC CreateExportZDC(ImagingSystem &imaging, const std::string &file, int index, const ExportPage &page,
                        const std::string *options, ExportParams *request);

}  // namespace zrhost
