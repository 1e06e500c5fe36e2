// The spans of the pixels inside a polygon (crossing.h), row by row and
// left to right, for the alternate and winding fill modes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "gdi/crossing.h"
#include "win/gdi.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The smallest rectangle holding the points of the rings, right and
// bottom included; left > right when there are none.
inline RECT PointBounds(const RingList &rings) {
  int64_t total = 0;
  for (size_t i = 0; i < rings.rings; ++i) total += rings.counts[i];
  LONG l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  const POINT *q = rings.points, *const end = q + total;
#if defined(__SSE2__)
  if (end - q >= 4) {
    // Two points a register, x and y in turn, in two registers at once;
    // the least and the most of two lanes chosen by masks (SSE2 compares
    // 32-bit lanes but has no minimum of them).
    auto least = [](__m128i u, __m128i v) {
      const __m128i more = _mm_cmpgt_epi32(u, v);
      return _mm_or_si128(_mm_and_si128(more, v), _mm_andnot_si128(more, u));
    };
    auto most = [](__m128i u, __m128i v) {
      const __m128i more = _mm_cmpgt_epi32(u, v);
      return _mm_or_si128(_mm_and_si128(more, u), _mm_andnot_si128(more, v));
    };
    auto load = [](const POINT *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
    __m128i lo0 = load(q), hi0 = lo0, lo1 = load(q + 2), hi1 = lo1;
    for (q += 4; end - q >= 4; q += 4) {
      const __m128i v0 = load(q), v1 = load(q + 2);
      lo0 = least(lo0, v0);
      hi0 = most(hi0, v0);
      lo1 = least(lo1, v1);
      hi1 = most(hi1, v1);
    }
    __m128i lo = least(lo0, lo1), hi = most(hi0, hi1);
    lo = least(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = most(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    l = _mm_cvtsi128_si32(lo);
    t = _mm_cvtsi128_si32(_mm_shuffle_epi32(lo, _MM_SHUFFLE(1, 1, 1, 1)));
    r = _mm_cvtsi128_si32(hi);
    b = _mm_cvtsi128_si32(_mm_shuffle_epi32(hi, _MM_SHUFFLE(1, 1, 1, 1)));
  }
#endif
  for (; q < end; ++q) {
    l = std::min(l, q->x);
    r = std::max(r, q->x);
    t = std::min(t, q->y);
    b = std::max(b, q->y);
  }
  return RECT{l, t, r, b};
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
    for (; next < edges.size() && edges[next].lo <= y; ++next) {
      Edge &e = edges[next];
      if (e.exact) {
        const bool down = e.dir > 0;
        e.step.Start(static_cast<int64_t>(down ? e.x0 : e.x1), static_cast<int64_t>(e.lo),
                     static_cast<int64_t>(down ? e.x1 : e.x0), static_cast<int64_t>(e.hi), y);
      }
      active.push_back(&e);
    }
    std::erase_if(active, [y](const Edge *e) { return y >= e->hi; });
    xs.clear();
    for (Edge *e : active) {
      int64_t x;
      if (e->exact) {
        x = std::clamp(e->step.Pixel(), left, right);
        e->step.Next();
      } else {
        x = static_cast<int64_t>(std::clamp<double>(CrossingPixel(e->x0, e->y0, e->x1, e->y1, y), left, right));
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
  if (u.x == v.x) {
    // A vertical edge crosses every row at its own column, by either
    // formula.
    const uint32_t key = CrossingKey(u.x, down, left, right);
    for (int64_t y = from; y < to; ++y) put(y, key);
    return;
  }
  if (EdgeStep::Applies(u.x, u.y, v.x, v.y)) {
    // An edge one row high, most of a small glyph's, crosses its row at
    // its upper point.
    if (v.y - u.y == 1) return put(from, CrossingKey(u.x, down, left, right));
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
    const double x = std::clamp<double>(CrossingPixel(a.x, a.y, b.x, b.y, static_cast<double>(y)), left, right);
    put(y, CrossingKey(static_cast<int64_t>(x), down, left, right));
  }
}

// Sorts the n crossings of a row and calls span(x0, x1) for each span
// they close, in pixels from the limit's left (x0 < x1).
template <typename SpanSink>
inline void CloseRow(uint32_t *x, uint32_t n, int fillMode, SpanSink &&span) {
  // The two in order by masks: which is the smaller is no more
  // foreseeable than a coin.
  auto order = [](uint32_t &a, uint32_t &b) {
    const uint32_t swap = (a ^ b) & (0u - static_cast<uint32_t>(b < a));
    a ^= swap;
    b ^= swap;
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
  auto close = [&](uint32_t a, uint32_t b) {
    if ((a >> 1) < (b >> 1)) span(int64_t{a >> 1}, int64_t{b >> 1});
  };
  if (fillMode != WINDING) {
    if (n == 2) return close(x[0], x[1]);
    for (uint32_t j = 0; j + 1 < n; j += 2) close(x[j], x[j + 1]);
    return;
  }
  int wind = 0;
  for (uint32_t j = 0; j + 1 < n; ++j) {
    wind += (x[j] & 1) ? 1 : -1;
    if (wind != 0) close(x[j], x[j + 1]);
  }
}

// Sorts the n crossings of row y and adds the spans they close.
inline void CloseRow(uint32_t *x, uint32_t n, int y, int64_t left, int fillMode, std::vector<Span> &out) {
  CloseRow(x, n, fillMode, [&](int64_t x0, int64_t x1) {
    out.push_back({y, static_cast<int>(left + x0), static_cast<int>(left + x1)});
  });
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

// The crossings of the rows about a base row, in fixed room: a small
// polygon's, one after another. A crossing is added without a branch:
// each row has one slot more than it holds, written when the row is full
// and making it overflow.
class CrossingWindow {
 public:
  static constexpr int kRows = 256, kCrossings = 16;
  // Room for the crossings a walk notes before it adds them (AddInside).
  static constexpr size_t kNotedInside = 1024;
  uint64_t *InsideNotes() { return insideNotes_; }
  // Room for the long steps such a walk lists, by index, before it walks
  // them.
  static constexpr size_t kLongSteps = 256;
  uint32_t *LongSteps() { return longSteps_; }
  // The window of the GDI, which runs on one thread at a time.
  static CrossingWindow &Shared() {
    static CrossingWindow w;
    return w;
  }
  void Start(int64_t base) {
    base_ = base;
    lo_ = kRows;
    hi_ = 0;
    fits_ = true;
  }
  int64_t Base() const { return base_; }
  bool Fits() const { return fits_; }
  void Refuse() { fits_ = false; }
  // Adds the crossing of row y when `valid`; a valid one outside the
  // window refuses the polygon.
  void Add(int64_t y, uint32_t key, bool valid) {
    Bounds b{lo_, hi_, fits_};
    AddTo(y, key, valid, b);
    Keep(b);
  }
  // Crossings noted in a list as an outline's steps are walked, each
  // step noting one, valid or not, and added to their rows when the list
  // fills and when the walk ends: a row's count is not read again by the
  // next step on that row before its last write is done, and the walk
  // keeps the list's length where the list cannot overwrite it.
  class Notes {
   public:
    explicit Notes(CrossingWindow &w) : w_(w) {}
    void Note(int64_t y, uint32_t key, bool valid) {
      w_.notedRows_[n_] = y;
      w_.notedKeys_[n_] = key;
      n_ += valid ? 1 : 0;
      if (n_ == kNoted) Flush();
    }
    void Flush() {
      w_.AddNoted(n_);
      n_ = 0;
    }

   private:
    CrossingWindow &w_;
    size_t n_ = 0;
  };
  // Marks rows [lo, hi) from the base as touched, 0 <= lo <= hi <= kRows:
  // a polygon whose rows are known to lie inside the window.
  void Cover(int64_t lo, int64_t hi) {
    lo_ = std::min(lo_, lo);
    hi_ = std::max(hi_, hi);
  }
  // Adds crossings noted as their row from the base, shifted up by 32,
  // over their key: rows inside the window and already covered.
  void AddInside(const uint64_t *notes, size_t n) {
    for (size_t i = 0; i < n; ++i) PutInside(static_cast<size_t>(notes[i] >> 32), static_cast<uint32_t>(notes[i]));
  }
  // Adds the crossing of a row from the base, inside the window and
  // already covered.
  void PutInside(size_t row, uint32_t key) {
    const uint32_t c = count_[row];
    crossings_[row][c < kCrossings ? c : kCrossings] = key;
    count_[row] = c + 1;
  }
  // Calls span(y, x0, x1) for the spans of each row in turn, x from the
  // limit's left, and empties the window; false, with no span, when the
  // polygon did not fit.
  template <typename SpanSink>
  bool Finish(int fillMode, SpanSink &&span) {
    bool fits = fits_;
    for (int64_t r = lo_; r < hi_; ++r) fits &= count_[r] <= kCrossings;
    if (!fits) {
      for (int64_t r = lo_; r < hi_; ++r) count_[r] = 0;
      return false;
    }
    for (int64_t r = lo_; r < hi_; ++r) {
      const uint32_t n = count_[r];
      count_[r] = 0;
      const int64_t y = base_ + r;
      if (n >= 2) CloseRow(crossings_[r], n, fillMode, [&](int64_t x0, int64_t x1) { span(y, x0, x1); });
    }
    return true;
  }

 private:
  static constexpr size_t kNoted = 1024;
  // The rows touched [lo, hi) from the base, and whether the polygon
  // fits, kept in registers while many crossings are added.
  struct Bounds {
    int64_t lo, hi;
    bool fits;
  };
  void AddTo(int64_t y, uint32_t key, bool valid, Bounds &b) {
    const int64_t r = y - base_;
    const bool in = static_cast<uint64_t>(r) < kRows, take = valid & in;
    b.fits &= in | !valid;
    const size_t row = static_cast<size_t>(r & -static_cast<int64_t>(in));
    const uint32_t c = count_[row];
    crossings_[row][c < kCrossings ? c : kCrossings] = key;
    count_[row] = c + (take ? 1 : 0);
    b.lo = std::min(b.lo, take ? r : b.lo);
    b.hi = std::max(b.hi, take ? r + 1 : b.hi);
  }
  void Keep(const Bounds &b) {
    lo_ = b.lo;
    hi_ = b.hi;
    fits_ = b.fits;
  }
  void AddNoted(size_t n) {
    Bounds b{lo_, hi_, fits_};
    for (size_t i = 0; i < n; ++i) AddTo(notedRows_[i], notedKeys_[i], true, b);
    Keep(b);
  }
  uint32_t crossings_[kRows][kCrossings + 1];
  uint32_t count_[kRows] = {};  // all zero between polygons
  uint64_t insideNotes_[kNotedInside];
  uint32_t longSteps_[kLongSteps];
  int64_t notedRows_[kNoted];
  uint32_t notedKeys_[kNoted];
  int64_t base_ = 0, lo_ = kRows, hi_ = 0;
  bool fits_ = true;
};

// The rows about a polygon's first point that the window holds.
template <typename Rings>
inline int64_t WindowBase(const Rings &rings) {
  const POINT *start = nullptr;
  ForEachRing(rings, [&](const POINT *ring, size_t n) {
    if (start == nullptr && n > 0) start = ring;
  });
  return start ? int64_t{start->y} - CrossingWindow::kRows / 2 : 0;
}

// The spans of a polygon whose crossings all lie within half the
// window's rows of its first point, at most CrossingWindow::kCrossings a
// row, as a glyph's do: found in one pass over the points; false,
// leaving `out` alone, for any other. The spans are those that
// PolygonSpansByRows gives.
template <typename Rings>
inline bool PolygonSpansInWindow(const Rings &rings, int fillMode, const RECT &limit, std::vector<Span> &out) {
  const int64_t left = limit.left, right = limit.right;
  if (right - left >= (int64_t{1} << 31)) return false;
  CrossingWindow &w = CrossingWindow::Shared();
  w.Start(WindowBase(rings));
  const int64_t base = w.Base();
  ForEachCrossingEdge(
      rings, limit, [&](POINT u, POINT v, bool down, int64_t from, int64_t to) __attribute__((always_inline)) {
        if (from < base || to > base + CrossingWindow::kRows) {
          w.Refuse();
          return false;
        }
        EdgeCrossings(
            u, v, down, from, to, left,
            right, [&](int64_t y, uint32_t key) __attribute__((always_inline)) { w.Add(y, key, true); });
        return w.Fits();
      });
  return w.Finish(fillMode, [&](int64_t y, int64_t x0, int64_t x1) {
    out.push_back({static_cast<int>(y), static_cast<int>(left + x0), static_cast<int>(left + x1)});
  });
}

}  // namespace zrwin::gdi
