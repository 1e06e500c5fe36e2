// Clipboard files (CLP) holding one device-independent bitmap: the file's
// key and entry count, one directory entry (format, length and offset of
// its data, a name of 79 bytes), then the packed DIB.
#include "accuisr5.h"
#include "bytes.h"
#include "formats.h"

namespace accu {

namespace {

constexpr unsigned kClipboardFile = 50000;
constexpr unsigned kDibFormat = 8;  // CF_DIB
constexpr uint32_t kEntry = 89;
constexpr size_t kNameBytes = 79;

}  // namespace

int WriteClipboard(const RasterView &image, WriteOutput &out) {
  const uint64_t dib = PackedDibSize(image);
  const uint32_t offset = 4 + kEntry;
  if (offset + dib > 0xFFFFFFFFu) return IMG_ERR_RANGE;
  Bytes b(out.bytes);
  b.Le16(kClipboardFile);
  b.Le16(1);
  b.Le16(kDibFormat);
  b.Le32(uint32_t(dib));
  b.Le32(offset);
  b.Zeros(kNameBytes);  // a predefined format goes without a name
  PackedDib(image, image.height, out.bytes);
  return 0;
}

}  // namespace accu
