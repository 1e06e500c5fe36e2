// Sorting rows: the comparator table, the algorithm's paths and a property
// test against a plain sort of the same rows.

#include <limits.h>
#include <math.h>

#include <algorithm>
#include <map>
#include <random>

#include "cells/cellslots.h"
#include "commands/sort.h"
#include "tests/unit.h"

namespace {

// A cell as the tests see it.
struct Value {
  int kind = WKS_EMPTY;  // WKS_NUMBER, WKS_TEXT or WKS_EMPTY
  float number = 0;
  std::string text;
  bool operator==(const Value &o) const {
    return kind == o.kind && (kind != WKS_NUMBER || (number == o.number || (isnan(number) && isnan(o.number)))) &&
           (kind != WKS_TEXT || text == o.text);
  }
  bool operator<(const Value &o) const {
    if (kind != o.kind) return kind < o.kind;
    if (kind == WKS_TEXT) return text < o.text;
    if (kind == WKS_NUMBER) return std::to_string(number) < std::to_string(o.number);
    return false;
  }
};
Value Num(float f) { return {WKS_NUMBER, f, ""}; }
Value Txt(const std::string &t) { return {WKS_TEXT, 0, t}; }
Value Empty() { return {}; }

// The order a key gives, written independently of the library: a rank
// (numbers 0, texts 1, empties 2), then the value.
int ReferenceCompare(const Value &a, const Value &b, bool ascending) {
  auto rank = [&](const Value &v) {
    return v.kind == WKS_EMPTY ? 3 : v.kind == WKS_NUMBER ? (ascending ? 0 : 1) : (ascending ? 1 : 0);
  };
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (a.kind == WKS_NUMBER) {
    bool na = isnan(a.number), nb = isnan(b.number);
    if (na || nb) return na == nb ? 0 : na ? 1 : -1;
    int r = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    return ascending ? r : -r;
  }
  if (a.kind == WKS_TEXT) {
    std::vector<signed char> x(a.text.begin(), a.text.end()), y(b.text.begin(), b.text.end());
    int r = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : x == y ? 0 : 1;
    return ascending ? r : -r;
  }
  return 0;
}

class Sort : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    settings = static_cast<SortSettings *>(doc->instance->sort);
    ASSERT_NE(settings, nullptr);
    compares = swaps = steps = 0;
    cancelAfter = -1;
    SetSortStep(&Step);
  }
  void TearDown() override {
    SetSortStep(nullptr);
    SetSortKeySort(true);
    UnitSheet::TearDown();
  }
  void Put(LONG row, LONG column, const Value &v) {
    if (v.kind == WKS_NUMBER)
      ASSERT_EQ(Set(row, column, v.number), 1);
    else if (v.kind == WKS_TEXT)
      ASSERT_EQ(SetText(row, column, v.text.c_str()), 1);
    else
      ASSERT_EQ(Clear(row, column), 1);
  }
  Value Get(LONG row, LONG column) {
    std::vector<char> buffer(4096);
    int kind = GetCell(row, column, buffer.data(), static_cast<int>(buffer.size()));
    if (kind == WKS_NUMBER) {
      float f;
      memcpy(&f, buffer.data(), 4);
      return Num(f);
    }
    if (kind == WKS_TEXT) return Txt(buffer.data());
    return Empty();
  }
  std::vector<Value> Column(LONG column, LONG first, LONG last) {
    std::vector<Value> out;
    for (LONG r = first; r <= last; ++r) out.push_back(Get(r, column));
    return out;
  }
  std::vector<std::vector<Value>> Rows(LONG first, LONG last, LONG columns) {
    std::vector<std::vector<Value>> rows;
    for (LONG r = first; r <= last; ++r) {
      rows.emplace_back();
      for (LONG c = 0; c < columns; ++c) rows.back().push_back(Get(r, c));
    }
    return rows;
  }

  static int Counted(LONG a, LONG b) {
    ++compares;
    return CompareRows(a, b);
  }
  static void CountedSwap(LONG a, LONG b) {
    ++swaps;
    SwapRows(a, b);
  }
  static int Step(LONG, LONG) {
    ++steps;
    return cancelAfter >= 0 && steps > cancelAfter ? 1 : 0;
  }

  // Puts the rows from `first`, sorts them as the settings say (stepping or
  // quiet, cancelled after `cancel` steps) and holds the sheet, the answer,
  // the steps and the rows each step reported pending to the model's.
  void SortAsTheModel(const std::vector<std::vector<Value>> &rows, LONG first, int keys, LONG secondary, long cancel,
                      bool stepping, const std::string &what, long *heaps = nullptr);

  SortSettings *settings = nullptr;
  static inline long compares, swaps, steps, cancelAfter;
  static inline std::vector<long> reported;  // the rows pending at each step
};

TEST_F(Sort, SettingsStartAsTheDefaults) {
  SortSettings expected{0, 1, 1, 1, 0, -1, -1};
  EXPECT_EQ(memcmp(settings, &expected, sizeof expected), 0);
}

TEST_F(Sort, ComparatorTable) {
  const float nan = NAN;
  struct Case {
    Value a, b;
    int ascending, descending;
  } cases[] = {
      {Num(1), Num(2), -1, 1},
      {Num(2), Num(1), 1, -1},
      {Num(3), Num(3), 0, 0},
      {Num(1), Txt("a"), -1, 1},
      {Txt("a"), Num(1), 1, -1},
      {Num(1), Empty(), -2, -2},
      {Empty(), Num(1), 2, 2},
      {Txt("a"), Empty(), -2, -2},
      {Empty(), Txt("a"), 2, 2},
      {Empty(), Empty(), 0, 0},
      {Txt("a"), Txt("b"), -1, 1},
      {Txt("B"), Txt("a"), -1, 1},
      {Txt("ab"), Txt("abc"), -1, 1},
      {Txt("abc"), Txt("abc"), 0, 0},
      {Txt("\xE9"), Txt("a"), -1, 1},
      {Txt("a\xE9"), Txt("a"), 1, -1},
      {Num(nan), Num(nan), 0, 0},
      {Num(nan), Num(1e30f), 1, 1},
      {Num(-INFINITY), Num(nan), -1, -1},
      {Num(nan), Txt("a"), -1, 1},
      {Num(-0.0f), Num(0.0f), 0, 0},
  };
  for (const Case &c : cases) {
    Put(0, 0, c.a);
    Put(1, 0, c.b);
    for (int ascending : {1, 0}) {
      settings->primaryAscending = ascending;
      LoadSortKeys();
      EXPECT_EQ(CompareRows(0, 1), ascending ? c.ascending : c.descending)
          << c.a.kind << c.a.text << c.a.number << " vs " << c.b.kind << c.b.text << c.b.number << " asc " << ascending;
      EXPECT_EQ(ReferenceCompare(c.a, c.b, ascending) < 0, (ascending ? c.ascending : c.descending) < 0);
    }
  }
}

TEST_F(Sort, NumbersThenTextsThenEmptyCells) {
  const Value column[] = {Num(3), Txt("b"), Empty(), Num(1), Txt("a")};
  for (int ascending : {1, 0}) {
    for (int r = 0; r < 5; ++r) {
      Put(r, 0, column[r]);
      Put(r, 1, Num(static_cast<float>(r)));  // the rows' other column keeps them whole
    }
    settings->primaryAscending = ascending;
    ASSERT_EQ(SortRows(0, 5, CompareRows, SwapRows), 1);
    std::vector<Value> expected = ascending ? std::vector<Value>{Num(1), Num(3), Txt("a"), Txt("b"), Empty()}
                                            : std::vector<Value>{Txt("b"), Txt("a"), Num(3), Num(1), Empty()};
    EXPECT_EQ(Column(0, 0, 4), expected) << ascending;
    std::vector<Value> tags = ascending ? std::vector<Value>{Num(3), Num(0), Num(4), Num(1), Num(2)}
                                        : std::vector<Value>{Num(1), Num(4), Num(0), Num(3), Num(2)};
    EXPECT_EQ(Column(1, 0, 4), tags) << ascending;
  }
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(Sort, TwoKeysWithTheSecondarysOwnDirection) {
  const float primary[] = {2, 1, 2, 1, 2}, secondary[] = {1, 5, 3, 4, 2};
  for (int r = 0; r < 5; ++r) {
    Put(r, 0, Num(primary[r]));
    Put(r, 3, Num(secondary[r]));
  }
  settings->secondaryColumn = 3;
  settings->secondaryEnabled = 1;
  settings->secondaryAscending = 0;
  ASSERT_EQ(SortRows(0, 5, CompareRowsTwoKeys, SwapRows), 1);
  EXPECT_EQ(Column(3, 0, 4), (std::vector<Value>{Num(5), Num(4), Num(3), Num(2), Num(1)}));
  EXPECT_EQ(Column(0, 0, 4), (std::vector<Value>{Num(1), Num(1), Num(2), Num(2), Num(2)}));
}

TEST_F(Sort, SortedRowsCostOneComparisonEachAndNoSwap) {
  for (int r = 0; r < 1000; ++r) Put(r, 0, Num(static_cast<float>(r / 3)));
  ASSERT_EQ(SortRows(0, 1000, Counted, CountedSwap), 1);
  EXPECT_EQ(compares, 999);
  EXPECT_EQ(swaps, 0);
  EXPECT_EQ(steps, 0);
}

TEST_F(Sort, TwelveRowsBySelectionThirteenByQuicksort) {
  for (int n : {12, 13}) {
    for (int r = 0; r < n; ++r) Put(r, 0, Num(static_cast<float>(n - r)));
    compares = swaps = 0;
    ASSERT_EQ(SortRows(0, n, Counted, CountedSwap), 1);
    for (int r = 0; r < n; ++r) EXPECT_EQ(Get(r, 0), Num(static_cast<float>(r + 1)));
    // The first descent, every pair of the selection sort, the check.
    long selection = 1 + n * (n - 1) / 2 + (n - 1);
    if (n == 12) {
      EXPECT_EQ(compares, selection);
      EXPECT_EQ(swaps, 6);  // reversed: each swap puts two rows in place
    } else {
      EXPECT_NE(compares, selection);
    }
  }
}

TEST_F(Sort, ASortedBeginningIsSkippedUnlessALaterRowBelongsInIt) {
  const int n = 200;
  for (int r = 0; r < n - 1; ++r) Put(r, 0, Num(static_cast<float>(r)));
  Put(n - 1, 0, Num(185.5f));  // belongs behind row 185, within the last tenth
  ASSERT_EQ(SortRows(0, n, Counted, CountedSwap), 1);
  for (int r = 0; r < n - 1; ++r) ASSERT_EQ(Get(r, 0), Num(r <= 185 ? r : r == 186 ? 185.5f : r - 1.0f)) << r;
  long skipped = compares;
  compares = 0;
  Put(n - 1, 0, Num(-1));  // belongs first: nothing can be skipped
  for (int r = 0; r < n - 1; ++r) Put(r, 0, Num(static_cast<float>(r)));
  ASSERT_EQ(SortRows(0, n, Counted, CountedSwap), 1);
  EXPECT_EQ(Get(0, 0), Num(-1));
  EXPECT_LT(skipped, compares);
}

TEST_F(Sort, LongTextsMoveWhole) {
  std::string longText(1000, 'x');
  longText += "end";
  Put(0, 0, Num(2));
  Put(0, 1, Txt(longText));
  Put(1, 0, Num(1));
  Put(1, 1, Txt("short"));
  Put(2, 0, Num(3));
  ASSERT_EQ(SortRows(0, 3, CompareRows, SwapRows), 1);
  EXPECT_EQ(Get(1, 1), Txt(longText));
  EXPECT_EQ(Get(0, 1), Txt("short"));
  EXPECT_EQ(Get(2, 1), Empty());
  SwapRows(1, 1);
  EXPECT_EQ(Get(1, 1), Txt(longText));
}

TEST_F(Sort, SwapsKeepTheExtents) {
  Put(5, 2, Num(1));
  Put(9, 4, Txt("t"));
  SwapRows(9, 20);
  EXPECT_EQ(Used(), (Extents{2, 5, 4, 20}));
  SwapRows(20, 3);
  EXPECT_EQ(Used(), (Extents{2, 3, 4, 5}));
  SwapRows(3, 5);
  SwapRows(5, 7);
  EXPECT_EQ(Used(), (Extents{2, 3, 4, 7}));
  EXPECT_EQ(Get(7, 4), Txt("t"));
  EXPECT_EQ(Get(3, 2), Num(1));
}

enum class Shape { kRandom, kReversed, kAllEqual, kFewDistinct, kOrganPipe, kMixedKinds, kTexts };

// Columns 0 and 1 are keys, column 2 tags every row with its number.
void MakeRows(Shape shape, int n, std::mt19937 &rng, std::vector<std::vector<Value>> *rows) {
  std::uniform_int_distribution<int> any(0, 1 << 20), few(0, 3), kind(0, 9);
  for (int r = 0; r < n; ++r) {
    Value key;
    switch (shape) {
      case Shape::kRandom:
        key = Num(static_cast<float>(any(rng)));
        break;
      case Shape::kReversed:
        key = Num(static_cast<float>(n - r));
        break;
      case Shape::kAllEqual:
        key = Num(7);
        break;
      case Shape::kFewDistinct:
        key = Num(static_cast<float>(few(rng)));
        break;
      case Shape::kOrganPipe:
        key = Num(static_cast<float>(r < n / 2 ? r : n - r));
        break;
      case Shape::kMixedKinds: {
        int k = kind(rng);
        key = k < 5   ? Num(static_cast<float>(few(rng)))
              : k < 7 ? Txt(std::string(1, static_cast<char>('a' + few(rng))))
              : k < 8 ? Num(NAN)
                      : Empty();
        break;
      }
      case Shape::kTexts:
        key = Txt(std::to_string(any(rng)));
        break;
    }
    rows->push_back({key, Num(static_cast<float>(few(rng))), Num(static_cast<float>(r))});
  }
}

TEST_F(Sort, PropertyAgainstAPlainSort) {
  std::mt19937 rng(25);
  const Shape shapes[] = {Shape::kRandom,    Shape::kReversed,   Shape::kAllEqual, Shape::kFewDistinct,
                          Shape::kOrganPipe, Shape::kMixedKinds, Shape::kTexts};
  for (Shape shape : shapes)
    for (int n : {2, 12, 13, 14, 100, 1000, 5000})
      for (int keys : {1, 2})
        for (int ascending : {1, 0}) {
          ClearDoc(doc);
          const LONG first = 3;  // rows 0 to 2 and after the range stay
          std::vector<std::vector<Value>> rows;
          MakeRows(shape, n, rng, &rows);
          for (int c = 0; c < 3; ++c) {
            Put(0, c, Txt("above"));
            Put(first + n, c, Txt("below"));
          }
          for (int r = 0; r < n; ++r)
            for (int c = 0; c < 3; ++c) Put(first + r, c, rows[r][c]);
          settings->primaryAscending = ascending;
          settings->secondaryEnabled = keys == 2;
          settings->secondaryAscending = !ascending;
          ASSERT_EQ(SortRows(first, n, keys == 2 ? CompareRowsTwoKeys : CompareRows, SwapRows), 1);
          auto sorted = Rows(first, first + n - 1, 3);
          auto key = [&](const std::vector<Value> &a, const std::vector<Value> &b) {
            int r = ReferenceCompare(a[0], b[0], ascending);
            if (r == 0 && keys == 2) r = ReferenceCompare(a[1], b[1], !ascending);
            return r < 0;
          };
          std::stable_sort(rows.begin(), rows.end(), key);
          std::string what = "shape " + std::to_string(static_cast<int>(shape)) + " n " + std::to_string(n) + " keys " +
                             std::to_string(keys) + " asc " + std::to_string(ascending);
          // Keys in order: the key sequences agree; ties may be in any order.
          for (int r = 0; r < n; ++r) {
            ASSERT_EQ(sorted[r][0], rows[r][0]) << what << " row " << r;
            if (keys == 2) {
              ASSERT_EQ(sorted[r][1], rows[r][1]) << what << " row " << r;
            }
          }
          // Whole rows: the same rows, each with its own tag.
          auto byTag = [](const std::vector<Value> &a, const std::vector<Value> &b) {
            return a[2].number < b[2].number;
          };
          std::sort(sorted.begin(), sorted.end(), byTag);
          std::sort(rows.begin(), rows.end(), byTag);
          ASSERT_EQ(sorted, rows) << what;
          for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(Get(0, c), Txt("above"));
            ASSERT_EQ(Get(first + n, c), Txt("below"));
            ASSERT_EQ(Get(1, c), Empty());
          }
          ASSERT_TRUE(host.Texts().empty()) << what;  // no "Internal Error!"
        }
}

// The keys that McIlroy's adversary makes a quicksort meet: values are
// frozen only when the sort compares them, always against its pivot guess.
struct Adversary {
  std::vector<int> value;
  int gas, candidate = 0, solid = 0;
  int cap = INT_MAX;  // keys frozen at most; then the rest tie with each other
  explicit Adversary(int n) : value(n, n), gas(n) {}
  static inline Adversary *current;
  static inline std::vector<int> at;  // the item of each row
  static int Compare(LONG a, LONG b) {
    Adversary &g = *current;
    int x = at[a], y = at[b];
    if (g.value[x] == g.gas && g.value[y] == g.gas) {
      if (g.solid >= g.cap) {
        ++Sort::compares;
        return 0;
      }
      if (x == g.candidate)
        g.value[x] = g.solid++;
      else
        g.value[y] = g.solid++;
    }
    if (g.value[x] == g.gas)
      g.candidate = x;
    else if (g.value[y] == g.gas)
      g.candidate = y;
    ++Sort::compares;
    return g.value[x] < g.value[y] ? -1 : g.value[x] > g.value[y] ? 1 : 0;
  }
  static void Swap(LONG a, LONG b) { std::swap(at[a], at[b]); }
};

TEST_F(Sort, AnAdversarialInputStaysNLogN) {
  const int n = 4000;
  Adversary g(n);
  Adversary::current = &g;
  Adversary::at.resize(n);
  for (int i = 0; i < n; ++i) Adversary::at[i] = i;
  g.value[1] = g.solid++;  // a descent at once, or the sorted-beginning scan would freeze every key in order
  ASSERT_EQ(SortRows(0, n, Adversary::Compare, Adversary::Swap), 1);
  for (int &v : g.value)
    if (v == g.gas) v = g.solid++;
  // The frozen keys, each at the row where the item started, are the input
  // that makes this sort partition as badly as it can.
  for (int r = 0; r < n; ++r) Put(r, 0, Num(static_cast<float>(g.value[r])));
  compares = 0;
  ASSERT_EQ(SortRows(0, n, Counted, SwapRows), 1);
  for (int r = 0; r < n; ++r) ASSERT_EQ(Get(r, 0), Num(static_cast<float>(r))) << r;
  // Quadratic partitioning would cost about 0.19 n^2 = 3,000,000.
  EXPECT_LT(compares, 6 * n * 12);
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(Sort, CancelLeavesEveryRowWholeAndPartlySorted) {
  const int n = 20000;
  std::mt19937 rng(7);
  std::vector<std::vector<Value>> rows;
  MakeRows(Shape::kRandom, n, rng, &rows);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < 3; ++c) Put(r, c, rows[r][c]);
  cancelAfter = 3;
  EXPECT_EQ(SortRows(0, n, CompareRows, SwapRows), 0);
  EXPECT_EQ(steps, 4);
  auto after = Rows(0, n - 1, 3);
  auto byTag = [](const std::vector<Value> &a, const std::vector<Value> &b) { return a[2].number < b[2].number; };
  std::sort(after.begin(), after.end(), byTag);
  EXPECT_EQ(after, rows);
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(Sort, ProgressCountsTheRowsStillPending) {
  const int n = 1 << 14;
  std::vector<LONG> remaining;
  static std::vector<LONG> *seen;
  seen = &remaining;
  SetSortStep([](LONG done, LONG left) {
    EXPECT_EQ(done, -1);
    seen->push_back(left);
    return 0;
  });
  for (int r = 0; r < n; ++r) Put(r, 0, Num(static_cast<float>((r * 7919) % n)));
  ASSERT_EQ(SortRows(0, n, CompareRows, SwapRows), 1);
  ASSERT_FALSE(remaining.empty());
  // Steps come from the top levels only, each within the rows, and the
  // rows still pending fall to a last short part.
  EXPECT_LT(remaining.size(), static_cast<size_t>(n / 4));
  for (LONG left : remaining) EXPECT_LT(left, n);
  EXPECT_LT(remaining.back(), 64);
}

TEST_F(Sort, StateSurvivesAnotherSortInAPump) {
  const int n = 3000;
  std::mt19937 rng(3);
  for (int r = 0; r < n; ++r) Put(r, 0, Num(static_cast<float>(rng() % 1000)));
  static std::vector<char> saved;
  saved.resize(SortStateSize());
  static WksDoc *other;
  other = DocFromHandle(wksCreate(kKey));
  ASSERT_NE(other, nullptr);
  SetSortStep([](LONG, LONG) {
    // A pumped message runs a second sort elsewhere; the running one is saved around it.
    SaveSortState(saved.data());
    SetSortStep(nullptr);
    PushWksDoc(other);
    for (int r = 0; r < 40; ++r) {
      float v = static_cast<float>(40 - r);
      SetCell(r, 0, &v, WKS_NUMBER);
    }
    EXPECT_EQ(SortRows(0, 40, CompareRows, SwapRows), 1);
    PopWksDoc();
    RestoreSortState(saved.data());
    SetSortStep(&Sort::Step);
    return 0;
  });
  ASSERT_EQ(SortRows(0, n, CompareRows, SwapRows), 1);
  for (int r = 1; r < n; ++r) ASSERT_LE(Get(r - 1, 0).number, Get(r, 0).number);
  EXPECT_TRUE(host.Texts().empty());
}

}  // namespace

namespace {

// The sort as it ran cell by cell through the store, kept here to hold the
// library to the very same arrangement: a quicksort over a model of the
// sheet's rows with the same pivots, exchanges, steps and ties.
class ReferenceSort {
 public:
  ReferenceSort(std::vector<std::vector<Value>> &rows, int keys, LONG secondary, bool up1, bool up2, long cancelAfter)
      : rows_(rows), keys_(keys), secondary_(secondary), up1_(up1), up2_(up2), cancelAfter_(cancelAfter) {}
  // Rows first to last of the model; 1 sorted, 0 cancelled.
  int Sort(LONG first, LONG last) {
    LONG count = last - first + 1;
    if (count < 2) return 1;
    double log2n = log2(static_cast<double>(count));
    depthLimit_ = std::min<LONG>(static_cast<LONG>(log2n / 2), 9);
    heapLimit_ = 2 * static_cast<LONG>(ceil(log2n));
    depth_ = 0;
    LONG r = first;
    while (r < last && Compare(r, r + 1) <= 0) ++r;
    if (r == last) return 1;
    LONG from = first;
    if (r > first) {
      LONG p = first + static_cast<LONG>((r - first) * 0.9);
      if (p < r) {
        LONG x = p + 1;
        while (x <= last && Compare(p, x) <= 0) ++x;
        if (x > last) from = p;
      }
    }
    return Part(from, last, 0);
  }
  long steps = 0;
  std::vector<long> remaining;  // the rows each step reported still pending
  long heaps = 0;               // parts that went to the heapsort

 private:
  int Compare(LONG a, LONG b) const {
    int r = ReferenceCompare(rows_[a][0], rows_[b][0], up1_);
    if (r == 0 && keys_ == 2) r = ReferenceCompare(rows_[a][secondary_], rows_[b][secondary_], up2_);
    return r;
  }
  void Swap(LONG a, LONG b) { std::swap(rows_[a], rows_[b]); }
  void Selection(LONG lo, LONG hi) {
    for (LONG i = lo; i < hi; ++i) {
      LONG m = i;
      for (LONG x = i + 1; x <= hi; ++x)
        if (Compare(x, m) < 0) m = x;
      if (m != i) Swap(i, m);
    }
  }
  void Sift(LONG lo, LONG root, LONG n) {
    for (;;) {
      LONG child = 2 * root + 1;
      if (child >= n) return;
      if (child + 1 < n && Compare(lo + child, lo + child + 1) < 0) ++child;
      if (Compare(lo + root, lo + child) >= 0) return;
      Swap(lo + root, lo + child);
      root = child;
    }
  }
  void Heap(LONG lo, LONG hi) {
    ++heaps;
    LONG n = hi - lo + 1;
    for (LONG root = n / 2 - 1; root >= 0; --root) Sift(lo, root, n);
    for (LONG end = n - 1; end > 0; --end) {
      Swap(lo, lo + end);
      Sift(lo, 0, end);
    }
  }
  LONG Median(LONG lo, LONG hi) {
    LONG mid = lo + (hi - lo) / 2;
    LONG s[5] = {lo, lo + (mid - lo) / 2, mid, mid + (hi - mid) / 2, hi};
    for (int i = 1; i < 5; ++i)
      for (int k = i; k > 0 && Compare(s[k], s[k - 1]) < 0; --k) std::swap(s[k], s[k - 1]);
    return s[2];
  }
  int Part(LONG lo, LONG hi, LONG levels) {
    for (;;) {
      if (hi - lo < 12) {
        Selection(lo, hi);
        return 1;
      }
      if (levels >= heapLimit_) {
        Heap(lo, hi);
        return 1;
      }
      ++levels;
      LONG pivot = Median(lo, hi);
      if (pivot != hi) Swap(pivot, hi);
      LONG i = lo - 1, j = hi;
      for (;;) {
        while (Compare(++i, hi) < 0) {
        }
        do {
          --j;
        } while (j > lo && Compare(j, hi) > 0);
        if (i >= j) break;
        Swap(i, j);
      }
      if (i != hi) Swap(i, hi);
      LONG firstLo = lo, firstHi = i - 1, secondLo = j + 1, secondHi = hi;
      if (i - lo > hi - j) firstLo = j + 1, firstHi = hi, secondLo = lo, secondHi = i - 1;
      if (depth_ <= depthLimit_) pending_[depth_] = secondHi >= secondLo ? secondHi - secondLo + 1 : 0;
      ++depth_;
      if (firstHi >= firstLo && !Part(firstLo, firstHi, levels)) {
        --depth_;
        return 0;
      }
      if (depth_ <= depthLimit_) {
        long sum = 0;
        for (LONG k = 0; k < depth_; ++k) sum += pending_[k];
        remaining.push_back(sum);
      }
      if (depth_ <= depthLimit_ && ++steps > cancelAfter_ && cancelAfter_ >= 0) {
        --depth_;
        return 0;
      }
      --depth_;
      lo = secondLo, hi = secondHi;
    }
  }
  std::vector<std::vector<Value>> &rows_;
  int keys_;
  LONG secondary_;
  bool up1_, up2_;
  long cancelAfter_;
  LONG depthLimit_ = 0, heapLimit_ = 0, depth_ = 0;
  LONG pending_[10] = {};
};

// A sheet of random rows: keys with many ties, texts sharing long
// beginnings and bytes above 0x7F, not-a-number, -0, empty cells and whole
// empty rows.
std::vector<std::vector<Value>> RandomSheet(std::mt19937 &rng, int n, int columns) {
  const char *texts[] = {"",  "a",         "ab",   "abcdefg", "abcdefgh", "abcdefgi", "abcdefg\xE9",
                         "B", "\xE9t\xE9", "\x80", "zz"};
  std::vector<std::vector<Value>> rows(n, std::vector<Value>(columns));
  for (auto &row : rows) {
    bool blank = rng() % 20 == 0;
    for (int c = 0; c < columns; ++c) {
      int k = static_cast<int>(rng() % 16);
      if (blank || k < 2)
        row[c] = Empty();
      else if (k < 5)
        row[c] = Txt(texts[rng() % (sizeof texts / sizeof *texts)] + std::string(rng() % 3 == 0 ? "x" : ""));
      else if (k == 5)
        row[c] = Num(NAN);
      else if (k == 6)
        row[c] = Num(rng() % 2 ? -0.0f : 0.0f);
      else
        row[c] = Num(static_cast<float>(static_cast<int>(rng() % 64) - 20) / 4);
    }
  }
  return rows;
}

}  // namespace

void Sort::SortAsTheModel(const std::vector<std::vector<Value>> &rows, LONG first, int keys, LONG secondary,
                          long cancel, bool stepping, const std::string &what, long *heaps) {
  const LONG n = static_cast<LONG>(rows.size());
  const int columns = static_cast<int>(rows[0].size());
  for (LONG r = 0; r < n; ++r)
    for (int col = 0; col < columns; ++col) Put(first + r, col, rows[r][col]);
  settings->secondaryEnabled = keys == 2;
  settings->secondaryColumn = secondary;
  std::vector<std::vector<Value>> model = rows;
  ReferenceSort reference(model, keys, secondary, settings->primaryAscending, settings->secondaryAscending, cancel);
  const int expected = reference.Sort(0, n - 1);
  if (heaps) *heaps = reference.heaps;
  steps = 0;
  cancelAfter = cancel;
  reported.clear();
  SortStep recording = [](LONG done, LONG left) {
    reported.push_back(done == -1 ? left : -2);
    return Step(done, left);
  };
  SetSortStep(stepping ? recording : nullptr);
  ASSERT_EQ(SortRows(first, n, keys == 2 ? CompareRowsTwoKeys : CompareRows, SwapRows), expected) << what;
  if (stepping) {
    EXPECT_EQ(steps, reference.steps) << what;
    EXPECT_EQ(reported, reference.remaining) << what;
  }
  for (LONG r = 0; r < n; ++r)
    for (int col = 0; col < columns; ++col)
      ASSERT_EQ(Get(first + r, col), model[r][col]) << what << " row " << r << " column " << col;
  EXPECT_TRUE(host.Texts().empty()) << what;
}

// Sorts whose records and scratch are large enough to be asked of the
// system whole (see kPopulateBytes): keys of numbers and of texts, columns
// of one kind and of mixed kinds, a column with only a few cells (most of
// its blocks missing), rows from beyond the first block.
TEST_F(Sort, LargeSortsEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(4242);
  const LONG n = 150000, first = 300;
  for (bool textKeys : {false, true})
    for (int ascending : {1, 0}) {
      ClearDoc(doc);
      std::vector<std::vector<Value>> rows(n, std::vector<Value>(8));
      for (LONG r = 0; r < n; ++r) {
        std::vector<Value> &row = rows[r];
        const unsigned k = rng() % 16;
        row[0] = k == 0                ? Empty()
                 : k == 1              ? Num(NAN)
                 : textKeys && k < 9   ? Txt("key" + std::to_string(rng() % 5000))
                                       : Num(static_cast<float>(rng() % 100000) - 30000);
        row[1] = Num(static_cast<float>(r));
        row[2] = rng() % 3 ? Num(0.5f) : Txt("text" + std::to_string(r % 97));
        row[3] = r % 40000 == 7 ? Txt("rare" + std::to_string(r)) : Empty();
        row[4] = rng() % 4 ? Empty() : Num(static_cast<float>(r % 13));
        row[5] = Num(rng() % 2 ? -0.0f : 0.0f);
        row[6] = Num(static_cast<float>(rng() % 1000));
        row[7] = Txt("last" + std::to_string(r % 31));
      }
      settings->primaryAscending = ascending;
      SortAsTheModel(rows, first, 1, 1, -1, false,
                     std::string(textKeys ? "texts" : "numbers") + " asc " + std::to_string(ascending));
      if (HasFatalFailure()) return;
    }
}

TEST_F(Sort, TheSheetEndsAsTheCellByCellSortLeftIt) {
  std::mt19937 rng(6115);
  struct Case {
    const char *what;
    int n;
    bool numbersOnly;
    int columns;    // more than 8 move in two passes
    int shape = 0;  // numbers only: 1 descending, 2 two values, 3 ascending runs
  } cases[] = {
      {"short", 13, false, 4},          {"mixed", 700, false, 4},         {"numbers", 3000, true, 4},
      {"mixed, long", 5000, false, 4},  {"wide", 600, false, 11},         {"wide numbers", 900, true, 17},
      {"descending", 3000, true, 4, 1}, {"two values", 3000, true, 4, 2}, {"ascending runs", 3000, true, 4, 3}};
  for (const Case &c : cases)
    for (int keys : {1, 2})
      for (int ascending : {1, 0})
        for (long cancel : {-1L, 0L, 2L}) {
          ClearDoc(doc);
          const int columns = c.columns;
          auto rows = RandomSheet(rng, c.n, columns);
          if (c.numbersOnly)
            for (auto &row : rows)
              if (row[0].kind == WKS_TEXT) row[0] = Num(static_cast<float>(rng() % 50));
          for (int r = 0; c.shape != 0 && r < c.n; ++r)
            rows[r][0] = Num(static_cast<float>(c.shape == 1 ? c.n - r : c.shape == 2 ? r % 2 : r % 97));
          const LONG first = 2 + static_cast<LONG>(rng() % 300);  // across block edges
          for (int r = 0; r < c.n; ++r)
            for (int col = 0; col < columns; ++col) Put(first + r, col, rows[r][col]);
          Put(first - 1, 1, Txt("above"));
          Put(first + c.n, 2, Txt("below"));
          const LONG secondary = 1 + static_cast<LONG>(rng() % (columns - 1));
          settings->primaryAscending = ascending;
          settings->secondaryEnabled = keys == 2;
          settings->secondaryColumn = secondary;
          settings->secondaryAscending = rng() % 2;
          std::vector<std::vector<Value>> model = rows;
          ReferenceSort reference(model, keys, secondary, ascending, settings->secondaryAscending, cancel);
          int expected = reference.Sort(0, c.n - 1);
          steps = 0;
          cancelAfter = cancel;
          std::string what = std::string(c.what) + " keys " + std::to_string(keys) + " asc " +
                             std::to_string(ascending) + " cancel " + std::to_string(cancel);
          ASSERT_EQ(SortRows(first, c.n, keys == 2 ? CompareRowsTwoKeys : CompareRows, SwapRows), expected) << what;
          EXPECT_EQ(steps, reference.steps) << what;
          for (int r = 0; r < c.n; ++r)
            for (int col = 0; col < columns; ++col)
              ASSERT_EQ(Get(first + r, col), model[r][col]) << what << " row " << r << " column " << col;
          EXPECT_EQ(Get(first - 1, 1), Txt("above"));
          EXPECT_EQ(Get(first + c.n, 2), Txt("below"));
          // The extents are those of the cells, as the moves left them.
          LONG top = first - 1, bottom = first + c.n;
          EXPECT_EQ(Used(), (Extents{0, top, columns - 1, bottom})) << what;
          EXPECT_TRUE(host.Texts().empty()) << what;
        }
}

TEST_F(Sort, RowsAtTheEdgesOfTheRangeMoveTheExtents) {
  // Cells only within the range, empty rows at both ends of it at first.
  struct Case {
    std::vector<Value> keys;  // rows 10 on, column 0
    Extents before, after;
  } cases[] = {
      {{Empty(), Num(2), Num(1), Empty()}, {0, 11, 1, 12}, {0, 10, 1, 11}},
      {{Num(1), Empty(), Num(0)}, {0, 10, 1, 12}, {0, 10, 1, 11}},
      {{Empty(), Empty(), Num(3), Num(2)}, {0, 12, 1, 13}, {0, 10, 1, 11}},
  };
  for (const Case &c : cases) {
    ClearDoc(doc);
    for (size_t i = 0; i < c.keys.size(); ++i) {
      Put(10 + static_cast<LONG>(i), 0, c.keys[i]);
      if (c.keys[i].kind != WKS_EMPTY) Put(10 + static_cast<LONG>(i), 1, Txt("tag"));
    }
    ASSERT_EQ(Used(), c.before);
    ASSERT_EQ(SortRows(10, static_cast<LONG>(c.keys.size()), CompareRows, SwapRows), 1);
    EXPECT_EQ(Used(), c.after);
    EXPECT_TRUE(Modified());
  }
}

TEST_F(Sort, WithoutMemoryForTheRecordsTheRowsSortInPlace) {
  std::mt19937 rng(9);
  auto rows = RandomSheet(rng, 400, 3);
  std::vector<std::vector<Value>> model = rows;
  ReferenceSort reference(model, 1, 1, true, true, -1);
  ASSERT_EQ(reference.Sort(0, 399), 1);
  for (int r = 0; r < 400; ++r)
    for (int c = 0; c < 3; ++c) Put(r, c, rows[r][c]);
  WksFailAllocations(0, 1);  // the records
  ASSERT_EQ(SortRows(0, 400, CompareRows, SwapRows), 1);
  EXPECT_EQ(Rows(0, 399, 3), model);
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(Sort, ABlockThatCannotBeMadeMovesNothing) {
  // Column B has a block for rows 0 to 255 only; its one cell sorts to row 300.
  Put(250, 0, Num(100));
  Put(250, 1, Txt("hundred"));
  for (LONG r = 251; r <= 300; ++r) Put(r, 0, Num(static_cast<float>(r - 250)));
  std::vector<std::vector<Value>> before = Rows(250, 300, 2);
  WksFailAllocations(1, 100);  // the records, then nothing
  EXPECT_EQ(SortRows(250, 51, CompareRows, SwapRows), 0);
  WksFailAllocations(0, 0);
  EXPECT_EQ(Rows(250, 300, 2), before);
  EXPECT_EQ(host.Texts().size(), 1u);
  host.Clear();
  ASSERT_EQ(SortRows(250, 51, CompareRows, SwapRows), 1);
  EXPECT_EQ(Get(250, 0), Num(1));
  EXPECT_EQ(Get(300, 0), Num(100));
  EXPECT_EQ(Get(300, 1), Txt("hundred"));
  EXPECT_EQ(Get(250, 1), Empty());
  EXPECT_TRUE(host.Texts().empty());
}

namespace {

// Keys that mostly do not tie, with what a case puts among them.
enum class Keys {
  kDistinct,
  kFalling,
  kFallingPair,
  kEveryFourth,
  kOnePair,
  kZeroes,
  kTwoNans,
  kOneNan,
  kPrefixTexts,
  kTextTwice,
  kTwoEmpty,
  kOneEmpty
};

std::vector<Value> DistinctKeys(Keys keys, int n, std::mt19937 &rng) {
  std::vector<Value> out(n);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  if (keys == Keys::kFalling || keys == Keys::kFallingPair)
    std::reverse(order.begin(), order.end());
  else
    std::shuffle(order.begin(), order.end(), rng);
  const bool texts = keys == Keys::kPrefixTexts || keys == Keys::kTextTwice;
  for (int i = 0; i < n; ++i) {
    const int v = keys == Keys::kEveryFourth ? order[i] / 4 : order[i];  // each value four times
    // Texts share their first eight bytes; some are the beginning of others.
    out[i] = texts ? Txt("samepref" + std::to_string(v / 10) + (v % 10 ? std::string(1, '0' + v % 10) : ""))
                   : Num(static_cast<float>(v - n / 3) / 2);
  }
  const int a = static_cast<int>(rng() % n), b = (a + 1 + static_cast<int>(rng() % (n - 1))) % n;
  switch (keys) {
    case Keys::kOnePair:
    case Keys::kTextTwice:
      out[b] = out[a];
      break;
    case Keys::kFallingPair:
      out[a == n - 1 ? a - 1 : a + 1] = out[a];
      break;
    case Keys::kZeroes:
      out[a] = Num(-0.0f), out[b] = Num(0.0f);
      break;
    case Keys::kTwoNans:
      out[a] = Num(NAN), out[b] = Num(NAN);
      break;
    case Keys::kOneNan:
      out[a] = Num(NAN);
      break;
    case Keys::kTwoEmpty:
      out[a] = Empty(), out[b] = Empty();
      break;
    case Keys::kOneEmpty:
      out[a] = Empty();
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

// Rows whose keys do not tie have one sorted order, so a quicker sort may
// give it; a single tie anywhere must leave the arrangement of ties, the
// steps and a cancelled sort as the cell-by-cell sort has them.
TEST_F(Sort, KeysThatDoNotTieEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(4242);
  struct Case {
    const char *what;
    Keys primary;
    int keys;  // 2: the primary key has few values, the secondary is the case's
  } cases[] = {
      {"distinct", Keys::kDistinct, 1},
      {"falling", Keys::kFalling, 1},
      {"falling with a pair", Keys::kFallingPair, 1},
      {"each four times", Keys::kEveryFourth, 1},
      {"one pair", Keys::kOnePair, 1},
      {"-0 and 0", Keys::kZeroes, 1},
      {"two not-a-number", Keys::kTwoNans, 1},
      {"one not-a-number", Keys::kOneNan, 1},
      {"texts", Keys::kPrefixTexts, 1},
      {"a text twice", Keys::kTextTwice, 1},
      {"two empty", Keys::kTwoEmpty, 1},
      {"one empty", Keys::kOneEmpty, 1},
      {"secondary distinct", Keys::kDistinct, 2},
      {"secondary one pair", Keys::kOnePair, 2},
      {"secondary texts", Keys::kPrefixTexts, 2},
      {"secondary -0 and 0", Keys::kZeroes, 2},
  };
  const int columns = 5;
  for (const Case &c : cases)
    for (int n : {3000, 20000})
      for (int ascending : {1, 0})
        for (long cancel : {-1L, 0L, 2L})
          for (bool stepping : {true, false}) {
            if (!stepping && cancel >= 0) continue;
            ClearDoc(doc);
            auto rows = RandomSheet(rng, n, columns);
            auto keys = DistinctKeys(c.primary, n, rng);
            for (int r = 0; r < n; ++r) {
              if (c.keys == 2) {
                rows[r][0] = Num(static_cast<float>(rng() % 3));
                rows[r][3] = keys[r];
              } else {
                rows[r][0] = keys[r];
              }
              rows[r][4] = Num(static_cast<float>(r));
            }
            const LONG first = 1 + static_cast<LONG>(rng() % 300);
            settings->primaryAscending = ascending;
            settings->secondaryAscending = !ascending;
            std::string what = std::string(c.what) + " n " + std::to_string(n) + " asc " + std::to_string(ascending) +
                               " cancel " + std::to_string(cancel) + (stepping ? " stepping" : " quiet");
            SortAsTheModel(rows, first, c.keys, 3, cancel, stepping, what);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(Modified()) << what;
          }
}

// Many rows without a step to honour are sorted as a whole by the quicker
// sort, with wider digits from 65,536 rows on; and with the quicker sort
// turned off, by the records' quicksort alone.
TEST_F(Sort, ManyRowsWithoutStepsEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(77);
  const int n = 70000;
  for (bool keySort : {true, false})
    for (Keys keys : {Keys::kDistinct, Keys::kFalling, Keys::kOnePair, Keys::kEveryFourth})
      for (int ascending : {1, 0}) {
        SetSortKeySort(keySort);
        ClearDoc(doc);
        auto column = DistinctKeys(keys, n, rng);
        std::vector<std::vector<Value>> rows(n);
        for (int r = 0; r < n; ++r) {
          // Keys far apart too, so that every digit of their codes differs.
          rows[r] = {column[r].kind == WKS_NUMBER ? Num(column[r].number * 1e6f) : column[r],
                     Num(static_cast<float>(r))};
          for (int c = 0; c < 2; ++c) Put(r, c, rows[r][c]);
        }
        settings->primaryAscending = ascending;
        std::vector<std::vector<Value>> model = rows;
        ReferenceSort reference(model, 1, 1, ascending, true, -1);
        ASSERT_EQ(reference.Sort(0, n - 1), 1);
        SetSortStep(nullptr);
        ASSERT_EQ(SortRows(0, n, CompareRows, SwapRows), 1);
        for (int r = 0; r < n; ++r)
          for (int c = 0; c < 2; ++c)
            ASSERT_EQ(Get(r, c), model[r][c])
                << static_cast<int>(keys) << " asc " << ascending << " key sort " << keySort << " row " << r;
        EXPECT_TRUE(host.Texts().empty());
      }
}

// Keys that tie now and then: many short parts hold no tie but share a key
// at an end with a row just beyond, which only the quicksort places; and
// keys that tie so often that parts without a tie are not looked for.
TEST_F(Sort, SparseTiesEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(3131);
  struct Case {
    int n;
    unsigned values;  // keys drawn from this many values
    bool odd;         // with -0, not-a-number and empty cells among them
  } cases[] = {{3000, 24000, false}, {20000, 160000, true}, {70000, 560000, false},
               {70000, 40000, true}, {300000, 200000, false}};
  for (const Case &c : cases)
    for (int ascending : {1, 0})
      for (bool stepping : {false, true}) {
        if (c.n > 100000 && stepping) continue;
        ClearDoc(doc);
        std::vector<std::vector<Value>> rows(c.n);
        for (int r = 0; r < c.n; ++r) {
          const unsigned k = static_cast<unsigned>(rng() % c.values);
          Value key = Num(static_cast<float>(k) - static_cast<float>(c.values / 2));
          if (c.odd && k % 97 == 0) key = k % 3 == 0 ? Num(-0.0f) : k % 3 == 1 ? Num(NAN) : Empty();
          rows[r] = {key, Num(static_cast<float>(r)), Num(static_cast<float>(rng() % 1000))};
        }
        settings->primaryAscending = ascending;
        std::string what = "n " + std::to_string(c.n) + " of " + std::to_string(c.values) + " asc " +
                           std::to_string(ascending) + (stepping ? " stepping" : " quiet");
        SortAsTheModel(rows, 2, 1, 1, -1, stepping, what);
        if (HasFatalFailure()) return;
      }
}

namespace {

// Keys with many ties, as a part of the sort may meet them whole.
enum class Ties {
  kAllEqual,
  kTwoValues,
  kFourValues,
  kRareOthers,
  kRuns,
  kOrganPipe,
  kFalling,
  kNanAndZeroes,
  kOneText,
  kFewTexts,
  kAllEmpty,
  kKindsMixed
};

Value TieKey(Ties ties, int r, int n, std::mt19937 &rng) {
  switch (ties) {
    case Ties::kAllEqual:
      return Num(3);
    case Ties::kTwoValues:
      return Num(static_cast<float>(rng() % 2));
    case Ties::kFourValues:
      return Num(static_cast<float>(rng() % 4));
    case Ties::kRareOthers:  // one value, with a rare other here and there
      return Num(rng() % 500 == 0 ? static_cast<float>(rng() % 3) : 1.0f);
    case Ties::kRuns:
      return Num(static_cast<float>((r / 37) % 5));
    case Ties::kOrganPipe:
      return Num(static_cast<float>((r < n / 2 ? r : n - r) / 16));
    case Ties::kFalling:
      return Num(static_cast<float>((n - r) / 100));
    case Ties::kNanAndZeroes:
      return rng() % 3 == 0 ? Num(NAN) : Num(rng() % 2 ? -0.0f : 0.0f);
    case Ties::kOneText:
      return Txt("the same text, longer than eight bytes");
    case Ties::kFewTexts:
      return Txt(rng() % 2 ? "abcdefghij" : "abcdefghik");
    case Ties::kAllEmpty:
      return Empty();
    case Ties::kKindsMixed: {
      const int k = static_cast<int>(rng() % 4);
      return k == 0 ? Num(2) : k == 1 ? Txt("two") : k == 2 ? Num(NAN) : Empty();
    }
  }
  return Empty();
}

}  // namespace

// Parts whose rows all tie take exchanges known without comparing them; the
// arrangement of ties, the steps and a cancelled sort stay those of the
// cell-by-cell sort.
TEST_F(Sort, TiedKeysEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(1812);
  struct Case {
    const char *what;
    Ties primary;
    int keys;  // 2: the secondary key ties as often
    Ties secondary = Ties::kAllEqual;
  } cases[] = {
      {"all equal", Ties::kAllEqual, 1},
      {"two values", Ties::kTwoValues, 1},
      {"four values", Ties::kFourValues, 1},
      {"rare others", Ties::kRareOthers, 1},
      {"runs", Ties::kRuns, 1},
      {"organ pipe", Ties::kOrganPipe, 1},
      {"falling in steps", Ties::kFalling, 1},
      {"not-a-number and zeroes", Ties::kNanAndZeroes, 1},
      {"one text", Ties::kOneText, 1},
      {"few texts", Ties::kFewTexts, 1},
      {"all empty", Ties::kAllEmpty, 1},
      {"kinds mixed", Ties::kKindsMixed, 1},
      {"both keys all equal", Ties::kAllEqual, 2, Ties::kAllEqual},
      {"two values, then four", Ties::kTwoValues, 2, Ties::kFourValues},
      {"few texts, then runs", Ties::kFewTexts, 2, Ties::kRuns},
  };
  for (const Case &c : cases)
    for (int n : {13, 40, 700, 5000, 30000})
      for (int ascending : {1, 0})
        for (long cancel : {-1L, 0L, 3L})
          for (bool stepping : {true, false}) {
            if (!stepping && cancel >= 0) continue;
            if (n > 5000 && (ascending == 0 || cancel == 0)) continue;
            ClearDoc(doc);
            std::vector<std::vector<Value>> rows(n);
            for (int r = 0; r < n; ++r)
              rows[r] = {TieKey(c.primary, r, n, rng), TieKey(c.secondary, r, n, rng), Num(static_cast<float>(r)),
                         rng() % 3 ? Txt("tag " + std::to_string(r)) : Empty()};
            const LONG first = 1 + static_cast<LONG>(rng() % 300);
            settings->primaryAscending = ascending;
            settings->secondaryAscending = !ascending;
            std::string what = std::string(c.what) + " n " + std::to_string(n) + " asc " + std::to_string(ascending) +
                               " cancel " + std::to_string(cancel) + (stepping ? " stepping" : " quiet");
            SortAsTheModel(rows, first, c.keys, 1, cancel, stepping, what);
            if (HasFatalFailure()) return;
          }
}

// The input that McIlroy's adversary builds drives parts into the heapsort
// within the levels that send progress steps. Its keys distinct, or with
// the keys left unfrozen after the first few hundred alike (the answers
// stay those of the keys, so the sort runs as against the adversary, now
// with ties in its heap), the sheet ends as the cell-by-cell sort left it.
TEST_F(Sort, AnAdversarialInputEndsAsTheCellByCellSortLeftIt) {
  std::mt19937 rng(5150);
  for (int n : {3000, 5000})
    for (int cap : {INT_MAX, 150, 400}) {
      Adversary g(n);
      g.cap = cap;
      Adversary::current = &g;
      Adversary::at.resize(n);
      for (int i = 0; i < n; ++i) Adversary::at[i] = i;
      g.value[1] = g.solid++;
      SetSortStep(nullptr);
      ASSERT_EQ(SortRows(0, n, Adversary::Compare, Adversary::Swap), 1);
      int unfrozen = 0;
      for (int &v : g.value)
        if (v == g.gas) v = cap == INT_MAX ? g.solid++ : g.gas, ++unfrozen;
      if (cap != INT_MAX) {
        ASSERT_GT(unfrozen, n / 2);
      }
      for (long cancel : {-1L, 3L})
        for (bool stepping : {true, false}) {
          if (!stepping && cancel >= 0) continue;
          ClearDoc(doc);
          std::vector<std::vector<Value>> rows(n);
          for (int r = 0; r < n; ++r)
            rows[r] = {Num(static_cast<float>(g.value[r])), Num(static_cast<float>(r)),
                       Num(static_cast<float>(rng() % 5)), rng() % 2 ? Txt("t" + std::to_string(r % 11)) : Empty()};
          settings->primaryAscending = 1;
          settings->secondaryAscending = 1;
          std::string what = "n " + std::to_string(n) + " frozen at most " + std::to_string(cap) + " cancel " +
                             std::to_string(cancel) + (stepping ? " stepping" : " quiet");
          long heaps = 0;
          SortAsTheModel(rows, 0, 1, 2, cancel, stepping, what, &heaps);
          if (HasFatalFailure()) return;
          if (cancel < 0) {
            EXPECT_GT(heaps, 0) << what;
          }
        }
    }
}

// Falling keys turn the rows round: columns of numbers only change their
// values in place, across block edges, beside columns whose kinds move.
TEST_F(Sort, RowsTurnedRoundEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(2718);
  struct Case {
    int n;
    int columns;  // more than 8 go in two groups
    bool mixed;   // the last column holds texts and empty cells
  } cases[] = {{2, 2, false},  {3, 1, false},    {13, 4, false},  {255, 3, false}, {256, 4, false},
               {257, 4, true}, {600, 11, false}, {601, 11, true}, {5000, 4, false}};
  for (const Case &c : cases)
    for (LONG first : {0L, 1L, 200L, 255L, 256L}) {
      ClearDoc(doc);
      std::vector<std::vector<Value>> rows(c.n, std::vector<Value>(c.columns));
      for (int r = 0; r < c.n; ++r)
        for (int col = 0; col < c.columns; ++col)
          rows[r][col] = col == 0                          ? Num(static_cast<float>(c.n - r))
                         : c.mixed && col == c.columns - 1 ? (rng() % 2 ? Txt("t" + std::to_string(r)) : Empty())
                                                           : Num(static_cast<float>(rng() % 100));
      std::string what = "n " + std::to_string(c.n) + " columns " + std::to_string(c.columns) + " first " +
                         std::to_string(first) + (c.mixed ? " mixed" : "");
      const std::vector<std::vector<Value>> rising(rows.rbegin(), rows.rend());
      for (bool stepping : {false, true})
        for (int ascending : {1, 0}) {
          settings->primaryAscending = ascending;
          SortAsTheModel(ascending ? rows : rising, first, 1, 1, -1, stepping,
                         what + (stepping ? " stepping" : " quiet") + (ascending ? " up" : " down"));
          if (HasFatalFailure()) return;
          EXPECT_EQ(Used(), (Extents{0, first, c.columns - 1, first + c.n - 1})) << what;
        }
    }
}

namespace {

// Keys in the order the sort puts them (rank k, as the direction has it),
// arranged as a case says: rising but for the last row, of rank t; falling;
// or one of these with a tie or a second row out of place.
enum class Rise { kLastAt, kFalling, kLastTies, kTieInside, kLastTwo, kFallingTie };

std::vector<int> RiseRanks(Rise rise, int n, int t) {
  std::vector<int> ranks;
  for (int k = 0; k < n; ++k)
    if (k != t || rise == Rise::kFalling || rise == Rise::kFallingTie) ranks.push_back(k);
  switch (rise) {
    case Rise::kLastAt:
      ranks.push_back(t);
      break;
    case Rise::kLastTies:  // the last row ties with the one of rank t + 1
      ranks.push_back(t + 1 < n ? t + 1 : t - 1);
      break;
    case Rise::kTieInside:
      ranks.push_back(t);
      ranks[n / 3] = ranks[n / 3 + 1];
      break;
    case Rise::kLastTwo:  // the last but one out of place as well
      ranks.push_back(t);
      std::swap(ranks[n - 2], ranks[n / 2]);
      break;
    case Rise::kFalling:
    case Rise::kFallingTie:
      std::reverse(ranks.begin(), ranks.end());
      if (rise == Rise::kFallingTie) ranks[t] = ranks[t == n - 1 ? t - 1 : t + 1];
      break;
  }
  return ranks;
}

}  // namespace

// Rows that rise but for the last one have partitions known in advance,
// and so have the parts a falling range leaves; every size and place of
// the last row, numbers, texts or a second key, either direction, steps
// and cancels where they fall. With a tie among them, or another row out
// of place, the sort runs as written.
TEST_F(Sort, RowsRisingButForTheLastEndAsTheCellByCellSortLeftThem) {
  std::mt19937 rng(6402);
  std::vector<int> sizes;
  for (int n = 13; n <= 160; ++n) sizes.push_back(n);
  for (int n : {255, 256, 257, 1000, 4099, 9000}) sizes.push_back(n);
  const Rise rises[] = {Rise::kLastAt, Rise::kFalling,  Rise::kLastTies,
                        Rise::kTieInside, Rise::kLastTwo, Rise::kFallingTie};
  for (int n : sizes)
    for (Rise rise : rises) {
      if (rise != Rise::kLastAt && rise != Rise::kFalling && n % 7 != 0 && n < 255) continue;
      std::vector<int> places = {0, 1, 2, n / 4, n / 2, n - 3, n - 2, n - 1, static_cast<int>(rng() % n)};
      if (n >= 1000) places = {0, 1, n / 2, static_cast<int>(rng() % n)};
      if (rise == Rise::kFalling) places = {0};
      for (int t : places) {
        const std::vector<int> ranks = RiseRanks(rise, n, t);
        // What the keys are: numbers, texts sharing their first bytes, or a
        // second key below a primary one that ties throughout.
        const int kind = static_cast<int>(rng() % 3), keys = kind == 2 ? 2 : 1;
        const bool ascending = rng() % 2;
        std::vector<std::vector<Value>> rows(n);
        for (int r = 0; r < n; ++r) {
          const int k = ascending ? ranks[r] : n - 1 - ranks[r];
          char text[24];
          snprintf(text, sizeof text, "samepref%06d", k);
          const Value key = kind == 1 ? Txt(text) : Num(static_cast<float>(k) * 0.5f - 100);
          rows[r] = {kind == 2 ? Num(7) : key, kind == 2 ? key : Num(static_cast<float>(r)),
                     rng() % 3 ? Txt("tag " + std::to_string(r)) : Empty()};
        }
        settings->primaryAscending = ascending;
        settings->secondaryAscending = ascending;
        const LONG first = static_cast<LONG>(rng() % 300);
        for (long cancel : {-1L, 0L, 1L, 3L, 9L})
          for (bool stepping : {true, false}) {
            if (!stepping && cancel >= 0) continue;
            if (n >= 1000 && cancel > 0 && cancel != 3) continue;
            ClearDoc(doc);
            std::string what = "n " + std::to_string(n) + " case " + std::to_string(static_cast<int>(rise)) +
                               " last at " + std::to_string(t) + " kind " + std::to_string(kind) + " asc " +
                               std::to_string(ascending) + " cancel " + std::to_string(cancel) +
                               (stepping ? " stepping" : " quiet");
            SortAsTheModel(rows, first, keys, 1, cancel, stepping, what);
            if (HasFatalFailure()) return;
          }
      }
    }
}
