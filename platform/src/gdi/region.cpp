// Region arithmetic: bands of rows with sorted spans, combined band by band.

#include "gdi/region.h"

#include <algorithm>
#include <climits>
#include <map>

namespace zrwin::gdi {
namespace {

// Combines two sorted span lists of one band.
std::vector<int> CombineSpans(const std::vector<int> &a, const std::vector<int> &b, Region::Op op) {
  std::vector<int> edges;
  edges.reserve(a.size() + b.size());
  edges.insert(edges.end(), a.begin(), a.end());
  edges.insert(edges.end(), b.begin(), b.end());
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  auto inside = [](const std::vector<int> &s, int x) {
    for (size_t i = 0; i + 1 < s.size(); i += 2)
      if (x >= s[i] && x < s[i + 1]) return true;
    return false;
  };
  std::vector<int> out;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    int x = edges[i];
    bool ia = inside(a, x), ib = inside(b, x);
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
    if (!in) continue;
    if (!out.empty() && out.back() == x)
      out.back() = edges[i + 1];
    else {
      out.push_back(x);
      out.push_back(edges[i + 1]);
    }
  }
  return out;
}

const std::vector<int> *SpansAt(const std::vector<Region::Band> &bands, int y) {
  auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int v, const Region::Band &b) { return v < b.y1; });
  if (it != bands.end() && y >= it->y0) return &it->xs;
  return nullptr;
}

}  // namespace

Region Region::Rect(int left, int top, int right, int bottom) {
  Region r;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) r.bands_.push_back({top, bottom, {left, right}});
  return r;
}

Region Region::FromRows(std::vector<Row> rows) {
  std::map<int, std::vector<int>> byRow;
  for (const Row &r : rows) {
    if (r.x0 >= r.x1) continue;
    std::vector<int> &s = byRow[r.y];
    s = CombineSpans(s, {r.x0, r.x1}, Or);
  }
  Region out;
  for (auto &[y, xs] : byRow)
    if (!xs.empty()) out.bands_.push_back({y, y + 1, std::move(xs)});
  out.Normalize();
  return out;
}

void Region::Normalize() {
  std::vector<Band> merged;
  for (Band &b : bands_) {
    if (b.xs.empty() || b.y0 >= b.y1) continue;
    if (!merged.empty() && merged.back().y1 == b.y0 && merged.back().xs == b.xs)
      merged.back().y1 = b.y1;
    else
      merged.push_back(std::move(b));
  }
  bands_ = std::move(merged);
}

bool Region::Contains(int x, int y) const {
  const std::vector<int> *s = SpansAt(bands_, y);
  if (s == nullptr) return false;
  for (size_t i = 0; i + 1 < s->size(); i += 2)
    if (x >= (*s)[i] && x < (*s)[i + 1]) return true;
  return false;
}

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

void Region::Offset(int dx, int dy) {
  for (Band &b : bands_) {
    b.y0 += dy;
    b.y1 += dy;
    for (int &x : b.xs) x += dx;
  }
}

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
    if (!xs.empty()) out.bands_.push_back({ys[i], ys[i + 1], std::move(xs)});
  }
  out.Normalize();
  return out;
}

}  // namespace zrwin::gdi
