// Block transfers: PatBlt, BitBlt and StretchBlt between DCs, DIBs drawn
// with StretchDIBits and SetDIBitsToDevice, and ScrollDC. Stretching takes
// the nearest source pixel; negative extents mirror.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/recorder.h"
#include "gdi/shapes.h"
#include "gdi/trace.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

uint8_t Code(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }
bool UsesSource(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }
bool UsesPattern(uint8_t c) { return (c >> 4) != (c & 0x0F); }

struct Rect {
  int x, y, w, h;  // device; w, h may be negative (mirrored)
};

// Device coordinates stay within 2^30, so the extents fit.
Rect DeviceBox(const Dc &d, int x, int y, int w, int h) {
  const POINT corners[2] = {{x, y},
                            {static_cast<int>(std::clamp<int64_t>(int64_t{x} + w, INT_MIN, INT_MAX)),
                             static_cast<int>(std::clamp<int64_t>(int64_t{y} + h, INT_MIN, INT_MAX))}};
  POINT device[2];
  ToDevice(d, corners, device, 2);
  return Rect{device[0].x, device[0].y, device[1].x - device[0].x, device[1].y - device[0].y};
}

// The ternary raster operation `C` for one pixel, the bits of the code
// being the result for each (pattern, source, destination) bit triple.
template <int C>
struct Rop3Of {
  uint32_t operator()(uint32_t p, uint32_t s, uint32_t d) const {
    uint32_t r = 0;
    if constexpr ((C & 0x01) != 0) r |= ~p & ~s & ~d;
    if constexpr ((C & 0x02) != 0) r |= ~p & ~s & d;
    if constexpr ((C & 0x04) != 0) r |= ~p & s & ~d;
    if constexpr ((C & 0x08) != 0) r |= ~p & s & d;
    if constexpr ((C & 0x10) != 0) r |= p & ~s & ~d;
    if constexpr ((C & 0x20) != 0) r |= p & ~s & d;
    if constexpr ((C & 0x40) != 0) r |= p & s & ~d;
    if constexpr ((C & 0x80) != 0) r |= p & s & d;
    return r & 0xFFFFFF;
  }
};

// Any other code.
struct AnyRop3 {
  uint8_t code;
  uint32_t operator()(uint32_t p, uint32_t s, uint32_t d) const { return Rop3(code, p, s, d); }
};

// Calls f with the raster operation of `code` as a function object, one
// made for the code where it is a common one.
template <typename F>
void WithRop3(uint8_t code, F &&f) {
  switch (code) {
    case 0x00: return f(Rop3Of<0x00>{});  // BLACKNESS
    case 0x11: return f(Rop3Of<0x11>{});  // NOTSRCERASE
    case 0x22: return f(Rop3Of<0x22>{});
    case 0x33: return f(Rop3Of<0x33>{});  // NOTSRCCOPY
    case 0x44: return f(Rop3Of<0x44>{});  // SRCERASE
    case 0x55: return f(Rop3Of<0x55>{});  // DSTINVERT
    case 0x5A: return f(Rop3Of<0x5A>{});  // PATINVERT
    case 0x66: return f(Rop3Of<0x66>{});  // SRCINVERT
    case 0x88: return f(Rop3Of<0x88>{});  // SRCAND
    case 0xA0: return f(Rop3Of<0xA0>{});
    case 0xB8: return f(Rop3Of<0xB8>{});
    case 0xBB: return f(Rop3Of<0xBB>{});  // MERGEPAINT
    case 0xC0: return f(Rop3Of<0xC0>{});  // MERGECOPY
    case 0xCC: return f(Rop3Of<0xCC>{});  // SRCCOPY
    case 0xE2: return f(Rop3Of<0xE2>{});
    case 0xEE: return f(Rop3Of<0xEE>{});  // SRCPAINT
    case 0xF0: return f(Rop3Of<0xF0>{});  // PATCOPY
    case 0xFB: return f(Rop3Of<0xFB>{});  // PATPAINT
    case 0xFF: return f(Rop3Of<0xFF>{});  // WHITENESS
    default: return f(AnyRop3{code});
  }
}

// Where a transfer's source pixels come from: rows of pixels, each with
// the run of source columns [lo, hi) that has pixels (the rest of the row
// has none, and the destination there is left alone), and the mapping of
// a source pixel to the destination's colours.
struct SourceRows {
  // The pixels of row y, indexed from column lo; null where the row has none.
  std::function<const uint32_t *(int y, int &lo, int &hi)> row;
  bool identity = true;  // pixels pass as they are (but for the top byte)
  PixelQuantizer quantize;
};

// Draws a destination box from a source of sw x sh pixels starting at
// (sx0, sy0), with the raster operation; a null source for operations
// that read none. The destination is walked a row at a time through the
// clip's spans of the row; a source of the box's own size is read a run
// of pixels at a time.
void Transfer(Dc &dst, Rect r, int sx0, int sy0, int sw, int sh, uint8_t code, const SourceRows *source) {
  Painter p(dst);
  if (!p.Ok() || r.w == 0 || r.h == 0) return;
  bool mirrorX = (r.w < 0) != (sw < 0), mirrorY = (r.h < 0) != (sh < 0);
  int dw = std::abs(r.w), dh = std::abs(r.h);
  int aw = static_cast<int>(std::min<int64_t>(std::llabs(sw), INT_MAX)),
      ah = static_cast<int>(std::min<int64_t>(std::llabs(sh), INT_MAX));
  int left = r.w < 0 ? r.x + r.w : r.x, top = r.h < 0 ? r.y + r.h : r.y;
  int sLeft = sw < 0 ? sx0 + sw : sx0, sTop = sh < 0 ? sy0 + sh : sy0;
  const bool hasSource = source != nullptr && aw > 0 && ah > 0;
  Ink pat = BrushInk(dst, CurrentBrush(dst));
  const bool needP = UsesPattern(code);
  if (needP && pat.none) return;
  const bool solidP = !needP || (pat.width == 1 && pat.height == 1 && pat.pattern == nullptr && pat.masked.empty());
  const uint32_t pat0 = needP ? pat.pixels[0] : 0;
  RECT box = p.ClipBox();
  // Only the destination pixels inside the clip box are visited.
  int j0 = static_cast<int>(std::clamp<int64_t>(int64_t{box.top} - top, 0, dh));
  int j1 = static_cast<int>(std::clamp<int64_t>(int64_t{box.bottom} - top, 0, dh));
  int i0 = static_cast<int>(std::clamp<int64_t>(int64_t{box.left} - left, 0, dw));
  int i1 = static_cast<int>(std::clamp<int64_t>(int64_t{box.right} - left, 0, dw));
  if (i0 >= i1 || j0 >= j1) return;
  // The source column of each destination column; a source of the box's
  // size, unmirrored, has column sLeft + i for destination column i.
  const bool straight = hasSource && !mirrorX && aw == dw;
  std::vector<int> columns;
  if (hasSource && !straight) {
    columns.resize(static_cast<size_t>(i1 - i0));
    for (int i = i0; i < i1; ++i) {
      int si = static_cast<int>((int64_t{2 * i + 1} * aw) / (2 * int64_t{dw}));
      if (mirrorX) si = aw - 1 - si;
      columns[static_cast<size_t>(i - i0)] = sLeft + si;
    }
  }
  const int ox = p.OriginX();
  const bool identity = !hasSource || source->identity;
  auto walk = [&](auto rop, auto solid) {
    auto paint = [&](uint32_t *d, int x, int y, uint32_t s) {
      uint32_t pp = pat0;
      if constexpr (!decltype(solid)::value) {
        if (pat.Masked(x, y)) return;
        pp = pat.At(x, y);
      }
      *d = rop(pp, s, *d);
    };
    for (int j = j0; j < j1; ++j) {
      int y = top + j;
      const uint32_t *from = nullptr;
      int lo = 0, hi = 0;
      if (hasSource) {
        int sj = static_cast<int>((int64_t{2 * j + 1} * ah) / (2 * int64_t{dh}));
        if (mirrorY) sj = ah - 1 - sj;
        from = source->row(sTop + sj, lo, hi);
        if (from == nullptr || lo >= hi) continue;
      }
      const std::vector<int> &spans = p.RowSpans(y, left + i0, left + i1);
      if (spans.empty()) continue;
      uint32_t *row = p.SurfaceRow(y);
      for (size_t k = 0; k + 1 < spans.size(); k += 2) {
        int a = spans[k], b = spans[k + 1];
        if (!hasSource) {
          for (int x = a; x < b; ++x) paint(&row[x + ox], x, y, 0);
        } else if (straight) {
          // Destination x reads source column x + shift, pixel x + shift - lo of the run.
          const int64_t shift = int64_t{sLeft} - left;
          a = static_cast<int>(std::max<int64_t>(a, int64_t{lo} - shift));
          b = static_cast<int>(std::min<int64_t>(b, int64_t{hi} - shift));
          if (a >= b) continue;
          const uint32_t *src = &from[static_cast<size_t>(a + shift - lo)];
          uint32_t *d = &row[a + ox];
          if (identity)
            for (int x = a; x < b; ++x) paint(d++, x, y, *src++ & 0xFFFFFF);
          else
            for (int x = a; x < b; ++x) paint(d++, x, y, source->quantize(*src++));
        } else {
          for (int x = a; x < b; ++x) {
            const int c = columns[static_cast<size_t>(x - left - i0)];
            if (c < lo || c >= hi) continue;
            const uint32_t v = from[c - lo];
            paint(&row[x + ox], x, y, identity ? v & 0xFFFFFF : source->quantize(v));
          }
        }
      }
    }
  };
  WithRop3(code, [&](auto rop) {
    if (solidP)
      walk(rop, std::true_type{});
    else
      walk(rop, std::false_type{});
  });
}

// The raster operation on fixed pattern and source pixels as the two
// words it takes from the destination: the result is (d & keep) | (~d &
// flip), each bit of the code applying bit by bit.
struct FixedRop3 {
  uint32_t keep, flip;
  // The bits of the result are the code's bit 4 p + 2 s + d for each
  // pattern, source and destination bit: for a fixed pattern pixel, those
  // of the set source bits and of the clear ones, for each destination bit.
  struct WithPattern {
    uint32_t set[2], clear[2];  // [d]
    WithPattern(uint8_t code, uint32_t p) {
      auto on = [code](int i) { return ((code >> i) & 1) ? 0xFFFFFFFFu : 0u; };
      for (int d = 0; d < 2; ++d) {
        set[d] = (p & on(6 + d)) | (~p & on(2 + d));
        clear[d] = (p & on(4 + d)) | (~p & on(d));
      }
    }
    uint32_t Result(uint32_t s, int d) const { return ((s & set[d]) | (~s & clear[d])) & 0xFFFFFF; }
  };
  FixedRop3(const WithPattern &w, uint32_t s) : keep(w.Result(s, 1)), flip(w.Result(s, 0)) {}
  uint32_t operator()(uint32_t d) const { return ((d & keep) | (~d & flip)) & 0xFFFFFF; }
  bool Identity() const { return keep == 0xFFFFFF && flip == 0; }
  // The operation that keeps every bit of the destination, its top byte
  // too (no raster operation gives it: their results have no top byte).
  static FixedRop3 Keep() { return FixedRop3(0xFFFFFFFFu, 0); }

 private:
  FixedRop3(uint32_t k, uint32_t f) : keep(k), flip(f) {}
};

// Up to eight bits of a one-bit row from column c on, column c's bit at
// bit 7: n of them (1 to 8; columns c to c + n - 1 lie in the row), the
// bits below them clear. The byte after c's is read only when the bits
// reach into it.
unsigned RowBits(const uint8_t *row, int64_t c, int n) {
  const int64_t at = c >> 3;
  const int skip = static_cast<int>(c & 7);
  unsigned word = static_cast<unsigned>(row[at]) << 8;
  if (skip + n > 8) word |= row[at + 1];
  return ((word << skip) >> 8) & (0xFF00u >> n) & 0xFFu;
}

#if defined(__SSE2__)
// The lanes of eight pixels whose bits are set in a byte, bit 7 for the
// first pixel.
struct ByteLanes {
  alignas(16) uint32_t lanes[256][8];
  constexpr ByteLanes() : lanes{} {
    for (int m = 0; m < 256; ++m)
      for (int k = 0; k < 8; ++k) lanes[m][k] = ((m >> (7 - k)) & 1) != 0 ? 0xFFFFFFFFu : 0u;
  }
};
constexpr ByteLanes kByteLanes;

// Rows of a one-bit image drawn where its set bits give one pixel whatever
// the destination holds and its clear bits keep it (text in the glyph
// operation): `rows` rows from `from` on, `step` bytes apart, their
// columns c0 to c0 + width - 1 (at most 32 of them, lying in the row) onto
// destination rows from `out` on, `stride` pixels apart. Rows are whole
// 32-bit words long, each byte's first column at its top bit; a word is
// read only where the columns reach into it. Eight pixels are written at a
// time from a set bit on, those of clear bits keeping what they hold: the
// seven pixels past the width must lie in the surface.
__attribute__((noinline)) void PaintSetBitRows(const uint8_t *from, ptrdiff_t step, int64_t c0, int width,
                                               uint32_t *out, ptrdiff_t stride, int64_t rows, uint32_t pixel) {
  const __m128i ink = _mm_set1_epi32(static_cast<int>(pixel));
  const uint8_t *first = from + 4 * (c0 >> 5);
  const int skip = static_cast<int>(c0 & 31);
  const bool twoWords = skip + width > 32;
  const uint32_t mask = static_cast<uint32_t>(~(uint64_t{0xFFFFFFFF} >> width));  // width may be 32
  auto word = [](const uint8_t *at) {
    uint32_t w;
    memcpy(&w, at, sizeof w);
    return uint64_t{__builtin_bswap32(w)};
  };
  auto blend = [&ink](uint32_t *at, const uint32_t *lanes) {
    const __m128i on = _mm_load_si128(reinterpret_cast<const __m128i *>(lanes));
    auto *to = reinterpret_cast<__m128i *>(at);
    _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(on, ink), _mm_andnot_si128(on, _mm_loadu_si128(to))));
  };
  for (int64_t j = 0; j < rows; ++j, first += step, out += stride) {
    uint64_t both = word(first) << 32;
    if (twoWords) both |= word(first + 4);
    uint32_t bits = static_cast<uint32_t>((both << skip) >> 32) & mask;
    // Each eight starts at a set bit: the clear ones before it are passed over.
    for (uint32_t *to = out; bits != 0; bits <<= 8, to += 8) {
      const int clear = std::countl_zero(bits);
      bits <<= clear;
      to += clear;
      const uint32_t *lanes = kByteLanes.lanes[bits >> 24];
      blend(to, lanes);
      blend(to + 4, lanes + 4);
    }
  }
}
#endif

// Destination pixels through one of two fixed operations each, chosen by
// a bit of a mask (bit 7 for the first pixel): the set bits' operation
// `on`, the clear bits' `off`. A pixel d becomes (d & keep) | (~d & flip)
// of its operation, with no branch per pixel; eight at a time in two
// vector registers where the target has them.
class OneBitLanes {
 public:
  OneBitLanes(const FixedRop3 &off, const FixedRop3 &on)
      : keep_{off.keep, on.keep}, flip_{off.flip, on.flip}
#if defined(__SSE2__)
        ,
        select_(off.keep == 0xFFFFFFFFu && off.flip == 0 && on.keep == on.flip),
        keepOff_(Splat(off.keep)),
        keepOn_(Splat(on.keep)),
        flipOff_(Splat(off.flip)),
        flipOn_(Splat(on.flip))
#endif
  {
  }
  // The eight pixels out[0..8).
  void Eight(uint32_t *out, unsigned mask) const {
#if defined(__SSE2__)
    if (select_) return Select(out, mask);
    Vector<false>(out, mask, 0xFF);
#else
    Few(out, mask, 8);
#endif
  }
  // The n pixels out[0..n), n at most 8; `room`: the eight pixels out[0..8)
  // lie in the surface, so the n may be done as eight of which the last
  // 8 - n keep what they hold.
  __attribute__((always_inline)) void Part(uint32_t *out, unsigned mask, int n, bool room) const {
#if defined(__SSE2__)
    if (room && select_) return Select(out, mask);  // the mask has no bits past the n
    if (room) return Vector<true>(out, mask, (0xFF00u >> n) & 0xFFu);
#else
    (void)room;
#endif
    Few(out, mask, n);
  }

 private:
  void Few(uint32_t *out, unsigned mask, int n) const {
    for (int k = 0; k < n; ++k) {
      const unsigned on = (mask >> (7 - k)) & 1;
      out[k] = (out[k] & keep_[on]) | (~out[k] & flip_[on]);
    }
  }
  uint32_t keep_[2], flip_[2];  // [0] for clear bits, [1] for set bits
#if defined(__SSE2__)
  static __m128i Splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  // Lanes of all ones where the bit of `mask` is set, of eight pixels
  // from the first (kHigh) or the fifth.
  template <bool kHigh>
  static __m128i Lanes(__m128i mask) {
    const __m128i bits = kHigh ? _mm_setr_epi32(0x80, 0x40, 0x20, 0x10) : _mm_setr_epi32(0x08, 0x04, 0x02, 0x01);
    return _mm_cmpeq_epi32(_mm_and_si128(mask, bits), bits);
  }
  // Eight pixels; with kPartial only those of `valid`'s bits change (the
  // set bits of `mask` are among them).
  template <bool kPartial>
  void Vector(uint32_t *out, unsigned mask, unsigned valid) const {
    const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
    const __m128i v = kPartial ? _mm_set1_epi32(static_cast<int>(valid)) : _mm_setzero_si128();
    Four<kPartial>(out, Lanes<true>(m), kPartial ? Lanes<true>(v) : v);
    Four<kPartial>(out + 4, Lanes<false>(m), kPartial ? Lanes<false>(v) : v);
  }
  // Four pixels, each lane of `on` all ones (the set bits' operation) or
  // zero; with kPartial the lanes of `valid` that are zero keep their pixel.
  template <bool kPartial>
  void Four(uint32_t *out, __m128i on, __m128i valid) const {
    __m128i keepOff = keepOff_, flipOff = flipOff_;
    if constexpr (kPartial) {
      keepOff = _mm_or_si128(keepOff, _mm_andnot_si128(valid, _mm_set1_epi32(-1)));
      flipOff = _mm_and_si128(flipOff, valid);
    }
    const __m128i keep = _mm_or_si128(_mm_and_si128(on, keepOn_), _mm_andnot_si128(on, keepOff));
    const __m128i flip = _mm_or_si128(_mm_and_si128(on, flipOn_), _mm_andnot_si128(on, flipOff));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(d, flip)));
  }
  // The pixels of the set bits become one value and the others stay as
  // they are (text in the glyph operation): a choice between two.
  void Select(uint32_t *out, unsigned mask) const {
    const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
    for (int half = 0; half < 2; ++half) {
      const __m128i on = half == 0 ? Lanes<true>(m) : Lanes<false>(m);
      auto *at = reinterpret_cast<__m128i *>(out + 4 * half);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(on, keepOn_), _mm_andnot_si128(on, _mm_loadu_si128(at))));
    }
  }
  bool select_;  // clear bits keep their pixel, set bits give keep_[1] whatever it was
  __m128i keepOff_, keepOn_, flipOff_, flipOn_;
#endif
};

// A one-bit DIB drawn at its own size, unmirrored, with a solid pattern or
// none: each of its two colours makes the raster operation a fixed
// function of the destination, and its rows are read in place, a bit a
// pixel. The same pixels as Transfer gives from the decoded DIB (source
// row `top` + j from the top for destination row j, column xs + i for
// column i). False, with nothing drawn, when the transfer is not that kind.
bool TransferOneBit(Dc &dst, Rect r, int xs, int top, int ws, int hs, const DibView &v, const uint8_t *bits,
                    uint8_t code) {
  if (v.bitCount != 1 || v.compression != BI_RGB || r.w <= 0 || r.h <= 0 || r.w != ws || r.h != hs) return false;
  const bool needP = UsesPattern(code);
  const PixelQuantizer quantize(dst);
  // The brush's pixel: a solid brush's colour as BrushInk gives it.
  bool noBrush = false;
  uint32_t pat0 = 0;
  if (needP) {
    const Brush *brush = CurrentBrush(dst);
    if (brush == nullptr || brush->style == BS_NULL) {
      noBrush = true;
    } else if (brush->style == BS_SOLID) {
      pat0 = DevicePixel(dst, brush->color, quantize);
    } else {
      Ink pat = BrushInk(dst, brush);
      if (!pat.none && !(pat.width == 1 && pat.height == 1 && pat.pattern == nullptr && pat.masked.empty()))
        return false;
      noBrush = pat.none;
      pat0 = pat.none ? 0 : pat.pixels[0];
    }
  }
  Painter p(dst);
  if (!p.Ok() || noBrush) return true;
  uint32_t colour[2];
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t c = DibTableColor(v, i, &dst);
    colour[i] = quantize.Identity() ? c & 0xFFFFFF : quantize(c);
  }
  const FixedRop3::WithPattern withPattern(code, pat0);
  const FixedRop3 op[2] = {FixedRop3(withPattern, colour[0]), FixedRop3(withPattern, colour[1])};
  const RECT box = p.ClipBox();
  // Destination rows and columns inside the clip box whose source pixel
  // lies in the DIB.
  int64_t j0 = std::max<int64_t>({0, int64_t{box.top} - r.y, -int64_t{top}});
  int64_t j1 = std::min<int64_t>({int64_t{r.h}, int64_t{box.bottom} - r.y, int64_t{v.height} - top});
  const int64_t i0 = std::max<int64_t>({0, int64_t{box.left} - r.x, -int64_t{xs}});
  const int64_t i1 = std::min<int64_t>({int64_t{r.w}, int64_t{box.right} - r.x, int64_t{v.width} - xs});
  if (i0 >= i1 || j0 >= j1) return true;
  const int ox = p.OriginX();
  // Destination x reads source column x + shift.
  const int64_t shift = int64_t{xs} - r.x;
  // The bits of source row top + j (counted from the top) for the rows
  // visited, j0 <= j < j1: the first one's and a step to the next.
  const uint8_t *firstRow = bits + static_cast<size_t>(v.topDown ? top + j0 : v.height - 1 - (top + j0)) * v.stride;
  const ptrdiff_t step = v.topDown ? static_cast<ptrdiff_t>(v.stride) : -static_cast<ptrdiff_t>(v.stride);
  const int64_t firstJ = j0;
  auto sourceRow = [&](int64_t j) { return firstRow + (j - firstJ) * step; };
  const bool setBitsOnly = op[0].Identity();
  if (setBitsOnly) {
    // Clear bits leave the destination as it is, so the rows at the top and
    // the bottom without a set bit (a glyph's cell above and below its
    // ink) are passed over. Rows are whole words long and are tested a
    // word at a time: a set bit beside the columns drawn only keeps a row
    // that could have gone.
    const int64_t w0 = (r.x + i0 + shift) >> 5, words = ((r.x + i1 - 1 + shift) >> 5) - w0 + 1;
    auto word = [&](int64_t j, int64_t k) {
      uint32_t w;
      memcpy(&w, sourceRow(j) + 4 * (w0 + k), sizeof w);
      return w;
    };
    auto blank = [&](int64_t j) {
      uint32_t any = word(j, 0);
      for (int64_t k = 1; k < words; ++k) any |= word(j, k);
      return any == 0;
    };
    if (words == 1) {  // a glyph up to 32 pixels wide: a word a row
      auto at = [](const uint8_t *from) {
        uint32_t w;
        memcpy(&w, from, sizeof w);
        return w;
      };
      // The ends are walked in locals: four rows at a time while there are
      // as many (the cell above the ink), then row by row.
      int64_t a = j0, b = j1;
      const uint8_t *top = sourceRow(j0) + 4 * w0;
      for (; b - a >= 4 && (at(top) | at(top + step) | at(top + 2 * step) | at(top + 3 * step)) == 0; top += 4 * step)
        a += 4;
      for (; a < b && at(top) == 0; top += step) ++a;
      if (a < b)
        for (const uint8_t *bottom = top + (b - 1 - a) * step; at(bottom) == 0; bottom -= step) --b;
      j0 = a;
      j1 = b;
    } else {
      while (j0 < j1 && blank(j0)) ++j0;
      while (j1 > j0 && blank(j1 - 1)) --j1;
    }
  }
  // Clear bits that leave the destination as it is keep every bit of their
  // pixel, the top byte too.
  const OneBitLanes lanes(setBitsOnly ? FixedRop3::Keep() : op[0], op[1]);
  const int64_t surfaceWidth = p.SurfaceWidth();
  // Every pixel of a span is rewritten, with no branch on the bits.
  auto span = [&](const uint8_t *row, uint32_t *out, int64_t a, int64_t b) {
    int64_t x = a;
    for (; b - x >= 8; x += 8) lanes.Eight(out + x, RowBits(row, x + shift, 8));
    if (x < b) {
      const int n = static_cast<int>(b - x);
      lanes.Part(out + x, RowBits(row, x + shift, n), n, x + ox + 8 <= surfaceWidth);
    }
  };
#if defined(__SSE2__)
  if (p.Rectangular() && setBitsOnly && op[1].keep == op[1].flip && i1 - i0 <= 32 &&
      r.x + i0 + ox + (i1 - i0) + 7 <= surfaceWidth) {
    // A glyph's cell up to 32 pixels wide, in the glyph operation.
    if (j0 < j1)
      PaintSetBitRows(sourceRow(j0), step, r.x + i0 + shift, static_cast<int>(i1 - i0),
                      p.SurfaceRow(static_cast<int>(r.y + j0)) + ox + r.x + i0, p.SurfaceStride(), j1 - j0,
                      op[1].keep);
    return true;
  }
#endif
  if (p.Rectangular()) {
    // One span a row; its eights start at one bit of their byte.
    const int64_t a = r.x + i0, b = r.x + i1, eights = (b - a) / 8;
    const int n = static_cast<int>((b - a) % 8), skip = static_cast<int>((a + shift) & 7);
    const int64_t firstByte = (a + shift) >> 3;
    const bool room = a + 8 * eights + ox + 8 <= surfaceWidth;
    for (int64_t j = j0; j < j1; ++j) {
      const uint8_t *row = sourceRow(j), *from = row + firstByte;
      uint32_t *out = p.SurfaceRow(static_cast<int>(r.y + j)) + ox + a;
      for (int64_t k = 0; k < eights; ++k, ++from, out += 8) {
        unsigned word = static_cast<unsigned>(from[0]) << 8;
        if (skip != 0) word |= from[1];
        lanes.Eight(out, ((word << skip) >> 8) & 0xFFu);
      }
      if (n != 0) lanes.Part(out, RowBits(row, a + 8 * eights + shift, n), n, room);
    }
    return true;
  }
  for (int64_t j = j0; j < j1; ++j) {
    const int y = static_cast<int>(r.y + j);
    const std::vector<int> &spans = p.RowSpans(y, static_cast<int>(r.x + i0), static_cast<int>(r.x + i1));
    for (size_t k = 0; k + 1 < spans.size(); k += 2) span(sourceRow(j), p.SurfaceRow(y) + ox, spans[k], spans[k + 1]);
  }
  return true;
}

// n pixels from one row to another that does not overlap it, without
// their top byte.
void CopyPixels(uint32_t *__restrict to, const uint32_t *__restrict from, int64_t n) {
  for (int64_t i = 0; i < n; ++i) to[i] = from[i] & 0xFFFFFF;
}

// A plain copy of the same size between two colour surfaces whose colours
// need no mapping, done a row at a time (the way a window scrolls): the
// same pixels as Transfer gives. False, with nothing drawn, when the copy
// is not that kind.
bool CopyRows(Dc &dst, Rect r, const Dc &src, const Bitmap &sb, Rect sr) {
  if (r.w <= 0 || r.h <= 0 || r.w != sr.w || r.h != sr.h) return false;
  if (sb.bitsPixel == 1 || IsMonochrome(dst) || !PixelQuantizer(dst).Identity()) return false;
  Painter p(dst);
  if (!p.Ok()) return true;
  Bitmap *db = SurfaceOf(dst);
  // Destination rows and columns whose source pixel lies in the source
  // bitmap, and within the clip's box.
  RECT box = p.ClipBox();
  const int sx0 = sr.x + src.origin.x, sy0 = sr.y + src.origin.y;
  const int64_t i0 = std::max<int64_t>({0, int64_t{box.left} - r.x, -int64_t{sx0}});
  const int64_t i1 = std::min<int64_t>({int64_t{r.w}, int64_t{box.right} - r.x, int64_t{sb.width} - sx0});
  const int64_t j0 = std::max<int64_t>({0, int64_t{box.top} - r.y, -int64_t{sy0}});
  const int64_t j1 = std::min<int64_t>({int64_t{r.h}, int64_t{box.bottom} - r.y, int64_t{sb.height} - sy0});
  if (i0 >= i1 || j0 >= j1) return true;
  // Onto itself, rows moving down are copied from the bottom up, so that
  // each source row is read before a copy lands on it.
  const bool same = db == &sb;
  const bool upward = same && int64_t{r.y} + dst.origin.y > sy0;
  const int ox = p.OriginX();
  if (same) {
    // Within one surface the pixels move as they stand (a surface keeps
    // their top byte clear). Full rows of a rectangular clip are one block.
    const size_t width = static_cast<size_t>(i1 - i0);
    uint32_t *to = p.SurfaceRow(static_cast<int>(r.y + j0)) + ox + r.x + i0;
    const uint32_t *from = &sb.pixels[static_cast<size_t>(sy0 + j0) * sb.width + static_cast<size_t>(sx0 + i0)];
    if (p.Rectangular() && width == static_cast<size_t>(sb.width) && sx0 + i0 == 0 && ox + r.x + i0 == 0) {
      memmove(to, from, static_cast<size_t>(j1 - j0) * width * sizeof *to);
      return true;
    }
  }
  // A row moving along itself, cut by the clip into more than one span, is
  // taken whole before any of it is written (the spans may read each
  // other's pixels).
  std::vector<uint32_t> row;
  for (int64_t k = 0; k < j1 - j0; ++k) {
    const int j = static_cast<int>(upward ? j1 - 1 - k : j0 + k);
    const int y = r.y + j;
    const std::vector<int> &spans = p.RowSpans(y, static_cast<int>(r.x + i0), static_cast<int>(r.x + i1));
    if (spans.empty()) continue;
    const uint32_t *from = &sb.pixels[static_cast<size_t>(sy0 + j) * sb.width + static_cast<size_t>(sx0 + i0)];
    uint32_t *to = p.SurfaceRow(y) + ox + r.x + i0;  // destination column i0
    if (same) {
      if (spans.size() > 2 && y + dst.origin.y == sy0 + j) {
        row.assign(from, from + (i1 - i0));
        from = row.data();
      }
      for (size_t s = 0; s + 1 < spans.size(); s += 2) {
        const int64_t a = spans[s] - r.x - i0, n = spans[s + 1] - spans[s];
        memmove(to + a, from + a, static_cast<size_t>(n) * sizeof *to);
      }
      continue;
    }
    for (size_t s = 0; s + 1 < spans.size(); s += 2) {
      const int64_t a = spans[s] - r.x - i0, n = spans[s + 1] - spans[s];
      CopyPixels(to + a, from + a, n);
    }
  }
  return true;
}

// The bytes of a packed DIB (header, table, bits) for a metafile record.
std::vector<uint8_t> PackedDib(const BITMAPINFO *info, const void *bits, const DibView &v) {
  std::vector<uint8_t> out(v.headerSize + v.tableBytes + DibImageBytes(v));
  memcpy(out.data(), info, v.headerSize + v.tableBytes);
  memcpy(out.data() + v.headerSize + v.tableBytes, bits, DibImageBytes(v));
  return out;
}

// A device bitmap's rectangle as a packed 24-bit (or 1-bit) DIB.
std::vector<uint8_t> RectAsDib(const Bitmap &b, int x0, int y0, int w, int h) {
  Bitmap part;
  part.width = w;
  part.height = h;
  part.pixels.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x0 + x >= 0 && x0 + x < b.width && y0 + y >= 0 && y0 + y < b.height) part.At(x, y) = b.At(x0 + x, y0 + y);
  int bits = b.bitsPixel == 1 ? 1 : 24;
  std::vector<uint32_t> table = DefaultTable(bits, nullptr);
  std::vector<uint8_t> image = EncodeDibBits(part, bits, table, false);
  std::vector<uint8_t> out(40 + table.size() * 4);
  StoreLe(out, 0, 40);
  StoreLe(out, 4, static_cast<uint32_t>(w));
  StoreLe(out, 8, static_cast<uint32_t>(h));
  out[12] = 1;
  out[14] = static_cast<uint8_t>(bits);
  StoreLe(out, 20, static_cast<uint32_t>(image.size()));
  StoreLe(out, 32, static_cast<uint32_t>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) StoreLe(out, 40 + 4 * i, table[i]);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace

extern "C" {

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  TraceCall(dc, "PatBlt", {x, y, width, height, static_cast<LONG_PTR>(rop)});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) {
    d->recorder->Record(META_PATBLT,
                        {static_cast<int>(rop & 0xFFFF), static_cast<int>(rop >> 16), height, width, y, x});
    return TRUE;
  }
  uint8_t c = Code(rop);
  if (UsesSource(c)) return FALSE;
  Transfer(*d, DeviceBox(*d, x, y, width, height), 0, 0, 0, 0, c, nullptr);
  return TRUE;
}

BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xs, int ys, int ws, int hs,
                       DWORD rop) {
  TraceCall(dc, "StretchBlt",
            {x, y, width, height, reinterpret_cast<LONG_PTR>(source), xs, ys, ws, hs, static_cast<LONG_PTR>(rop)});
  TraceMute mute;
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  uint8_t c = Code(rop);
  if (!UsesSource(c)) return PatBlt(dc, x, y, width, height, rop);
  Dc *s = DrawingDc(source);
  if (s == nullptr || s->recorder) return FALSE;
  Bitmap *sb = SurfaceOf(*s);
  if (sb == nullptr) return FALSE;
  Rect sr = DeviceBox(*s, xs, ys, ws, hs);
  if (d->recorder) {
    int sx = sr.w < 0 ? sr.x + sr.w : sr.x, sy = sr.h < 0 ? sr.y + sr.h : sr.y;
    int aw = std::abs(sr.w), ah = std::abs(sr.h);
    if (aw == 0 || ah == 0 || int64_t{aw} * ah > (1 << 22)) return FALSE;
    std::vector<uint8_t> dib = RectAsDib(*sb, sx + s->origin.x, sy + s->origin.y, aw, ah);
    Recorder &r = *d->recorder;
    bool same = width == ws && height == hs;
    r.Begin(same ? META_DIBBITBLT : META_DIBSTRETCHBLT);
    r.Dword(rop);
    if (!same) r.Words({hs, ws});
    // The DIB is the source rectangle; a mirrored source starts at its far edge.
    r.Words({sr.h < 0 ? ah : 0, sr.w < 0 ? aw : 0, height, width, y, x});
    r.Bytes(dib.data(), dib.size());
    r.End();
    return TRUE;
  }
  if (c == 0xCC && CopyRows(*d, DeviceBox(*d, x, y, width, height), *s, *sb, sr)) return TRUE;
  // The source is read before anything is written, so a DC may copy onto itself.
  int sx = sr.w < 0 ? sr.x + sr.w : sr.x, sy = sr.h < 0 ? sr.y + sr.h : sr.y;
  int aw = std::abs(sr.w), ah = std::abs(sr.h);
  if (int64_t{aw} * ah > (int64_t{1} << 28)) return FALSE;
  std::vector<uint32_t> copy(static_cast<size_t>(aw) * ah);
  bool srcMono = sb->bitsPixel == 1, dstMono = IsMonochrome(*d);
  uint32_t fg = DevicePixel(*d, d->s.text), bg = DevicePixel(*d, d->s.bk);
  uint32_t srcBk = DevicePixel(*s, s->s.bk);
  PixelQuantizer quantize(*d);
  // The part of the source box inside the source bitmap; the rest has no
  // pixels to give.
  const int bx0 = sx + s->origin.x, by0 = sy + s->origin.y;
  const int ci0 = static_cast<int>(std::clamp<int64_t>(-int64_t{bx0}, 0, aw));
  const int ci1 = static_cast<int>(std::clamp<int64_t>(int64_t{sb->width} - bx0, 0, aw));
  const int cj0 = static_cast<int>(std::clamp<int64_t>(-int64_t{by0}, 0, ah));
  const int cj1 = static_cast<int>(std::clamp<int64_t>(int64_t{sb->height} - by0, 0, ah));
  for (int j = cj0; ci0 < ci1 && j < cj1; ++j) {
    const uint32_t *from = &sb->pixels[static_cast<size_t>(by0 + j) * sb->width + static_cast<size_t>(bx0 + ci0)];
    uint32_t *to = &copy[static_cast<size_t>(j) * aw + static_cast<size_t>(ci0)];
    const int n = std::max(0, ci1 - ci0);
    if (srcMono && !dstMono)
      for (int i = 0; i < n; ++i) to[i] = from[i] ? bg : fg;
    else if (!srcMono && dstMono)
      for (int i = 0; i < n; ++i) to[i] = from[i] == srcBk ? 0xFFFFFF : 0;
    else if (quantize.Identity())
      for (int i = 0; i < n; ++i) to[i] = from[i] & 0xFFFFFF;
    else
      for (int i = 0; i < n; ++i) to[i] = quantize(from[i]);
  }
  Rect dr = DeviceBox(*d, x, y, width, height);
  // The source box as given: a negative extent mirrors from its far edge.
  SourceRows rows;
  rows.row = [&](int py, int &lo, int &hi) -> const uint32_t * {
    const int j = py - sy;
    if (j < cj0 || j >= cj1 || ci0 >= ci1) return nullptr;
    lo = sx + ci0;
    hi = sx + ci1;
    return &copy[static_cast<size_t>(j) * aw + static_cast<size_t>(ci0)];
  };
  Transfer(*d, dr, sr.x, sr.y, sr.w, sr.h, c, &rows);
  return TRUE;
}

BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop) {
  TraceCall(dc, "BitBlt",
            {x, y, width, height, reinterpret_cast<LONG_PTR>(source), xs, ys, static_cast<LONG_PTR>(rop)});
  TraceMute mute;
  return StretchBlt(dc, x, y, width, height, source, xs, ys, width, height, rop);
}

int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int xs, int ys, int ws, int hs, LPCVOID bits,
                         const BITMAPINFO *info, UINT usage, DWORD rop) {
  TraceCall(dc, "StretchDIBits",
            {x, y, width, height, xs, ys, ws, hs, static_cast<LONG_PTR>(usage), static_cast<LONG_PTR>(rop)});
  Dc *d = DrawingDc(dc);
  DibView v;
  if (d == nullptr || bits == nullptr || !ParseDibHeader(info, usage, v)) return 0;
  if (d->recorder) {
    std::vector<uint8_t> dib = PackedDib(info, bits, v);
    Recorder &r = *d->recorder;
    r.Begin(META_STRETCHDIB);
    r.Dword(rop);
    r.Words({static_cast<int>(usage), hs, ws, ys, xs, height, width, y, x});
    r.Bytes(dib.data(), dib.size());
    r.End();
    return std::abs(hs);
  }
  // Source y of a bottom-up DIB counts from its bottom row.
  int top = v.topDown ? ys : v.height - (ys + hs);
  uint8_t c = Code(rop);
  if (TransferOneBit(*d, DeviceBox(*d, x, y, width, height), xs, top, ws, hs, v, static_cast<const uint8_t *>(bits), c))
    return std::abs(hs);
  std::vector<uint32_t> px;
  if (!DecodeDib(v, static_cast<const uint8_t *>(bits), SIZE_MAX, d, px)) return 0;
  SourceRows rows;
  rows.row = [&](int sy, int &lo, int &hi) -> const uint32_t * {
    if (sy < 0 || sy >= v.height || v.width <= 0) return nullptr;
    lo = 0;
    hi = v.width;
    return &px[static_cast<size_t>(sy) * v.width];
  };
  rows.quantize = PixelQuantizer(*d);
  rows.identity = rows.quantize.Identity();
  Transfer(*d, DeviceBox(*d, x, y, width, height), xs, top, ws, hs, c, &rows);
  return std::abs(hs);
}

int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT startScan,
                             UINT scanLines, LPCVOID bits, const BITMAPINFO *info, UINT usage) {
  TraceCall(dc, "SetDIBitsToDevice",
            {x, y, static_cast<LONG_PTR>(width), static_cast<LONG_PTR>(height), xs, ys,
             static_cast<LONG_PTR>(startScan), static_cast<LONG_PTR>(scanLines), static_cast<LONG_PTR>(usage)});
  Dc *d = DrawingDc(dc);
  DibView v;
  if (d == nullptr || bits == nullptr || !ParseDibHeader(info, usage, v)) return 0;
  if (v.compression == BI_RLE8 || v.compression == BI_RLE4) return 0;
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
  if (d->recorder) {
    DibView band = v;
    band.height = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(v.height)));
    if (band.height == 0) return 0;
    // The record holds only the band's rows: its header says so, or a
    // reader would look for the whole image after it.
    std::vector<uint8_t> dib = PackedDib(info, bits, band);
    if (v.headerSize == 12) {
      StoreLe(dib, 6, static_cast<uint32_t>(band.height), 2);
    } else {
      StoreLe(dib, 8, static_cast<uint32_t>(v.topDown ? -band.height : band.height));
      StoreLe(dib, 20, static_cast<uint32_t>(DibImageBytes(band)));
    }
    Recorder &r = *d->recorder;
    r.Begin(META_SETDIBTODEV);
    r.Words({static_cast<int>(usage), static_cast<int>(scanLines), static_cast<int>(startScan), ys, xs,
             static_cast<int>(height), static_cast<int>(width), y, x});
    r.Bytes(dib.data(), dib.size());
    r.End();
    return static_cast<int>(scanLines);
  }
  Painter p(*d);
  if (!p.Ok()) return 0;
  POINT o = ToDevice(*d, x, y);
  const auto *b = static_cast<const uint8_t *>(bits);
  UINT lines = std::min<UINT>(scanLines, static_cast<UINT>(v.height));
  DibView one = v;
  one.height = 1;
  one.topDown = true;
  PixelQuantizer quantize(*d);
  int drawn = 0;
  for (UINT k = 0; k < lines; ++k) {
    // Scan line startScan + k, counted from the bottom of a bottom-up DIB.
    int64_t scan = int64_t{startScan} + k;
    int64_t fromTop = v.topDown ? scan - ys : (int64_t{ys} + height - 1) - scan;
    if (scan < ys || scan >= int64_t{ys} + height) continue;
    const uint8_t *row = b + v.stride * k;
    int dy = o.y + static_cast<int>(fromTop);
    for (DWORD i = 0; i < width; ++i) {
      int sx = xs + static_cast<int>(i);
      if (sx < 0 || sx >= v.width) continue;
      int dx = o.x + static_cast<int>(i);
      if (!p.Visible(dx, dy)) continue;
      uint32_t px = DibPixel(one, row, sx, 0, d);
      p.Put(dx, dy, quantize(px));
    }
    ++drawn;
  }
  return drawn;
}

BOOL WINAPI ScrollDC(HDC dc, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN updateRegion, LPRECT update) {
  TraceCall(dc, "ScrollDC", {dx, dy});
  Dc *d = DrawingDc(dc);
  if (d == nullptr || d->recorder) return FALSE;
  Bitmap *b = SurfaceOf(*d);
  if (b == nullptr) return FALSE;
  Region all = PaintableRegion(*d);
  Region area = scroll ? all.Intersect(Region::Rect(ToDeviceRect(*d, *scroll).left, ToDeviceRect(*d, *scroll).top,
                                                    ToDeviceRect(*d, *scroll).right, ToDeviceRect(*d, *scroll).bottom))
                       : all;
  Region limit = all;
  if (clip) {
    RECT c = ToDeviceRect(*d, *clip);
    limit = limit.Intersect(Region::Rect(c.left, c.top, c.right, c.bottom));
  }
  POINT o0 = ToDevice(*d, 0, 0), o1 = ToDevice(*d, dx, dy);
  int ddx = o1.x - o0.x, ddy = o1.y - o0.y;
  Region moved = area;
  moved.Offset(ddx, ddy);
  moved = moved.Intersect(limit);
  // Each row's spans move whole, rows moving down from the bottom up, so
  // that a source row is read before a copy lands on it; a row moving
  // along itself in more than one span is taken whole first.
  const std::vector<Region::Band> &bands = moved.bands();
  const int64_t stride = b->width;
  uint32_t *const pixels = b->pixels.data();
  std::vector<uint32_t> row;
  for (size_t k = 0; k < bands.size(); ++k) {
    const Region::Band &band = bands[ddy > 0 ? bands.size() - 1 - k : k];
    if (band.xs.size() < 2) continue;
    for (int t = 0; t < band.y1 - band.y0; ++t) {
      const int y = ddy > 0 ? band.y1 - 1 - t : band.y0 + t;
      // Surface indexes of the row's first destination and source pixel.
      const int64_t x0 = band.xs.front();
      uint32_t *to = pixels + (y + int64_t{d->origin.y}) * stride + d->origin.x + x0;
      const uint32_t *from = pixels + (y - int64_t{ddy} + d->origin.y) * stride + d->origin.x + x0 - ddx;
      if (ddy == 0 && band.xs.size() > 2) {
        row.assign(from, from + (band.xs.back() - x0));
        from = row.data();
      }
      for (size_t i = 0; i + 1 < band.xs.size(); i += 2)
        memmove(to + (band.xs[i] - x0), from + (band.xs[i] - x0),
                static_cast<size_t>(band.xs[i + 1] - band.xs[i]) * sizeof *to);
    }
  }
  Region uncovered = Region::Combine(area.Intersect(limit), moved, Region::Diff);
  if (RegionObject *u = AsRegion(updateRegion)) u->region = uncovered;
  if (update != nullptr) {
    RECT r = uncovered.Box();
    POINT a = ToLogical(*d, r.left, r.top), c = ToLogical(*d, r.right, r.bottom);
    *update = RECT{a.x, a.y, c.x, c.y};
  }
  return TRUE;
}

}  // extern "C"
