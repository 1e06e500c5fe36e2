// The cell store against a plain model of its rules: random stores, clears,
// column clears, block clears and column copies, with memory running out
// now and then, on rows near both ends of the sheet and in its middle.
// After every step the extents and the modified flag agree with the model;
// every few steps every cell, every column's first and last rows, the
// blocks that exist and the block arrays' ranges agree as well.

#include <stdint.h>
#include <string.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "cells/blockpool.h"
#include "cells/textstore.h"
#include "tests/unit.h"

namespace {

using CellModel = UnitSheet;

struct ModelCell {
  int kind;  // WKS_NUMBER or WKS_TEXT
  float number;
  std::string text;
  bool operator==(const ModelCell &) const = default;
};

// A block array's range as the rules give it: made for the eight blocks
// around the first, widened in steps of eight, lowered at the top when
// blocks go, never raised at the bottom.
struct Range {
  int32_t first = 0, last = -1;
  bool exists() const { return last >= first; }
};

class Model {
 public:
  using Key = std::pair<LONG, LONG>;  // column, row

  std::map<Key, ModelCell> cells;
  std::set<std::pair<LONG, int32_t>> blocks;  // column, block index
  Range ranges[WKS_COLUMNS];
  LONG c1 = WKS_EMPTY_FIRST, r1 = WKS_EMPTY_FIRST, c2 = WKS_EMPTY_LAST, r2 = WKS_EMPTY_LAST;
  bool modified = false;

  static LONG Clamp(LONG row) { return row < 0 ? 0 : row > WKS_LASTROW ? WKS_LASTROW : row; }

  void Store(LONG row, LONG column, const ModelCell &cell) {
    AddBlock(column, row >> 8);
    cells[{column, row}] = cell;
    if (column < c1) c1 = column;
    if (column > c2) c2 = column;
    if (row < r1) r1 = row;
    if (row > r2) r2 = row;
    modified = true;
  }

  void Clear(LONG row, LONG column) {
    if (!blocks.count({column, row >> 8})) return;  // nothing to clear, nothing changes
    cells.erase({column, row});
    Shrink(row, column);
    modified = true;
  }

  void ZapCol(LONG column, LONG first, LONG last) {
    first = Clamp(first);
    last = Clamp(last);
    if (first > last) return;
    for (auto it = cells.lower_bound({column, first});
         it != cells.end() && it->first.first == column && it->first.second <= last;)
      it = cells.erase(it);
    bool freed = false;
    for (auto it = blocks.lower_bound({column, first >> 8});
         it != blocks.end() && it->first == column && it->second <= (last >> 8);) {
      if (BlockHoldsCells(column, it->second)) {
        ++it;
      } else {
        it = blocks.erase(it);
        freed = true;
      }
    }
    if (freed) Trim(column);
  }

  void ClearBlock(LONG first, LONG firstColumn, LONG last, LONG lastColumn) {
    for (LONG c = firstColumn < 0 ? 0 : firstColumn; c <= lastColumn && c < WKS_COLUMNS; ++c) ZapCol(c, first, last);
    Shrink(first, firstColumn);
    Shrink(last, lastColumn);
  }

  void CopyPartCol(LONG source, LONG destination, LONG first, LONG last) {
    if (source == destination) return;
    first = Clamp(first);
    last = Clamp(last);
    std::vector<std::pair<LONG, ModelCell>> copies;
    for (auto it = cells.lower_bound({source, first});
         it != cells.end() && it->first.first == source && it->first.second <= last; ++it)
      copies.emplace_back(it->first.second, it->second);
    for (const auto &[row, cell] : copies) {
      AddBlock(destination, row >> 8);
      cells[{destination, row}] = cell;
    }
    if (!copies.empty()) {
      if (destination < c1) c1 = destination;
      if (destination > c2) c2 = destination;
      modified = true;
    }
  }

  // The first and last rows of a column's cells, or false.
  bool ColumnRows(LONG column, LONG *first, LONG *last) const {
    auto it = cells.lower_bound({column, 0});
    if (it == cells.end() || it->first.first != column) return false;
    *first = it->first.second;
    *last = std::prev(cells.lower_bound({column + 1, 0}))->first.second;
    return true;
  }

 private:
  void AddBlock(LONG column, int32_t block) {
    blocks.insert({column, block});
    Range &r = ranges[column];
    if (!r.exists()) {
      r.first = block & ~7;
      r.last = r.first + 7;
    } else if (block < r.first) {
      r.first = block & ~7;
    } else if (block > r.last) {
      r.last = ((block + 8) & ~7) - 1;
    }
  }

  bool BlockHoldsCells(LONG column, int32_t block) const {
    auto it = cells.lower_bound({column, block << 8});
    return it != cells.end() && it->first.first == column && (it->first.second >> 8) == block;
  }

  void Trim(LONG column) {
    auto it = blocks.lower_bound({column + 1, 0});
    if (it == blocks.begin() || std::prev(it)->first != column) {
      ranges[column] = Range{};
      return;
    }
    int32_t last = ((std::prev(it)->second + 8) & ~7) - 1;
    if (last < ranges[column].last) ranges[column].last = last;
  }

  // Whether column `column` holds a cell in rows [from, to].
  bool ColumnHasCell(LONG column, LONG from, LONG to) const {
    auto it = cells.lower_bound({column, from});
    return it != cells.end() && it->first.first == column && it->first.second <= to;
  }
  // The rows that hold a cell in the columns of the extents, in order.
  std::set<LONG> RowsInColumns() const {
    std::set<LONG> rows;
    for (const auto &[key, cell] : cells)
      if (key.first >= c1 && key.first <= c2) rows.insert(key.second);
    return rows;
  }

  // The narrowing rules, each loop bounded by the other edge.
  void Shrink(LONG row, LONG column) {
    if (c1 <= c2 && r1 <= r2) {
      bool toColumns = false;
      if (row == r1) {
        std::set<LONG> rows = RowsInColumns();
        auto it = rows.lower_bound(r1);
        if (it != rows.end() && *it <= r2) {
          r1 = *it;
          toColumns = true;
        } else {
          r1 = r2 + 1;
        }
      }
      if (!toColumns && row == r2 && r1 <= r2) {
        std::set<LONG> rows = RowsInColumns();
        auto it = rows.upper_bound(r2);
        r2 = it != rows.begin() && *std::prev(it) >= r1 ? *std::prev(it) : r1 - 1;
      }
      if (r1 <= r2) {
        bool done = false;
        if (column == c1) {
          while (c1 <= c2 && !ColumnHasCell(c1, r1, r2)) ++c1;
          done = c1 <= c2;
        }
        if (!done && column == c2)
          while (c2 >= c1 && !ColumnHasCell(c2, r1, r2)) --c2;
      }
    }
    if (c1 > c2 || r1 > r2) {
      c1 = r1 = WKS_EMPTY_FIRST;
      c2 = r2 = WKS_EMPTY_LAST;
    }
  }
};

// Rows near the top of the sheet, around a block array's eight-block steps
// and in the middle; the last two columns take rows near the bottom and
// anywhere as well, so that their arrays span most of the sheet (whose
// slots every clear of the column walks).
LONG AnyRow(std::mt19937 &rnd, LONG column) {
  switch (rnd() % (column >= 254 ? 5 : 3)) {
    case 0:
      return static_cast<LONG>(rnd() % (rnd() % 2 ? 40 : 3000));  // some rows close together
    case 1:
      return 2048 * 40 + static_cast<LONG>(rnd() % 6000) - 3000;
    case 2:
      return 500000 + static_cast<LONG>(rnd() % 600);
    case 3:
      return WKS_LASTROW - static_cast<LONG>(rnd() % 3000);
    default:
      return static_cast<LONG>(rnd() % (WKS_LASTROW + 1u));
  }
}

LONG RandomRow(std::mt19937 &rnd, LONG column) {
  LONG row = AnyRow(rnd, column);
  // Often the first or the last row of its block.
  if (rnd() % 3 == 0) row = (row & ~LONG{255}) | (rnd() % 2 ? 255 : 0);
  return row;
}

LONG RandomColumn(std::mt19937 &rnd) {
  static const LONG columns[] = {0, 1, 2, 3, 127, 253, 254, 255};
  return columns[rnd() % (sizeof columns / sizeof columns[0])];
}

class Checker {
 public:
  Checker(CellModel &t, Model &m) : t_(t), m_(m) {}

  void Light(const std::string &step) {
    ASSERT_EQ(t_.Used(), (UnitSheet::Extents{m_.c1, m_.r1, m_.c2, m_.r2})) << step;
    ASSERT_EQ(t_.Modified(), m_.modified) << step;
  }

  void Full(const std::string &step) {
    Light(step);
    size_t cells = 0;
    for (LONG c = 0; c < WKS_COLUMNS; ++c) {
      const WksColumn &col = t_.Column(c);
      ForEachCell(col, 0, WKS_LASTROW, [&](LONG, uint8_t, uint32_t) { return ++cells, true; });
      const Range &r = m_.ranges[c];
      ASSERT_EQ(col.blocks != nullptr, r.exists()) << step << " column " << c;
      if (r.exists()) {
        ASSERT_EQ(col.firstBlock, r.first) << step << " column " << c;
        ASSERT_EQ(col.lastBlock, r.last) << step << " column " << c;
      }
      LONG first = -2, last = -2, wantFirst = -2, wantLast = -2;
      bool has = m_.ColumnRows(c, &wantFirst, &wantLast);
      ASSERT_EQ(GetColExtents(c, &first, &last), has ? 1 : 0) << step << " column " << c;
      if (has) {
        ASSERT_EQ(first, wantFirst) << step << " column " << c;
        ASSERT_EQ(last, wantLast) << step << " column " << c;
      }
    }
    ASSERT_EQ(cells, m_.cells.size()) << step;
    ASSERT_EQ(t_.doc->pool.blocks, m_.blocks.size()) << step;
    for (const auto &[column, block] : m_.blocks)
      ASSERT_NE(BlockOf(t_.Column(column), block), nullptr) << step << " column " << column << " block " << block;
    // A long array's summary marks exactly the runs of 64 block indices
    // that hold a block.
    std::set<std::pair<LONG, uint32_t>> groups;
    for (const auto &[column, block] : m_.blocks) groups.insert({column, static_cast<uint32_t>(block) >> kGroupShift});
    for (LONG c = 0; c < WKS_COLUMNS; ++c) {
      const WksColumn &col = t_.Column(c);
      const Range &r = m_.ranges[c];
      if (r.exists() && static_cast<uint32_t>(r.last - r.first + 1) > kSummaryFrom) {
        ASSERT_NE(col.summary, nullptr) << step << " column " << c;
      }
      if (col.summary == nullptr) continue;
      size_t marked = 0;
      for (uint32_t w = 0; w < kSummaryWords; ++w) marked += static_cast<size_t>(__builtin_popcountll(col.summary[w]));
      size_t want = 0;
      for (auto it = groups.lower_bound({c, 0}); it != groups.end() && it->first == c; ++it, ++want) {
        ASSERT_TRUE((col.summary[it->second >> 6] >> (it->second & 63)) & 1) << step << " column " << c;
      }
      ASSERT_EQ(marked, want) << step << " column " << c;
    }
    size_t texts = 0;
    for (const auto &[key, want] : m_.cells) {
      const auto [column, row] = key;
      char buffer[64] = "";
      float number = 0;
      if (want.kind == WKS_NUMBER) {
        ASSERT_EQ(GetCell(row, column, &number, sizeof number), WKS_NUMBER) << step << " " << column << "," << row;
        ASSERT_EQ(number, want.number) << step;
      } else {
        ASSERT_EQ(GetCell(row, column, buffer, sizeof buffer), WKS_TEXT) << step << " " << column << "," << row;
        ASSERT_EQ(want.text, buffer) << step;
        ++texts;
      }
    }
    ASSERT_EQ(t_.doc->texts.live, texts) << step << ": every text is owned by one cell";
  }

 private:
  CellModel &t_;
  Model &m_;
};

TEST_F(CellModel, RandomStepsAgreeWithTheRules) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    ClearDoc(doc);
    Model m;
    Checker check(*this, m);
    std::mt19937 rnd(seed);
    for (int i = 0; i < 2500; ++i) {
      const unsigned what = rnd() % 100;
      // Now and then one of the next few allocations fails.
      const bool starve = rnd() % 8 == 0;
      if (starve) WksFailAllocations(static_cast<int>(rnd() % 3), 1);
      std::string step = std::to_string(i) + " ";
      if (what < 40) {
        LONG column = RandomColumn(rnd), row = RandomRow(rnd, column);
        ModelCell cell{WKS_NUMBER, static_cast<float>(rnd() % 1000) / 4, ""};
        if (rnd() % 3 == 0) cell = {WKS_TEXT, 0, "t" + std::to_string(rnd() % 100000)};
        step += "store " + std::to_string(column) + "," + std::to_string(row);
        int stored = cell.kind == WKS_NUMBER ? Set(row, column, cell.number) : SetText(row, column, cell.text.c_str());
        if (stored) {
          m.Store(row, column, cell);
        } else {
          ASSERT_TRUE(starve) << step;  // only a lack of memory refuses a valid cell
          ASSERT_FALSE(host.Texts().empty()) << step;
        }
      } else if (what < 70) {
        // A cell that holds something, mostly, or one near it.
        LONG column = RandomColumn(rnd), row = RandomRow(rnd, column);
        if (!m.cells.empty() && rnd() % 4 != 0) {
          auto it = m.cells.begin();
          std::advance(it, static_cast<long>(rnd() % m.cells.size()));
          column = it->first.first;
          row = it->first.second + static_cast<LONG>(rnd() % 3) - 1;
          if (row < 0) row = 0;
          if (row > WKS_LASTROW) row = WKS_LASTROW;
        }
        step += "clear " + std::to_string(column) + "," + std::to_string(row);
        ASSERT_EQ(Clear(row, column), 1) << step;
        m.Clear(row, column);
      } else if (what < 82) {
        LONG column = RandomColumn(rnd), a = RandomRow(rnd, column), b = RandomRow(rnd, column);
        if (rnd() % 4 == 0) a = -1;  // whole columns start at -1
        step += "zap " + std::to_string(column) + " " + std::to_string(a) + ".." + std::to_string(b);
        ZapCol(column, a, b);
        m.ZapCol(column, a, b);
      } else if (what < 94) {
        LONG ca = RandomColumn(rnd), cb = RandomColumn(rnd), ra = RandomRow(rnd, cb), rb = RandomRow(rnd, cb);
        if (ca > cb) std::swap(ca, cb);
        if (ra > rb) std::swap(ra, rb);
        // Often a block that ends on the extents' edges.
        if (rnd() % 2 && m.c1 <= m.c2) {
          if (rnd() % 2)
            ra = m.r1, ca = m.c1;
          else
            rb = m.r2, cb = m.c2;
        }
        step += "clear block " + std::to_string(ca) + "," + std::to_string(ra) + " " + std::to_string(cb) + "," +
                std::to_string(rb);
        ClearBlock(ra, ca, rb, cb);
        m.ClearBlock(ra, ca, rb, cb);
      } else {
        WksFailAllocations(0, 0);  // a copy that runs out of memory keeps part of its cells
        LONG source = RandomColumn(rnd), destination = RandomColumn(rnd), a = RandomRow(rnd, source), b = a + 5000;
        step += "copy " + std::to_string(source) + ">" + std::to_string(destination);
        ZapCol(destination, a, b);
        m.ZapCol(destination, a, b);
        ASSERT_EQ(CopyPartCol(source, destination, a, b), 1) << step;
        m.CopyPartCol(source, destination, a, b);
      }
      WksFailAllocations(0, 0);
      host.Clear();
      check.Light(step);
      if (HasFatalFailure()) return;
      if (i % 250 == 0) check.Full(step);
      if (HasFatalFailure()) return;
    }
    check.Full("end");
  }
}

}  // namespace
