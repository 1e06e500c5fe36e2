// Device-independent bitmaps inside records: the header checked against
// the record, the colour count, the copy the host gets (palette indices
// turned into colours, the source rectangle cropped out).

#include <stdint.h>

#include "reader.h"
#include "zrmem/zrmem.h"

namespace wmf {
namespace {

constexpr DWORD kCoreHeader = 12, kInfoHeader = 40;
constexpr DWORD kRgb = 0, kBitFields = 3;

bool Compressed(const Dib &d) { return d.compression != kRgb && d.compression != kBitFields; }

// Copies `width` pixels of a row from pixel `x` into `out` (bits shifted
// into place for depths below 8).
void CopyRow(const BYTE *in, BYTE *out, LONG x, LONG width, WORD bits) {
  if (bits >= 8) {
    DWORD bytes = bits / 8u;
    memcpy(out, in + size_t(x) * bytes, size_t(width) * bytes);
    return;
  }
  uint64_t from = uint64_t(x) * bits, count = uint64_t(width) * bits;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t b = from + i;
    int bit = (in[b / 8] >> (7 - b % 8)) & 1;
    if (bit) out[i / 8] = static_cast<BYTE>(out[i / 8] | (0x80 >> (i % 8)));
  }
}

void Put32(BYTE *p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
  p[3] = static_cast<BYTE>(v >> 24);
}
void Put16(BYTE *p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

}  // namespace

UINT ReadDib(const BYTE *p, size_t size, WORD usage, Dib *d) {
  memset(d, 0, sizeof *d);
  if (size < 4) return ZRIE_FORMAT;
  d->headerSize = U32(p);
  WORD planes;
  DWORD used = 0, sizeImage = 0;
  if (d->headerSize == kCoreHeader) {
    if (size < kCoreHeader) return ZRIE_FORMAT;
    d->width = U16(p + 4);
    d->height = U16(p + 6);
    planes = U16(p + 8);
    d->bitCount = U16(p + 10);
    d->entrySize = 3;
  } else {
    if (d->headerSize < kInfoHeader || d->headerSize > size) return ZRIE_FORMAT;
    d->width = I32(p + 4);
    d->height = I32(p + 8);
    planes = U16(p + 12);
    d->bitCount = U16(p + 14);
    d->compression = U32(p + 16);
    sizeImage = U32(p + 20);
    used = U32(p + 32);
    d->used = used;
    d->entrySize = 4;
    // The colour masks follow a 40-byte header; larger headers hold them.
    if (d->compression == kBitFields && d->headerSize == kInfoHeader) d->masks = 12;
  }
  if (usage == 1) d->entrySize = 2;
  if (planes != 1 || d->width <= 0 || d->height == 0 || d->height == INT32_MIN) return ZRIE_FORMAT;
  switch (d->bitCount) {
    case 1:
    case 4:
    case 8:
      d->colours = used ? used : 1u << d->bitCount;
      if (d->colours > 1u << d->bitCount) return ZRIE_FORMAT;
      break;
    case 16:
    case 24:
    case 32:
      d->colours = used;
      break;
    default:
      return ZRIE_FORMAT;
  }
  if (d->compression != kRgb && !(d->compression == kBitFields && (d->bitCount == 16 || d->bitCount == 32)) &&
      !(d->compression == 1 && d->bitCount == 8) && !(d->compression == 2 && d->bitCount == 4))
    return ZRIE_FORMAT;
  uint64_t table = uint64_t{d->headerSize} + d->masks;
  uint64_t bits = table + uint64_t{d->colours} * d->entrySize;
  if (bits > size) return ZRIE_FORMAT;
  d->table = p + table;
  d->bits = p + bits;
  uint64_t rows = static_cast<uint64_t>(d->height < 0 ? -int64_t{d->height} : d->height);
  uint64_t stride = (uint64_t(d->width) * d->bitCount + 31) / 32 * 4;
  uint64_t need = Compressed(*d) ? (sizeImage ? sizeImage : size - bits) : stride * rows;
  if (need > size - bits || stride > 0xFFFFFFFFu) return ZRIE_FORMAT;
  d->bitsSize = static_cast<DWORD>(need);
  d->stride = static_cast<DWORD>(stride);
  return 0;
}

bool ClipToDib(const Dib &d, LONG x, LONG y, LONG w, LONG h, Crop *c) {
  LONG rows = d.height < 0 ? -d.height : d.height;
  int64_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
  int64_t x1 = int64_t{x} + w, y1 = int64_t{y} + h;
  if (x1 > d.width) x1 = d.width;
  if (y1 > rows) y1 = rows;
  if (x1 <= x0 || y1 <= y0) return false;
  *c =
      Crop{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1 - x0), static_cast<LONG>(y1 - y0), false};
  c->whole = c->x == 0 && c->y == 0 && c->width == d.width && c->height == rows;
  return true;
}

BYTE *CopyDib(const Reader &r, const Dib &d, WORD usage, const Crop *crop, DWORD *bytes, UINT *error) {
  bool cropped = crop && !crop->whole && !Compressed(d);
  LONG width = cropped ? crop->width : d.width;
  LONG rows = cropped ? crop->height : (d.height < 0 ? -d.height : d.height);
  uint64_t stride = cropped ? (uint64_t(width) * d.bitCount + 31) / 32 * 4 : d.stride;
  uint64_t bitsSize = cropped ? stride * uint64_t(rows) : d.bitsSize;
  uint64_t tableAt = kInfoHeader + d.masks;
  uint64_t bitsAt = tableAt + uint64_t{d.colours} * 4;
  uint64_t total = bitsAt + bitsSize;
  if (usage == 1) {
    const Palette &pal = r.state.palette;
    if (d.colours > pal.count || !pal.entries) {
      *error = kInconsistent;
      return nullptr;
    }
  }
  BYTE *out = total <= 0xFFFFFFFFu ? static_cast<BYTE *>(MemAlloc(static_cast<DWORD>(total))) : nullptr;
  if (!out) {
    *error = ZRIE_GLOBALMEMORY;
    return nullptr;
  }
  memset(out, 0, static_cast<size_t>(total));
  // The header, always in its 40-byte form.
  Put32(out, kInfoHeader);
  Put32(out + 4, static_cast<DWORD>(width));
  Put32(out + 8, static_cast<DWORD>(d.height < 0 ? -rows : rows));
  Put16(out + 12, 1);
  Put16(out + 14, d.bitCount);
  Put32(out + 16, d.compression);
  Put32(out + 20, cropped ? 0 : (d.headerSize == kCoreHeader ? 0 : U32(d.table - d.headerSize - d.masks + 20)));
  if (d.headerSize != kCoreHeader) {
    const BYTE *h = d.table - d.masks - d.headerSize;
    memcpy(out + 24, h + 24, 8);  // resolution
  }
  Put32(out + 32, d.used);
  if (d.compression == kBitFields) {
    // The masks follow the 40 bytes, also those of a larger header.
    const BYTE *masks = d.masks ? d.table - d.masks : d.table - d.headerSize + 40;
    memcpy(out + kInfoHeader, masks, 12);
  }
  for (DWORD i = 0; i < d.colours; ++i) {
    BYTE *e = out + tableAt + i * 4;
    if (usage == 1) {
      WORD index = U16(d.table + i * 2);
      const Palette &pal = r.state.palette;
      if (index >= pal.count) {
        MemFree(out);
        *error = kInconsistent;
        return nullptr;
      }
      const BYTE *entry = pal.entries->data() + index * 4;  // red, green, blue, flags
      e[0] = entry[2];
      e[1] = entry[1];
      e[2] = entry[0];
      e[3] = entry[3];
    } else {
      memcpy(e, d.table + i * d.entrySize, d.entrySize);
    }
  }
  BYTE *bits = out + bitsAt;
  if (!cropped) {
    memcpy(bits, d.bits, d.bitsSize);
  } else {
    for (LONG row = 0; row < rows; ++row)
      CopyRow(d.bits + size_t(crop->y + row) * d.stride, bits + size_t(row) * stride, crop->x, width, d.bitCount);
  }
  *bytes = static_cast<DWORD>(total);
  return out;
}

}  // namespace wmf
