// Where a polygon edge crosses the centre lines of pixel rows, as the
// first pixel whose centre lies at or right of the crossing.
//
// The crossing of the edge (x0, y0)-(x1, y1) with the row whose centre is
// yc lies at x0 + (yc - y0)(x1 - x0) / (y1 - y0), and a span starting
// there begins at the pixel ceil(x - 1/2). EdgeStep walks these pixels
// row after row with integers: for an edge from (xa, ya) down to (xb, yb)
// the pixel of row y is
//   xa + ceil(((2 (y - ya) + 1)(xb - xa) - (yb - ya)) / (2 (yb - ya))),
// a quotient whose numerator grows by 2 (xb - xa) a row, carried as a
// quotient and a remainder.
//
// While every coordinate lies within 2^20 of the origin this is the pixel
// that the formula computed in double gives, too: the product is exact,
// the quotient is at most 2^21 so it and the sum are within 2^-30 of the
// true value, while a true value that is not a half lies at least
// 1 / (2 (yb - ya)) >= 2^-22 from the nearest half; and a true half is
// computed exactly. Edges reaching further out take the double formula.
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

// The pixel of the crossing at yc, computed in double.
inline double CrossingPixel(double x0, double y0, double x1, double y1, double yc) {
  return std::ceil(x0 + (yc - y0) * (x1 - x0) / (y1 - y0) - 0.5);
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
    const int64_t n = (2 * (y - ya) + 1) * dx - dy;
    x_ = xa;
    if (dy == 1) {  // most of a small glyph's edges: halves, and whole steps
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
