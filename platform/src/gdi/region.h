// Regions as bands of rows, each band a sorted list of half-open x spans.
#pragma once

#include <vector>

#include "win/types.h"

namespace zrwin::gdi {

class Region {
 public:
  struct Band {
    int y0, y1;           // rows [y0, y1)
    std::vector<int> xs;  // pairs x0, x1: spans [x0, x1), sorted, disjoint
  };
  Region() = default;
  static Region Rect(int left, int top, int right, int bottom);
  // One band per row from a row-wise list of spans (rows need not be sorted).
  struct Row {
    int y, x0, x1;
  };
  static Region FromRows(std::vector<Row> rows);

  bool Empty() const { return bands_.empty(); }
  bool Contains(int x, int y) const;
  RECT Box() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  void Offset(int dx, int dy);
  // The spans of row y clipped to [x0, x1), appended as pairs.
  void RowSpans(int y, int x0, int x1, std::vector<int> &out) const;
  const std::vector<Band> &bands() const { return bands_; }
  bool operator==(const Region &o) const;

  enum Op { And = 1, Or = 2, Xor = 3, Diff = 4 };
  static Region Combine(const Region &a, const Region &b, Op op);
  Region Intersect(const Region &o) const { return Combine(*this, o, And); }

 private:
  void Normalize();
  std::vector<Band> bands_;
};

}  // namespace zrwin::gdi
