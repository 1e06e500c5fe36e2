// Windows bitmap files: the core (12-byte) and info (40 bytes and longer)
// headers, 1, 4, 8 and 24 bits a pixel uncompressed, 8 and 4 bits run-length
// coded, 16 and 32 bits as plain or bit-field masks; rows bottom-up, or
// top-down for a negative height.

#include <algorithm>
#include <cstring>

#include "decode.h"

namespace accu {
namespace {

struct Header {
  int64_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = 0;
  uint32_t colours = 0;
  uint32_t masks[3] = {0, 0, 0};
  size_t headerSize = 0;
  bool core = false;
  bool topDown = false;
};

int ShiftOf(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }
int WidthOf(uint32_t mask) { return __builtin_popcount(mask); }
// A channel of up to 32 bits scaled to 8; the arithmetic is 64 bits wide,
// so a mask of the whole pixel neither shifts by its width nor overflows.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  uint64_t v = (pixel & mask) >> ShiftOf(mask);
  uint64_t top = (uint64_t(1) << WidthOf(mask)) - 1;
  return uint8_t((v * 255 + top / 2) / top);
}

// Each mask one run of bits inside the pixel, no two sharing a bit; a mask
// of 0 is a channel the file leaves out, read as 0.
bool MasksValid(const uint32_t (&masks)[3], int bits) {
  const uint64_t pixel = (uint64_t(1) << bits) - 1;
  uint32_t seen = 0;
  for (uint32_t mask : masks) {
    uint32_t run = mask >> ShiftOf(mask);
    if ((run & (run + 1)) != 0 || (mask & ~pixel) != 0 || (mask & seen) != 0) return false;
    seen |= mask;
  }
  return true;
}

// Run-length coded rows (8 or 4 bits) into the indexed image; pixels that
// the runs skip stay index 0.
int DecodeRle(Bytes data, const Header &h, Image &out, DecodeContext &context) {
  const int width = out.width, height = out.height;
  int x = 0, y = 0;  // y counted from the bottom
  size_t at = 0;
  auto put = [&](unsigned index) {
    if (x < width && y < height) SetPixelIndex(out, x, height - 1 - y, index);
    ++x;
  };
  int rowsReported = 0;
  bool ended = false;  // by the end of the bitmap, or past its last row
  while (at + 2 <= data.size()) {
    unsigned count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) put(h.bits == 8 ? value : ((i & 1) ? value & 15 : value >> 4));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      ended = true;
      break;
    } else if (value == 2) {  // move
      if (at + 2 > data.size()) return IMG_ERR_EOF;
      x += data[at], y += data[at + 1];
      at += 2;
    } else {  // `value` pixels as they stand, padded to a word
      size_t bytes = h.bits == 8 ? value : (value + 1) / 2;
      if (at + bytes > data.size()) return IMG_ERR_EOF;
      for (unsigned i = 0; i < value; ++i)
        put(h.bits == 8 ? data[at + i] : ((i & 1) ? data[at + i / 2] & 15 : data[at + i / 2] >> 4));
      at += (bytes + 1) & ~size_t(1);
    }
    if (y >= height) {
      ended = true;
      break;
    }
    while (rowsReported < y) {
      if (!context.Row()) return IMG_ERR_CANCELLED;
      ++rowsReported;
    }
  }
  // Runs that stop short of the end of the bitmap: the file was cut.
  if (!ended) return IMG_ERR_EOF;
  while (rowsReported < height) {
    if (!context.Row()) return IMG_ERR_CANCELLED;
    ++rowsReported;
  }
  return 0;
}

// Uncompressed rows of any depth into the image.
int DecodeRows(Bytes data, const Header &h, Image &out, DecodeContext &context) {
  size_t stride = StrideOf(int(h.width), h.bits);
  if (stride * size_t(h.height) > data.size()) return IMG_ERR_EOF;
  uint32_t masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
  if (h.compression == BI_RGB && h.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (h.compression == BI_RGB && h.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  for (int64_t row = 0; row < h.height; ++row) {
    // Row `row` of the file; its place from the top of the image.
    const uint8_t *src = data.data() + stride * size_t(row);
    int y = int(h.topDown ? row : h.height - 1 - row);
    uint8_t *dst = out.Row(y);
    if (h.bits <= 8 || h.bits == 24) {
      memcpy(dst, src, out.stride);
    } else {
      for (int64_t x = 0; x < h.width; ++x) {
        uint32_t p = h.bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
        dst[3 * x] = Channel(p, masks[2]), dst[3 * x + 1] = Channel(p, masks[1]), dst[3 * x + 2] = Channel(p, masks[0]);
      }
    }
    if (!context.Row()) return IMG_ERR_CANCELLED;
  }
  return 0;
}

// Indices past a short colour table show black, as GDI draws them: the
// table is widened with black entries up to the highest index the pixels
// use, so that whoever reads the image's DIB sees the same. (Of the
// reference decoders, GraphicsMagick and netpbm refuse such a file and
// Pillow shows each such index as the grey of its number, near black for
// the few indices past a table cut short.)
void BlackPastTheTable(Image &out) {
  if (out.Colours() >= 1 << out.bitsPerPixel) return;  // a whole table
  unsigned highest = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) highest = std::max(highest, PixelIndex(out, x, y));
  if (highest >= unsigned(out.Colours())) out.palette.resize(size_t(highest + 1) * 4, 0);
}

}  // namespace

int DecodeBmp(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') return IMG_ERR_BADFILE;
  uint32_t offBits = Le32(&file[10]);
  Bytes info = file.subspan(14);
  Header h;
  h.headerSize = Le32(&info[0]);
  if (h.headerSize == 12) {
    h.core = true;
    h.width = Le16(&info[4]);
    h.height = Le16(&info[6]);
    if (Le16(&info[8]) != 1) return IMG_ERR_BADFILE;
    h.bits = int(Le16(&info[10]));
  } else if (h.headerSize >= 40 && h.headerSize <= info.size()) {
    h.width = int32_t(Le32(&info[4]));
    h.height = int32_t(Le32(&info[8]));
    if (Le16(&info[12]) != 1) return IMG_ERR_BADFILE;
    h.bits = int(Le16(&info[14]));
    h.compression = Le32(&info[16]);
    h.colours = Le32(&info[32]);
    if (h.compression == BI_BITFIELDS) {
      // The masks follow a 40-byte header, or are part of a longer one.
      const size_t at = 40;
      if (at + 12 > info.size()) return IMG_ERR_EOF;
      for (int k = 0; k < 3; ++k) h.masks[k] = Le32(&info[at + size_t(k) * 4]);
      if (h.headerSize == 40) h.headerSize += 12;
    }
  } else {
    return IMG_ERR_BADFILE;
  }
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (int status = context.CheckSize(h.width, h.height)) return status;
  bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  bool valid = (h.compression == BI_RGB &&
                (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32)) ||
               (h.compression == BI_RLE8 && h.bits == 8) || (h.compression == BI_RLE4 && h.bits == 4) ||
               (h.compression == BI_BITFIELDS && (h.bits == 16 || h.bits == 32));
  if (!valid || (rle && h.topDown)) return IMG_ERR_BADFILE;
  if (h.compression == BI_BITFIELDS && !MasksValid(h.masks, h.bits)) return IMG_ERR_BADFILE;

  // The colour table.
  int colours = 0;
  if (h.bits <= 8) {
    uint32_t most = 1u << h.bits;
    colours = int(h.colours == 0 || h.colours > most ? most : h.colours);
  }
  size_t entry = h.core ? 3 : 4;
  size_t tableAt = 14 + h.headerSize;
  size_t tableEnd = tableAt + size_t(colours) * entry;
  if (tableEnd > file.size()) {
    // Some writers give fewer entries than the count; take what fits before the bits.
    if (tableAt > file.size()) return IMG_ERR_EOF;
    colours = int((std::min<size_t>(file.size(), offBits > tableAt ? offBits : file.size()) - tableAt) / entry);
    if (colours == 0 && h.bits <= 8) return IMG_ERR_EOF;
    tableEnd = tableAt + size_t(colours) * entry;
  }
  int bits = h.bits <= 8 ? (h.bits == 1 ? 1 : h.bits == 4 ? 4 : 8) : 24;
  if (int status = Allocate(out, int(h.width), int(h.height), bits, h.bits <= 8 ? 1 << h.bits : 0)) return status;
  for (int i = 0; i < colours; ++i) {
    const uint8_t *q = &file[tableAt + size_t(i) * entry];
    SetColour(out, i, uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
  }
  if (h.bits <= 8) out.palette.resize(size_t(std::max(colours, 1)) * 4);

  size_t at = offBits != 0 ? offBits : tableEnd;
  if (at > file.size()) return IMG_ERR_EOF;
  Bytes data = file.subspan(at);
  int status = rle ? DecodeRle(data, h, out, context) : DecodeRows(data, h, out, context);
  if (status == 0 && h.bits <= 8) BlackPastTheTable(out);
  return status;
}

}  // namespace accu
