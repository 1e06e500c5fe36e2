// The spans of a polygon's pixels whose centres lie inside it, row by
// row and left to right, for the alternate and winding fill modes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "gdi/crossing.h"
#include "win/gdi.h"

namespace zrwin::gdi {

// Pixels [x0, x1) of row y.
struct Span {
  int y, x0, x1;
};

// The most crossings found at once; more walk the rows.
constexpr size_t kCrossingsAtOnce = size_t{1} << 16;

// Walks the rows with a list of the edges that cross them.
inline void PolygonSpansByRows(const std::vector<std::vector<POINT>> &rings, int fillMode, const RECT &limit,
                               std::vector<Span> &out) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
    double lo, hi;
    bool exact;  // walked with integers (crossing.h)
    EdgeStep step;
  };
  // Scratch kept across calls: a text's many small polygons reuse it.
  struct Scratch {
    std::vector<Edge> edges;
    std::vector<Edge *> active;
    std::vector<std::pair<int, int>> xs;
  };
  static Scratch sc;  // the GDI runs on one thread at a time
  std::vector<Edge> &edges = sc.edges;
  std::vector<Edge *> &active = sc.active;
  std::vector<std::pair<int, int>> &xs = sc.xs;
  edges.clear();
  active.clear();
  int top = INT_MAX, bottom = INT_MIN;
  for (const auto &ring : rings) {
    size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
      POINT a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
      top = std::min<int>(top, a.y);
      bottom = std::max<int>(bottom, a.y);
      if (a.y == b.y) continue;
      double y0 = a.y, y1 = b.y;
      edges.push_back({double(a.x), y0, double(b.x), y1, b.y > a.y ? 1 : -1, std::min(y0, y1), std::max(y0, y1),
                       EdgeStep::Applies(a.x, a.y, b.x, b.y), EdgeStep{}});
    }
  }
  if (edges.empty()) return;
  // About a span a row.
  out.reserve(static_cast<size_t>(std::clamp<int64_t>(int64_t{bottom} - top, 0, 4096)));
  // Edges join the active list as the rows reach their tops and leave it
  // below their bottoms.
  std::sort(edges.begin(), edges.end(), [](const Edge &l, const Edge &r) { return l.lo < r.lo; });
  size_t next = 0;
  top = std::max<int>(top, limit.top);
  bottom = std::min<int>(bottom, limit.bottom);
  // Crossings are kept as pixels, clamped to the limit: a span's ends are
  // clamped there anyway, and crossings on one pixel close only empty
  // spans, so their order among themselves does not matter.
  const int64_t left = limit.left, right = limit.right;
  for (int y = top; y < bottom; ++y) {
    double yc = y + 0.5;
    for (; next < edges.size() && edges[next].lo <= yc; ++next) {
      Edge &e = edges[next];
      if (e.exact) {
        const bool down = e.dir > 0;
        e.step.Start(static_cast<int64_t>(down ? e.x0 : e.x1), static_cast<int64_t>(e.lo),
                     static_cast<int64_t>(down ? e.x1 : e.x0), static_cast<int64_t>(e.hi), y);
      }
      active.push_back(&e);
    }
    std::erase_if(active, [yc](const Edge *e) { return yc >= e->hi; });
    xs.clear();
    for (Edge *e : active) {
      int64_t x;
      if (e->exact) {
        x = std::clamp(e->step.Pixel(), left, right);
        e->step.Next();
      } else {
        x = static_cast<int64_t>(std::clamp<double>(CrossingPixel(e->x0, e->y0, e->x1, e->y1, yc), left, right));
      }
      xs.push_back({static_cast<int>(x), e->dir});
    }
    if (xs.empty()) {
      if (next == edges.size()) break;
      continue;
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      bool in = fillMode == WINDING ? wind != 0 : (i % 2 == 0);
      if (!in) continue;
      const int x0 = xs[i].first, x1 = xs[i + 1].first;
      if (x0 < x1) out.push_back({y, x0, x1});
    }
  }
}

// Finds every crossing of every edge first, sorts them by row and pixel
// and closes the spans from them; false, leaving `out` alone, when there
// would be more than `budget` crossings. The spans are those that
// PolygonSpansByRows gives.
inline bool PolygonSpansAtOnce(const std::vector<std::vector<POINT>> &rings, int fillMode, const RECT &limit,
                               size_t budget, std::vector<Span> &out) {
  // A crossing is one key: its row from the first, its pixel from the
  // limit's left and whether its edge goes down.
  static std::vector<uint64_t> keys;  // the GDI runs on one thread at a time
  const int64_t left = limit.left, right = limit.right;
  int64_t first = INT64_MAX, last = INT64_MIN, total = 0;
  for (const auto &ring : rings) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
      const POINT a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
      const int64_t from = std::max<int64_t>(std::min(a.y, b.y), limit.top);
      const int64_t to = std::min<int64_t>(std::max(a.y, b.y), limit.bottom);
      if (from >= to) continue;
      total += to - from;
      if (total > static_cast<int64_t>(budget)) return false;
      first = std::min(first, from);
      last = std::max(last, to);
    }
  }
  if (total == 0) return true;
  if (last - first >= (int64_t{1} << 30) || right - left >= (int64_t{1} << 32)) return false;
  keys.clear();
  out.reserve(out.size() + static_cast<size_t>(std::min<int64_t>(last - first, 4096)));  // about a span a row
  auto key = [&](int64_t y, int64_t x, bool down) {
    return (static_cast<uint64_t>(y - first) << 33) | (static_cast<uint64_t>(std::clamp(x, left, right) - left) << 1) |
           (down ? 1u : 0u);
  };
  for (const auto &ring : rings) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
      const POINT a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
      if (a.y == b.y) continue;
      const bool down = b.y > a.y;
      const POINT u = down ? a : b, v = down ? b : a;  // top and bottom
      const int64_t from = std::max<int64_t>(u.y, limit.top), to = std::min<int64_t>(v.y, limit.bottom);
      if (from >= to) continue;
      if (EdgeStep::Applies(a.x, a.y, b.x, b.y)) {
        EdgeStep step;
        step.Start(u.x, u.y, v.x, v.y, from, to - from > 1);
        for (int64_t y = from;; step.Next()) {
          keys.push_back(key(y, step.Pixel(), down));
          if (++y == to) break;
        }
      } else {
        for (int64_t y = from; y < to; ++y) {
          const double x = std::clamp<double>(CrossingPixel(a.x, a.y, b.x, b.y, y + 0.5), left, right);
          keys.push_back(key(y, static_cast<int64_t>(x), down));
        }
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size();) {
    const uint64_t row = keys[i] >> 33;
    const int y = static_cast<int>(first + static_cast<int64_t>(row));
    size_t j = i;
    int wind = 0;
    for (; j + 1 < keys.size() && (keys[j + 1] >> 33) == row; ++j) {
      wind += (keys[j] & 1) ? 1 : -1;
      const bool in = fillMode == WINDING ? wind != 0 : ((j - i) % 2 == 0);
      if (!in) continue;
      const int x0 = static_cast<int>(left + static_cast<int64_t>((keys[j] >> 1) & 0xFFFFFFFFu));
      const int x1 = static_cast<int>(left + static_cast<int64_t>((keys[j + 1] >> 1) & 0xFFFFFFFFu));
      if (x0 < x1) out.push_back({y, x0, x1});
    }
    i = j + 1;
  }
  return true;
}

}  // namespace zrwin::gdi
