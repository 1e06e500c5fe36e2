// Sorting rows: a quicksort with a median-of-five pivot, selection sort for
// short ranges and heapsort for ranges that partition badly.

#include "sort.h"

#include <math.h>
#include <string.h>

#include "cells.h"
#include "cellslots.h"
#include "report.h"
#include "textstore.h"
#include "win/kernel.h"

namespace {

const char kModule[] = "wkssort";
constexpr int kPending = 10;
constexpr LONG kSelectionRows = 12;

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

void SelectionSort(LONG lo, LONG hi) {
  for (LONG i = lo; i < hi; ++i) {
    LONG m = i;
    for (LONG x = i + 1; x <= hi; ++x)
      if (gSort.compare(x, m) < 0) m = x;
    if (m != i) gSort.swap(i, m);
  }
}

void SiftDown(LONG lo, LONG root, LONG n) {
  for (;;) {
    LONG child = 2 * root + 1;
    if (child >= n) return;
    if (child + 1 < n && gSort.compare(lo + child, lo + child + 1) < 0) ++child;
    if (gSort.compare(lo + root, lo + child) >= 0) return;
    gSort.swap(lo + root, lo + child);
    root = child;
  }
}

void HeapSort(LONG lo, LONG hi) {
  LONG n = hi - lo + 1;
  for (LONG root = n / 2 - 1; root >= 0; --root) SiftDown(lo, root, n);
  for (LONG end = n - 1; end > 0; --end) {
    gSort.swap(lo, lo + end);
    SiftDown(lo, 0, end);
  }
}

// The row of the median of five samples.
LONG MedianOfFive(LONG lo, LONG hi) {
  LONG mid = lo + (hi - lo) / 2;
  LONG s[5] = {lo, lo + (mid - lo) / 2, mid, mid + (hi - mid) / 2, hi};
  for (int i = 1; i < 5; ++i)
    for (int k = i; k > 0 && gSort.compare(s[k], s[k - 1]) < 0; --k) {
      LONG t = s[k];
      s[k] = s[k - 1];
      s[k - 1] = t;
    }
  return s[2];
}

// The smaller part recursively, the larger one in the loop, so the stack
// stays below log2 of the rows.
int SortPart(LONG lo, LONG hi, LONG levels) {
  for (;;) {
    if (hi - lo < kSelectionRows) {
      SelectionSort(lo, hi);
      return 1;
    }
    if (levels >= gSort.heapLimit) {
      HeapSort(lo, hi);
      return 1;
    }
    ++levels;
    LONG pivot = MedianOfFive(lo, hi);
    if (pivot != hi) gSort.swap(pivot, hi);
    LONG i = lo - 1, j = hi;
    for (;;) {
      while (gSort.compare(++i, hi) < 0) {
      }
      do {
        --j;
      } while (j > lo && gSort.compare(j, hi) > 0);
      if (i >= j) break;
      gSort.swap(i, j);
    }
    if (i != hi) gSort.swap(i, hi);
    LONG firstLo = lo, firstHi = i - 1, secondLo = j + 1, secondHi = hi;
    if (i - lo > hi - j) {
      firstLo = j + 1, firstHi = hi, secondLo = lo, secondHi = i - 1;
    }
    if (gSort.depth <= gSort.depthLimit)
      gSort.pending[gSort.depth] = secondHi >= secondLo ? secondHi - secondLo + 1 : 0;
    ++gSort.depth;
    if (firstHi >= firstLo && !SortPart(firstLo, firstHi, levels)) {
      --gSort.depth;
      return 0;
    }
    if (gSort.depth <= gSort.depthLimit && gStep) {
      LONG remaining = 0;
      for (LONG k = 0; k < gSort.depth; ++k) remaining += gSort.pending[k];
      if (gStep(-1, remaining) == 1) {
        --gSort.depth;
        return 0;
      }
    }
    --gSort.depth;
    lo = secondLo, hi = secondHi;
  }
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

int QuickSortRows(LONG lo, LONG hi) { return SortPart(lo, hi, 0); }

int SortRows(LONG first, LONG count, RowCompare compare, RowSwap swap) {
  if (count < 2) return 1;
  LONG last = first + count - 1;
  double log2n = log2(static_cast<double>(count));
  gSort.depthLimit = static_cast<LONG>(log2n / 2);
  if (gSort.depthLimit > kPending - 1) gSort.depthLimit = kPending - 1;
  gSort.heapLimit = 2 * static_cast<LONG>(ceil(log2n));
  gSort.depth = 0;
  gSort.compare = compare;
  gSort.swap = swap;
  LoadSortKeys();

  LONG r = first;
  while (r < last && compare(r, r + 1) <= 0) ++r;
  if (r == last) return 1;
  LONG from = first;
  if (r > first) {
    LONG p = first + static_cast<LONG>((r - first) * 0.9);
    if (p < r) {
      LONG x = p + 1;
      while (x <= last && compare(p, x) <= 0) ++x;
      if (x > last) from = p;
    }
  }
  if (!QuickSortRows(from, last)) return 0;
  for (LONG row = first; row < last; ++row)
    if (compare(row, row + 1) > 0) {
      WKS_INTERNAL(kModule);  // once, however many pairs are out of order
      break;
    }
  return 1;
}

size_t SortStateSize() { return sizeof(SortState); }
void SaveSortState(void *block) { memcpy(block, &gSort, sizeof gSort); }
void RestoreSortState(const void *block) {
  memcpy(&gSort, block, sizeof gSort);
  LoadSortKeys();
}
