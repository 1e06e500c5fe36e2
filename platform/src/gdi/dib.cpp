// Device-independent bitmaps: headers and colour tables checked against
// the bytes they came with, pixels decoded (RLE expanded) and encoded.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi/objects.h"
#include "internal.h"

namespace zrwin::gdi {
namespace {

// Turns bitmap bytes from a caller into 0xRRGGBB pixels and back. ParseDibHeader comes first: it
// checks the header against the bytes available and fills a DibView, on whose sizes, masks and
// table pointer the other readers rely. That pointer leads into the caller's memory, which must
// outlive the view. Decoding then checks the length of the pixel data, expands RLE if needed and
// writes the top row first, whatever the order in the source. Encoding works from a Bitmap and a
// colour table instead, and needs no view.
uint32_t Rd32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
// Reads byte by byte, low byte first, so the address needs no alignment.
uint16_t Rd16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Counts the zero bits below the mask: 0x7C00 gives 10. The test for a zero mask keeps the loop
// from running forever.
int Shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Scales a masked field to 0..255, rounding to nearest. A 5-bit value of 16 gives (16 * 255 + 15)
// / 31 = 132, and the full 31 gives 255. An absent mask gives 0.
uint32_t Channel(uint32_t v, uint32_t mask) {
  if (mask == 0) return 0;
  uint32_t m = mask >> Shift(mask);
  uint32_t c = (v & mask) >> Shift(mask);
  return m == 0 ? 0 : (c * 255 + m / 2) / m;
}

uint32_t FromTable(const DibView &v, uint32_t index, const Dc *dc) {
  uint32_t entry = 0;
  // Pixels may hold an index beyond a short table; such an index reads as entry 0 instead of
  // memory past the end.
  if (index < static_cast<uint32_t>(v.colors)) {
    const uint8_t *t = v.table + index * v.entryBytes;
    // Colour entries are stored blue, green, red. Only three bytes are read, so the same line
    // serves 3-byte and 4-byte entries.
    entry = v.paletteIndexes ? Rd16(t) : (uint32_t{t[2]} << 16) | (uint32_t{t[1]} << 8) | t[0];
  }
  // Without a DC a palette index can't be resolved and is returned as it is.
  if (v.paletteIndexes && dc != nullptr) return DevicePixel(*dc, PALETTEINDEX(entry));
  return entry;
}

}  // namespace

uint32_t DibTableColor(const DibView &v, uint32_t index, const Dc *dc) { return FromTable(v, index, dc); }

// On false the view may be partly filled and must not be used. The 12 bytes asked for at the start
// cover the smallest header, so the reads of that form stay in bounds.
bool ParseDibHeader(const BITMAPINFO *info, UINT usage, DibView &v, size_t available) {
  if (info == nullptr || usage > DIB_PAL_COLORS || available < 12) return false;
  const auto *p = reinterpret_cast<const uint8_t *>(info);
  uint32_t size = Rd32(p);
  int compression = BI_RGB;
  int64_t used = 0;
  bool core = size == 12;
  if (core) {
    v.width = Rd16(p + 4);
    v.height = Rd16(p + 6);
    v.bitCount = Rd16(p + 10);
    if (Rd16(p + 8) != 1) return false;
  } else {
    // Guards the fixed offsets read below, the last of which ends at byte 36.
    if (size < 40 || size > available) return false;
    v.width = static_cast<int32_t>(Rd32(p + 4));
    int32_t h = static_cast<int32_t>(Rd32(p + 8));
    // This one value has no positive counterpart, so negating it would overflow.
    if (h == INT32_MIN) return false;
    v.topDown = h < 0;
    v.height = h < 0 ? -h : h;
    if (Rd16(p + 12) != 1) return false;
    v.bitCount = Rd16(p + 14);
    compression = static_cast<int>(Rd32(p + 16));
    used = Rd32(p + 32);
  }
  if (!ValidBitCount(v.bitCount)) return false;
  // The 64-bit product keeps a huge width and height from wrapping to a small number that would
  // pass.
  if (v.width <= 0 || v.height <= 0 || int64_t{v.width} * v.height > kMaxPixels) return false;
  bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if ((compression == BI_RLE8 && v.bitCount != 8) || (compression == BI_RLE4 && v.bitCount != 4)) return false;
  if (compression == BI_BITFIELDS && v.bitCount != 16 && v.bitCount != 32) return false;
  if (compression > BI_BITFIELDS) return false;
  // ExpandRle writes rows from the bottom up, so a top-down RLE image has no meaning here.
  if (rle && v.topDown) return false;
  v.compression = compression;
  v.headerSize = core ? 12 : size;
  if (compression == BI_BITFIELDS) {
    // The three masks follow a 40-byte header; the larger headers hold
    // them at the same place, as their own fields.
    if (size == 40) {
      if (available < 52) return false;
      // Moves the colour table's start past the masks, from byte 40 to byte 52.
      v.headerSize += 12;
    } else if (size < 52) {
      return false;
    }
    for (int i = 0; i < 3; ++i) v.masks[i] = Rd32(p + 40 + 4 * i);
  } else if (v.bitCount == 16) {
    // Default layout for 16 bits: five bits for each channel with the top bit unused.
    v.masks[0] = 0x7C00, v.masks[1] = 0x03E0, v.masks[2] = 0x001F;
  } else if (v.bitCount == 32) {
    v.masks[0] = 0xFF0000, v.masks[1] = 0xFF00, v.masks[2] = 0xFF;
  }
  int64_t maxColors = v.bitCount <= 8 ? (1 << v.bitCount) : 0;
  // Zero means a full table, 256 entries for 8 bits, and a larger count is cut to that. Above 8
  // bits a stated table is kept, since its bytes still lie between header and pixels.
  if (used == 0 || (v.bitCount <= 8 && used > maxColors)) used = maxColors;
  if (used > 65536) return false;
  v.colors = static_cast<int>(used);
  v.paletteIndexes = usage == DIB_PAL_COLORS && v.bitCount <= 8;
  // Palette indexes take 2 bytes, colours in the 12-byte form 3 and other colours 4.
  size_t entry = v.paletteIndexes ? 2 : (core ? 3 : 4);
  v.tableBytes = static_cast<size_t>(used) * entry;
  if (v.headerSize + v.tableBytes > available) return false;
  v.table = p + v.headerSize;
  v.entryBytes = static_cast<uint8_t>(entry);
  // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, which round up to
  // 8 words, or 32 bytes.
  v.stride = static_cast<size_t>((int64_t{v.width} * v.bitCount + 31) / 32 * 4);
  v.imageSize = core ? 0 : Rd32(p + 20);
  // Only the stated size bounds compressed bits: without it they cannot be read safely.
  if (rle && v.imageSize == 0) return false;
  return true;
}

// For RLE this is the size stated in the header; for other formats it is worked out from the rows.
size_t DibImageBytes(const DibView &v) {
  if (v.compression == BI_RLE8 || v.compression == BI_RLE4) return v.imageSize;
  return v.stride * static_cast<size_t>(v.height);
}

namespace {

// The colour-table index of pixel (x, y) of a DIB of 8 bits or fewer.
unsigned DibIndex(const DibView &v, const uint8_t *bits, int x, int y) {
  // Bottom-up images store the last row first, so y is mirrored unless the view is top-down.
  const uint8_t *r = bits + static_cast<size_t>(v.topDown ? y : v.height - 1 - y) * v.stride;
  switch (v.bitCount) {
    case 1:
      // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
      return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
      return r[x];
  }
}

// The colours of every index of a DIB of 8 bits or fewer on the DC, found
// once for all its pixels.
std::vector<uint32_t> IndexColors(const DibView &v, const Dc *dc) {
  // Sized by depth and not by the table's length, so an index read from the pixels is in range
  // without a test. Indexes past the table get FromTable's fallback.
  std::vector<uint32_t> colors(size_t{1} << std::clamp(v.bitCount, 1, 8));
  for (uint32_t i = 0; i < colors.size(); ++i) colors[i] = FromTable(v, i, dc);
  return colors;
}

}  // namespace

// Reads one pixel with no bounds checks: x and y must be inside the image and bits must hold
// DibImageBytes. It addresses plain rows, so RLE data can't be read this way.
uint32_t DibPixel(const DibView &v, const uint8_t *bits, int x, int y, const Dc *dc) {
  size_t row = static_cast<size_t>(v.topDown ? y : v.height - 1 - y);
  const uint8_t *r = bits + row * v.stride;
  switch (v.bitCount) {
    case 1:
    case 4:
    case 8:
      return FromTable(v, DibIndex(v, bits, x, y), dc);
    case 16: {
      uint32_t w = Rd16(r + 2 * x);
      return (Channel(w, v.masks[0]) << 16) | (Channel(w, v.masks[1]) << 8) | Channel(w, v.masks[2]);
    }
    case 24:
      return (uint32_t{r[3 * x + 2]} << 16) | (uint32_t{r[3 * x + 1]} << 8) | r[3 * x];
    default: {
      uint32_t w = Rd32(r + 4 * x);
      // Without explicit masks the colour is already in the low three bytes, and the fourth is
      // dropped.
      if (v.compression != BI_BITFIELDS) return w & 0xFFFFFF;
      return (Channel(w, v.masks[0]) << 16) | (Channel(w, v.masks[1]) << 8) | Channel(w, v.masks[2]);
    }
  }
}

namespace {

// Expands RLE8 or RLE4 into palette indexes, bottom row first; skipped
// pixels keep index 0. Every count is checked against the image.
bool ExpandRle(const DibView &v, const uint8_t *bits, size_t size, std::vector<uint8_t> &idx) {
  idx.assign(static_cast<size_t>(v.width) * v.height, 0);
  bool four = v.compression == BI_RLE4;
  int x = 0, y = 0;
  size_t i = 0;
  // Pixels outside the image are dropped but x still advances, so an overlong run can't write out
  // of bounds or spill into the next row.
  auto put = [&](int value) {
    if (x < v.width && y < v.height) idx[static_cast<size_t>(y) * v.width + x] = static_cast<uint8_t>(value);
    ++x;
  };
  while (i + 1 < size) {
    int n = bits[i], c = bits[i + 1];
    i += 2;
    if (n > 0) {
      // In RLE4 the two halves of the byte alternate, high half first: a count of 5 with 0x12
      // gives 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k) put(four ? ((k & 1) ? c & 15 : c >> 4) : c);
      continue;
    }
    if (c == 0) {
      x = 0;
      // End of line. Ending the top row finishes the image even if bytes remain.
      if (++y >= v.height) return true;
    } else if (c == 1) {
      return true;
    } else if (c == 2) {
      // A jump needs two more bytes, right then up; data cut off here fails the decode.
      if (i + 1 >= size) return false;
      x += bits[i];
      y += bits[i + 1];
      i += 2;
      if (y >= v.height) return true;
    } else {
      // Literal pixels: RLE4 packs two to a byte, so 5 pixels take 3 bytes. The whole block is
      // checked before any of it is read.
      size_t bytes = four ? (static_cast<size_t>(c) + 1) / 2 : static_cast<size_t>(c);
      if (i + bytes > size) return false;
      for (int k = 0; k < c; ++k) put(four ? ((k & 1) ? bits[i + k / 2] & 15 : bits[i + k / 2] >> 4) : bits[i + k]);
      // Literal blocks are padded to an even length, so those 3 bytes advance the position by 4.
      i += bytes + (bytes & 1);
    }
  }
  // Data that ends without an end marker is accepted, and pixels not reached keep index 0.
  return true;
}

bool DecodePixels(const DibView &v, const uint8_t *bits, size_t bitsSize, const Dc *dc, std::vector<uint32_t> &out) {
  if (bits == nullptr) return false;
  // Short data is refused before the output is allocated. RLE is left out since its length is
  // checked while expanding.
  if (v.compression != BI_RLE8 && v.compression != BI_RLE4 && bitsSize < DibImageBytes(v)) return false;
  out.resize(static_cast<size_t>(v.width) * v.height);
  if (v.compression == BI_RLE8 || v.compression == BI_RLE4) {
    std::vector<uint8_t> idx;
    // Reads no further than the smaller of the bytes given and the size stated.
    if (!ExpandRle(v, bits, std::min(bitsSize, v.imageSize ? static_cast<size_t>(v.imageSize) : bitsSize), idx))
      return false;
    std::vector<uint32_t> colors = IndexColors(v, dc);
    // The expanded indexes start with the bottom row, so rows are mirrored to put the top one
    // first.
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x)
        out[static_cast<size_t>(v.height - 1 - y) * v.width + x] = colors[idx[static_cast<size_t>(y) * v.width + x]];
    return true;
  }
  if (bitsSize < DibImageBytes(v)) return false;
  if (v.bitCount <= 8) {
    // Looking colours up once, at most 256 times, spares a table or palette lookup per pixel.
    std::vector<uint32_t> colors = IndexColors(v, dc);
    for (int y = 0; y < v.height; ++y) {
      const uint8_t *r = bits + static_cast<size_t>(v.topDown ? y : v.height - 1 - y) * v.stride;
      uint32_t *to = &out[static_cast<size_t>(y) * v.width];
      switch (v.bitCount) {
        case 1:
          for (int x = 0; x < v.width; ++x) to[x] = colors[(r[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          for (int x = 0; x < v.width; ++x) to[x] = colors[(r[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        default:
          for (int x = 0; x < v.width; ++x) to[x] = colors[r[x]];
          break;
      }
    }
    return true;
  }
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) out[static_cast<size_t>(y) * v.width + x] = DibPixel(v, bits, x, y, dc);
  return true;
}

}  // namespace

// Up to 256 MB of pixels: a DIB whose pixels do not fit in memory does not decode.
bool DecodeDib(const DibView &v, const uint8_t *bits, size_t bitsSize, const Dc *dc, std::vector<uint32_t> &out) {
  return NoThrow(false, [&] { return DecodePixels(v, bits, bitsSize, dc, out); });
}

// Length of header, table and pixels together, or 0 if the header is bad or the pixels would run
// past the bytes available.
size_t PackedDibSize(const uint8_t *dib, size_t available, UINT usage) {
  DibView v;
  if (dib == nullptr || !ParseDibHeader(reinterpret_cast<const BITMAPINFO *>(dib), usage, v, available)) return 0;
  size_t total = v.headerSize + v.tableBytes + DibImageBytes(v);
  return total <= available ? total : 0;
}

bool PatternFromPackedDib(const uint8_t *dib, size_t size, UINT usage, Pattern &out) {
  DibView v;
  if (!ParseDibHeader(reinterpret_cast<const BITMAPINFO *>(dib), usage, v, size)) return false;
  size_t at = v.headerSize + v.tableBytes;
  if (at > size) return false;
  // No DC is passed, so a palette-indexed DIB decodes to raw indexes. The paletteIndexes flag
  // copied below tells the user of the pattern to resolve them later.
  if (!DecodeDib(v, dib + at, size - at, nullptr, out.pixels)) return false;
  out.width = v.width;
  out.height = v.height;
  out.paletteIndexes = v.paletteIndexes;
  out.monochrome = false;
  return true;
}

// Colours to use when the caller has no table. Depths above 8 bits need none and get an empty
// vector.
std::vector<uint32_t> DefaultTable(int bitCount, const Dc *dc) {
  std::vector<uint32_t> t;
  if (bitCount == 1) return {0x000000, 0xFFFFFF};
  if (bitCount == 4) {
    static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return std::vector<uint32_t>(vga, vga + 16);
  }
  if (bitCount == 8) {
    // On a palette device the table is the current system palette, so its contents depend on when
    // this is called.
    if (dc != nullptr && PaletteDevice(*dc)) {
      PALETTEENTRY e[256];
      GetSystemPaletteEntries(reinterpret_cast<HDC>(dc->handle), 0, 256, e);
      for (auto &x : e) t.push_back((uint32_t{x.peRed} << 16) | (uint32_t{x.peGreen} << 8) | x.peBlue);
      return t;
    }
    // A colour cube of six levels and forty greys.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) t.push_back((uint32_t(r * 51) << 16) | (uint32_t(g * 51) << 8) | uint32_t(b * 51));
    // The cube gives 216 colours and these greys complete the 256. They run evenly from 0 to 255:
    // k = 1 gives 6 and k = 39 gives 255.
    for (int k = 0; k < 40; ++k) {
      uint32_t v = static_cast<uint32_t>(k * 255 / 39);
      t.push_back((v << 16) | (v << 8) | v);
    }
  }
  return t;
}

// For depths up to 8 bits a pixel gets the index of the nearest table colour; deeper formats
// ignore the table. The table must not exceed what the depth can index, since larger indexes would
// be cut or spill over.
std::vector<uint8_t> EncodeDibBits(const Bitmap &b, int bitCount, const std::vector<uint32_t> &table, bool topDown) {
  size_t stride = static_cast<size_t>((int64_t{b.width} * bitCount + 31) / 32 * 4);
  // The zero fill is needed: 1-bit and 4-bit pixels are merged in with OR, and padding bytes are
  // not written later.
  std::vector<uint8_t> out(stride * static_cast<size_t>(b.height), 0);
  std::unordered_map<uint32_t, uint32_t> cache;
  // Pixels are masked to 24 bits, so this starting value matches none of them and the first one is
  // looked up properly.
  uint32_t lastPixel = 0xFFFFFFFF, lastIndex = 0;  // runs of one colour are the rule
  auto index = [&](uint32_t p) -> uint32_t {
    if (p == lastPixel) return lastIndex;
    lastPixel = p;
    auto it = cache.find(p);
    if (it != cache.end()) return lastIndex = it->second;
    if (it != cache.end()) return it->second;
    uint32_t best = 0;
    int bestD = 1 << 30;
    for (size_t i = 0; i < table.size(); ++i) {
      int dr = int((p >> 16) & 255) - int((table[i] >> 16) & 255),
          dg = int((p >> 8) & 255) - int((table[i] >> 8) & 255), db = int(p & 255) - int(table[i] & 255);
      int d = dr * dr + dg * dg + db * db;
      // Distance is the sum of squared channel differences, at most 195075, so the first entry
      // beats the starting value. The strict test lets the earlier of two equal entries win, and
      // an empty table gives index 0.
      if (d < bestD) {
        bestD = d;
        best = static_cast<uint32_t>(i);
      }
    }
    cache.emplace(p, best);
    return lastIndex = best;
  };
  for (int y = 0; y < b.height; ++y) {
    uint8_t *r = out.data() + stride * static_cast<size_t>(topDown ? y : b.height - 1 - y);
    for (int x = 0; x < b.width; ++x) {
      uint32_t p = b.At(x, y) & 0xFFFFFF;
      switch (bitCount) {
        case 1:
          if (index(p)) r[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          break;
        case 4:
          r[x >> 1] |= static_cast<uint8_t>(index(p) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          r[x] = static_cast<uint8_t>(index(p));
          break;
        case 16: {
          // Keeps the top five bits of each channel: 0xFF8040 becomes 31, 16 and 8, packed as
          // 0x7E08 and stored low byte first.
          uint32_t w = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
          r[2 * x] = static_cast<uint8_t>(w);
          r[2 * x + 1] = static_cast<uint8_t>(w >> 8);
          break;
        }
        case 24:
          r[3 * x] = static_cast<uint8_t>(p);
          r[3 * x + 1] = static_cast<uint8_t>(p >> 8);
          r[3 * x + 2] = static_cast<uint8_t>(p >> 16);
          break;
        default:
          // The fourth byte keeps the 0 from the initial fill.
          r[4 * x] = static_cast<uint8_t>(p);
          r[4 * x + 1] = static_cast<uint8_t>(p >> 8);
          r[4 * x + 2] = static_cast<uint8_t>(p >> 16);
          break;
      }
    }
  }
  return out;
}

}  // namespace zrwin::gdi
