// Closed shapes: ellipse and rounded-rectangle pixels, sectors and the
// painting of whole regions.

#include "gdi/shapes.h"

#include <algorithm>
#include <cmath>

namespace zrwin::gdi {
namespace {

constexpr double kEps = 1e-9;

void Row(std::vector<Region::Row> &rows, int y, double x0, double x1) {
  int a = static_cast<int>(std::ceil(x0 - 0.5 - kEps));
  int b = static_cast<int>(std::floor(x1 - 0.5 + kEps)) + 1;
  if (a < b) rows.push_back({y, a, b});
}

}  // namespace

Region EllipsePixels(double l, double t, double r, double b) {
  if (r - l <= 0 || b - t <= 0) return Region();
  double cx = (l + r) / 2, cy = (t + b) / 2, ax = (r - l) / 2, ay = (b - t) / 2;
  std::vector<Region::Row> rows;
  for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
    double dy = (y + 0.5 - cy) / ay;
    if (std::fabs(dy) > 1 + kEps) continue;
    double half = ax * std::sqrt(std::max(0.0, 1 - dy * dy));
    Row(rows, y, cx - half, cx + half);
  }
  return Region::FromRows(std::move(rows));
}

Region RoundRectPixels(double l, double t, double r, double b, double rx, double ry) {
  if (r - l <= 0 || b - t <= 0) return Region();
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  if (rx <= 0 || ry <= 0)
    return Region::Rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
  std::vector<Region::Row> rows;
  for (int y = static_cast<int>(std::floor(t)); y < static_cast<int>(std::ceil(b)); ++y) {
    double yc = y + 0.5, dy = 0;
    if (yc < t + ry)
      dy = (t + ry - yc) / ry;
    else if (yc > b - ry)
      dy = (yc - (b - ry)) / ry;
    if (dy > 1 + kEps) continue;
    double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    Row(rows, y, l + rx - half, r - rx + half);
  }
  return Region::FromRows(std::move(rows));
}

Region SectorOf(const Region &r, double cx, double cy, double a0, double a1) {
  const double two = 2 * M_PI;
  double span = std::fmod(a1 - a0, two);
  if (span <= 0) span += two;
  std::vector<Region::Row> rows;
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
        int start = -1;
        for (int x = b.xs[i]; x <= b.xs[i + 1]; ++x) {
          bool in = false;
          if (x < b.xs[i + 1]) {
            double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
            double d = std::fmod(a - a0, two);
            if (d < 0) d += two;
            in = d <= span + kEps;
          }
          if (in && start < 0) start = x;
          if (!in && start >= 0) {
            rows.push_back({y, start, x});
            start = -1;
          }
        }
      }
  return Region::FromRows(std::move(rows));
}

Region HalfPlane(const Region &r, double ax, double ay, double bx, double by, double sx, double sy) {
  auto side = [&](double x, double y) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
  double want = side(sx, sy);
  std::vector<Region::Row> rows;
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) {
        int start = -1;
        for (int x = b.xs[i]; x <= b.xs[i + 1]; ++x) {
          bool in = x < b.xs[i + 1] && side(x + 0.5, y + 0.5) * want >= 0;
          if (in && start < 0) start = x;
          if (!in && start >= 0) {
            rows.push_back({y, start, x});
            start = -1;
          }
        }
      }
  return Region::FromRows(std::move(rows));
}

void PaintRegion(Painter &p, const Region &r, const Ink &ink) {
  if (ink.none) return;
  for (const Region::Band &b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) p.Span(y, b.xs[i], b.xs[i + 1], ink);
}

}  // namespace zrwin::gdi
