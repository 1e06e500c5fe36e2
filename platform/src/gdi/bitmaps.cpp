// Device bitmaps and their bits: creation, GetDIBits and SetDIBits, and the
// device-dependent row format of GetBitmapBits (top row first, rows padded
// to 16 bits).

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/objects.h"
#include "internal.h"
#include "win/test.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace zrwin::gdi {

HBITMAP NewBitmap(int width, int height, int bitsPixel, uint32_t fill) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > (int64_t{1} << 26)) return nullptr;
  // Up to 256 MB of pixels: a bitmap that does not fit in memory is none.
  return NoThrow(HBITMAP{}, [&] {
    auto b = std::make_unique<Bitmap>();
    b->width = width;
    b->height = height;
    b->bitsPixel = bitsPixel;
    b->pixels.assign(static_cast<size_t>(width) * height, fill);
    return Add<HBITMAP>(std::move(b));
  });
}

}  // namespace zrwin::gdi

namespace {

// Colour bitmaps take the depth of the screen (8 on the palette display).
int ColorDepth() {
  int d = ScreenSettings().bitsPixel;
  return d == 1 ? 32 : d;
}

size_t DdbStride(int width, int bits) { return static_cast<size_t>((int64_t{width} * bits + 15) / 16 * 2); }

#if defined(__SSE2__)
// Each byte with its bits in the other order: pixel k of eight at bit k
// becomes the most significant first of a DIB's row.
constexpr auto kReversedBits = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v)
    for (unsigned k = 0; k < 8; ++k)
      if (v & (1u << k)) t[v] = static_cast<uint8_t>(t[v] | (0x80u >> k));
  return t;
}();
#endif

void ReadDdb(Bitmap &b, const uint8_t *src, size_t size) {
  size_t stride = DdbStride(b.width, b.bitsPixel);
  PALETTEENTRY e[256]{};
  if (b.bitsPixel == 8) {
    HDC s = CreateCompatibleDC(nullptr);
    GetSystemPaletteEntries(s, 0, 256, e);
    DeleteDC(s);
  }
  for (int y = 0; y < b.height; ++y) {
    if (stride * static_cast<size_t>(y + 1) > size) return;
    const uint8_t *r = src + stride * static_cast<size_t>(y);
    for (int x = 0; x < b.width; ++x) {
      uint32_t p = 0;
      switch (b.bitsPixel) {
        case 1:
          p = ((r[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
          break;
        case 8:
          p = (uint32_t{e[r[x]].peRed} << 16) | (uint32_t{e[r[x]].peGreen} << 8) | e[r[x]].peBlue;
          break;
        case 16: {
          uint32_t w = r[2 * x] | (r[2 * x + 1] << 8);
          p = (((w >> 10) & 31) * 255 / 31 << 16) | (((w >> 5) & 31) * 255 / 31 << 8) | ((w & 31) * 255 / 31);
          break;
        }
        case 24:
          p = (uint32_t{r[3 * x + 2]} << 16) | (uint32_t{r[3 * x + 1]} << 8) | r[3 * x];
          break;
        default:
          p = (uint32_t{r[4 * x + 2]} << 16) | (uint32_t{r[4 * x + 1]} << 8) | r[4 * x];
          break;
      }
      b.At(x, y) = p;
    }
  }
}

Bitmap *SurfaceBitmapOf(HDC dc) {
  Dc *d = AsDc(dc);
  return d == nullptr ? nullptr : SurfaceOf(*d);
}

// Writes decoded DIB rows [start, start + lines) (counted from the bottom
// for bottom-up DIBs) into the bitmap.
int WriteRows(Bitmap &b, const DibView &v, const uint8_t *bits, UINT start, UINT lines, const Dc *dc) {
  int written = 0;
  std::optional<PixelQuantizer> quantize;
  if (dc != nullptr) quantize.emplace(*dc);
  for (UINT k = 0; k < lines; ++k) {
    int64_t scan = int64_t{start} + k;
    if (scan >= v.height) break;
    int y = v.topDown ? static_cast<int>(scan) : b.height - 1 - static_cast<int>(scan);
    if (y < 0 || y >= b.height) continue;
    // Row k of the given bits holds this scan line.
    DibView one = v;
    one.height = 1;
    one.topDown = true;
    const uint8_t *row = bits + v.stride * k;
    for (int x = 0; x < b.width && x < v.width; ++x) {
      uint32_t p = DibPixel(one, row, x, 0, dc);
      b.At(x, y) = b.bitsPixel == 1 ? MonoPixel(p) : (quantize ? (*quantize)(p) : p);
    }
    ++written;
  }
  return written;
}

}  // namespace

extern "C" {

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits) {
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDIBITMAP)) return nullptr;
  if (planes != 1) return nullptr;
  int depth;
  switch (bitsPerPixel) {
    case 1:
    case 8:
    case 16:
    case 24:
    case 32:
      depth = static_cast<int>(bitsPerPixel);
      break;
    default:
      return nullptr;
  }
  HBITMAP h = NewBitmap(width, height, depth, 0);
  if (h != nullptr && bits != nullptr) {
    Bitmap *b = AsBitmap(h);
    ReadDdb(*b, static_cast<const uint8_t *>(bits), DdbStride(width, depth) * static_cast<size_t>(height));
  }
  return h;
}

HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *bitmap) {
  if (bitmap == nullptr) return nullptr;
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind == DcKind::Meta) return nullptr;
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDIBITMAP)) return nullptr;
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1, 0);
  int depth = IsMonochrome(*d) ? 1 : (d->printerName.empty() ? ColorDepth() : 24);
  return NewBitmap(width, height, depth, 0);
}

HBITMAP WINAPI CreateDIBitmap(HDC dc, const BITMAPINFOHEADER *header, DWORD init, LPCVOID bits, const BITMAPINFO *info,
                              UINT usage) {
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEDIBITMAP)) return nullptr;
  if (header == nullptr || header->biSize < 12) return nullptr;
  Dc *d = dc != nullptr ? AsDc(dc) : nullptr;
  if (dc != nullptr && (d == nullptr || d->kind == DcKind::Meta)) return nullptr;
  int w, h;
  if (header->biSize == 12) {
    const auto *core = reinterpret_cast<const BITMAPCOREHEADER *>(header);
    w = core->bcWidth;
    h = core->bcHeight;
  } else {
    w = header->biWidth;
    h = header->biHeight == INT32_MIN ? 0 : std::abs(header->biHeight);
  }
  // Compatible with the DC: monochrome while it holds a monochrome bitmap.
  int depth = d != nullptr && IsMonochrome(*d) ? 1 : ColorDepth();
  HBITMAP hb = NewBitmap(w, h, depth, 0);
  if (hb == nullptr) return nullptr;
  if ((init & CBM_INIT) && bits != nullptr && info != nullptr) {
    Bitmap *b = AsBitmap(hb);
    DibView v;
    if (!ParseDibHeader(info, usage, v)) {
      DeleteObject(hb);
      return nullptr;
    }
    std::optional<PixelQuantizer> quantize;
    if (d != nullptr) quantize.emplace(*d);
    auto store = [&](uint32_t p) { return depth == 1 ? MonoPixel(p) : (quantize ? (*quantize)(p) : p); };
    if (v.bitCount == 1 && v.compression == BI_RGB) {
      // One bit a pixel: each row read in place through the two colours.
      const uint32_t colour[2] = {store(DibTableColor(v, 0, d)), store(DibTableColor(v, 1, d))};
      const auto *src = static_cast<const uint8_t *>(bits);
      const int n = std::min(b->width, v.width);
      // Bits all of the first colour, when it is black, leave the new
      // bitmap as it is.
      if (colour[0] == 0 && n > 0) {
        const size_t rows = static_cast<size_t>(std::min(b->height, v.height)), bytes = rows * v.stride;
        const auto *first = src + (v.topDown ? 0 : static_cast<size_t>(v.height) - rows) * v.stride;
        size_t i = 0;
        uint64_t any = 0;
        for (; i + 8 <= bytes; i += 8) {
          uint64_t word;
          memcpy(&word, first + i, 8);
          any |= word;
        }
        for (; i < bytes; ++i) any |= first[i];
        if (any == 0) return hb;
      }
      for (int y = 0; y < b->height && y < v.height; ++y) {
        const uint8_t *r = src + static_cast<size_t>(v.topDown ? y : v.height - 1 - y) * v.stride;
        uint32_t *out = &b->At(0, y);
        int x = 0;
        for (; x + 8 <= n; x += 8) {
          const unsigned byte = r[x >> 3];
          if (byte == 0 && colour[0] == 0) continue;  // as the new bitmap is already
          for (int k = 0; k < 8; ++k) out[x + k] = colour[(byte >> (7 - k)) & 1];
        }
        for (; x < n; ++x) out[x] = colour[(r[x >> 3] >> (7 - (x & 7))) & 1];
      }
      return hb;
    }
    std::vector<uint32_t> px;
    if (!DecodeDib(v, static_cast<const uint8_t *>(bits), SIZE_MAX, d, px)) {
      DeleteObject(hb);
      return nullptr;
    }
    // Runs of one colour are the rule: the last colour's pixel is kept.
    uint32_t last = 0, lastPixel = store(0);
    for (int y = 0; y < b->height && y < v.height; ++y)
      for (int x = 0; x < b->width && x < v.width; ++x) {
        uint32_t p = px[static_cast<size_t>(y) * v.width + x];
        if (p != last) {
          last = p;
          lastPixel = store(p);
        }
        b->At(x, y) = lastPixel;
      }
  }
  return hb;
}

LONG WINAPI GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  Bitmap *b = AsBitmap(bitmap);
  if (b == nullptr || size < 0) return 0;
  int depth = b->bitsPixel == 1 ? 1 : 32;
  size_t stride = DdbStride(b->width, depth);
  size_t total = stride * static_cast<size_t>(b->height);
  if (bits == nullptr) return static_cast<LONG>(total);
  auto *out = static_cast<uint8_t *>(bits);
  size_t limit = std::min(total, static_cast<size_t>(size));
  memset(out, 0, limit);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) {
      uint32_t p = b->At(x, y);
      size_t at =
          stride * static_cast<size_t>(y) + (depth == 1 ? static_cast<size_t>(x >> 3) : 4 * static_cast<size_t>(x));
      if (depth == 1) {
        if (at < limit && p) out[at] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else if (at + 4 <= limit) {
        out[at] = static_cast<uint8_t>(p), out[at + 1] = static_cast<uint8_t>(p >> 8),
        out[at + 2] = static_cast<uint8_t>(p >> 16);
      }
    }
  return static_cast<LONG>(limit);
}

LONG WINAPI SetBitmapBits(HBITMAP bitmap, DWORD size, LPCVOID bits) {
  Bitmap *b = AsBitmap(bitmap);
  if (b == nullptr || bits == nullptr) return 0;
  int keep = b->bitsPixel;
  if (keep != 1) b->bitsPixel = 32;
  ReadDdb(*b, static_cast<const uint8_t *>(bits), size);
  b->bitsPixel = keep;
  return static_cast<LONG>(size);
}

int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  Dc *d = AsDc(dc);
  Bitmap *b = AsBitmap(bitmap);
  if (d == nullptr || b == nullptr || info == nullptr || usage > DIB_PAL_COLORS) return 0;
  BITMAPINFOHEADER &h = info->bmiHeader;
  if (h.biSize < 40) return 0;
  if (h.biBitCount == 0) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bitsPixel == 1 ? 1 : (b->bitsPixel == 8 ? 8 : 32));
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>((b->width * h.biBitCount + 31) / 32 * 4 * b->height);
    h.biClrUsed = h.biClrImportant = 0;
    return b->height;
  }
  int bc = h.biBitCount;
  if (!ValidBitCount(bc)) return 0;
  if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
  bool topDown = h.biHeight < 0;
  int outH = topDown ? -h.biHeight : h.biHeight;
  int outW = h.biWidth;
  if (int64_t{outW} * outH > (int64_t{1} << 28)) return 0;
  std::vector<uint32_t> table;
  if (bc <= 8) {
    table = (bc == 1 && b->bitsPixel == 1) ? std::vector<uint32_t>{0, 0xFFFFFF} : DefaultTable(bc, d);
    table.resize(static_cast<size_t>(1) << bc, 0);
    for (size_t i = 0; i < table.size(); ++i) {
      if (usage == DIB_PAL_COLORS) {
        reinterpret_cast<WORD *>(info->bmiColors)[i] = static_cast<WORD>(i);
      } else {
        info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8),
                                     static_cast<BYTE>(table[i] >> 16), 0};
      }
    }
    if (usage == DIB_PAL_COLORS) {
      const auto &pal = DcPalette(*d).entries;
      for (size_t i = 0; i < table.size(); ++i)
        table[i] =
            i < pal.size() ? (uint32_t{pal[i].peRed} << 16) | (uint32_t{pal[i].peGreen} << 8) | pal[i].peBlue : 0;
    }
  }
  size_t stride = static_cast<size_t>((int64_t{outW} * bc + 31) / 32 * 4);
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(outH));
  h.biClrUsed = 0;
  if (bits == nullptr) return outH;
  auto *out = static_cast<uint8_t *>(bits);
  int copied = 0;
  if (bc == 1) {
    // One bit a pixel: the rows asked for, each pixel to the nearer of the
    // two colours (the first on a tie), outside the bitmap as black.
    auto nearer = [&](uint32_t p) {
      auto distance = [p](uint32_t t) {
        int dr = int((p >> 16) & 255) - int((t >> 16) & 255), dg = int((p >> 8) & 255) - int((t >> 8) & 255),
            db = int(p & 255) - int(t & 255);
        return dr * dr + dg * dg + db * db;
      };
      return distance(table[1]) < distance(table[0]) ? 1 : 0;
    };
    // Black and white are the rule; any other colour is found once in a run.
    const uint8_t black = static_cast<uint8_t>(nearer(0)), white = static_cast<uint8_t>(nearer(0xFFFFFF));
    [[maybe_unused]] const uint32_t *pixelsEnd = b->pixels.data() + b->pixels.size();
    for (UINT k = 0; k < lines; ++k) {
      int64_t scan = int64_t{start} + k;
      if (scan >= outH) break;
      uint8_t *r = out + stride * k;
      memset(r, 0, stride);
      const int y = static_cast<int>(topDown ? scan : outH - 1 - scan);
      const int inside = y < b->height ? std::min(outW, b->width) : 0;
      const uint32_t *row = inside > 0 ? &b->At(0, y) : nullptr;
      uint32_t lastPixel = 0;
      uint8_t lastBit = black;
      uint8_t acc = 0;
      int x = 0;
      // Eight pixels a byte at a time while they are all black or white,
      // the last byte's pixels beyond the row as black and its bits beyond
      // the width clear.
      const unsigned blackByte = black ? 0xFF : 0, whiteByte = white ? 0xFF : 0;
#if defined(__SSE2__)
      // Sixteen pixels inside the bitmap at a time, their tests packed to
      // one byte a pixel; a run with other colours is left to the bytes.
      for (; x + 16 <= inside; x += 16) {
        const __m128i low = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
        __m128i px[4];
        for (int q = 0; q < 4; ++q)
          px[q] = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x + 4 * q)), low);
        auto packed = [&px](__m128i against) {
          const __m128i a = _mm_packs_epi32(_mm_cmpeq_epi32(px[0], against), _mm_cmpeq_epi32(px[1], against));
          const __m128i b = _mm_packs_epi32(_mm_cmpeq_epi32(px[2], against), _mm_cmpeq_epi32(px[3], against));
          return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
        };
        const unsigned w = packed(low), k = packed(zero);
        if ((w | k) != 0xFFFF) break;
        for (int half = 0; half < 2; ++half) {
          const unsigned whites = kReversedBits[(w >> (8 * half)) & 0xFF];
          r[(x >> 3) + half] = static_cast<uint8_t>((whites & whiteByte) | (~whites & blackByte));
        }
      }
#endif
      for (; x < outW; x += 8) {
        const int n = std::min(8, outW - x), given = std::clamp(inside - x, 0, n);
        unsigned whites = 0, others = 0;
#if defined(__SSE2__)
        // A short last byte read in place where eight pixels lie within
        // the bitmap's storage, those beyond the row left out.
        if (given == 8 || (given > 0 && row + x + 8 <= pixelsEnd)) {
          // Bit k of each mask for pixel k: white, and neither black nor white.
          const unsigned valid = (1u << given) - 1;
          const __m128i low = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
          const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x)), low);
          const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x + 4)), low);
          auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(m))); };
          const unsigned w = mask(_mm_cmpeq_epi32(a, low)) | mask(_mm_cmpeq_epi32(b, low)) << 4;
          const unsigned k = mask(_mm_cmpeq_epi32(a, zero)) | mask(_mm_cmpeq_epi32(b, zero)) << 4;
          others = ~(w | k) & valid;
          whites = kReversedBits[w & valid];
        } else
#endif
        {
          // A short last byte's pixels beyond the bitmap as black.
          for (int k = 0; k < 8; ++k) {
            const uint32_t p = k < given ? row[x + k] & 0xFFFFFF : 0;
            whites = whites << 1 | unsigned{p == 0xFFFFFF};
            others |= unsigned{p != 0 && p != 0xFFFFFF};
          }
        }
        if (others != 0) break;
        const unsigned used = (0xFF00u >> n) & 0xFF;
        r[x >> 3] = static_cast<uint8_t>(((whites & whiteByte) | (~whites & blackByte)) & used);
      }
      if (x >= outW) {
        ++copied;
        continue;
      }
      for (; x < outW; ++x) {
        uint32_t p = x < inside ? row[x] & 0xFFFFFF : 0;
        uint8_t bit = p == 0 ? black : p == 0xFFFFFF ? white : p == lastPixel ? lastBit : 2;
        if (bit == 2) {
          lastPixel = p;
          bit = lastBit = static_cast<uint8_t>(nearer(p));
        }
        acc = static_cast<uint8_t>(acc << 1 | bit);
        if ((x & 7) == 7) {
          r[x >> 3] = acc;
          acc = 0;
        }
      }
      if (outW & 7) r[outW >> 3] = static_cast<uint8_t>(acc << (8 - (outW & 7)));
      ++copied;
    }
    return copied;
  }
  if (bc >= 16) {
    // Colours as they are: each row asked for is encoded straight from the
    // bitmap, pixels beyond it black.
    for (UINT k = 0; k < lines; ++k) {
      int64_t scan = int64_t{start} + k;
      if (scan >= outH) break;
      uint8_t *r = out + stride * k;
      const int y = static_cast<int>(topDown ? scan : outH - 1 - scan);
      const int n = y < b->height ? std::min(outW, b->width) : 0;
      const uint32_t *from = n > 0 ? &b->At(0, y) : nullptr;
      // Every byte that no pixel gives is 0; at 24 bits the pixels give all of theirs.
      const size_t given = bc == 24 ? 3 * static_cast<size_t>(n) : 0;
      memset(r + given, 0, stride - given);
      int x = 0;
      if constexpr (std::endian::native == std::endian::little) {
        if (bc == 24) {
          // Four pixels as three words: blue, green, red of each in turn.
          for (uint8_t *q = r; x + 4 <= n; x += 4, q += 12) {
            const uint32_t p0 = from[x] & 0xFFFFFF, p1 = from[x + 1] & 0xFFFFFF, p2 = from[x + 2] & 0xFFFFFF,
                           p3 = from[x + 3] & 0xFFFFFF;
            const uint32_t words[3] = {p0 | p1 << 24, p1 >> 8 | p2 << 16, p2 >> 16 | p3 << 8};
            memcpy(q, words, sizeof words);
          }
        }
      }
      for (; x < n; ++x) {
        uint32_t p = from[x];
        if (bc == 16) {
          uint32_t w = (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31);
          r[2 * x] = static_cast<uint8_t>(w);
          r[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        } else {
          uint8_t *q = r + (bc == 24 ? 3 : 4) * static_cast<size_t>(x);
          q[0] = static_cast<uint8_t>(p);
          q[1] = static_cast<uint8_t>(p >> 8);
          q[2] = static_cast<uint8_t>(p >> 16);
        }
      }
      ++copied;
    }
    return copied;
  }
  // Encode the whole bitmap at the caller's size, then copy the rows asked for.
  Bitmap view;
  view.width = outW;
  view.height = outH;
  view.pixels.assign(static_cast<size_t>(outW) * outH, 0);
  for (int y = 0; y < outH && y < b->height; ++y)
    for (int x = 0; x < outW && x < b->width; ++x) view.At(x, y) = b->At(x, y);
  std::vector<uint8_t> enc = EncodeDibBits(view, bc, table, topDown);
  for (UINT k = 0; k < lines; ++k) {
    int64_t scan = int64_t{start} + k;
    if (scan >= outH) break;
    memcpy(out + stride * k, enc.data() + stride * static_cast<size_t>(scan), stride);
    ++copied;
  }
  return copied;
}

int WINAPI SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO *info, UINT usage) {
  Dc *d = dc != nullptr ? AsDc(dc) : nullptr;
  Bitmap *b = AsBitmap(bitmap);
  DibView v;
  if (b == nullptr || bits == nullptr || !ParseDibHeader(info, usage, v)) return 0;
  if (v.compression == BI_RLE8 || v.compression == BI_RLE4) {
    std::vector<uint32_t> px;
    if (!DecodeDib(v, static_cast<const uint8_t *>(bits), v.imageSize, d, px)) return 0;
    for (int y = 0; y < b->height && y < v.height; ++y)
      for (int x = 0; x < b->width && x < v.width; ++x) b->At(x, y) = px[static_cast<size_t>(y) * v.width + x];
    return v.height;
  }
  return WriteRows(*b, v, static_cast<const uint8_t *>(bits), start, lines, d);
}

}  // extern "C"

namespace zrwin::gdi {
Bitmap *DcSurfaceBitmap(HDC dc) { return SurfaceBitmapOf(dc); }
}  // namespace zrwin::gdi
