// Device-space rasterising: polygon spans of the pixels whose points lie
// inside (crossing.h), cosmetic lines that leave out their last pixel and
// follow the dash patterns, and wide lines as unions of round-capped
// segments.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "gdi/covercache.h"
#include "gdi/objects.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zrwin::gdi {
namespace {

// Dash patterns of cosmetic pens in pixels: on, off, on, off, ...
const std::vector<int> &DashPattern(int style) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3}, solid{};
  switch (style) {
    case PS_DASH:
      return dash;
    case PS_DOT:
      return dot;
    case PS_DASHDOT:
      return dashdot;
    case PS_DASHDOTDOT:
      return dashdotdot;
    default:
      return solid;
  }
}

bool DashOn(const std::vector<int> &pattern, int counter) {
  if (pattern.empty()) return true;
  int total = 0;
  for (int v : pattern) total += v;
  int pos = counter % total;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return true;
}

// The ink of a styled pen's gaps: the background colour in opaque mode
// (false in transparent mode, where the gaps are left alone).
bool GapInk(const Dc &dc, const Ink &ink, Ink &gap) {
  if (dc.s.bkMode != OPAQUE) return false;
  gap = SolidInk(dc, dc.s.bk);
  gap.rop2 = ink.rop2;
  return true;
}

// One step of a line's minor coordinate, kept as a remainder rem in
// [0, den) that grows by inc a step: +1, -1 or 0 as it leaves the range.
template <typename T>
inline int CarryStep(T &rem, T inc, T den) {
  rem += inc;
  if (rem >= den) {
    rem -= den;
    return 1;
  }
  if (rem < 0) {
    rem += den;
    return -1;
  }
  return 0;
}

// The device width of a pen: 0 and 1 are cosmetic.
int PenWidth(const Dc &dc, const Pen &pen) { return pen.width <= 1 ? 1 : std::max(1, DeviceLengthX(dc, pen.width)); }

// Writes n > 0 copies of v from q: a span of a glyph's row most often,
// a few pixels, written by stores that may overlap rather than by a loop
// whose end is hard to foresee.
inline void FillPixels(uint32_t *q, int64_t n, uint32_t v) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    uint32_t *const end = q + n;
    for (; end - q > 4; q += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(q), four);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(end - 4), four);
    return;
  }
  q[0] = v;
  q[n >> 1] = v;
  q[n - 1] = v;
#else
  std::fill(q, q + n, v);
#endif
}

}  // namespace

int DevicePenWidth(const Dc &dc, const Pen &pen) { return PenWidth(dc, pen); }

std::vector<Span> PolygonSpans(const std::vector<std::vector<POINT>> &rings, int fillMode, const RECT &limit) {
  std::vector<Span> out;
  // A text's small polygons cross few rows: their crossings are found at
  // once. A polygon of many tall edges walks its rows with an active list,
  // in room that grows with its edges, not its crossings.
  if (!PolygonSpansAtOnce(rings, fillMode, limit, kCrossingsAtOnce, out))
    PolygonSpansByRows(rings, fillMode, limit, out);
  return out;
}

void PolygonSpans(const RingList &rings, int fillMode, const RECT &limit, std::vector<Span> &out) {
  out.clear();
  // A glyph's polygon, one after another, fills a window of rows.
  if (PolygonSpansInWindow(rings, fillMode, limit, out)) return;
  if (!PolygonSpansAtOnce(rings, fillMode, limit, kCrossingsAtOnce, out))
    PolygonSpansByRows(rings, fillMode, limit, out);
}

void FillSpans(Painter &p, const std::vector<Span> &spans, const Ink &ink) {
  if (ink.none) return;
  if (ink.rop2 == R2_COPYPEN && p.Rectangular() && ink.width == 1 && ink.height == 1 && ink.pattern == nullptr &&
      ink.masked.empty()) {
    // One colour through one rectangle: each span cut and written in place.
    const RECT box = p.ClipBox();
    const uint32_t pixel = ink.pixels[0] & 0xFFFFFF;
    const int ox = p.OriginX();
    for (const Span &s : spans) {
      if (s.y < box.top || s.y >= box.bottom) continue;
      const int x0 = std::max<int>(s.x0, box.left), x1 = std::min<int>(s.x1, box.right);
      if (x0 < x1) FillPixels(p.SurfaceRow(s.y) + (x0 + ox), x1 - x0, pixel);
    }
    return;
  }
  if (ink.rop2 == R2_COPYPEN || ink.rop2 == R2_BLACK || ink.rop2 == R2_WHITE || ink.rop2 == R2_NOP) {
    for (const Span &s : spans) p.Span(s.y, s.x0, s.x1, ink);
    return;
  }
  // Raster operations that read the destination must touch each pixel once.
  std::vector<Region::Row> rows;
  rows.reserve(spans.size());
  for (const Span &s : spans) rows.push_back({s.y, s.x0, s.x1});
  Region r = Region::FromRows(std::move(rows));
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) p.Span(y, b.xs[i], b.xs[i + 1], ink);
}

namespace {

// The steps of a short line from a to b, its last pixel left out, each
// handed to plot(x, y): the pixels WalkLine plots, each step of the major
// axis in turn (a short line loses little to steps outside the clip).
template <typename Plot>
inline void ShortSteps(POINT a, POINT b, Plot &&plot) {
  const int dx = b.x - a.x, dy = b.y - a.y, adx = std::abs(dx), ady = std::abs(dy);
  const bool xMajor = adx >= ady;
  const int major = xMajor ? adx : ady, dmin = xMajor ? dy : dx, dir = (xMajor ? dx : dy) >= 0 ? 1 : -1;
  const int den = 2 * major, inc = 2 * dmin;
  int along = xMajor ? a.x : a.y, across = xMajor ? a.y : a.x, rem = major;
  for (int i = 0; i < major; ++i, along += dir) {
    if (xMajor)
      plot(along, across);
    else
      plot(across, along);
    across += CarryStep(rem, inc, den);
  }
}

// A surface through a clip of one rectangle: the surface's pixels of
// the box's top row, indexed by device x, and the step from row to row.
struct Plane {
  uint32_t *first;
  ptrdiff_t stride;
  RECT box;
};

Plane PlaneOf(Painter &p) { return Plane{p.SurfaceRow(p.ClipBox().top) + p.OriginX(), p.SurfaceStride(), p.ClipBox()}; }

// Spans of one pixel value through the plane's box, each cut and written
// in place.
void FillPlaneSpans(const Plane &s, const std::vector<Span> &spans, uint32_t pixel) {
  for (const Span &sp : spans) {
    if (sp.y < s.box.top || sp.y >= s.box.bottom) continue;
    const int x0 = std::max<int>(sp.x0, s.box.left), x1 = std::min<int>(sp.x1, s.box.right);
    if (x0 < x1) FillPixels(s.first + (int64_t{sp.y} - s.box.top) * s.stride + x0, x1 - x0, pixel);
  }
}

// Whether a ring has a step that moves: one without has no outline
// (CopyOutline) and no edge that crosses a row.
bool Moves(const POINT *ring, size_t n) {
  size_t moving = 1;
  while (moving < n && ring[moving].x == ring[0].x && ring[moving].y == ring[0].y) ++moving;
  return moving < n;
}

// A pen of one colour without dashes through a clip of one rectangle:
// each pixel checked against the rectangle and written in place.
class PlainPen {
 public:
  static bool Applies(const Painter &p, const Ink &ink) {
    return p.Rectangular() && ink.width == 1 && ink.height == 1 && ink.pattern == nullptr && ink.masked.empty();
  }
  // The surface is found once: its first row inside the clip and the
  // step from row to row.
  PlainPen(Painter &p, const Ink &ink)
      : box_(p.ClipBox()),
        pen_(ink.pixels[0]),
        rop2_(ink.rop2),
        top_(p.SurfaceRow(box_.top) + p.OriginX()),
        stride_(p.SurfaceStride()) {}
  void Plot(int x, int y) const {
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return;
    uint32_t &d = top_[(y - box_.top) * stride_ + x];
    d = rop2_ == R2_COPYPEN ? pen_ & 0xFFFFFF : Rop2(rop2_, pen_, d);
  }
  // The steps of a short line from a, its last pixel left out.
  void Short(POINT a, POINT b) const {
    ShortSteps(a, b, [this](int x, int y) { Plot(x, y); });
  }
  static constexpr int kShort = 256;

 private:
  const RECT box_;
  const uint32_t pen_;
  const int rop2_;
  uint32_t *const top_;
  const ptrdiff_t stride_;
};

// The same pen in copy mode, its pixels only written: kept in registers by
// the loops that use it, a pixel checked against the rectangle with two
// comparisons.
class CopyPen {
 public:
  CopyPen(const Plane &s, uint32_t pixel)
      : left_(s.box.left),
        top_(s.box.top),
        width_(static_cast<uint64_t>(int64_t{s.box.right} - s.box.left)),
        height_(static_cast<uint64_t>(int64_t{s.box.bottom} - s.box.top)),
        pixel_(pixel),
        first_(s.first),
        stride_(s.stride) {}
  void Plot(int x, int y) const {
    const uint64_t cx = static_cast<uint64_t>(int64_t{x} - left_), cy = static_cast<uint64_t>(int64_t{y} - top_);
    if (cx < width_ && cy < height_) first_[static_cast<ptrdiff_t>(cy) * stride_ + x] = pixel_;
  }
  // The steps of a line along a row or a column from a to b, its last
  // pixel left out, as WalkLine takes them: the pixels from a up to b.
  void Run(POINT a, POINT b) const {
    if (a.y == b.y) {
      if (static_cast<uint64_t>(int64_t{a.y} - top_) >= height_) return;
      const auto [x0, x1] = Between(a.x, b.x, left_, width_);
      if (x0 < x1) FillPixels(first_ + (int64_t{a.y} - top_) * stride_ + x0, x1 - x0, pixel_);
      return;
    }
    if (static_cast<uint64_t>(int64_t{a.x} - left_) >= width_) return;
    const auto [y0, y1] = Between(a.y, b.y, top_, height_);
    uint32_t *at = first_ + (y0 - top_) * stride_ + a.x;
    for (int64_t y = y0; y < y1; ++y, at += stride_) *at = pixel_;
  }

 private:
  // The coordinates from `from` up to `to` (without it), either way,
  // within [start, start + length), as a range [lo, hi).
  static std::pair<int64_t, int64_t> Between(int64_t from, int64_t to, int64_t start, uint64_t length) {
    const int64_t lo = to >= from ? from : to + 1, hi = to >= from ? to : from + 1;
    return {std::max(lo, start), std::min(hi, start + static_cast<int64_t>(length))};
  }
  const int64_t left_, top_;
  const uint64_t width_, height_;
  const uint32_t pixel_;
  uint32_t *const first_;  // the clip's top row
  const ptrdiff_t stride_;
};

// The steps of a line with the pen's dashes; `gap` paints the gaps (null:
// they are left alone).
void WalkLine(Painter &p, POINT a, POINT b, const std::vector<int> &dashes, const Ink &ink, const Ink *gap,
              int &counter, bool lastPixel) {
  const bool opaqueGaps = gap != nullptr;
  int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  int64_t steps = std::max(adx, ady);
  if (lastPixel) ++steps;
  // Only the steps whose major coordinate lies inside the clip are walked.
  RECT lim = p.Limit();
  int64_t from = 0, to = steps;
  bool xMajor = adx >= ady;
  int64_t a0 = xMajor ? a.x : a.y, dir = (xMajor ? dx : dy) >= 0 ? 1 : -1;
  int64_t lo = xMajor ? lim.left : lim.top, hi = xMajor ? lim.right : lim.bottom;
  if (dir > 0) {
    from = std::max<int64_t>(from, lo - a0);
    to = std::min<int64_t>(to, hi - a0);
  } else {
    from = std::max<int64_t>(from, a0 - hi);
    to = std::min<int64_t>(to, a0 - lo);
  }
  counter += static_cast<int>(std::max<int64_t>(0, std::min(from, steps)) % 7560);
  // The minor coordinate of step i is m0 + floor((2 dmin i + major) / (2 major)),
  // carried from step to step as a quotient and remainder.
  const int64_t m0 = xMajor ? a.y : a.x, dmin = xMajor ? dy : dx, major = xMajor ? adx : ady;
  const int64_t den = 2 * major, inc = 2 * dmin;
  int64_t q = 0, rem = 0;
  if (den > 0 && from < to) {
    if (from == 0) {
      rem = major;  // the first step is on the line's start
    } else {
      int64_t n = 2 * dmin * from + major;
      q = FloorDiv(n, den);
      rem = n - q * den;
    }
  }
  const bool solid = ink.width == 1 && ink.height == 1 && ink.pattern == nullptr && ink.masked.empty();
  auto walk = [&](auto &&plot) {
    for (int64_t i = from; i < to; ++i) {
      const int64_t along = a0 + dir * i, across = m0 + q;
      plot(static_cast<int>(xMajor ? along : across), static_cast<int>(xMajor ? across : along));
      ++counter;
      if (den > 0) q += CarryStep(rem, inc, den);
    }
  };
  if (dashes.empty() && PlainPen::Applies(p, ink)) {
    const PlainPen plain(p, ink);
    walk([&](int x, int y) { plain.Plot(x, y); });
  } else {
    walk([&](int x, int y) {
      if (dashes.empty() || DashOn(dashes, counter)) {
        if (solid)
          p.Pixel(x, y, ink.pixels[0], ink.rop2);
        else
          p.Pixel(x, y, ink);
      } else if (opaqueGaps) {
        p.Pixel(x, y, *gap);
      }
    });
  }
  counter += static_cast<int>(std::max<int64_t>(0, steps - std::max(from, to)) % 7560);
}

}  // namespace

void DrawLine(Painter &p, POINT a, POINT b, const Pen &pen, const Ink &ink, int &counter, bool lastPixel) {
  const std::vector<int> &dashes = DashPattern(pen.width <= 1 ? pen.style : PS_SOLID);
  // A solid pen has no gaps, and no gap ink is made for it.
  if (dashes.empty()) return WalkLine(p, a, b, dashes, ink, nullptr, counter, lastPixel);
  Ink gap;
  bool opaqueGaps = GapInk(p.dc(), ink, gap);
  WalkLine(p, a, b, dashes, ink, opaqueGaps ? &gap : nullptr, counter, lastPixel);
}

namespace {

// Pixels whose centres lie within w / 2 of the segment; odd widths centre
// the pen on the pixel, even widths on its top-left corner.
void WideSegment(POINT a, POINT b, int w, const RECT &lim, std::vector<Region::Row> &rows) {
  double off = (w % 2) ? 0.5 : 0.0;
  double ax = a.x + off, ay = a.y + off, bx = b.x + off, by = b.y + off;
  double r = w / 2.0, r2 = r * r + 1e-9;
  auto clamp = [](double v, LONG lo, LONG hi) { return static_cast<int>(std::clamp<double>(v, lo, hi)); };
  int x0 = clamp(std::floor(std::min(ax, bx) - r) - 1, lim.left, lim.right);
  int x1 = clamp(std::ceil(std::max(ax, bx) + r) + 1, lim.left, lim.right);
  int y0 = clamp(std::floor(std::min(ay, by) - r) - 1, lim.top, lim.bottom);
  int y1 = clamp(std::ceil(std::max(ay, by) + r) + 1, lim.top, lim.bottom);
  double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
  for (int y = y0; y <= y1; ++y) {
    int first = INT_MAX, last = INT_MIN;
    for (int x = x0; x <= x1; ++x) {
      double px = x + 0.5 - ax, py = y + 0.5 - ay;
      double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
      double ex = px - t * vx, ey = py - t * vy;
      if (ex * ex + ey * ey <= r2) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    if (first <= last) rows.push_back({y, first, last + 1});
  }
}

}  // namespace

void DrawStyledOutline(Painter &p, const Region &band, double cx, double cy, double start, const Pen &pen,
                       const Ink &ink) {
  const std::vector<int> &dashes = DashPattern(pen.style);
  Ink gap;
  bool opaqueGaps = GapInk(p.dc(), ink, gap);
  // The pen walks the outline counter-clockwise from `start`: a thin band
  // meets each direction from the centre about once, so the pixels in the
  // order of their angles are the pixels in the order of the walk.
  struct Step {
    double angle;
    int x, y;
  };
  std::vector<Step> steps;
  for (const Region::Band &b : band.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2)
        for (int x = b.xs[i]; x < b.xs[i + 1]; ++x) {
          double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - start;
          a = std::fmod(std::fmod(a, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
          steps.push_back({a, x, y});
        }
  std::stable_sort(steps.begin(), steps.end(), [](const Step &l, const Step &r) { return l.angle < r.angle; });
  int counter = 0;
  for (const Step &st : steps) {
    if (DashOn(dashes, counter++))
      p.Pixel(st.x, st.y, ink);
    else if (opaqueGaps)
      p.Pixel(st.x, st.y, gap);
  }
}

namespace {

// A solid cosmetic pen in copy mode through a clip of one rectangle.
void CopyOutline(Painter &p, const POINT *pts, size_t n, const Pen &pen, const Ink &ink, bool closed) {
  // A closed outline may draw a step of none as a step of one: the pixel
  // at its start is the start of the next step that moves, drawn by that
  // step anyway. One without such a step draws nothing.
  if (closed && !Moves(pts, n)) return;
  const CopyPen copy(PlaneOf(p), ink.pixels[0] & 0xFFFFFF);
  int counter = 0;
  const size_t steps = closed && n > 1 ? n : n - 1;
  POINT a = pts[0];
  for (size_t i = 1; i <= steps; ++i) {
    const POINT b = pts[i < n ? i : 0];
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    if ((static_cast<uint64_t>(dx + 1) <= 2) & (static_cast<uint64_t>(dy + 1) <= 2)) {
      if (closed || dx != 0 || dy != 0) copy.Plot(a.x, a.y);
    } else if (dx == 0 || dy == 0) {
      copy.Run(a, b);
    } else if (dx >= -PlainPen::kShort && dx <= PlainPen::kShort && dy >= -PlainPen::kShort && dy <= PlainPen::kShort) {
      ShortSteps(a, b, [&copy](int x, int y) { copy.Plot(x, y); });
    } else {
      DrawLine(p, a, b, pen, ink, counter, false);
    }
    a = b;
  }
}

}  // namespace

namespace {

// The short steps of rings wholly inside the clip box and the window,
// as WalkShortSteps walks them: the surface, the pixel and the window's
// rows, and the two lists it fills.
struct InsideWalk {
  uint32_t *first;  // the clip's top row
  int64_t top;
  ptrdiff_t stride;
  uint32_t pixel;
  int64_t base, left;
  uint64_t *notes;  // crossings, as CrossingWindow::AddInside takes them
  size_t noted;
  uint32_t *longs;  // steps longer than one, by their end's index
  size_t listed;
};

// Walks the steps of a ring from its step to point i (the closing step
// is step 0) until the ring ends or either list could fill, and answers
// where it stopped. Each step's start is written (a longer step's pixels
// begin there too); a step of none or one is noted in place, its
// crossing as FillAndOutline's general walk finds it, and a longer one
// only listed. Nothing is checked and nothing branches but the loop: its
// own function, so that what the walk needs stays in registers. Every
// point lies inside the clip box, so no difference of two overflows.
[[gnu::noinline]] size_t WalkShortSteps(const POINT *ring, size_t n, size_t i, InsideWalk &s) {
  uint32_t *const first = s.first;
  const ptrdiff_t stride = s.stride, skew = -s.top * s.stride;
  const uint32_t pixel = s.pixel;
  // A crossing's row from the base over its pixel from the left, taken
  // from the row over the pixel at once, in 64-bit sums that wrap:
  // neither is below its origin, and the pixel's field is narrower than
  // 2^32 (the limit is narrower than 2^31).
  const uint64_t bias = (static_cast<uint64_t>(s.base) << 32) + (static_cast<uint64_t>(s.left) << 1);
  uint64_t *const notes = s.notes;
  uint32_t *const longs = s.longs;
  size_t noted = s.noted, listed = s.listed;
  // Each step adds one at most to each list.
  const size_t room = std::min(CrossingWindow::kNotedInside - noted, CrossingWindow::kLongSteps - listed);
  const size_t end = std::min(n, i + room);
  POINT a = ring[i > 0 ? i - 1 : n - 1];
  for (; i < end; ++i) {
    const POINT b = ring[i];
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const uint64_t one = (static_cast<uint32_t>(dx + 1) <= 2) & (static_cast<uint32_t>(dy + 1) <= 2);
    first[a.y * stride + skew + a.x] = pixel;
    // The row and the pixel of the upper point: b's when the step goes up.
    const int32_t up = dy >> 31;
    const uint64_t at = (static_cast<uint64_t>(int64_t{a.y + (dy & up)}) << 32) +
                        (static_cast<uint64_t>(int64_t{a.x + (dx & up)}) << 1) + (dy > 0 ? 1 : 0);
    notes[noted] = at - bias;
    noted += one & static_cast<uint64_t>(dy);  // a step of one row: dy is odd
    longs[listed] = static_cast<uint32_t>(i);
    listed += one ^ 1;
    a = b;
  }
  s.noted = noted;
  s.listed = listed;
  return i;
}

// One ring's outline and crossings, drawn and found as FillAndOutline's
// general walk does, for a polygon whose points all lie inside the clip
// box and whose rows all lie inside the window: no pixel, row or
// crossing needs a check. Its short steps are walked first, its longer
// ones handed to `longStep(a, b)` when their list fills and when the
// ring ends: the pixels are all of one ink and a row's crossings are
// sorted, so their order changes nothing.
template <typename LongStep>
inline void WalkInside(const POINT *ring, size_t n, InsideWalk &s, CrossingWindow &w, LongStep &&longStep) {
  for (size_t i = 0; i < n;) {
    i = WalkShortSteps(ring, n, i, s);
    if (i < n) {  // stopped for room
      w.AddInside(s.notes, s.noted);
      s.noted = 0;
    }
    for (size_t k = 0; k < s.listed; ++k) {
      const size_t j = s.longs[k];
      longStep(ring[j > 0 ? j - 1 : n - 1], ring[j]);
    }
    s.listed = 0;
  }
}

// The pixels of a step longer than one; `longLine(a, b)` draws one
// longer than PlainPen::kShort either way.
template <typename LongLine>
inline void LongPixels(const CopyPen &copy, POINT a, POINT b, int64_t dx, int64_t dy, LongLine &&longLine) {
  if (dx == 0 || dy == 0) {
    copy.Run(a, b);
  } else if (dx >= -PlainPen::kShort && dx <= PlainPen::kShort && dy >= -PlainPen::kShort && dy <= PlainPen::kShort) {
    ShortSteps(a, b, [&copy](int x, int y) { copy.Plot(x, y); });
  } else {
    longLine(a, b);
  }
}

// The spans of the crossings in the window, written in place; a polygon
// the window cannot hold has its spans found the usual way and handed to
// spill(spans).
template <typename Spill>
void FinishFill(const Plane &s, const RingList &rings, CrossingWindow &w, int fillMode, uint32_t pixel, Spill &&spill) {
  const RECT &box = s.box;
  const RECT limit{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
  const int64_t left = limit.left;
  const bool inWindow = w.Finish(fillMode, [&](int64_t y, int64_t x0, int64_t x1) {
    if (y < box.top || y >= box.bottom) return;
    const int64_t a = std::max<int64_t>(left + x0, box.left), b = std::min<int64_t>(left + x1, box.right);
    if (a < b) FillPixels(s.first + (y - box.top) * s.stride + a, b - a, pixel);
  });
  if (!inWindow) {
    static std::vector<Span> spans;  // the GDI runs on one thread at a time
    spans.clear();
    if (!PolygonSpansAtOnce(rings, fillMode, limit, kCrossingsAtOnce, spans))
      PolygonSpansByRows(rings, fillMode, limit, spans);
    spill(spans);
    if (spans.capacity() > (size_t{1} << 16)) std::vector<Span>().swap(spans);  // a very large polygon's
  }
}

// The fill and outline in one pixel value of a polygon whose points all
// lie inside the plane's box (`bounds` theirs) and whose rows all lie
// inside the window's rows about `base`: a glyph's, most often. Its
// outline is walked without checks and its crossings put in the window
// at once.
template <typename LongLine, typename Spill>
void FillAndOutlineInside(const Plane &s, const RingList &rings, const RECT &bounds, int64_t base, int fillMode,
                          uint32_t pixel, LongLine &&longLine, Spill &&spill) {
  const int64_t left = int64_t{s.box.left} - 1, right = int64_t{s.box.right} + 1;
  const CopyPen copy(s, pixel);
  CrossingWindow &w = CrossingWindow::Shared();
  w.Start(base);
  w.Cover(bounds.top - base, bounds.bottom + 1 - base);
  InsideWalk walk{s.first, s.box.top, s.stride, pixel, base, left, w.InsideNotes(), 0, w.LongSteps(), 0};
  // Its long steps' rows are inside the window, too.
  auto insideStep = [&](POINT a, POINT b) {
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    LongPixels(copy, a, b, dx, dy, longLine);
    if (dy == 0) return;
    const bool down = dy > 0;
    const POINT u = down ? a : b, v = down ? b : a;
    EdgeCrossings(u, v, down, u.y, v.y, left, right,
                  [&](int64_t y, uint32_t key) { w.PutInside(static_cast<size_t>(y - base), key); });
  };
  ForEachRing(rings, [&](const POINT *ring, size_t n) {
    if (Moves(ring, n)) WalkInside(ring, n, walk, w, insideStep);
  });
  w.AddInside(walk.notes, walk.noted);
  FinishFill(s, rings, w, fillMode, pixel, spill);
}

// Writes kept runs of a polygon at its bounds' top-left.
void PaintRuns(const Plane &s, const RECT &bounds, const std::vector<CoverCache::Run> &runs, uint32_t pixel) {
  uint32_t *const corner = s.first + (int64_t{bounds.top} - s.box.top) * s.stride + bounds.left;
  for (const CoverCache::Run &r : runs) FillPixels(corner + r.y * s.stride + r.x0, r.x1 - r.x0, pixel);
}

}  // namespace

bool FillAndOutline(Painter &p, const RingList &rings, const RECT *known, int fillMode, const Ink &brush,
                    const Pen &pen, const Ink &penInk) {
  auto solid = [](const Ink &ink) {
    return !ink.none && ink.rop2 == R2_COPYPEN && ink.width == 1 && ink.height == 1 && ink.pattern == nullptr &&
           ink.masked.empty();
  };
  if (!solid(brush) || !solid(penInk) || (brush.pixels[0] & 0xFFFFFF) != (penInk.pixels[0] & 0xFFFFFF) ||
      !p.Rectangular() || PenWidth(p.dc(), pen) > 1 || !DashPattern(pen.width <= 1 ? pen.style : PS_SOLID).empty())
    return false;
  const RECT limit = p.Limit();
  const int64_t left = limit.left, right = limit.right;
  if (right - left >= (int64_t{1} << 31)) return false;
  // Pen and brush write the one pixel.
  const uint32_t pixel = penInk.pixels[0] & 0xFFFFFF;
  const Plane plane = PlaneOf(p);
  const int64_t base = WindowBase(rings);
  auto longLine = [&](POINT a, POINT b) {
    int counter = 0;  // a solid pen's steps are not counted
    DrawLine(p, a, b, pen, penInk, counter, false);
  };
  auto spill = [&](const std::vector<Span> &spans) { FillSpans(p, spans, brush); };
  const RECT box = p.ClipBox();
  const RECT bounds = known ? *known : PointBounds(rings);
  if (bounds.left >= box.left && bounds.right < box.right && bounds.top >= box.top && bounds.bottom < box.bottom &&
      bounds.top >= base && bounds.bottom < base + CrossingWindow::kRows) {
    // A glyph's polygon, most often: wholly inside the clip and the
    // window. When it was drawn before, its pixels are the kept ones
    // moved to its place.
    CoverCache &cache = CoverCache::Shared();
    if (cache.On() && CoverCache::Fits(bounds)) {
      bool record = false;
      const std::vector<CoverCache::Run> *runs = cache.Find(rings, fillMode, bounds, record);
      if (runs == nullptr && record)
        runs = &cache.Record(rings, fillMode, bounds, [&](const RingList &moved, const CoverCache::Surface &s) {
          // The same walk on the kept surface, the polygon at its corner.
          const Plane kept{s.first, s.stride, RECT{0, 0, s.width, s.height}};
          FillAndOutlineInside(
              kept, moved, RECT{0, 0, s.width - 1, s.height - 1}, base - bounds.top, fillMode, 1,
              [&kept](POINT a, POINT b) {
                const CopyPen copy(kept, 1);
                ShortSteps(a, b, [&copy](int x, int y) { copy.Plot(x, y); });
              },
              [&kept](const std::vector<Span> &spans) { FillPlaneSpans(kept, spans, 1); });
        });
      if (runs != nullptr) {
        PaintRuns(plane, bounds, *runs, pixel);
        return true;
      }
    }
    FillAndOutlineInside(plane, rings, bounds, base, fillMode, pixel, longLine, spill);
    return true;
  }
  const CopyPen copy(plane, pixel);
  CrossingWindow &w = CrossingWindow::Shared();
  w.Start(base);
  // A step longer than one: its pixels, and its crossings added to the
  // window, or the window refused when they fall outside it.
  auto longStep = [&](POINT a, POINT b) {
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    LongPixels(copy, a, b, dx, dy, longLine);
    const bool down = dy > 0;
    const POINT u = down ? a : b, v = down ? b : a;
    const int64_t from = std::max<int64_t>(u.y, limit.top), to = std::min<int64_t>(v.y, limit.bottom);
    if (dy != 0 && from < to) {
      if (from < base || to > base + CrossingWindow::kRows)
        w.Refuse();
      else
        EdgeCrossings(u, v, down, from, to, left, right, [&](int64_t y, uint32_t key) { w.Add(y, key, true); });
    }
  };
  CrossingWindow::Notes notes(w);
  ForEachRing(rings, [&](const POINT *ring, size_t n) {
    if (!Moves(ring, n)) return;
    POINT a = ring[n - 1];  // the closing step first: their order changes no pixel
    for (size_t i = 0; i < n; ++i) {
      const POINT b = ring[i];
      const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
      if ((static_cast<uint64_t>(dx + 1) <= 2) & (static_cast<uint64_t>(dy + 1) <= 2)) {
        // A step of none or one: its start, and the crossing of its row
        // kept when it has one inside the limit. The row and the
        // crossing are the upper point's (the pixel of the integer walk
        // and of the double formula alike): b's when the step goes up.
        copy.Plot(a.x, a.y);
        const int64_t up = dy >> 63, row = a.y + (dy & up), x = a.x + (dx & up);
        notes.Note(row, CrossingKey(x, dy > 0, left, right), (dy != 0) & (row >= limit.top) & (row < limit.bottom));
      } else {
        longStep(a, b);
      }
      a = b;
    }
  });
  notes.Flush();
  // The spans in place; a polygon the window cannot hold is filled the
  // usual way, over its outline of the same ink.
  FinishFill(plane, rings, w, fillMode, pixel, spill);
  return true;
}

void DrawPolyline(Painter &p, const std::vector<POINT> &pts, const Pen &pen, bool closed) {
  DrawPolyline(p, pts.data(), pts.size(), pen, PenInk(p.dc(), &pen), closed);
}

void DrawPolyline(Painter &p, const POINT *pts, size_t n, const Pen &pen, const Ink &ink, bool closed) {
  const Dc &dc = p.dc();
  if (ink.none || n == 0) return;
  int w = PenWidth(dc, pen);
  if (w <= 1) {
    int counter = 0;
    if (DashPattern(pen.width <= 1 ? pen.style : PS_SOLID).empty() && PlainPen::Applies(p, ink)) {
      // Outlines of curves are mostly steps of one pixel or none: a step
      // of none draws nothing, a step of one draws its start, and only
      // the longer ones are walked.
      if (ink.rop2 == R2_COPYPEN) return CopyOutline(p, pts, n, pen, ink, closed);
      const PlainPen plain(p, ink);
      auto segment = [&](POINT a, POINT b) {
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        if (dx == 0 && dy == 0) return;
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
          plain.Plot(a.x, a.y);
        else if (dx >= -PlainPen::kShort && dx <= PlainPen::kShort && dy >= -PlainPen::kShort && dy <= PlainPen::kShort)
          plain.Short(a, b);
        else
          DrawLine(p, a, b, pen, ink, counter, false);
      };
      for (size_t i = 0; i + 1 < n; ++i) segment(pts[i], pts[i + 1]);
      if (closed && n > 1) segment(pts[n - 1], pts[0]);
      return;
    }
    for (size_t i = 0; i + 1 < n; ++i) DrawLine(p, pts[i], pts[i + 1], pen, ink, counter, false);
    if (closed && n > 1) DrawLine(p, pts[n - 1], pts[0], pen, ink, counter, false);
    return;
  }
  std::vector<Region::Row> rows;
  RECT lim = p.Limit();
  if (n == 1) WideSegment(pts[0], pts[0], w, lim, rows);
  for (size_t i = 0; i + 1 < n; ++i) WideSegment(pts[i], pts[i + 1], w, lim, rows);
  if (closed && n > 2) WideSegment(pts[n - 1], pts[0], w, lim, rows);
  Region r = Region::FromRows(std::move(rows));
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) p.Span(y, b.xs[i], b.xs[i + 1], ink);
}

}  // namespace zrwin::gdi
