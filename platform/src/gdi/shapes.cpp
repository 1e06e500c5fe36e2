// Closed shapes: ellipse and rounded-rectangle pixels, sectors and the
// painting of whole regions.

#include "gdi/shapes.h"

#include <algorithm>
#include <cmath>

namespace zrwin::gdi {
namespace {

// Slack for rounding errors, so that a pixel centre lying exactly on an edge counts as inside.
constexpr double kEps = 1e-9;

// Takes the pixels whose centres, at x + 0.5, lie between x0 and x1. For 2 to 5, ceil(1.5) = 2 and
// floor(4.5) + 1 = 5 give pixels 2, 3 and 4. Clamping while still in double keeps the casts within
// int range.
void Row(std::vector<Region::Row> &rows, int y, double x0, double x1, const RECT &limit) {
  double a = std::max<double>(std::ceil(x0 - 0.5 - kEps), limit.left);
  double b = std::min<double>(std::floor(x1 - 0.5 + kEps) + 1, limit.right);
  if (!(a < b)) return;  // also for NaN
  if (a < b) rows.push_back({y, static_cast<int>(a), static_cast<int>(b)});
}

// The rows [t, b) that lie inside the limit.
std::pair<int, int> Rows(double t, double b, const RECT &limit) {
  // Partly covered rows are included, so 1.5 to 3.2 gives [1, 4); the callers then test each row's
  // centre.
  return {static_cast<int>(std::max<double>(std::floor(t), limit.top)),
          static_cast<int>(std::min<double>(std::ceil(b), limit.bottom))};
}

}  // namespace

// Each row's half width follows from the ellipse equation at the row's centre. For a 4 by 4 circle
// at 0, row 0 has dy = -0.75 and half = 1.32, so x from 0.68 to 3.32 gives pixels 1 and 2.
Region EllipsePixels(double l, double t, double r, double b, const RECT &limit) {
  if (r - l <= 0 || b - t <= 0) return Region();
  double cx = (l + r) / 2, cy = (t + b) / 2, ax = (r - l) / 2, ay = (b - t) / 2;
  std::vector<Region::Row> rows;
  auto [y0, y1] = Rows(t, b, limit);
  for (int y = y0; y < y1; ++y) {
    double dy = (y + 0.5 - cy) / ay;
    if (std::fabs(dy) > 1 + kEps) continue;
    // dy may exceed 1 by the slack, which would make the root's argument negative.
    double half = ax * std::sqrt(std::max(0.0, 1 - dy * dy));
    Row(rows, y, cx - half, cx + half, limit);
  }
  return Region::FromRows(std::move(rows));
}

Region RoundRectPixels(double l, double t, double r, double b, double rx, double ry, const RECT &limit) {
  if (r - l <= 0 || b - t <= 0) return Region();
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  // One missing radius makes the corners square. The divisions by ry are then reached only for
  // rows centred outside the rectangle, where dy becomes infinite and the row is skipped.
  if (rx <= 0 || ry <= 0) rx = ry = 0;
  std::vector<Region::Row> rows;
  auto [y0, y1] = Rows(t, b, limit);
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5, dy = 0;
    if (yc < t + ry)
      dy = (t + ry - yc) / ry;
    else if (yc > b - ry)
      dy = (yc - (b - ry)) / ry;
    if (dy > 1 + kEps) continue;
    // Between the corners dy is 0, so half equals rx and the row runs from l to r.
    double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    Row(rows, y, l + rx - half, r - rx + half, limit);
  }
  return Region::FromRows(std::move(rows));
}

// The pixels of a region whose centres pass a test.
template <typename Keep>
Region Filter(const Region &r, Keep keep) {
  std::vector<Region::Row> rows;
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
        int start = -1;
        for (int x = b.xs[i]; x <= b.xs[i + 1]; ++x) {
          bool in = x < b.xs[i + 1] && keep(x + 0.5, y + 0.5);
          if (in && start < 0) start = x;
          if (!in && start >= 0) {
            rows.push_back({y, start, x});
            start = -1;
          }
        }
      }
  return Region::FromRows(std::move(rows));
}

Region SectorOf(const Region &r, double cx, double cy, double a0, double a1) {
  const double two = 2 * M_PI;
  double span = std::fmod(a1 - a0, two);
  // Equal angles mean a full turn. From 3π/2 to π/2 the difference -π becomes π.
  if (span <= 0) span += two;
  return Filter(r, [&](double x, double y) {
    // y is negated because rows count downwards while angles run counterclockwise. Measuring from
    // a0 lets a sector that crosses angle 0 pass with one comparison.
    double d = std::fmod(std::atan2(-(y - cy), x - cx) - a0, two);
    if (d < 0) d += two;
    return d <= span + kEps;
  });
}

// The sign of the cross product tells the side of the line through a and b; pixels on the side of
// s, or on the line, stay. If s itself is on the line, everything stays.
Region HalfPlane(const Region &r, double ax, double ay, double bx, double by, double sx, double sy) {
  auto side = [&](double x, double y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
  double want = side(sx, sy);
  return Filter(r, [&](double x, double y) { return side(x, y) * want >= 0; });
}

// Bands and spans do not overlap, so each pixel is painted once; with R2_NOT a second pass would
// undo the first.
void PaintRegion(Painter &p, const Region &r, const Ink &ink) {
  if (ink.none) return;
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) p.Span(y, b.xs[i], b.xs[i + 1], ink);
}

}  // namespace zrwin::gdi
