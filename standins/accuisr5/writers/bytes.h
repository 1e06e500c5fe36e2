// What the hand-coded writers share: a byte sink with little- and
// big-endian fields, the run-length coders that several formats use, the
// check of an image before it is written, and its palette as a table.
#ifndef ACCUISR5_WRITERS_BYTES_H
#define ACCUISR5_WRITERS_BYTES_H

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "writers.h"

namespace accu {

class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t> &out) : out_(out) {}
  void U8(unsigned v) { out_.push_back(uint8_t(v)); }
  void Le16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void Le32(uint32_t v) {
    Le16(v & 0xFFFF);
    Le16(v >> 16);
  }
  void Be16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void Be32(uint32_t v) {
    Be16(v >> 16);
    Be16(v & 0xFFFF);
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  void Text(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
  void Raw(const uint8_t *p, size_t n) { out_.insert(out_.end(), p, p + n); }
  void Raw(const std::vector<uint8_t> &v) { out_.insert(out_.end(), v.begin(), v.end()); }
  size_t Size() const { return out_.size(); }
  // Rewrites a field written earlier, at byte `at`.
  void PatchLe16(size_t at, unsigned v) {
    out_[at] = uint8_t(v);
    out_[at + 1] = uint8_t(v >> 8);
  }
  void PatchLe32(size_t at, uint32_t v) {
    PatchLe16(at, v & 0xFFFF);
    PatchLe16(at + 2, v >> 16);
  }
  void PatchBe16(size_t at, unsigned v) {
    out_[at] = uint8_t(v >> 8);
    out_[at + 1] = uint8_t(v);
  }
  void PatchBe32(size_t at, uint32_t v) {
    PatchBe16(at, v >> 16);
    PatchBe16(at + 2, v & 0xFFFF);
  }
  std::vector<uint8_t> &Vector() { return out_; }

 private:
  std::vector<uint8_t> &out_;
};

// Answers 0 when the view describes an image that can be read whole: a
// positive size, a depth of 1, 4, 8 or 24, rows at least as long as its
// pixels, a palette where it claims colours; else IMG_ERR_NOBITMAP.
int CheckView(const RasterView &image);

// The palette of an indexed image as 0xRRGGBB, always 2^bits entries (the
// entries past the image's own are black); empty at 24 bits.
std::vector<uint32_t> PaletteOf(const RasterView &image);

// The pixels of row y (from the top) as bytes: palette indices at 1, 4 and
// 8 bits (one a byte), or red, green, blue at 24 bits.
void UnpackRow(const RasterView &image, int y, std::vector<uint8_t> &row);

// Row y (from the top) of an indexed image as `planes` bit planes, plane 0
// the lowest bit, each plane `planeBytes` long (MSB first, zero padded);
// with `values`, each index i is written as values[i] (2^bits entries).
void PlanarRow(const RasterView &image, int y, int planes, size_t planeBytes, std::vector<uint8_t> &out,
               const uint8_t *values = nullptr);

// Row y (from the top) of a 1-bit image as bits, MSB first, padded with 0 to
// `rowBytes`, where a set bit is a dark pixel (the darker entry of the
// palette, or its darker half by luminance), or with `lightSet` a light one.
void InkRow(const RasterView &image, int y, size_t rowBytes, std::vector<uint8_t> &out, bool lightSet = false);

// Packs `n` bytes the way PackBits does (Macintosh, TIFF, ILBM ByteRun1,
// PSD): a count byte 0..127 for a literal of count + 1 bytes, 257 - k for
// a run of k (2..128) equal bytes.
void PackBits(const uint8_t *p, size_t n, std::vector<uint8_t> &out);

// Codes `n` bytes as runs (0x80 + k, then the byte) and literals (k, then
// k bytes), k from 1 to 127, as Dr. Halo and WordPerfect pictures hold
// their rows.
void HighBitRuns(const uint8_t *p, size_t n, std::vector<uint8_t> &out);

inline uint8_t Red(uint32_t c) { return uint8_t(c >> 16); }
inline uint8_t Green(uint32_t c) { return uint8_t(c >> 8); }
inline uint8_t Blue(uint32_t c) { return uint8_t(c); }

}  // namespace accu

#endif
