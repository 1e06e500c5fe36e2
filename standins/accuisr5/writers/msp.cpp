// Paint files (MSP, version 2): a header of 16 little-endian words with
// its checksum, the byte length of each coded row, then the rows, coded as
// runs (0, count, byte) and literals (count, bytes). A set bit is white.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kKey1 = 0x694C;  // "LinS", the second version
constexpr unsigned kKey2 = 0x536E;

void EncodeRow(const std::vector<uint8_t> &row, std::vector<uint8_t> &out) {
  size_t i = 0, n = row.size();
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(0);
      out.push_back(uint8_t(run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i;
    while (i < n && i - start < 255 && !(i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])) ++i;
    out.push_back(uint8_t(i - start));
    out.insert(out.end(), row.begin() + long(start), row.begin() + long(i));
  }
}

}  // namespace

int WriteMsp(const RasterView &image, WriteOutput &out) {
  if (image.bitsPerPixel != 1) return IMG_ERR_COLOURS;
  if (image.width > 0xFFFF || image.height > 0xFFFF) return IMG_ERR_RANGE;
  const unsigned words[12] = {kKey1, kKey2, unsigned(image.width), unsigned(image.height), 1, 1,
                              1,     1,     unsigned(image.width), unsigned(image.height), 0, 0};
  Bytes b(out.bytes);
  unsigned sum = 0;
  for (unsigned w : words) {
    b.Le16(w);
    sum ^= w;
  }
  b.Le16(sum);  // the header's words then XOR to 0
  b.Zeros(6);
  const size_t map = b.Size();
  b.Zeros(size_t(image.height) * 2);
  const size_t rowBytes = (size_t(image.width) + 7) / 8;
  std::vector<uint8_t> row, coded;
  for (int y = 0; y < image.height; ++y) {
    InkRow(image, y, rowBytes, row, true);
    coded.clear();
    EncodeRow(row, coded);
    b.PatchLe16(map + size_t(y) * 2, unsigned(coded.size()));
    b.Raw(coded);
  }
  return 0;
}

}  // namespace accu
