// Writing pixels: inks made from pens and brushes, the raster operations
// and the painter that clips every pixel to what the DC may paint.

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gdi/objects.h"

namespace zrwin::gdi {
namespace {

int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The 8 x 8 hatch images; bit set = hatch line. Row 0 and column 0 lie on
// the brush origin.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL:
      return y == 0;
    case HS_VERTICAL:
      return x == 0;
    case HS_FDIAGONAL:
      return x == y;
    case HS_BDIAGONAL:
      return (x + y) % 8 == 0;
    case HS_CROSS:
      return x == 0 || y == 0;
    case HS_DIAGCROSS:
      return x == y || (x + y) % 8 == 0;
  }
  return false;
}

}  // namespace

uint32_t Ink::At(int x, int y) const {
  if (width == 1 && height == 1 && pattern == nullptr) return pixels[0];
  size_t i = static_cast<size_t>(Mod(y - origin.y, height)) * width + Mod(x - origin.x, width);
  if (pattern == nullptr) return pixels[i];
  uint32_t v = pattern->pixels[i];
  if (pattern->monochrome) return v ? bg : fg;
  if (pattern->paletteIndexes) return paletteColors[v < paletteColors.size() ? v : 0];
  return quantize(v);
}

bool Ink::Masked(int x, int y) const {
  if (masked.empty()) return false;
  return masked[static_cast<size_t>(Mod(y - origin.y, height)) * width + Mod(x - origin.x, width)] != 0;
}

// Bit (P << 1 | D) of (code - 1) is the result for pen P and destination D.
uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  unsigned m = static_cast<unsigned>(rop2 - 1) & 15;
  uint32_t r = 0;
  if (m & 1) r |= ~p & ~d;
  if (m & 2) r |= ~p & d;
  if (m & 4) r |= p & ~d;
  if (m & 8) r |= p & d;
  return r & 0xFFFFFF;
}

uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    uint32_t t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= t;
  }
  return r & 0xFFFFFF;
}

Ink SolidInk(const Dc &dc, COLORREF color) {
  Ink ink;
  ink.pixels[0] = DevicePixel(dc, color);
  ink.rop2 = dc.s.rop2;
  return ink;
}

Ink PenInk(const Dc &dc, const Pen *pen) {
  Ink ink;
  if (pen == nullptr || pen->style == PS_NULL) {
    ink.none = true;
    return ink;
  }
  ink.pixels[0] = DevicePixel(dc, pen->color);
  ink.rop2 = dc.s.rop2;
  return ink;
}

Ink BrushInk(const Dc &dc, const Brush *b) {
  Ink ink;
  ink.rop2 = dc.s.rop2;
  ink.origin = dc.s.brushOrg;
  if (b == nullptr || b->style == BS_NULL) {
    ink.none = true;
    return ink;
  }
  switch (b->style) {
    case BS_SOLID:
      ink.pixels[0] = DevicePixel(dc, b->color);
      break;
    case BS_HATCHED: {
      static_assert(InkPixels::kMost >= 8 * 8);
      ink.width = ink.height = 8;  // every one of the 64 pixels is set below
      uint32_t fg = DevicePixel(dc, b->color), bg = DevicePixel(dc, dc.s.bk);
      bool opaque = dc.s.bkMode == OPAQUE;
      if (!opaque) ink.masked.assign(64, 0);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = HatchBit(b->hatch, x, y);
          ink.pixels[y * 8 + x] = on ? fg : bg;
          if (!opaque && !on) ink.masked[y * 8 + x] = 1;
        }
      break;
    }
    default: {
      const Pattern &p = b->pattern;
      if (p.width <= 0 || p.height <= 0) {
        ink.none = true;
        break;
      }
      ink.width = p.width;
      ink.height = p.height;
      ink.pattern = &p;
      ink.fg = DevicePixel(dc, dc.s.text);
      ink.bg = DevicePixel(dc, dc.s.bk);
      ink.quantize = PixelQuantizer(dc);
      if (p.paletteIndexes) {
        size_t n = std::clamp<size_t>(DcPalette(dc).entries.size(), 1, 65536);  // indexes are words
        for (size_t i = 0; i < n; ++i) ink.paletteColors.push_back(DevicePixel(dc, PALETTEINDEX(i)));
      }
      break;
    }
  }
  return ink;
}

Region PaintableRegion(const Dc &dc, bool withClip) {
  Bitmap *b = SurfaceOf(dc);
  if (b == nullptr) return Region();
  Region r = Region::Rect(-dc.origin.x, -dc.origin.y, b->width - dc.origin.x, b->height - dc.origin.y);
  if (dc.hasVisible)
    r = r.Intersect(Region::Rect(dc.visible.left - dc.origin.x, dc.visible.top - dc.origin.y,
                                 dc.visible.right - dc.origin.x, dc.visible.bottom - dc.origin.y));
  if (withClip && dc.s.hasClip) r = r.Intersect(dc.s.clip);
  return r;
}

Painter::Painter(Dc &dc) : dc_(dc), bitmap_(dc.kind == DcKind::Meta ? nullptr : SurfaceOf(dc)) {
  if (bitmap_ == nullptr) return;
  // The surface, the visible rectangle and a clip of one rectangle meet in
  // a rectangle, found without building its region (clip() builds it when
  // asked); an empty one is left to the region.
  RECT r{-dc.origin.x, -dc.origin.y, bitmap_->width - dc.origin.x, bitmap_->height - dc.origin.y};
  auto meet = [&r](const RECT &o) {
    r = RECT{std::max(r.left, o.left), std::max(r.top, o.top), std::min(r.right, o.right),
             std::min(r.bottom, o.bottom)};
  };
  const bool ordered = !dc.hasVisible || (dc.visible.left <= dc.visible.right && dc.visible.top <= dc.visible.bottom);
  if (dc.hasVisible)
    meet(RECT{dc.visible.left - dc.origin.x, dc.visible.top - dc.origin.y, dc.visible.right - dc.origin.x,
              dc.visible.bottom - dc.origin.y});
  const bool simple = ordered && (!dc.s.hasClip || dc.s.clip.Complexity() == SIMPLEREGION);
  if (dc.s.hasClip && simple) meet(dc.s.clip.Box());
  if (simple && r.left < r.right && r.top < r.bottom) {
    rect_ = true;
    box_ = r;
    return;
  }
  clip_ = PaintableRegion(dc);
  rect_ = clip_.Complexity() == 2;
  box_ = clip_.Box();
}

const Region &Painter::clip() {
  if (rect_ && clip_.Empty()) clip_ = Region::Rect(box_.left, box_.top, box_.right, box_.bottom);
  return clip_;
}

bool Painter::Visible(int x, int y) const {
  if (bitmap_ == nullptr) return false;
  if (rect_) return x >= box_.left && x < box_.right && y >= box_.top && y < box_.bottom;
  return clip_.Contains(x, y);
}

const std::vector<int> &Painter::RowSpans(int y, int x0, int x1) {
  spans_.clear();
  if (rect_) {
    x0 = std::max<int>(x0, box_.left);
    x1 = std::min<int>(x1, box_.right);
    if (y >= box_.top && y < box_.bottom && x0 < x1) spans_.insert(spans_.end(), {x0, x1});
  } else {
    clip_.RowSpans(y, x0, x1, spans_);
  }
  return spans_;
}

uint32_t Painter::Get(int x, int y) const { return bitmap_->At(x + dc_.origin.x, y + dc_.origin.y); }

void Painter::Put(int x, int y, uint32_t pixel) { bitmap_->At(x + dc_.origin.x, y + dc_.origin.y) = pixel; }

namespace {

// A binary raster operation on a fixed pen pixel as the two words it
// takes from the destination: the result is (d & keep) | (~d & flip).
struct Rop2Of {
  uint32_t keep, flip;
  Rop2Of(int rop2, uint32_t p) {
    unsigned m = static_cast<unsigned>(rop2 - 1) & 15;
    keep = ((m & 2) ? ~p : 0) | ((m & 8) ? p : 0);
    flip = ((m & 1) ? ~p : 0) | ((m & 4) ? p : 0);
  }
  uint32_t operator()(uint32_t d) const { return ((d & keep) | (~d & flip)) & 0xFFFFFF; }
};

}  // namespace

void Painter::Span(int y, int x0, int x1, const Ink &ink) {
  if (bitmap_ == nullptr || ink.none || x0 >= x1) return;
  const bool solid = ink.width == 1 && ink.height == 1 && ink.pattern == nullptr && ink.masked.empty();
  const int ox = dc_.origin.x;
  // One colour: the whole span at once.
  auto fill = [&](uint32_t *row, int a, int b) {
    const Rop2Of op(ink.rop2, ink.pixels[0]);
    const unsigned m = static_cast<unsigned>(ink.rop2 - 1) & 15;
    const bool readsDest = ((m >> 1) & 5) != (m & 5);
    if (!readsDest)
      std::fill(row + (a + ox), row + (b + ox), op(0));
    else
      for (uint32_t *q = row + (a + ox), *end = row + (b + ox); q < end; ++q) *q = op(*q);
  };
  if (solid && rect_) {
    // The clip's one rectangle cuts the span.
    if (y < box_.top || y >= box_.bottom) return;
    x0 = std::max<int>(x0, box_.left);
    x1 = std::min<int>(x1, box_.right);
    if (x0 < x1) fill(SurfaceRow(y), x0, x1);
    return;
  }
  const std::vector<int> &spans = RowSpans(y, x0, x1);
  if (spans.empty()) return;
  uint32_t *row = SurfaceRow(y);
  if (solid) {
    for (size_t i = 0; i + 1 < spans.size(); i += 2) fill(row, spans[i], spans[i + 1]);
    return;
  }
  for (size_t i = 0; i + 1 < spans.size(); i += 2)
    for (int x = spans[i]; x < spans[i + 1]; ++x) {
      if (ink.Masked(x, y)) continue;
      uint32_t &d = row[x + ox];
      d = Rop2(ink.rop2, ink.At(x, y), d);
    }
}

void Painter::Pixel(int x, int y, const Ink &ink) {
  if (ink.none || !Visible(x, y) || ink.Masked(x, y)) return;
  uint32_t &d = bitmap_->At(x + dc_.origin.x, y + dc_.origin.y);
  d = Rop2(ink.rop2, ink.At(x, y), d);
}

void Painter::Pixels(int x, int y, const uint8_t *bits, int n, const Ink &ink) {
  if (bitmap_ == nullptr || ink.none || n <= 0) return;
  const std::vector<int> &spans = RowSpans(y, x, x + n);
  if (spans.empty()) return;
  auto set = [bits, x](int px) { return (bits[(px - x) >> 3] >> (7 - ((px - x) & 7))) & 1; };
  if (ink.width == 1 && ink.height == 1 && ink.pattern == nullptr && ink.masked.empty()) {
    // One colour: each pixel of ink through the one fixed operation, the
    // pixels of a byte without ink passed over together.
    const Rop2Of op(ink.rop2, ink.pixels[0]);
    uint32_t *row = SurfaceRow(y) + dc_.origin.x;
    // Without a branch a pixel: the operation's result where the bit is
    // set, the pixel as it was elsewhere.
    auto paint = [&](int px, unsigned bit) {
      const uint32_t d = row[px], chosen = 0u - bit;
      row[px] = (op(d) & chosen) | (d & ~chosen);
    };
#if defined(__SSE2__)
    // A byte's eight pixels at once where all eight lie in the surface's
    // row, those of the bits not in `m` written back as they were.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(op.keep)), flip = _mm_set1_epi32(static_cast<int>(op.flip));
    const __m128i low = _mm_set1_epi32(0xFFFFFF);
    const __m128i first = _mm_setr_epi32(0x80, 0x40, 0x20, 0x10), second = _mm_setr_epi32(8, 4, 2, 1);
    auto paint8 = [&](uint32_t *q, unsigned m) {
      const __m128i mv = _mm_set1_epi32(static_cast<int>(m));
      for (int half = 0; half < 2; ++half) {
        const __m128i sel = half == 0 ? first : second;
        const __m128i chosen = _mm_cmpeq_epi32(_mm_and_si128(mv, sel), sel);
        auto *at = reinterpret_cast<__m128i *>(q + 4 * half);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i result = _mm_and_si128(_mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(d, flip)), low);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(chosen, result), _mm_andnot_si128(chosen, d)));
      }
    };
    const int lowest = -dc_.origin.x, beyond = bitmap_->width - dc_.origin.x;
#endif
    for (size_t i = 0; i + 1 < spans.size(); i += 2)
      for (int px = spans[i], end = spans[i + 1]; px < end;) {
        // A byte's pixels within the span, passed over together when none
        // is ink.
        const int at = px - x, byteStart = px - (at & 7);
        const int stop = std::min(end, byteStart + 8);
        const unsigned byte = bits[at >> 3];
        const unsigned part = byte & (0xFFu >> (at & 7)) & (0xFF00u >> (stop - byteStart));
        if (part != 0) {
#if defined(__SSE2__)
          if (byteStart >= lowest && byteStart + 8 <= beyond) {
            paint8(row + byteStart, part);
            px = stop;
            continue;
          }
#endif
          for (int k = at & 7; px < stop; ++px, ++k) paint(px, (part >> (7 - k)) & 1);
        }
        px = stop;
      }
    return;
  }
  for (size_t i = 0; i + 1 < spans.size(); i += 2)
    for (int px = spans[i]; px < spans[i + 1]; ++px) {
      if (!set(px) || ink.Masked(px, y)) continue;
      uint32_t &d = bitmap_->At(px + dc_.origin.x, y + dc_.origin.y);
      d = Rop2(ink.rop2, ink.At(px, y), d);
    }
}

void Painter::Pixel(int x, int y, uint32_t pixel, int rop2) {
  if (!Visible(x, y)) return;
  uint32_t &d = bitmap_->At(x + dc_.origin.x, y + dc_.origin.y);
  d = Rop2(rop2, pixel, d);
}

}  // namespace zrwin::gdi
