// Region arithmetic: bands of rows with sorted spans, combined band by band.

#include "gdi/region.h"

#include <algorithm>
#include <climits>

namespace zrwin::gdi {
namespace {

// Combines two sorted span lists of one band in one sweep over their
// edges: the result has a span boundary wherever being inside changes, so
// spans that touch come out as one.
std::vector<int> CombineSpans(const std::vector<int> &a, const std::vector<int> &b, Region::Op op) {
  std::vector<int> out;
  size_t i = 0, j = 0;
  // ia and ib tell whether the sweep is inside a span of a or b; was is the result's state before
  // the current edge.
  bool ia = false, ib = false, was = false;
  while (i < a.size() || j < b.size()) {
    // A list that has run out offers INT_MAX, so the other one supplies the remaining edges.
    int x = std::min(i < a.size() ? a[i] : INT_MAX, j < b.size() ? b[j] : INT_MAX);
    // All edges at x are consumed in both lists before the result is judged. For {0, 5} Or {5, 9},
    // a ends and b starts at 5, the state stays inside, and {0, 9} comes out.
    while (i < a.size() && a[i] == x) {
      ia = !ia;
      ++i;
    }
    while (j < b.size() && b[j] == x) {
      ib = !ib;
      ++j;
    }
    bool in = false;
    switch (op) {
      case Region::And:
        in = ia && ib;
        break;
      case Region::Or:
        in = ia || ib;
        break;
      case Region::Xor:
        in = ia != ib;
        break;
      case Region::Diff:
        in = ia && !ib;
        break;
    }
    // {0, 10} Diff {3, 5} changes state at 0, 3, 5 and 10, giving {0, 3, 5, 10}.
    if (in != was) {
      out.push_back(x);
      was = in;
    }
  }
  return out;
}

// The search finds the first band ending below y, which needs bands sorted and disjoint. With rows
// [0, 5) and [8, 10), y = 6 finds the second band, fails the y0 test and gives null. The pointer
// refers into bands and lasts only while they stay unchanged.
const std::vector<int> *SpansAt(const std::vector<Region::Band> &bands, int y) {
  auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int v, const Region::Band &b) { return v < b.y1; });
  if (it != bands.end() && y >= it->y0) return &it->xs;
  return nullptr;
}

}  // namespace

// Swapped corners are put in order; zero width or height gives the empty region.
Region Region::Rect(int left, int top, int right, int bottom) {
  Region r;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) r.bands_.push_back({top, bottom, {left, right}});
  return r;
}

Region Region::FromRows(std::vector<Row> rows) {
  std::erase_if(rows, [](const Row &r) { return r.x0 >= r.x1; });
  // The merge below compares a span only with the last one kept, so the rows must be in order of
  // y, then x0.
  std::sort(rows.begin(), rows.end(), [](const Row &l, const Row &r) { return l.y != r.y ? l.y < r.y : l.x0 < r.x0; });
  // Each row's spans merged where they overlap or touch.
  Region out;
  for (size_t k = 0; k < rows.size();) {
    int y = rows[k].y;
    std::vector<int> xs;
    for (; k < rows.size() && rows[k].y == y; ++k) {
      if (!xs.empty() && rows[k].x0 <= xs.back())
        xs.back() = std::max(xs.back(), rows[k].x1);
      else
        xs.insert(xs.end(), {rows[k].x0, rows[k].x1});
    }
    out.bands_.push_back({y, y + 1, std::move(xs)});
  }
  out.Normalize();
  return out;
}

// Drops empty bands and joins touching bands with equal spans: rows [0, 1) and [1, 2), both {2,
// 6}, become [0, 2). Comparison and Complexity rely on this form, since the same pixels could
// otherwise be stored in several ways.
void Region::Normalize() {
  size_t n = 0;
  for (Band &b : bands_) {
    if (b.xs.empty() || b.y0 >= b.y1) continue;
    if (n > 0 && bands_[n - 1].y1 == b.y0 && bands_[n - 1].xs == b.xs)
      bands_[n - 1].y1 = b.y1;
    else {
      // Until a band has been dropped or joined, source and target are the same element, and
      // moving a vector onto itself could lose its contents.
      if (&bands_[n] != &b) bands_[n] = std::move(b);
      ++n;
    }
  }
  bands_.resize(n);
}

bool Region::Contains(int x, int y) const {
  const std::vector<int> *s = SpansAt(bands_, y);
  if (s == nullptr) return false;
  for (size_t i = 0; i + 1 < s->size(); i += 2)
    if (x >= (*s)[i] && x < (*s)[i + 1]) return true;
  return false;
}

// Bands are sorted from top to bottom and spans from left to right, so the first and last entries
// give the extremes.
RECT Region::Box() const {
  if (bands_.empty()) return RECT{0, 0, 0, 0};
  int l = INT_MAX, r = INT_MIN;
  for (const Band &b : bands_) {
    l = std::min(l, b.xs.front());
    r = std::max(r, b.xs.back());
  }
  return RECT{l, bands_.front().y0, r, bands_.back().y1};
}

int Region::Complexity() const {
  if (bands_.empty()) return 1;  // NULLREGION
  return (bands_.size() == 1 && bands_[0].xs.size() == 2) ? 2 : 3;
}

// Shifting everything equally keeps order and gaps, so Normalize is not needed.
void Region::Offset(int dx, int dy) {
  for (Band &b : bands_) {
    b.y0 += dy;
    b.y1 += dy;
    for (int &x : b.xs) x += dx;
  }
}

// Leaves what out already holds. Spans {0, 10, 20, 30} clipped to [5, 22) append 5, 10, 20, 22.
void Region::RowSpans(int y, int x0, int x1, std::vector<int> &out) const {
  const std::vector<int> *s = SpansAt(bands_, y);
  if (s == nullptr) return;
  for (size_t i = 0; i + 1 < s->size(); i += 2) {
    int a = std::max(x0, (*s)[i]), b = std::min(x1, (*s)[i + 1]);
    if (a < b) {
      out.push_back(a);
      out.push_back(b);
    }
  }
}

bool Region::operator==(const Region &o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].y0 != o.bands_[i].y0 || bands_[i].y1 != o.bands_[i].y1 || bands_[i].xs != o.bands_[i].xs)
      return false;
  return true;
}

Region Region::Combine(const Region &a, const Region &b, Op op) {
  // Rectangles meeting (the usual clip of a drawing call), and empty sides.
  if (op == And) {
    if (a.Empty() || b.Empty()) return Region();
    if (a.Complexity() == 2 && b.Complexity() == 2) {
      const Band &p = a.bands_[0], &q = b.bands_[0];
      int l = std::max(p.xs[0], q.xs[0]), r = std::min(p.xs[1], q.xs[1]);
      int t = std::max(p.y0, q.y0), bt = std::min(p.y1, q.y1);
      return l < r && t < bt ? Rect(l, t, r, bt) : Region();
    }
  }
  // Every top and bottom edge of both regions cuts the rows into strips. Within a strip neither
  // region changes, so its first row stands for all of it. Rows [0, 10) and [5, 15) give the
  // strips 0-5, 5-10 and 10-15.
  std::vector<int> ys;
  for (const Band &x : a.bands_) ys.insert(ys.end(), {x.y0, x.y1});
  for (const Band &x : b.bands_) ys.insert(ys.end(), {x.y0, x.y1});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  static const std::vector<int> none;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::vector<int> *sa = SpansAt(a.bands_, ys[i]);
    const std::vector<int> *sb = SpansAt(b.bands_, ys[i]);
    std::vector<int> xs = CombineSpans(sa ? *sa : none, sb ? *sb : none, op);
    // Strips without pixels are left out, including gaps where neither region has rows.
    if (!xs.empty()) out.bands_.push_back({ys[i], ys[i + 1], std::move(xs)});
  }
  // Cutting at each edge can split rows whose results are equal; this joins them again.
  out.Normalize();
  return out;
}

}  // namespace zrwin::gdi
