// Sorting rows: a quicksort with a median-of-five pivot, selection sort for
// short ranges and heapsort for ranges that partition badly; the sheet's
// parts beyond the reach of progress steps whose rows do not tie go through
// a quicker sort of their records, and parts that rise but for their last
// row are put in order at once, their partitions reckoned.

#include "commands/sort.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/cells.h"
#include "cells/cellslots.h"
#include "cells/memory.h"
#include "cells/textstore.h"
#include "report.h"
#include "tables.h"
#include "win/kernel.h"

namespace {

const char kModule[] = "wkssort";
constexpr int kPending = 10;
constexpr LONG kSelectionRows = 12;
// What is known of a part's arrangement (else the rank of its last row,
// see SplitRising).
constexpr LONG kUnknown = -1, kFalling = -2;

struct SortState {
  LONG depthLimit;  // progress only from this many levels
  LONG pending[kPending];
  LONG depth;
  LONG heapLimit;  // partitions along one path before heapsort takes over
  RowCompare compare;
  RowSwap swap;
};

SortState gSort;
LONG gKeyColumn;
bool gKeyAscending = true;
SortStep gStep;
bool gKeySort = true;  // parts without ties may take the key sort

const SortSettings *CurrentSettings() {
  const WksDoc *doc = gWks.currentDoc;
  return doc && doc->instance ? static_cast<const SortSettings *>(doc->instance->sort) : nullptr;
}

// The key cell of a row: its kind, and its value in `value`.
inline uint8_t KeyCell(const WksDoc *doc, LONG row, uint32_t *value) {
  if (doc == nullptr || doc->columns == nullptr || row < 0 || row > WKS_LASTROW || gKeyColumn < 0 ||
      gKeyColumn >= WKS_COLUMNS)
    return 0;
  const CellBlock *block = BlockOf(doc->columns[gKeyColumn], row >> kBlockShift);
  if (block == nullptr) return 0;
  int slot = row & (kBlockRows - 1);
  *value = block->values[slot];
  return block->kinds[slot];
}

int CompareKey(LONG a, LONG b) {
  const WksDoc *doc = gWks.currentDoc;
  uint32_t va = 0, vb = 0;
  uint8_t ka = KeyCell(doc, a, &va), kb = KeyCell(doc, b, &vb);
  if (!ka || !kb) return !ka && !kb ? 0 : !ka ? 2 : -2;
  int r;
  if ((ka & kCellNumber) && (kb & kCellNumber)) {
    float fa, fb;
    memcpy(&fa, &va, 4);
    memcpy(&fb, &vb, 4);
    bool na = isnan(fa), nb = isnan(fb);
    // Not-a-number cells tie with each other and follow every number.
    if (na || nb) return na && nb ? 0 : na ? 1 : -1;
    r = fa < fb ? -1 : fa > fb ? 1 : 0;
  } else if (ka & kCellNumber) {
    r = -1;
  } else if (kb & kCellNumber) {
    r = 1;
  } else {
    const TextStore &texts = doc->texts;
    const char *ta = TextGet(texts, va), *tb = TextGet(texts, vb);
    if (!ta) ta = "";
    if (!tb) tb = "";
    while (*ta && *ta == *tb) ++ta, ++tb;
    signed char ca = static_cast<signed char>(*ta), cb = static_cast<signed char>(*tb);
    // A text that begins the other comes first, whatever byte follows.
    r = !*ta || !*tb ? (*ta ? 1 : *tb ? -1 : 0) : ca < cb ? -1 : 1;
  }
  return gKeyAscending ? r : -r;
}

// The scans of a partition and the minimum of a selection, through Less
// and Greater; a kind of rows may have quicker ones that answer the same.
struct Scans {
  // The first row after i that is not less than the pivot's row.
  template <typename Rows>
  static LONG Up(const Rows &rows, LONG i, LONG pivot) {
    while (rows.Less(++i, pivot)) {
    }
    return i;
  }
  // The first row before j that is not greater than the pivot's row, or lo.
  template <typename Rows>
  static LONG Down(const Rows &rows, LONG j, LONG lo, LONG pivot) {
    do {
      --j;
    } while (j > lo && rows.Greater(j, pivot));
    return j;
  }
  // The row of the median of five samples: the samples in order by an
  // insertion sort, which keeps tied samples as they came.
  template <typename Rows>
  static LONG Median(const Rows &rows, LONG lo, LONG hi) {
    LONG s[5];
    Samples(lo, hi, s);
    for (int i = 1; i < 5; ++i)
      for (int k = i; k > 0 && rows.Less(s[k], s[k - 1]); --k) {
        LONG t = s[k];
        s[k] = s[k - 1];
        s[k - 1] = t;
      }
    return s[2];
  }
  static void Samples(LONG lo, LONG hi, LONG *s) {
    const LONG mid = lo + (hi - lo) / 2;
    s[0] = lo, s[1] = lo + (mid - lo) / 2, s[2] = mid, s[3] = mid + (hi - mid) / 2, s[4] = hi;
  }
  // Whether rows lo to hi are in order already, when the answer is cheap
  // (a selection sort then exchanges nothing).
  template <typename Rows>
  static bool InOrder(const Rows &, LONG, LONG) {
    return false;
  }
  // The first of the least rows from i to hi.
  template <typename Rows>
  static LONG Least(const Rows &rows, LONG i, LONG hi) {
    LONG m = i;
    for (LONG x = i + 1; x <= hi; ++x)
      if (rows.Less(x, m)) m = x;
    return m;
  }
  // Rows lo to hi sorted by any means when no two of them tie: true, or
  // false with the rows as they were.
  bool SortDistinct(LONG, LONG) { return false; }
  // Whether rows lo to hi all tie, when the answer is cheap and certain
  // (never for the caller's own functions, whose calls are seen).
  bool AllTie(LONG, LONG) const { return false; }
  // The partition of rows lo to hi - 1 around the pivot's row hi: i and j
  // as the scans leave them, the rows exchanged as they meet.
  template <typename Rows>
  static void Partition(Rows &rows, LONG lo, LONG hi, LONG *i, LONG *j) {
    for (;;) {
      *i = rows.Up(rows, *i, hi);
      *j = rows.Down(rows, *j, lo, hi);
      if (*i >= *j) return;
      rows.Swap(*i, *j);
    }
  }
  // Rows lo to hi in the opposite order, by exchanges of the outermost
  // rows inwards.
  template <typename Rows>
  static void Turn(Rows &rows, LONG lo, LONG hi) {
    for (; lo < hi; ++lo, --hi) rows.Swap(lo, hi);
  }
  // When no two of rows lo to hi tie and all but the last rise, the last
  // one's rank among them (hi - lo when it rises too), or kFalling when
  // each falls below the one before, when the answer is cheap and certain
  // (never for the caller's own functions, whose calls are seen); else
  // kUnknown.
  template <typename Rows>
  static LONG RisingRank(const Rows &, LONG, LONG) {
    return kUnknown;
  }
  // Rows lo to hi so arranged put in order: the last one goes to its
  // place, or falling rows are turned round; and back, for rows that rise
  // but for the last.
  template <typename Rows>
  static void Settle(Rows &rows, LONG lo, LONG hi, LONG rank) {
    if (rank == kFalling) return rows.Turn(rows, lo, hi);
    for (LONG k = hi; k > lo + rank; --k) rows.Swap(k - 1, k);
  }
  template <typename Rows>
  static void Unsettle(Rows &rows, LONG lo, LONG hi, LONG rank) {
    for (LONG k = lo + rank; k < hi; ++k) rows.Swap(k, k + 1);
  }
};

// Rows that rise but for the last one, of rank t among them (all rise
// when t is the last place), without a tie: the rank of the row at place k
// is k below t, k + 1 from t on, and t at the last place h. The samples of
// the median of five rise but for the last, so the median is the sample
// at the quarter when t is at most its place, else the last row when t is
// at most the middle's place, else the middle one. The partition exchanges
// no rows: with the pivot's row gone to the last place and the last row's
// key in its place the rows still rise but for that one, so the upward
// scan stops at the first row above the pivot, at the pivot's place or the
// next (at t when the pivot was the last row), and the downward scan right
// below it. The pivot then goes there, to begin the right part, and its two
// parts again rise but for their last rows: the left part's last is the
// row put in the pivot's place when the scan passed it, else the left part
// rises; the right part's last is the row the pivot was exchanged with.
struct RisingSplit {
  LONG i;          // the pivot's place at the end, from the first row
  LONG leftRank;   // the rank of the left part's last row
  LONG rightRank;  // the rank of the right part's last row
};
//
// Falling rows, without a tie: the median is the middle row, and the scans
// stop at every row, exchanging the rows from both ends inwards; the pivot
// ends at the middle, rounded up, the left part rising but for its least
// row last, the right part from the pivot, rising but for the second
// least last.
RisingSplit SplitRising(LONG n, LONG t) {
  if (t == kFalling) return {n / 2, 0, 1};
  const LONG h = n - 1, mid = h / 2, quarter = mid / 2;
  auto rank = [h, t](LONG k) { return k == h ? t : k < t ? k : k + 1; };
  const LONG p = t <= quarter ? quarter : t <= mid ? h : mid;
  const LONG pivotRank = rank(p);
  const LONG i = p == h ? t : t > pivotRank ? p : p + 1;
  const LONG leftRank = p < h && i == p + 1 ? t : i - 1;
  const LONG rightRank = i == h ? 0 : (i == p ? t : rank(i)) - pivotRank;
  return {i, leftRank, rightRank};
}

// The running sort through the caller's functions, over rows of the sheet.
struct CallbackRows : Scans {
  bool Less(LONG a, LONG b) const { return gSort.compare(a, b) < 0; }
  bool Greater(LONG a, LONG b) const { return gSort.compare(a, b) > 0; }
  void Swap(LONG a, LONG b) const { gSort.swap(a, b); }
  bool Step(LONG remaining) const { return gStep(-1, remaining) == 1; }
};

template <typename Rows>
void SelectionSort(Rows &rows, LONG lo, LONG hi) {
  if (rows.InOrder(rows, lo, hi)) return;
  for (LONG i = lo; i < hi; ++i) {
    LONG m = rows.Least(rows, i, hi);
    if (m != i) rows.Swap(i, m);
  }
}

template <typename Rows>
void SiftDown(Rows &rows, LONG lo, LONG root, LONG n) {
  for (;;) {
    LONG child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && rows.Less(lo + child, lo + child + 1)) ++child;
    if (!rows.Less(lo + root, lo + child)) return;
    rows.Swap(lo + root, lo + child);
    root = child;
  }
}

template <typename Rows>
void HeapSort(Rows &rows, LONG lo, LONG hi) {
  LONG n = hi - lo + 1;
  for (LONG root = n / 2 - 1; root >= 0; --root) SiftDown(rows, lo, root, n);
  for (LONG end = n - 1; end > 0; --end) {
    rows.Swap(lo, lo + end);
    SiftDown(rows, lo, 0, end);
  }
}

// The smaller part recursively, the larger one in the loop, so the stack
// stays below log2 of the rows.
//
// Tied: rows lo to hi all tie (and so do those of every part of them).
// Then every comparison answers the same, so the sort's exchanges are
// known without one: the median of five is the middle row; each scan
// stops at its first row, so the partition exchanges rows lo and hi - 1,
// lo + 1 and hi - 2 and so on while they have not met, turning rows lo to
// hi - 1 round, and the pivot goes to the row after the first half of
// them; a selection sort finds each row the least and exchanges nothing.
// The heapsort, the progress steps and the order of the parts stay as
// they are.
//
// Settled: rank is not kUnknown when rows lo to hi rise but for the last
// one, of that rank, or fall, with no tie among them (see SplitRising).
// Such rows have one sorted order, and the partitions of them and of their
// parts are known without a comparison, parts that rise but for their
// last rows. So when a part is found to be such, its rows are put in order
// at once, and its partitions then only reckon their parts, moving
// nothing. Only a cancelled sort shows the rows between: each part of them
// still pending then gets its last row back from its place.
template <bool Tied = false, typename Rows>
int SortPart(Rows &rows, LONG lo, LONG hi, LONG levels, LONG rank = kUnknown) {
  for (;;) {
    const bool settled = rank != kUnknown;
    if (hi - lo < kSelectionRows) {
      if (!Tied && !settled) SelectionSort(rows, lo, hi);
      return 1;
    }
    if (!Tied && !settled && rows.AllTie(lo, hi)) return SortPart<true>(rows, lo, hi, levels);
    if (!Tied && !settled) {
      rank = rows.RisingRank(rows, lo, hi);
      if (rank != kUnknown) rows.Settle(rows, lo, hi, rank);
    }
    // A part begun at the depth limit (or anywhere, without a step to
    // send) sends no progress step and cannot be cancelled, and neither
    // does a heapsort; when its rows do not tie they have one sorted
    // order, whatever its partitions or its heap would have done, so any
    // sort gives what they give.
    const LONG quiet = gStep ? gSort.depthLimit : 0;
    const bool heap = levels >= gSort.heapLimit;
    if (rank != kUnknown && (heap || gSort.depth >= quiet)) return 1;
    if (!Tied && rank == kUnknown && gKeySort && (heap || gSort.depth >= quiet) && rows.SortDistinct(lo, hi)) return 1;
    if (heap) {
      HeapSort(rows, lo, hi);
      return 1;
    }
    ++levels;
    LONG i, j, leftRank = kUnknown, rightRank = kUnknown;
    if (Tied) {
      const LONG mid = lo + (hi - lo) / 2, half = (hi - lo) / 2;
      if (mid != hi) rows.Swap(mid, hi);
      rows.Turn(rows, lo, hi - 1);
      i = lo + half, j = hi - 1 - half;
    } else if (rank != kUnknown) {
      const RisingSplit split = SplitRising(hi - lo + 1, rank);
      i = lo + split.i, j = i - 1;
      leftRank = split.leftRank, rightRank = split.rightRank;
    } else {
      LONG pivot = rows.Median(rows, lo, hi);
      if (pivot != hi) rows.Swap(pivot, hi);
      i = lo - 1, j = hi;
      rows.Partition(rows, lo, hi, &i, &j);
    }
    if (i != hi && rank == kUnknown) rows.Swap(i, hi);
    LONG firstLo = lo, firstHi = i - 1, secondLo = j + 1, secondHi = hi;
    LONG firstRank = leftRank, secondRank = rightRank;
    if (i - lo > hi - j) {
      firstLo = j + 1, firstHi = hi, secondLo = lo, secondHi = i - 1;
      firstRank = rightRank, secondRank = leftRank;
    }
    if (gSort.depth <= gSort.depthLimit)
      gSort.pending[gSort.depth] = secondHi >= secondLo ? secondHi - secondLo + 1 : 0;
    ++gSort.depth;
    bool cancelled = firstHi >= firstLo && !SortPart<Tied>(rows, firstLo, firstHi, levels, firstRank);
    if (!cancelled && gSort.depth <= gSort.depthLimit && gStep) {
      LONG remaining = 0;
      for (LONG k = 0; k < gSort.depth; ++k) remaining += gSort.pending[k];
      cancelled = rows.Step(remaining);
    }
    if (cancelled) {
      if (secondRank != kUnknown && secondHi > secondLo) rows.Unsettle(rows, secondLo, secondHi, secondRank);
      --gSort.depth;
      return 0;
    }
    --gSort.depth;
    lo = secondLo, hi = secondHi, rank = secondRank;
  }
}

// Rows first to last: the sorted beginning passed over, the quicksort, the
// check of every adjacent pair. 1 sorted, 0 cancelled.
template <typename Rows>
int SortRange(Rows &rows, LONG first, LONG last) {
  LONG r = first;
  while (r < last && !rows.Greater(r, r + 1)) ++r;
  if (r == last) return 1;
  LONG from = first;
  if (r > first) {
    LONG p = first + static_cast<LONG>((r - first) * 0.9);
    if (p < r) {
      LONG x = p + 1;
      while (x <= last && !rows.Greater(p, x)) ++x;
      if (x > last) from = p;
    }
  }
  if (!SortPart(rows, from, last, 0)) return 0;
  for (LONG row = first; row < last; ++row)
    if (rows.Greater(row, row + 1)) {
      WKS_INTERNAL(kModule);  // once, however many pairs are out of order
      break;
    }
  return 1;
}

// ---- Sorting the sheet's rows as records -----------------------------------
//
// The key cells are read once into an array of records (the keys coded so
// that plain integer order is the comparators' order, and the row's place),
// the very same comparisons and exchanges run on the records, and then each
// used column's cells move once to where their rows ended.

// A key cell as 32 bits: numbers in order (-0 as 0), then not-a-number,
// then an empty cell, for either direction.
constexpr uint32_t kNanCode = 0xFFFFFFFEu, kEmptyCode = 0xFFFFFFFFu;
inline uint32_t NumberCode(uint32_t bits, bool ascending) {
  // Without a branch: not-a-number has every exponent bit and a fraction.
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  bits = magnitude == 0 ? 0 : bits;
  uint32_t code = bits ^ (static_cast<uint32_t>(static_cast<int32_t>(bits) >> 31) | 0x80000000u);
  code ^= ascending ? 0u : ~0u;
  return magnitude > 0x7F800000u ? kNanCode : code;
}

// One key as 64 bits: its class in the top two bits (numbers, texts, empty
// cells ascending; texts, numbers, empty cells descending), then the number's
// code or the first seven bytes of the text (as unsigned, in signed order,
// and 0 past the end). Equal codes of two texts still need the whole texts.
constexpr unsigned kClassShift = 62;
constexpr uint64_t kEmptyClass = 3;
inline uint64_t TextClass(bool ascending) { return ascending ? 1 : 0; }
inline uint64_t KeyCode(const TextStore &texts, uint8_t kind, uint32_t value, bool ascending) {
  if (kind == 0) return kEmptyClass << kClassShift;
  if (kind & kCellNumber) return (uint64_t{ascending ? 0u : 1u} << kClassShift) | NumberCode(value, ascending);
  const char *t = TextGet(texts, value);
  uint64_t prefix = 0;
  int k = 0;
  for (; k < 7 && t && t[k]; ++k) prefix = (prefix << 8) | (static_cast<uint8_t>(t[k]) ^ 0x80u);
  prefix <<= 8 * (7 - k);
  if (!ascending) prefix = ~prefix & ((uint64_t{1} << 56) - 1);
  return (TextClass(ascending) << kClassShift) | prefix;
}

// Texts as CompareKey orders them ascending.
int TextOrder(const TextStore &texts, uint32_t a, uint32_t b) {
  const char *ta = TextGet(texts, a), *tb = TextGet(texts, b);
  if (!ta) ta = "";
  if (!tb) tb = "";
  while (*ta && *ta == *tb) ++ta, ++tb;
  signed char ca = static_cast<signed char>(*ta), cb = static_cast<signed char>(*tb);
  return !*ta || !*tb ? (*ta ? 1 : *tb ? -1 : 0) : ca < cb ? -1 : 1;
}

// Calls f(i, kind, value) for each row first + i of the column's count rows.
// A block's cells at a time, a missing block's as empty ones.
template <typename F>
void ReadColumn(const WksColumn &column, LONG first, LONG count, F f) {
  static const CellBlock kNoCells = {};
  LONG i = 0;
  while (i < count) {
    LONG row = first + i;
    const CellBlock *block = BlockOf(column, row >> kBlockShift);
    if (block == nullptr) block = &kNoCells;
    const int s = row & (kBlockRows - 1);
    const LONG n = kBlockRows - s < count - i ? kBlockRows - s : count - i;
    const uint8_t *kinds = block->kinds + s;
    const uint32_t *values = block->values + s;
    for (LONG k = 0; k < n; ++k) f(i + k, kinds[k], values[k]);
    i += n;
  }
}

// Whether a cell of the column's rows first to last holds a text, a
// block's kinds at a time.
bool AnyText(const WksColumn &column, LONG first, LONG last) {
  for (LONG row = first; row <= last;) {
    const CellBlock *block = BlockOf(column, row >> kBlockShift);
    const int s = row & (kBlockRows - 1);
    const LONG m = kBlockRows - s < last - row + 1 ? kBlockRows - s : last - row + 1;
    if (block) {
      // A text's kind has a bit but the number's: kinds without the
      // number's bit keep their bits.
      uint8_t text = 0;
      for (LONG k = 0; k < m; ++k) {
        const uint8_t kind = block->kinds[s + k];
        text |= static_cast<uint8_t>(kind & ~kCellNumber & ((kind & kCellNumber) - 1));
      }
      if (text) return true;
    }
    row += m;
  }
  return false;
}

// The rows' places in the range behind their records once the sort ran.
// Step: the progress step, cancelled also when a pumped message destroyed
// the document.
//
// A part whose rows do not tie is sorted by a quicker sort of its records
// (SortDistinct). Of texts or two keys it is tried while the parts that
// turned out to tie cost no more than an eighth of the rows beyond those it
// sorted, and not on a part where a sample of its records ties already; of
// one numeric key such parts are known from their keys in order (see
// NumberRows).
struct StoredRows : Scans {
  WksDoc *doc;
  HWKS handle;
  bool swapped = false;
  LONG total = 0;  // rows of the range
  LONG failedRows = 0, sortedRows = 0;
  unsigned char *spare = nullptr;  // scratch of the quicker sort
  size_t spareBytes = 0;
  StoredRows() = default;
  StoredRows(const StoredRows &) = delete;
  StoredRows &operator=(const StoredRows &) = delete;
  ~StoredRows() { free(spare); }
  bool Step(LONG remaining) const {
    return gStep(-1, remaining) == 1 || DocFromHandle(handle) != doc || gWks.currentDoc != doc;
  }
  bool Worth(LONG m) const { return failedRows == 0 || failedRows + m <= total / 8 + sortedRows; }
  void *Spare(size_t bytes) {
    if (bytes <= spareBytes) return spare;
    free(spare);
    spare = static_cast<unsigned char *>(malloc(bytes));
    spareBytes = spare ? bytes : 0;
    return spare;
  }
  // Whether the m records certainly tie: an eighth of them, at most 8,192
  // (in `scratch`, room for m records), sorted by `before` hold two that
  // are `same`.
  template <typename Record, typename Before, typename Same>
  static bool SampleTies(const Record *records, size_t m, Record *scratch, Before before, Same same) {
    if (m < 1024) return false;
    size_t s = m / 8 < 8192 ? m / 8 : 8192, gap = m / s;
    for (size_t k = 0; k < s; ++k) scratch[k] = records[k * gap];
    std::sort(scratch, scratch + s, before);
    for (size_t k = 1; k < s; ++k)
      if (same(scratch[k - 1], scratch[k])) return true;
    return false;
  }
  // Puts back records lo to hi after a quicker sort found a tie: from
  // `saved`, or by their places while no exchange ran (each record was then
  // at its place).
  template <typename Record, typename Place>
  static void Restore(Record *records, LONG lo, size_t m, const Record *saved, Record *scratch, Place place) {
    if (saved == nullptr) {
      for (size_t k = 0; k < m; ++k) scratch[place(records[lo + k]) - lo] = records[lo + k];
      saved = scratch;
    }
    memcpy(records + lo, saved, m * sizeof(Record));
  }
  // The m records from lo, sorted by a quicker sort: kept when no two
  // neighbours are `same`, else put back for the quicksort to run.
  template <typename Record, typename Same, typename Place>
  bool KeepUnlessTied(Record *records, LONG lo, size_t m, const Record *saved, Record *scratch, Same same,
                      Place place) {
    const Record *r = records + lo;
    for (size_t k = 1; k < m; ++k)
      if (same(r[k - 1], r[k])) {
        Restore(records, lo, m, saved, scratch, place);
        failedRows += static_cast<LONG>(m);
        return false;
      }
    return Sorted(m);
  }
  bool Sorted(size_t m) {
    sortedRows += static_cast<LONG>(m);
    swapped = true;
    return true;
  }
  // Each row below the next up to the last but one, then the last one's
  // place among them by halves, unless it ties with the row there; or each
  // row above the next.
  template <typename Rows>
  static LONG RisingRank(const Rows &rows, LONG lo, LONG hi) {
    LONG k = lo;
    if (rows.Greater(lo, lo + 1)) {
      while (k < hi && rows.Greater(k, k + 1)) ++k;
      return k == hi ? kFalling : kUnknown;
    }
    while (k < hi - 1 && rows.Less(k, k + 1)) ++k;
    if (k < hi - 1) return kUnknown;
    LONG a = lo, b = hi;
    while (a < b) {
      const LONG c = a + (b - a) / 2;
      if (rows.Less(c, hi))
        a = c + 1;
      else
        b = c;
    }
    if (a < hi && !rows.Less(hi, a)) return kUnknown;
    return a - lo;
  }
  template <typename Rows>
  static void Settle(Rows &rows, LONG lo, LONG hi, LONG rank) {
    if (rank == kFalling) return rows.Turn(rows, lo, hi);
    if (rank >= hi - lo) return;
    std::rotate(rows.records + lo + rank, rows.records + hi, rows.records + hi + 1);
    rows.swapped = true;
  }
  template <typename Rows>
  static void Unsettle(Rows &rows, LONG lo, LONG hi, LONG rank) {
    if (rank >= hi - lo) return;
    std::rotate(rows.records + lo + rank, rows.records + lo + rank + 1, rows.records + hi + 1);
  }
};

// The set bits of each pattern of eight, rising, a byte each, and their
// number: where a scan stops among eight rows.
struct StopPattern {
  uint64_t places[256];  // the set bits of each pattern, rising, a byte each
  uint8_t count[256];
};
constexpr StopPattern MakeStopPatterns() {
  StopPattern t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int b = 0; b < 8; ++b)
      if (m >> b & 1) t.places[m] |= static_cast<uint64_t>(b) << (8 * n++);
    t.count[m] = static_cast<uint8_t>(n);
  }
  return t;
}
constexpr StopPattern kStopPatterns = MakeStopPatterns();

// One numeric key: a record is the key's code above the row's place, so a
// record's key is below another's when the record is below the other's
// with its place cleared, and above when above it with its place filled.
struct NumberRows : StoredRows {
  uint64_t *records;
  static constexpr uint64_t kPlaces = 0xFFFFFFFFu;
  bool Less(LONG a, LONG b) const { return (records[a] >> 32) < (records[b] >> 32); }
  bool Greater(LONG a, LONG b) const { return Less(b, a); }
  static LONG Up(const NumberRows &rows, LONG i, LONG pivot) {
    const uint64_t *r = rows.records, below = r[pivot] & ~kPlaces;
    while (r[++i] < below) {
    }
    return i;
  }
  static LONG Down(const NumberRows &rows, LONG j, LONG lo, LONG pivot) {
    const uint64_t *r = rows.records, above = r[pivot] | kPlaces;
    // A row at lo that is not greater stops the scan there at the latest.
    if (r[lo] <= above) {
      while (r[--j] > above) {
      }
      return j;
    }
    do {
      --j;
    } while (j > lo && r[j] > above);
    return j;
  }
  // The sample of rank 2 in the order an insertion sort gives them, which
  // is the order of the keys with ties in the samples' order: the order of
  // each key above its sample's number, counted without a branch.
  static LONG Median(const NumberRows &rows, LONG lo, LONG hi) {
    LONG s[5];
    Samples(lo, hi, s);
    uint64_t v[5];
    for (int k = 0; k < 5; ++k) v[k] = (rows.records[s[k]] & ~kPlaces) | static_cast<uint64_t>(k);
    LONG median = s[0];
    for (int k = 0; k < 5; ++k) {
      const int rank = (v[0] < v[k]) + (v[1] < v[k]) + (v[2] < v[k]) + (v[3] < v[k]) + (v[4] < v[k]);
      median = rank == 2 ? s[k] : median;
    }
    return median;
  }
  // Keys that never fall: each row is the first of the least from there.
  static bool InOrder(const NumberRows &rows, LONG lo, LONG hi) {
    const uint64_t *r = rows.records;
    bool falls = false;
    for (LONG x = lo; x < hi; ++x) falls |= (r[x] >> 32) > (r[x + 1] >> 32);
    return !falls;
  }
  // The least of the keys above their rows' numbers: the least key, and
  // of its rows the first.
  static LONG Least(const NumberRows &rows, LONG i, LONG hi) {
    const uint64_t *r = rows.records;
    uint64_t least = (r[i] & ~kPlaces) | static_cast<uint32_t>(i);
    for (LONG x = i + 1; x <= hi; ++x) {
      const uint64_t v = (r[x] & ~kPlaces) | static_cast<uint32_t>(x);
      least = v < least ? v : least;
    }
    return static_cast<LONG>(static_cast<uint32_t>(least));
  }
  void Swap(LONG a, LONG b) {
    uint64_t t = records[a];
    records[a] = records[b];
    records[b] = t;
    swapped = true;
  }
  // The scans' stops come in the order the scans meet them, and the k-th
  // stop of one scan is exchanged with the k-th of the other while they
  // have not met; no row between the two scans changes until a scan has
  // passed it. So blocks of kBlock rows from each end are read at once
  // for their stops, without a branch a row, and the stops are exchanged
  // in pairs while the two ends' blocks stay apart; the scans then go on
  // one row at a time from where they would have been.
  static constexpr LONG kBlock = 128;
  // The places t (0 to size - 1, rising) of the rows where a scan stops,
  // written from `out` (with room for 7 more): the upward scan's rows at
  // r + t, stopping at a key not below the pivot's, the downward scan's at
  // r - t, stopping at a key not above it. Eight rows at a time: their
  // keys are compared at once, and the stops among them written as the
  // bytes of one word that a table gives for their pattern. Answers the
  // number of stops.
  template <bool Down>
  static int CollectStops(const uint64_t *r, LONG size, uint64_t pivot, uint8_t *out) {
    const uint32_t key = static_cast<uint32_t>(pivot >> 32);
    int n = 0;
    LONG t = 0;
#if defined(__SSE2__)
    // Keys as signed numbers, the order of their codes kept.
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i by = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(key)), flip);
    for (; t + 8 <= size; t += 8) {
      // Eight records, lowest address first; the keys are their high words.
      const uint64_t *q = Down ? r - t - 7 : r + t;
      const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q)));
      const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 2)));
      const __m128 c = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 4)));
      const __m128 d = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 6)));
      // The keys in the scan's order: the downward scan meets q[7] first.
      __m128i first, second;
      if (Down) {
        first = _mm_castps_si128(_mm_shuffle_ps(d, c, _MM_SHUFFLE(1, 3, 1, 3)));
        second = _mm_castps_si128(_mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 3, 1, 3)));
      } else {
        first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        second = _mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)));
      }
      first = _mm_xor_si128(first, flip);
      second = _mm_xor_si128(second, flip);
      // The rows the scan passes: below the pivot's key upwards, above it
      // downwards.
      const __m128i passFirst = Down ? _mm_cmpgt_epi32(first, by) : _mm_cmpgt_epi32(by, first);
      const __m128i passSecond = Down ? _mm_cmpgt_epi32(second, by) : _mm_cmpgt_epi32(by, second);
      const unsigned pass = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(passFirst))) |
                            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(passSecond))) << 4;
      const unsigned stops = ~pass & 0xFFu;
      const uint64_t places = kStopPatterns.places[stops] + static_cast<uint64_t>(t) * 0x0101010101010101ull;
      memcpy(out + n, &places, sizeof places);
      n += kStopPatterns.count[stops];
    }
#endif
    for (; t < size; ++t) {
      const uint32_t k = static_cast<uint32_t>((Down ? r[-t] : r[t]) >> 32);
      out[n] = static_cast<uint8_t>(t);
      n += Down ? k <= key : k >= key;
    }
    return n;
  }
  // The rows the scans read a block at a time: kBlock while there are
  // that many between them, then the rows left, halved between the two
  // scans when neither holds a stop, down to kLeastBlock.
  static constexpr LONG kLeastBlock = 8;
  static void Partition(NumberRows &rows, LONG lo, LONG hi, LONG *i, LONG *j) {
    uint64_t *r = rows.records;
    const uint64_t below = r[hi] & ~kPlaces, above = r[hi] | kPlaces;
    uint8_t left[kBlock + 8], right[kBlock + 8];
    LONG leftEnd = *i, rightEnd = *j;  // rows read from each end: to leftEnd, from rightEnd
    int nLeft = 0, nRight = 0, atLeft = 0, atRight = 0;
    LONG leftBase = 0, rightBase = 0;
    bool any = false;
    for (;;) {
      // The upward scan reads first, so the row at lo is never the
      // downward scan's to read here.
      const LONG between = rightEnd - leftEnd - 1;
      if (atLeft == nLeft) {
        const LONG size = between >= 2 * kBlock ? kBlock
                          : atRight < nRight    ? (between < kBlock ? between : kBlock)
                                                : between / 2;
        if (size < kLeastBlock) break;
        leftBase = leftEnd + 1, atLeft = 0;
        nLeft = CollectStops<false>(r + leftBase, size, below, left);
        leftEnd += size;
        continue;
      }
      if (atRight == nRight) {
        const LONG size = between < kBlock ? between : kBlock;
        if (size < kLeastBlock) break;
        rightBase = rightEnd - 1, atRight = 0;
        nRight = CollectStops<true>(r + rightBase, size, above, right);
        rightEnd -= size;
        continue;
      }
      const int pairs = nLeft - atLeft < nRight - atRight ? nLeft - atLeft : nRight - atRight;
      for (int k = 0; k < pairs; ++k) {
        const LONG a = leftBase + left[atLeft + k], b = rightBase - right[atRight + k];
        const uint64_t t = r[a];
        r[a] = r[b];
        r[b] = t;
      }
      atLeft += pairs, atRight += pairs;
      any = true;
    }
    if (any) rows.swapped = true;
    // Each scan resumes just before its next stop not yet exchanged, or
    // past the rows it read when it has none.
    *i = atLeft < nLeft ? leftBase + left[atLeft] - 1 : leftEnd;
    *j = atRight < nRight ? rightBase - right[atRight] + 1 : rightEnd;
    Scans::Partition(rows, lo, hi, i, j);
  }
  static void Turn(NumberRows &rows, LONG lo, LONG hi) {
    if (lo >= hi) return;
    std::reverse(rows.records + lo, rows.records + hi + 1);
    rows.swapped = true;
  }
  // The first, middle and last keys first, then all of them 16 at a time.
  bool AllTie(LONG lo, LONG hi) const {
    const uint64_t *r = records, key = r[lo] >> 32;
    if (r[lo + (hi - lo) / 2] >> 32 != key || r[hi] >> 32 != key) return false;
    LONG x = lo + 1;
    for (; x + 16 <= hi + 1; x += 16) {
      uint64_t differ = 0;
      for (int k = 0; k < 16; ++k) differ |= (r[x + k] >> 32) ^ key;
      if (differ) return false;
    }
    for (; x <= hi; ++x)
      if (r[x] >> 32 != key) return false;
    return true;
  }
  uint32_t Place(LONG i) const { return static_cast<uint32_t>(records[i]); }
  // Whether a sample of the m records r ties: a quarter of them, at most
  // 128, hashed as they come; keys of few values tie within a few of them.
  static bool SampleTies(const uint64_t *r, size_t m) {
    if (m < 64) return false;
    const size_t s = m / 4 < 128 ? m / 4 : 128, gap = m / s;
    constexpr size_t kSlots = 256;
    uint64_t table[kSlots] = {};
    for (size_t k = 0; k < s; ++k) {
      const uint64_t code = r[k * gap] >> 32, entry = code | uint64_t{1} << 32;
      size_t at = static_cast<size_t>((code * 0x9E3779B97F4A7C15u) >> 56);
      for (; table[at]; at = (at + 1) & (kSlots - 1))
        if (table[at] == entry) return true;
      table[at] = entry;
    }
    return false;
  }
  // The m records r sorted by their keys, a digit of `Bits` bits a pass
  // from the lowest, passing over the digits that all records share; r or
  // `buffer` holds them then.
  template <unsigned Bits>
  static const uint64_t *RadixByKey(uint64_t *r, uint64_t *buffer, size_t m) {
    constexpr unsigned kPasses = (32 + Bits - 1) / Bits;
    constexpr uint32_t kDigits = uint32_t{1} << Bits;
    uint32_t counts[kPasses][kDigits] = {};
    for (size_t k = 0; k < m; ++k) {
      const uint32_t c = static_cast<uint32_t>(r[k] >> 32);
      for (unsigned pass = 0; pass < kPasses; ++pass) ++counts[pass][(c >> (Bits * pass)) & (kDigits - 1)];
    }
    uint64_t *from = r, *to = buffer;
    for (unsigned pass = 0; pass < kPasses; ++pass) {
      uint32_t *count = counts[pass];
      const unsigned shift = 32 + Bits * pass;
      if (count[(from[0] >> shift) & (kDigits - 1)] == m) continue;  // one digit throughout
      uint32_t at = 0;
      for (uint32_t d = 0; d < kDigits; ++d) {
        const uint32_t c = count[d];
        count[d] = at;
        at += c;
      }
      for (size_t k = 0; k < m; ++k) to[count[(from[k] >> shift) & (kDigits - 1)]++] = from[k];
      std::swap(from, to);
    }
    return from;
  }
  // The records of one part of at most kRegion rows by their keys, made
  // when a part of it first asks: the part holds the rows that end at its
  // places, so any part within it holds the keys found at its places
  // there. `nextTie` gives at each place of the region the first place
  // from there whose key the next place shares (the region's row count
  // when none does). Parts are sorted one within the other, so a region
  // serves its parts until a part beyond it asks. Where the regions so far
  // gave few rows to parts without ties, no more are made; nor for a part
  // where a sample of its keys ties already (keys of few values), nor for
  // the parts within such a part down to an eighth of its rows.
  static constexpr LONG kRegion = 65536;
  LONG tiedLo = 0, tiedHi = -1;
  uint64_t *byKey = nullptr;  // kRegion records, then as many of scratch
  uint32_t *nextTie = nullptr;
  LONG regionLo = 0, regionHi = -1;
  LONG orderedRows = 0, distinctRows = 0;
  bool ordering = true;
  NumberRows() = default;
  ~NumberRows() { free(byKey); }
  bool KeysInOrder(LONG lo, LONG hi) {
    if (lo >= regionLo && hi <= regionHi) return true;
    const LONG m = hi - lo + 1;
    if (!ordering || m > kRegion) return false;
    if (lo >= tiedLo && hi <= tiedHi && 8 * m > tiedHi - tiedLo + 1) return false;
    if (SampleTies(records + lo, static_cast<size_t>(m))) {
      tiedLo = lo, tiedHi = hi;
      return false;
    }
    if (orderedRows >= 4 * kRegion && distinctRows < orderedRows / 16) ordering = false;
    if (byKey == nullptr && ordering) {
      byKey = static_cast<uint64_t *>(malloc(kRegion * (2 * sizeof(uint64_t) + sizeof(uint32_t))));
      nextTie = byKey ? reinterpret_cast<uint32_t *>(byKey + 2 * kRegion) : nullptr;
      ordering = byKey != nullptr;
    }
    if (!ordering) return false;
    const size_t n = static_cast<size_t>(m);
    memcpy(byKey, records + lo, n * sizeof(uint64_t));
    const uint64_t *from = n > 8192 ? RadixByKey<11>(byKey, byKey + kRegion, n) : RadixByKey<8>(byKey, byKey + kRegion, n);
    if (from != byKey) memcpy(byKey, from, n * sizeof(uint64_t));
    uint32_t next = static_cast<uint32_t>(n);
    nextTie[n - 1] = next;
    for (size_t k = n - 1; k-- > 0;) {
      if (byKey[k] >> 32 == byKey[k + 1] >> 32) next = static_cast<uint32_t>(k);
      nextTie[k] = next;
    }
    regionLo = lo, regionHi = hi;
    orderedRows += m;
    return true;
  }
  // A part whose keys do not tie takes its records from the region's
  // order; only a key at either end that it shares with a row of the
  // region beyond the part keeps the record the part holds, the one of
  // that key in it.
  bool SortDistinct(LONG lo, LONG hi) {
    if (!KeysInOrder(lo, hi)) return false;
    const LONG a = lo - regionLo, b = hi - regionLo;
    if (static_cast<LONG>(nextTie[a]) < b) return false;
    const size_t m = static_cast<size_t>(hi - lo + 1);
    const uint64_t *r = byKey + a;
    const uint64_t low = r[0] >> 32, high = r[m - 1] >> 32;
    const bool lowShared = a > 0 && byKey[a - 1] >> 32 == low;
    const bool highShared = hi < regionHi && byKey[b + 1] >> 32 == high;
    uint64_t first = r[0], last = r[m - 1];
    for (LONG x = lo; (lowShared || highShared) && x <= hi; ++x) {
      if (records[x] >> 32 == low) first = records[x];
      if (records[x] >> 32 == high) last = records[x];
    }
    memcpy(records + lo, r, m * sizeof(uint64_t));
    records[lo] = first, records[hi] = last;
    distinctRows += static_cast<LONG>(m);
    return Sorted(m);
  }
};

// Texts, or two keys.
struct KeyedRow {
  uint64_t code[2];
  uint32_t text[2];
  uint32_t place;
};
struct KeyedRows : StoredRows {
  KeyedRow *records;
  int keys;
  bool ascending[2];
  int Compare(LONG a, LONG b) const { return CompareRecords(records[a], records[b]); }
  int CompareRecords(const KeyedRow &x, const KeyedRow &y) const {
    for (int k = 0; k < keys; ++k) {
      if (x.code[k] != y.code[k]) return x.code[k] < y.code[k] ? -1 : 1;
      if ((x.code[k] >> kClassShift) == TextClass(ascending[k])) {
        int r = TextOrder(doc->texts, x.text[k], y.text[k]);
        if (r) return ascending[k] ? r : -r;
      }
    }
    return 0;
  }
  bool Less(LONG a, LONG b) const { return Compare(a, b) < 0; }
  bool Greater(LONG a, LONG b) const { return Compare(a, b) > 0; }
  void Swap(LONG a, LONG b) {
    KeyedRow t = records[a];
    records[a] = records[b];
    records[b] = t;
    swapped = true;
  }
  bool AllTie(LONG lo, LONG hi) const {
    const KeyedRow &r = records[lo];
    if (CompareRecords(r, records[lo + (hi - lo) / 2]) || CompareRecords(r, records[hi])) return false;
    for (LONG x = lo + 1; x < hi; ++x)
      if (CompareRecords(r, records[x])) return false;
    return true;
  }
  uint32_t Place(LONG i) const { return records[i].place; }
  // std::sort of the records, then the check for a tie.
  bool SortDistinct(LONG lo, LONG hi) {
    const size_t m = static_cast<size_t>(hi - lo + 1);
    if (!Worth(static_cast<LONG>(m))) return false;
    const bool fresh = !swapped;
    auto *buffer = static_cast<KeyedRow *>(Spare((fresh ? 1 : 2) * m * sizeof(KeyedRow)));
    if (buffer == nullptr) return false;
    KeyedRow *r = records + lo, *saved = fresh ? nullptr : buffer + m;
    auto before = [this](const KeyedRow &a, const KeyedRow &b) { return CompareRecords(a, b) < 0; };
    auto same = [this](const KeyedRow &a, const KeyedRow &b) { return CompareRecords(a, b) == 0; };
    if (SampleTies(r, m, buffer, before, same)) return false;
    if (saved) memcpy(saved, r, m * sizeof(KeyedRow));
    std::sort(r, r + m, before);
    return KeepUnlessTied(records, lo, m, saved, buffer, same,
                          [](const KeyedRow &x) { return static_cast<LONG>(x.place); });
  }
};

// Moves the cells after the sort of the records (also a cancelled one):
// 1 sorted, 0 cancelled or the cells could not move (reported). The
// records' memory (`bytes`, at least 9 a row) then holds the rows' places
// (written over records already read) and the scratch of the moves.
template <typename Rows>
int MoveSortedRows(Rows &rows, int sorted, LONG first, LONG count, unsigned char *memory, size_t bytes) {
  if (!rows.swapped || DocFromHandle(rows.handle) != rows.doc || gWks.currentDoc != rows.doc) return sorted;
  const size_t n = static_cast<size_t>(count);
  for (LONG i = 0; i < count; ++i) {
    const uint32_t place = rows.Place(i);
    memcpy(memory + 4 * static_cast<size_t>(i), &place, sizeof place);
  }
  auto *order = reinterpret_cast<const uint32_t *>(memory);
  return PermuteRows(first, count, order, memory + 4 * n, bytes - 4 * n) ? sorted : 0;
}

// The sort of the current document's rows through records: 1, 0 as
// SortRows, or -1 when the records cannot be made (nothing done).
int SortStoredRows(LONG first, LONG count, bool twoKeys) {
  WksDoc *doc = gWks.currentDoc;
  const LONG last = first + count - 1;
  if (doc == nullptr || doc->columns == nullptr || first < 0 || last > WKS_LASTROW || last < first) return -1;
  LONG columns[2] = {gKeyColumn, 0};
  bool ascending[2] = {gKeyAscending, true};
  int keys = 1;
  const SortSettings *s = CurrentSettings();
  if (twoKeys && s) {
    columns[1] = s->secondaryColumn;
    ascending[1] = s->secondaryAscending != 0;
    keys = 2;
  }
  static const WksColumn kNoColumn = {};
  const WksColumn *key[2];
  bool texts = false;
  for (int k = 0; k < keys; ++k) {
    key[k] = columns[k] >= 0 && columns[k] < WKS_COLUMNS ? &doc->columns[columns[k]] : &kNoColumn;
    texts = texts || AnyText(*key[k], first, last);
  }
  const bool narrow = keys == 1 && !texts;
  const size_t recordBytes = narrow ? sizeof(uint64_t) : sizeof(KeyedRow);
  // A place, then the cells of up to a group of used columns, a row.
  const LONG used = doc->firstColumn <= doc->lastColumn ? doc->lastColumn - doc->firstColumn + 1 : 1;
  const size_t moveBytes = sizeof(uint32_t) + kPermuteCellBytes * (used < kPermuteGroupMax ? used : kPermuteGroupMax);
  const size_t n = static_cast<size_t>(count);
  const size_t bytes = n * (recordBytes > moveBytes ? recordBytes : moveBytes);
  void *records = WksAlloc(bytes);
  if (records == nullptr) return -1;
  WksPopulateLarge(records, n * recordBytes);  // every record is written
  auto *memory = static_cast<unsigned char *>(records);
  int sorted;
  if (narrow) {
    NumberRows rows;
    rows.doc = doc;
    rows.handle = doc->handle;
    rows.records = static_cast<uint64_t *>(records);
    rows.total = count;
    const bool up = ascending[0];
    uint64_t *out = rows.records;
    ReadColumn(*key[0], first, count, [out, up](LONG i, uint8_t kind, uint32_t value) {
      // The empty code has every bit: an empty cell's mask gives it, with
      // no branch.
      static_assert(kEmptyCode == ~0u);
      const uint32_t empty = 0u - static_cast<uint32_t>(kind == 0);
      const uint32_t code = NumberCode(value, up) | empty;
      out[i] = (uint64_t{code} << 32) | static_cast<uint32_t>(i);
    });
    sorted = SortRange(rows, 0, count - 1);
    sorted = MoveSortedRows(rows, sorted, first, count, memory, bytes);
  } else {
    KeyedRows rows;
    rows.doc = doc;
    rows.handle = doc->handle;
    rows.records = static_cast<KeyedRow *>(records);
    rows.total = count;
    rows.keys = keys;
    for (int k = 0; k < 2; ++k) {
      rows.ascending[k] = ascending[k];
      if (k >= keys) {
        for (LONG i = 0; i < count; ++i) rows.records[i].code[k] = 0, rows.records[i].text[k] = 0;
        continue;
      }
      ReadColumn(*key[k], first, count, [&](LONG i, uint8_t kind, uint32_t value) {
        KeyedRow &r = rows.records[i];
        r.code[k] = KeyCode(doc->texts, kind, value, ascending[k]);
        r.text[k] = kind && !(kind & kCellNumber) ? value : 0;
        r.place = static_cast<uint32_t>(i);
      });
    }
    sorted = SortRange(rows, 0, count - 1);
    sorted = MoveSortedRows(rows, sorted, first, count, memory, bytes);
  }
  WksFree(records);
  return sorted;
}

}  // namespace

SortSettings *OpenPermSortMem() {
  auto *settings = static_cast<SortSettings *>(LocalAlloc(LPTR, sizeof(SortSettings)));
  if (settings == nullptr) {
    WKS_NO_MEMORY(kModule, "Internal - OpenPermSortMem");
    return nullptr;
  }
  *settings = {0, 1, 1, 1, 0, -1, -1};
  return settings;
}

void ClosePermSortMem(SortSettings *settings) {
  if (settings) LocalFree(settings);
}

void LoadSortKeys() {
  const SortSettings *s = CurrentSettings();
  gKeyColumn = s ? s->primaryColumn : 0;
  gKeyAscending = s ? s->primaryAscending != 0 : true;
}

void SetSortStep(SortStep step) { gStep = step; }

void SetSortKeySort(bool allowed) { gKeySort = allowed; }

int CompareRows(LONG a, LONG b) { return CompareKey(a, b); }

int CompareRowsTwoKeys(LONG a, LONG b) {
  int r = CompareKey(a, b);
  const SortSettings *s = CurrentSettings();
  if (r != 0 || s == nullptr) return r;
  LONG column = gKeyColumn;
  bool ascending = gKeyAscending;
  gKeyColumn = s->secondaryColumn;
  gKeyAscending = s->secondaryAscending != 0;
  r = CompareKey(a, b);
  gKeyColumn = column;
  gKeyAscending = ascending;
  return r;
}

void SwapRows(LONG a, LONG b) {
  const WksDoc *doc = gWks.currentDoc;
  if (a == b || doc == nullptr || doc->firstColumn > doc->lastColumn) return;
  LONG first = doc->firstColumn, last = doc->lastColumn;
  for (LONG c = first; c <= last; ++c)
    if (!SwapCellSlots(a, c, b, c)) return;
}

int QuickSortRows(LONG lo, LONG hi) {
  CallbackRows rows;
  return SortPart(rows, lo, hi, 0);
}

int SortRows(LONG first, LONG count, RowCompare compare, RowSwap swap) {
  if (count < 2) return 1;
  double log2n = log2(static_cast<double>(count));
  gSort.depthLimit = static_cast<LONG>(log2n / 2);
  if (gSort.depthLimit > kPending - 1) gSort.depthLimit = kPending - 1;
  gSort.heapLimit = 2 * static_cast<LONG>(ceil(log2n));
  gSort.depth = 0;
  gSort.compare = compare;
  gSort.swap = swap;
  LoadSortKeys();
  // The sheet's own rows go through records; what else the caller sorts
  // (and the sheet when the records cannot be made) in place.
  if (swap == SwapRows && (compare == CompareRows || compare == CompareRowsTwoKeys)) {
    int sorted = SortStoredRows(first, count, compare == CompareRowsTwoKeys);
    if (sorted >= 0) return sorted;
  }
  CallbackRows rows;
  return SortRange(rows, first, first + count - 1);
}

size_t SortStateSize() { return sizeof(SortState); }
void SaveSortState(void *block) { memcpy(block, &gSort, sizeof gSort); }
void RestoreSortState(const void *block) {
  memcpy(&gSort, block, sizeof gSort);
  LoadSortKeys();
}
