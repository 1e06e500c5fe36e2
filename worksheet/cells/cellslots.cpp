// Cells moved whole between places of the current document.

#include "cells/cellslots.h"

#include <string.h>

#include <utility>

#include "cells/blockpool.h"
#include "cells/cells.h"
#include "cells/memory.h"
#include "cells/rangecheck.h"
#include "cells/textstore.h"
#include "report.h"

namespace {

const char kModule[] = "wksio";

struct Slot {
  CellBlock *block;
  int index;
};

bool Valid(const WksDoc *doc, LONG row, LONG column) {
  return doc != nullptr && doc->columns != nullptr && ValidColumn(column) && ValidRow(row);
}

Slot Find(WksDoc *doc, LONG row, LONG column) {
  return {BlockOf(doc->columns[column], row >> kBlockShift), static_cast<int>(row & (kBlockRows - 1))};
}

// The slot, with its block made when there is none; a null block when
// memory ran out (reported).
Slot Make(WksDoc *doc, LONG row, LONG column) {
  Slot slot = Find(doc, row, column);
  if (slot.block) return slot;
  WksColumn &col = doc->columns[column];
  int32_t b = row >> kBlockShift;
  CellBlock *block = PoolTake(doc->pool);
  if (block == nullptr) {
    WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfGlobal);
    return slot;
  }
  if (!ExpandBlockHandles(col, b)) {
    PoolGive(doc->pool, block);
    return slot;
  }
  PutBlock(col, b, block);
  slot.block = block;
  return slot;
}

// After a cell's place changed: the extents follow what it now holds.
void Settle(WksDoc *doc, LONG row, LONG column, bool had, bool has) {
  if (has) {
    if (column < doc->firstColumn) doc->firstColumn = column;
    if (column > doc->lastColumn) doc->lastColumn = column;
    if (row < doc->firstRow) doc->firstRow = row;
    if (row > doc->lastRow) doc->lastRow = row;
  } else if (had) {
    ShrinkExtents(row, column);
  }
}

// Whether the m kinds are all `kind`, eight at a time.
bool AllOfKind(const uint8_t *kinds, LONG m, uint8_t kind) {
  const uint64_t all = kind * 0x0101010101010101u;
  uint64_t differ = 0;
  LONG k = 0;
  for (; k + 8 <= m; k += 8) {
    uint64_t eight;
    memcpy(&eight, kinds + k, sizeof eight);
    differ |= eight ^ all;
  }
  for (; k < m; ++k) differ |= kinds[k] ^ kind;
  return differ == 0;
}

// The values of G columns whose kinds stay (every block there): rows s to
// s + m - 1 of the blocks into m rows of the scratch, 4 G bytes a row. A
// column at a time goes into a tile of the rows, and the tile out whole.
template <int G>
void PackValues(unsigned char *at, const CellBlock *const *blocks, int s, LONG m) {
  uint32_t tile[kBlockRows][G];
  for (int g = 0; g < G; ++g) {
    const uint32_t *from = blocks[g]->values + s;
    for (LONG k = 0; k < m; ++k) tile[k][g] = from[k];
  }
  memcpy(at, tile, static_cast<size_t>(m) * sizeof tile[0]);
}

// And back: rows i to i + m - 1 of the range take the rows of the scratch
// that `order` names, the row kAhead on fetched while this one is taken;
// the rows go into a tile, and a column at a time out of it.
constexpr LONG kAhead = 12;
template <int G>
void UnpackValues(unsigned char *const *values, const unsigned char *scratch, const uint32_t *order, LONG i, LONG m,
                  LONG count) {
  uint32_t tile[kBlockRows][G];
  const uint32_t *rows = order + i;
  const LONG ahead = count - i - kAhead < m ? count - i - kAhead : m;  // rows whose later row is there
  LONG k = 0;
  for (; k < ahead; ++k) {
    __builtin_prefetch(scratch + static_cast<size_t>(rows[k + kAhead]) * sizeof tile[0]);
    memcpy(tile[k], scratch + static_cast<size_t>(rows[k]) * sizeof tile[0], sizeof tile[0]);
  }
  for (; k < m; ++k) memcpy(tile[k], scratch + static_cast<size_t>(rows[k]) * sizeof tile[0], sizeof tile[0]);
  for (int g = 0; g < G; ++g) {
    uint32_t column[kBlockRows];
    for (k = 0; k < m; ++k) column[k] = tile[k][g];
    memcpy(values[g], column, static_cast<size_t>(m) * sizeof column[0]);
  }
}

// Whether the order turns the n rows round (as a sort of rows sorted the
// other way does).
bool TurnsRound(const uint32_t *order, size_t n) {
  for (size_t i = 0; i < n;) {
    const size_t end = n - i < 64 ? n : i + 64;
    uint32_t differ = 0;
    for (; i < end; ++i) differ |= order[i] ^ static_cast<uint32_t>(n - 1 - i);
    if (differ) return false;
  }
  return true;
}

// Turns round the values of the column's rows a to b, a block's run of
// them from each end at a time (every block there).
void TurnValues(const WksColumn &column, LONG a, LONG b) {
  while (a < b) {
    uint32_t *low = BlockOf(column, a >> kBlockShift)->values + (a & (kBlockRows - 1));
    uint32_t *high = BlockOf(column, b >> kBlockShift)->values + (b & (kBlockRows - 1));
    LONG run = (b - a + 1) / 2;
    if (kBlockRows - (a & (kBlockRows - 1)) < run) run = kBlockRows - (a & (kBlockRows - 1));
    if ((b & (kBlockRows - 1)) + 1 < run) run = (b & (kBlockRows - 1)) + 1;
    for (LONG k = 0; k < run; ++k) std::swap(low[k], high[-k]);
    a += run, b -= run;
  }
}

using Pack = void (*)(unsigned char *, const CellBlock *const *, int, LONG);
using Unpack = void (*)(unsigned char *const *, const unsigned char *, const uint32_t *, LONG, LONG, LONG);
template <int... G>
constexpr Pack kPacks[] = {PackValues<G + 1>...};
template <int... G>
constexpr Unpack kUnpacks[] = {UnpackValues<G + 1>...};
template <int... G>
constexpr const Pack *Packs(std::integer_sequence<int, G...>) {
  return kPacks<G...>;
}
template <int... G>
constexpr const Unpack *Unpacks(std::integer_sequence<int, G...>) {
  return kUnpacks<G...>;
}

}  // namespace

uint8_t CellSlotKind(LONG row, LONG column, uint32_t *value) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, row, column)) return 0;
  Slot slot = Find(doc, row, column);
  if (slot.block == nullptr) return 0;
  if (value) *value = slot.block->values[slot.index];
  return slot.block->kinds[slot.index];
}

int SwapCellSlots(LONG row1, LONG column1, LONG row2, LONG column2) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, row1, column1) || !Valid(doc, row2, column2)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (row1 == row2 && column1 == column2) return 1;
  Slot a = Find(doc, row1, column1), b = Find(doc, row2, column2);
  uint8_t ka = a.block ? a.block->kinds[a.index] : 0, kb = b.block ? b.block->kinds[b.index] : 0;
  if (ka == 0 && kb == 0) return 1;
  if (ka != 0 && kb != 0) {
    // Both places hold a cell before and after: the extents stay.
    uint32_t v = a.block->values[a.index];
    a.block->kinds[a.index] = kb;
    a.block->values[a.index] = b.block->values[b.index];
    b.block->kinds[b.index] = ka;
    b.block->values[b.index] = v;
    doc->flags |= kDocModified;
    return 1;
  }
  if (a.block == nullptr && (a = Make(doc, row1, column1)).block == nullptr) return 0;
  if (b.block == nullptr && (b = Make(doc, row2, column2)).block == nullptr) return 0;
  uint32_t va = a.block->values[a.index];
  a.block->kinds[a.index] = kb;
  a.block->values[a.index] = b.block->values[b.index];
  b.block->kinds[b.index] = ka;
  b.block->values[b.index] = va;
  // Widen first, so that a shrink never passes over the other cell.
  Settle(doc, row1, column1, false, kb != 0);
  Settle(doc, row2, column2, false, ka != 0);
  if (kb == 0) Settle(doc, row1, column1, true, false);
  if (ka == 0) Settle(doc, row2, column2, true, false);
  doc->flags |= kDocModified;
  return 1;
}

int MoveCellSlot(LONG fromRow, LONG fromColumn, LONG toRow, LONG toColumn) {
  WksDoc *doc = gWks.currentDoc;
  if (!Valid(doc, fromRow, fromColumn) || !Valid(doc, toRow, toColumn)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (fromRow == toRow && fromColumn == toColumn) return 1;
  Slot from = Find(doc, fromRow, fromColumn), to = Find(doc, toRow, toColumn);
  uint8_t kind = from.block ? from.block->kinds[from.index] : 0;
  uint8_t old = to.block ? to.block->kinds[to.index] : 0;
  if (kind == 0 && old == 0) return 1;
  if (to.block == nullptr && (to = Make(doc, toRow, toColumn)).block == nullptr) return 0;
  if (old & kCellText) TextRemove(doc->texts, to.block->values[to.index]);
  to.block->kinds[to.index] = kind;
  to.block->values[to.index] = kind ? from.block->values[from.index] : 0;
  if (kind) {
    from.block->kinds[from.index] = 0;
    from.block->values[from.index] = 0;
  }
  Settle(doc, toRow, toColumn, old != 0, kind != 0);
  if (kind) Settle(doc, fromRow, fromColumn, true, false);
  doc->flags |= kDocModified;
  return 1;
}

int PermuteRows(LONG first, LONG count, const uint32_t *order, unsigned char *scratch, size_t scratchBytes) {
  WksDoc *doc = gWks.currentDoc;
  const LONG last = first + count - 1;
  const size_t n = static_cast<size_t>(count);
  if (count < 1 || !Valid(doc, first, 0) || !Valid(doc, last, 0) || scratch == nullptr ||
      scratchBytes < n * kPermuteCellBytes) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (doc->firstColumn > doc->lastColumn) return 1;
  const int32_t b1 = first >> kBlockShift, b2 = last >> kBlockShift;
  // The columns with cells in the rows; the blocks that cells move into
  // are made first, so that a failure moves nothing.
  LONG active[WKS_COLUMNS];
  int columns = 0;
  for (LONG c = doc->firstColumn; c <= doc->lastColumn; ++c) {
    const WksColumn &col = doc->columns[c];
    if (FirstCellRow(col, first, last) < 0) continue;
    active[columns++] = c;
    for (int32_t b = b1; b <= b2; ++b) {
      if (BlockOf(col, b)) continue;
      LONG r1 = static_cast<LONG>(b) << kBlockShift, r2 = r1 + kBlockRows - 1;
      if (r1 < first) r1 = first;
      if (r2 > last) r2 = last;
      bool needed = false;
      for (LONG r = r1; r <= r2 && !needed; ++r) {
        LONG from = first + order[r - first];
        const CellBlock *block = BlockOf(col, from >> kBlockShift);
        needed = block && block->kinds[from & (kBlockRows - 1)];
      }
      if (needed && Make(doc, r1, c).block == nullptr) return 0;
    }
  }
  if (columns == 0) return 1;
  // A group of columns at a time: their cells copied row by row into the
  // scratch in their rows' order, then taken in the new order, each row's
  // cells of the group together.
  size_t width = scratchBytes / (n * kPermuteCellBytes);
  if (width > static_cast<size_t>(kPermuteGroupMax)) width = kPermuteGroupMax;
  if (width > static_cast<size_t>(columns)) width = static_cast<size_t>(columns);
  LONG lowest = -1, highest = -1;
  const bool turned = TurnsRound(order, n);
  for (int g0 = 0; g0 < columns; g0 += static_cast<int>(width)) {
    const int group = columns - g0 < static_cast<int>(width) ? columns - g0 : static_cast<int>(width);
    // A column whose rows are all of one kind (all numbers, as a rule)
    // keeps its kinds as they are: only its values move.
    bool uniform[kPermuteGroupMax];
    uint8_t kindOf[kPermuteGroupMax];
    int kindBytes = 0;  // the columns whose kinds move
    int kindAt[kPermuteGroupMax];
    bool filled = false;  // every row holds a cell of a uniform column
    for (int g = 0; g < group; ++g) {
      const WksColumn &col = doc->columns[active[g0 + g]];
      const CellBlock *at = BlockOf(col, first >> kBlockShift);
      kindOf[g] = at ? at->kinds[first & (kBlockRows - 1)] : 0;
      uniform[g] = kindOf[g] != 0;
      for (LONG i = 0; i < count && uniform[g];) {
        const LONG row = first + i;
        const CellBlock *block = BlockOf(col, row >> kBlockShift);
        const int s = row & (kBlockRows - 1);
        const LONG m = kBlockRows - s < count - i ? kBlockRows - s : count - i;
        if (block == nullptr) {
          uniform[g] = false;
          break;
        }
        uniform[g] = AllOfKind(block->kinds + s, m, kindOf[g]);
        i += m;
      }
      kindAt[g] = uniform[g] ? -1 : kindBytes++;
      filled = filled || uniform[g];
    }
    // Rows turned round, in columns whose kinds stay: the values change
    // places within their blocks, with no copy in the scratch.
    if (turned && kindBytes == 0) {
      for (int g = 0; g < group; ++g) TurnValues(doc->columns[active[g0 + g]], first, last);
      if (lowest < 0 || first < lowest) lowest = first;
      if (last > highest) highest = last;
      continue;
    }
    // A row of the scratch: the moving kinds, then every column's value.
    const size_t stride = static_cast<size_t>(kindBytes) + 4u * static_cast<size_t>(group);
    WksPopulateLarge(scratch, stride * n);
    // A block's rows at a time, each row of the scratch written whole.
    for (LONG i = 0; i < count;) {
      const LONG row = first + i;
      const int s = row & (kBlockRows - 1);
      const LONG m = kBlockRows - s < count - i ? kBlockRows - s : count - i;
      const CellBlock *blocks[kPermuteGroupMax];
      bool every = kindBytes == 0;  // only values move, from a block each
      for (int g = 0; g < group; ++g) {
        blocks[g] = BlockOf(doc->columns[active[g0 + g]], row >> kBlockShift);
        every = every && blocks[g];
      }
      unsigned char *at = scratch + static_cast<size_t>(i) * stride;
      if (every) {
        Packs(std::make_integer_sequence<int, kPermuteGroupMax>())[group - 1](at, blocks, s, m);
        i += m;
        continue;
      }
      for (LONG k = 0; k < m; ++k, at += stride)
        for (int g = 0; g < group; ++g) {
          if (kindAt[g] >= 0) at[kindAt[g]] = blocks[g] ? blocks[g]->kinds[s + k] : 0;
          const uint32_t value = blocks[g] ? blocks[g]->values[s + k] : 0;
          memcpy(at + kindBytes + 4 * g, &value, sizeof value);
        }
      i += m;
    }
    // The rows come from anywhere in the scratch: the row a few ahead is
    // fetched while this one is written.
    for (LONG i = 0; i < count;) {
      const LONG row = first + i;
      const int s = row & (kBlockRows - 1);
      const LONG m = kBlockRows - s < count - i ? kBlockRows - s : count - i;
      uint8_t *kinds[kPermuteGroupMax];
      unsigned char *values[kPermuteGroupMax];
      int targets = 0;  // the group's columns with a block here, in order
      int column[kPermuteGroupMax];
      for (int g = 0; g < group; ++g) {
        CellBlock *block = BlockOf(doc->columns[active[g0 + g]], row >> kBlockShift);
        if (block == nullptr) continue;  // no cell comes here
        kinds[targets] = block->kinds + s;
        values[targets] = reinterpret_cast<unsigned char *>(block->values + s);
        column[targets++] = g;
      }
      LONG firstAny = filled ? 0 : -1, lastAny = filled ? m - 1 : -1;
      // Every column of the group uniform, each with a block here: only
      // their values move, and every row holds cells.
      const bool valuesOnly = kindBytes == 0 && targets == group;
      if (valuesOnly)
        Unpacks(std::make_integer_sequence<int, kPermuteGroupMax>())[group - 1](values, scratch, order, i, m, count);
      for (LONG k = 0; k < (valuesOnly ? 0 : m); ++k) {
        if (i + k + kAhead < count) __builtin_prefetch(scratch + static_cast<size_t>(order[i + k + kAhead]) * stride);
        const unsigned char *cells = scratch + static_cast<size_t>(order[i + k]) * stride;
        uint8_t any = 0;
        for (int b = 0; b < kindBytes; ++b) any |= cells[b];
        for (int t = 0; t < targets; ++t) {
          const int g = column[t];
          if (kindAt[g] >= 0) kinds[t][k] = cells[kindAt[g]];
          memcpy(values[t] + 4 * k, cells + kindBytes + 4 * g, sizeof(uint32_t));
        }
        if (any) {
          if (firstAny < 0) firstAny = k;
          lastAny = k;
        }
      }
      if (firstAny >= 0) {
        if (lowest < 0 || row + firstAny < lowest) lowest = row + firstAny;
        if (row + lastAny > highest) highest = row + lastAny;
      }
      i += m;
    }
  }
  // The rows that hold cells now enter the extents; rows left empty at
  // their edges leave them.
  if (lowest >= 0 && lowest < doc->firstRow) doc->firstRow = lowest;
  if (highest > doc->lastRow) doc->lastRow = highest;
  if (doc->firstRow >= first && doc->firstRow <= last) ShrinkExtents(doc->firstRow, -1);
  if (doc->lastRow >= first && doc->lastRow <= last) ShrinkExtents(doc->lastRow, -1);
  doc->flags |= kDocModified;
  return 1;
}
