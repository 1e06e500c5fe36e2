// Where a polygon edge crosses the rows of pixels, as the first pixel
// at or right of the crossing.
//
// A polygon's points, like a line's, name pixels: the point (x, y) is
// the centre of pixel (x, y), and a pixel is inside a polygon when its
// own point is. The pixels that a one-pixel pen lights along an edge are
// those nearest it, so the fill reaches them and leaves no pixel between
// its edge and the outline. A pixel on a left edge is inside, one on a
// right edge outside, and an edge crosses rows from its upper point's
// down to, without, its lower point's; a rectangle of corners (l, t) and
// (r, b) has the pixels [l, r) of rows [t, b).
//
// The edge (x0, y0)-(x1, y1) crosses row y at x0 + (y - y0)(x1 - x0) /
// (y1 - y0), and a span starting there begins at the pixel ceil(x).
// EdgeStep walks these pixels row after row with integers: for an edge
// from (xa, ya) down to (xb, yb) the pixel of row y is
//   xa + ceil(2 (y - ya)(xb - xa) / (2 (yb - ya))),
// a quotient whose numerator grows by 2 (xb - xa) a row, carried as a
// quotient and a remainder.
//
// While every coordinate lies within 2^20 of the origin this is the pixel
// that the formula computed in double gives, too: the product is exact,
// the quotient is at most 2^21 so it and the sum are within 2^-30 of the
// true value, while a true value that is not whole lies at least
// 1 / (yb - ya) >= 2^-21 from the nearest whole number; and a true whole
// number is computed exactly. Edges reaching further out take the double
// formula.
#pragma once

#include <cmath>
#include <cstdint>

namespace zrwin::gdi {

// floor(n / d) for d > 0; the short edges of glyphs and lines take the
// quicker division of 32-bit numbers.
inline int64_t FloorDiv(int64_t n, int64_t d) {
  if (n >= -(int64_t{1} << 30) && n <= int64_t{1} << 30 && d <= int64_t{1} << 30) {
    const int32_t n32 = static_cast<int32_t>(n), d32 = static_cast<int32_t>(d);
    return n32 >= 0 ? n32 / d32 : -((-n32 + d32 - 1) / d32);
  }
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The pixel of the crossing of row y, computed in double.
inline double CrossingPixel(double x0, double y0, double x1, double y1, double y) {
  return std::ceil(x0 + (y - y0) * (x1 - x0) / (y1 - y0));
}

class EdgeStep {
 public:
  static constexpr int64_t kExactReach = int64_t{1} << 20;
  // Whether the integer walk applies to an edge through these points.
  static bool Applies(int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
    auto near = [](int64_t v) { return v >= -kExactReach && v <= kExactReach; };
    return near(xa) && near(ya) && near(xb) && near(yb);
  }
  // Starts on row y (ya <= y < yb) of the edge from (xa, ya) to (xb, yb);
  // `more` if Next is to be called.
  void Start(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t y, bool more = true) {
    const int64_t dx = xb - xa, dy = yb - ya;
    den_ = 2 * dy;
    const int64_t n = 2 * (y - ya) * dx;
    x_ = xa;
    if (dy == 1) {  // most of a small glyph's edges: whole steps
      q_ = -((-n) >> 1);
      rem_ = n - 2 * q_;
      stepQ_ = dx;
      stepRem_ = 0;
      return;
    }
    q_ = CeilDiv(n, den_);
    rem_ = n - q_ * den_;  // in (-den, 0]
    if (!more) return;
    stepQ_ = FloorDiv(2 * dx, den_);
    stepRem_ = 2 * dx - stepQ_ * den_;  // in [0, den)
  }
  int64_t Pixel() const { return x_ + q_; }
  // Moves to the next row.
  void Next() {
    q_ += stepQ_;
    rem_ += stepRem_;
    if (rem_ > 0) {
      rem_ -= den_;
      ++q_;
    }
  }

 private:
  static int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }
  int64_t x_ = 0, q_ = 0, rem_ = 0, den_ = 1, stepQ_ = 0, stepRem_ = 0;
};

}  // namespace zrwin::gdi
