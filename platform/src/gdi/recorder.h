// The recorder of a metafile DC: standard Windows metafile records, written
// word by word little-endian, with the metafile's object table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/objects.h"
#include "gdi/slots.h"

namespace zrwin::gdi {

// Record function numbers.
enum : uint16_t {
  META_EOF = 0x0000,
  META_REALIZEPALETTE = 0x0035,
  META_SAVEDC = 0x001E,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_SETTEXTCHAREXTRA = 0x0108,
  META_RESTOREDC = 0x0127,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E,
  META_OFFSETWINDOWORG = 0x020F,
  META_OFFSETVIEWPORTORG = 0x0211,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_SETDIBTODEV = 0x0D33,
  META_STRETCHDIB = 0x0F43,
};

class Recorder {
 public:
  explicit Recorder(std::string file) : file_(std::move(file)) {}
  const std::string &file() const { return file_; }

  // A record of 16-bit words, each value cut to 16 bits.
  void Record(uint16_t function, std::initializer_list<int> words);
  // A record built piece by piece.
  void Begin(uint16_t function);
  void Word(int value);
  void Words(std::initializer_list<int> values);
  void Dword(uint32_t value);
  // Bytes padded with a zero to an even length.
  void Bytes(const void *data, size_t size);
  void End();

  // Writes the object's creation record when it is not in the table yet,
  // then its selection; false for an object a metafile cannot hold.
  bool Select(const Object &object);
  // The object is being deleted: its slot is freed with a delete record.
  void Forget(uintptr_t key);
  // The whole metafile: header, records, end record.
  std::vector<uint8_t> Finish();
  // True once a record did not fit in memory: the metafile is lost, and
  // closing the DC fails.
  bool failed() const { return failed_; }

 private:
  // Runs a step of the recording unless one failed before; running out of
  // memory fails the recording instead of throwing through the entry.
  template <typename Step>
  void Guarded(Step step) {
    if (failed_) return;
    try {
      step();
    } catch (const std::bad_alloc &) {
      failed_ = true;
    }
  }
  int Slot(const Object &object);
  bool WriteCreate(const Object &object);
  std::string file_;
  std::vector<uint8_t> body_;
  size_t recordStart_ = 0;
  uint32_t maxRecord_ = 3;
  std::vector<uintptr_t> table_;              // slot -> object key, 0 when free
  std::unordered_map<uintptr_t, int> slots_;  // object key -> slot
  FreeSlots free_;                            // free slots below table_.size()
  size_t peak_ = 0;
  bool failed_ = false;
};

inline uint16_t Cut(int v) { return static_cast<uint16_t>(v); }

}  // namespace zrwin::gdi
