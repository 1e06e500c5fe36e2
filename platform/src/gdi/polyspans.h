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

// A polygon's rings as one run of points and the count of each.
struct RingList {
  const POINT *points;
  const INT *counts;  // none negative
  size_t rings;
};

// Calls f(points, n) for each ring.
template <typename F>
inline void ForEachRing(const std::vector<std::vector<POINT>> &rings, F &&f) {
  for (const auto &ring : rings) f(ring.data(), ring.size());
}
template <typename F>
inline void ForEachRing(const RingList &rings, F &&f) {
  const POINT *at = rings.points;
  for (size_t i = 0; i < rings.rings; ++i) {
    const size_t n = static_cast<size_t>(rings.counts[i]);
    f(at, n);
    at += n;
  }
}

// The most crossings found at once; more walk the rows.
constexpr size_t kCrossingsAtOnce = size_t{1} << 16;

// Walks the rows with a list of the edges that cross them.
template <typename Rings>
inline void PolygonSpansByRows(const Rings &rings, int fillMode, const RECT &limit, std::vector<Span> &out) {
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
  ForEachRing(rings, [&](const POINT *ring, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      POINT a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
      top = std::min<int>(top, a.y);
      bottom = std::max<int>(bottom, a.y);
      if (a.y == b.y) continue;
      double y0 = a.y, y1 = b.y;
      edges.push_back({double(a.x), y0, double(b.x), y1, b.y > a.y ? 1 : -1, std::min(y0, y1), std::max(y0, y1),
                       EdgeStep::Applies(a.x, a.y, b.x, b.y), EdgeStep{}});
    }
  });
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

// Calls f(u, v, down, from, to) for each edge of the rings that crosses
// rows [from, to) of the limit, from its top u to its bottom v, `down` if
// the ring goes from u to v, while f answers true.
// The edges of a ring come in any order: a row's crossings are sorted.
template <typename Rings, typename F>
[[gnu::always_inline]] inline void ForEachCrossingEdge(const Rings &rings, const RECT &limit, F &&f) {
  bool going = true;
  ForEachRing(
      rings, [&](const POINT *ring, size_t n) __attribute__((always_inline)) {
        if (n == 0 || !going) return;
        POINT a = ring[n - 1];  // the closing edge first
        for (size_t i = 0; i < n; ++i) {
          const POINT b = ring[i];
          if (a.y != b.y) {
            const bool down = b.y > a.y;
            const POINT u = down ? a : b, v = down ? b : a;
            const int64_t from = std::max<int64_t>(u.y, limit.top), to = std::min<int64_t>(v.y, limit.bottom);
            if (from < to && !(going = f(u, v, down, from, to))) return;
          }
          a = b;
        }
      });
}

// A crossing is its pixel from the limit's left and whether its edge
// goes down, in 32 bits (the limit is narrower than 2^31).
inline uint32_t CrossingKey(int64_t x, bool down, int64_t left, int64_t right) {
  return (static_cast<uint32_t>(std::clamp(x, left, right) - left) << 1) | (down ? 1u : 0u);
}

// Calls put(y, key) for the crossing of each row y in [from, to) of the
// edge from its top u to its bottom v; `down` if the polygon goes from u
// to v.
template <typename Put>
[[gnu::always_inline]] inline void EdgeCrossings(POINT u, POINT v, bool down, int64_t from, int64_t to, int64_t left,
                                                 int64_t right, Put &&put) {
  if (EdgeStep::Applies(u.x, u.y, v.x, v.y)) {
    // An edge one row high, most of a small glyph's, crosses its row at
    // xa + ceil((dx - 1) / 2) = xa + floor(dx / 2).
    if (v.y - u.y == 1) return put(from, CrossingKey(u.x + ((int64_t{v.x} - u.x) >> 1), down, left, right));
    EdgeStep step;
    step.Start(u.x, u.y, v.x, v.y, from, to - from > 1);
    for (int64_t y = from;; step.Next()) {
      put(y, CrossingKey(step.Pixel(), down, left, right));
      if (++y == to) break;
    }
    return;
  }
  // Either end as the polygon gives it, so the double formula sees the
  // edge as the row walk does.
  const POINT a = down ? u : v, b = down ? v : u;
  for (int64_t y = from; y < to; ++y) {
    const double x = std::clamp<double>(CrossingPixel(a.x, a.y, b.x, b.y, y + 0.5), left, right);
    put(y, CrossingKey(static_cast<int64_t>(x), down, left, right));
  }
}

// Sorts the n crossings of row y and adds the spans they close.
inline void CloseRow(uint32_t *x, uint32_t n, int y, int64_t left, int fillMode, std::vector<Span> &out) {
  auto order = [](uint32_t &a, uint32_t &b) {
    const uint32_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
  };
  // Two or four crossings, most rows of a glyph, by exchanges that do
  // not branch; more by insertion.
  if (n == 2) {
    order(x[0], x[1]);
  } else if (n == 4) {
    order(x[0], x[1]);
    order(x[2], x[3]);
    order(x[0], x[2]);
    order(x[1], x[3]);
    order(x[1], x[2]);
  } else {
    for (uint32_t i = 1; i < n; ++i) {
      const uint32_t v = x[i];
      uint32_t j = i;
      for (; j > 0 && x[j - 1] > v; --j) x[j] = x[j - 1];
      x[j] = v;
    }
  }
  auto span = [&](uint32_t a, uint32_t b) {
    const int x0 = static_cast<int>(left + (a >> 1)), x1 = static_cast<int>(left + (b >> 1));
    if (x0 < x1) out.push_back({y, x0, x1});
  };
  if (fillMode != WINDING) {
    for (uint32_t j = 0; j + 1 < n; j += 2) span(x[j], x[j + 1]);
    return;
  }
  int wind = 0;
  for (uint32_t j = 0; j + 1 < n; ++j) {
    wind += (x[j] & 1) ? 1 : -1;
    if (wind != 0) span(x[j], x[j + 1]);
  }
}

// Finds every crossing of every edge first, each into the bucket of its
// row, sorts each row's few crossings by pixel and closes the spans from
// them; false, leaving `out` alone, when there would be more than `budget`
// crossings or rows. The spans are those that PolygonSpansByRows gives.
template <typename Rings>
inline bool PolygonSpansAtOnce(const Rings &rings, int fillMode, const RECT &limit, size_t budget,
                               std::vector<Span> &out) {
  // An edge that crosses rows [from, to) of the limit, from its top u to
  // its bottom v.
  struct Edge {
    POINT u, v;
    int from, to;
    bool down;
  };
  // Scratch kept across calls: a text's many small polygons reuse it.
  struct Scratch {
    std::vector<Edge> edges;
    std::vector<uint32_t> cursor;  // per row: where its next crossing goes
    std::vector<uint32_t> xs;      // crossings, row after row
  };
  static Scratch sc;  // the GDI runs on one thread at a time
  std::vector<Edge> &edges = sc.edges;
  edges.clear();
  const int64_t left = limit.left, right = limit.right;
  int64_t first = INT64_MAX, last = INT64_MIN, total = 0;
  ForEachCrossingEdge(rings, limit, [&](POINT u, POINT v, bool down, int64_t from, int64_t to) {
    total += to - from;
    first = std::min(first, from);
    last = std::max(last, to);
    edges.push_back({u, v, static_cast<int>(from), static_cast<int>(to), down});
    return total <= static_cast<int64_t>(budget);
  });
  if (total == 0) return true;
  if (total > static_cast<int64_t>(budget) || last - first > static_cast<int64_t>(budget) ||
      right - left >= (int64_t{1} << 31))
    return false;
  const size_t rows = static_cast<size_t>(last - first);
  std::vector<uint32_t> &cursor = sc.cursor, &xs = sc.xs;
  // The rows' counts as steps where edges begin and end, then the start
  // of each row's bucket.
  cursor.assign(rows + 1, 0);
  for (const Edge &e : edges) {
    ++cursor[static_cast<size_t>(e.from - first)];
    --cursor[static_cast<size_t>(e.to - first)];
  }
  uint32_t live = 0, at = 0;
  for (size_t r = 0; r < rows; ++r) {
    live += cursor[r];
    cursor[r] = at;
    at += live;
  }
  xs.resize(static_cast<size_t>(total));
  uint32_t *const slot = xs.data(), *const row = cursor.data() - first;
  for (const Edge &e : edges)
    EdgeCrossings(e.u, e.v, e.down, e.from, e.to, left, right, [&](int64_t y, uint32_t key) { slot[row[y]++] = key; });
  out.reserve(out.size() + std::min<size_t>(rows, 4096));  // about a span a row
  // Each bucket now ends where the next begins.
  uint32_t begin = 0;
  for (size_t r = 0; r < rows; ++r) {
    const uint32_t end = cursor[r];
    if (end - begin >= 2)
      CloseRow(slot + begin, end - begin, static_cast<int>(first + static_cast<int64_t>(r)), left, fillMode, out);
    begin = end;
  }
  return true;
}

// The rows a small polygon may reach from its first point, and the
// crossings each of them holds, for PolygonSpansInWindow.
constexpr int kWindowRows = 256, kWindowCrossings = 16;

// The spans of a polygon whose crossings all lie within kWindowRows / 2
// rows of its first point, at most kWindowCrossings a row, as a glyph's
// do: found in one pass over the points into a bucket of fixed room for
// each row; false, leaving `out` alone, for any other. The spans are those
// that PolygonSpansByRows gives.
template <typename Rings>
inline bool PolygonSpansInWindow(const Rings &rings, int fillMode, const RECT &limit, std::vector<Span> &out) {
  struct Window {
    uint32_t crossings[kWindowRows][kWindowCrossings];
    uint8_t count[kWindowRows] = {};  // kept all zero between calls
  };
  static Window w;  // the GDI runs on one thread at a time
  const int64_t left = limit.left, right = limit.right;
  if (right - left >= (int64_t{1} << 31)) return false;
  const POINT *start = nullptr;
  ForEachRing(rings, [&](const POINT *ring, size_t n) {
    if (start == nullptr && n > 0) start = ring;
  });
  if (start == nullptr) return true;
  const int64_t base = int64_t{start->y} - kWindowRows / 2;
  int64_t lo = kWindowRows, hi = 0;  // the rows touched, from the base
  bool fits = true;
  ForEachCrossingEdge(
      rings, limit, [&](POINT u, POINT v, bool down, int64_t from, int64_t to) __attribute__((always_inline)) {
        if (from < base || to > base + kWindowRows) return fits = false;
        lo = std::min(lo, from - base);
        hi = std::max(hi, to - base);
        EdgeCrossings(
            u, v, down, from, to, left, right, [&](int64_t y, uint32_t key) __attribute__((always_inline)) {
              const size_t r = static_cast<size_t>(y - base);
              const uint8_t c = w.count[r];
              if (c == kWindowCrossings) {
                fits = false;
                return;
              }
              w.crossings[r][c] = key;
              w.count[r] = static_cast<uint8_t>(c + 1);
            });
        return fits;
      });
  if (!fits) {
    for (int64_t r = lo; r < hi; ++r) w.count[r] = 0;
    return false;
  }
  for (int64_t r = lo; r < hi; ++r) {
    const uint32_t n = w.count[r];
    w.count[r] = 0;
    if (n >= 2) CloseRow(w.crossings[r], n, static_cast<int>(base + r), left, fillMode, out);
  }
  return true;
}

}  // namespace zrwin::gdi
