// The cell store: cells, block geometry, extents, the modified flag and
// column copies.

#include <string.h>

#include <vector>

#include "cells/blockpool.h"
#include "cells/textstore.h"
#include "tests/unit.h"

namespace {

using CellStore = UnitSheet;

// A column gets its block array with its first stored cell, so all 256 start with a null pointer,
// while format and width are set from the beginning.
TEST_F(CellStore, NewDocumentIsEmptyWithDefaultColumns) {
  EXPECT_EQ(Used(), kEmpty);
  EXPECT_FALSE(Modified());
  for (int c = 0; c < WKS_COLUMNS; ++c) {
    EXPECT_EQ(Column(c).format, 0x2007) << c;
    EXPECT_EQ(Column(c).width, 9) << c;
    EXPECT_EQ(Column(c).blocks, nullptr) << c;
  }
  EXPECT_STREQ(doc->tag, "WksDoc");
  EXPECT_EQ(doc->signature, 0xA5A5);
  EXPECT_EQ(doc->fileType, 0u);
}

// Blocks of the first slab and of later ones (whose pages the pool takes
// at once) come zero-filled, each its own 1280 bytes, and again after they
// were given back.
TEST_F(CellStore, BlocksOfEverySlabComeZeroedAndApart) {
  // A pool of the test's own, apart from the document's, so its counts start at zero.
  BlockPool pool{};
  std::vector<CellBlock *> blocks;
  auto zero = [](const CellBlock *b) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(b);
    for (size_t i = 0; i < sizeof *b; ++i)
      if (bytes[i] != 0) return false;
    return true;
  };
  for (int i = 0; i < 700; ++i) {  // more than three slabs' worth
    CellBlock *b = PoolTake(pool);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(zero(b)) << i;
    // The fill runs from 1 to 251 and is never 0, so a used block can't pass for a zeroed one. As
    // 251 is odd, blocks a power of two apart get different values.
    memset(b, i % 251 + 1, sizeof *b);
    blocks.push_back(b);
  }
  EXPECT_GE(pool.slabs, 4u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(blocks[i]);
    // Checked only after all blocks are filled: had two of them overlapped, the later fill would
    // have overwritten an end of the earlier one.
    ASSERT_EQ(bytes[0], i % 251 + 1) << i;
    ASSERT_EQ(bytes[sizeof(CellBlock) - 1], i % 251 + 1) << i;
  }
  // Every third block goes back with its pattern still in it, so the zero check after the next
  // take covers reused memory as well.
  for (size_t i = 0; i < blocks.size(); i += 3) PoolGive(pool, blocks[i]);
  for (size_t i = 0; i < blocks.size(); i += 3) {
    blocks[i] = PoolTake(pool);
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_TRUE(zero(blocks[i])) << i;
  }
  for (CellBlock *b : blocks) PoolGive(pool, b);
  // With all blocks given back, the release may keep one slab at most.
  PoolRelease(pool);
  EXPECT_EQ(pool.blocks, 0u);
  EXPECT_LE(pool.slabs, 1u);
}

TEST_F(CellStore, CellsRoundTripAtTheCornersOfTheSheet) {
  // Rows 255 and 256 lie on either side of a block boundary, and 0x3FFFFFFF is the last row. The
  // remainder by 1000 keeps the values small enough for a float to hold exactly.
  const LONG rows[] = {0, 255, 256, 0x3FFFFFFF};
  const LONG columns[] = {0, 1, 254, 255};
  for (LONG r : rows)
    for (LONG c : columns) ASSERT_EQ(Set(r, c, static_cast<float>(r % 1000 + c)), 1);
  for (LONG r : rows)
    for (LONG c : columns) EXPECT_EQ(Number(r, c), static_cast<float>(r % 1000 + c));
  EXPECT_EQ(Used(), (Extents{0, 0, 255, 0x3FFFFFFF}));
  // Row 1 shares a block with the filled row 0, so an existing block must still report its unused
  // cells as empty.
  EXPECT_EQ(GetCellType(1, 0), WKS_EMPTY);
}

TEST_F(CellStore, TextsAndNumbersReplaceEachOther) {
  ASSERT_EQ(Set(3, 2, 1.5f), 1);
  ASSERT_EQ(SetText(3, 2, "abc"), 1);
  EXPECT_EQ(GetCellType(3, 2), WKS_TEXT);
  EXPECT_EQ(Text(3, 2), "abc");
  ASSERT_EQ(SetText(3, 2, "a longer text"), 1);
  EXPECT_EQ(Text(3, 2), "a longer text");
  // The count of live texts shows leaks that reading the cell can't: it must stay at 1 when a text
  // replaces a text and fall to 0 when a number does.
  EXPECT_EQ(doc->texts.live, 1u);  // the old copy was freed
  ASSERT_EQ(Set(3, 2, -2.25f), 1);
  EXPECT_EQ(Number(3, 2), -2.25f);
  EXPECT_EQ(doc->texts.live, 0u);
  ASSERT_EQ(SetText(3, 2, ""), 1);
  EXPECT_EQ(Text(3, 2), "");
  ASSERT_EQ(Clear(3, 2), 1);
  EXPECT_EQ(GetCellType(3, 2), WKS_EMPTY);
  EXPECT_EQ(doc->texts.live, 0u);
}

TEST_F(CellStore, GetCellHonoursTheBufferSize) {
  ASSERT_EQ(SetText(0, 0, "abc"), 1);
  ASSERT_EQ(Set(1, 0, 2.5f), 1);
  // The kind comes back whatever the size. A text is cut to size - 1 characters, and a size of 0
  // or less writes nothing; a number is written whole or, with fewer than 4 bytes, not at all.
  struct Case {
    LONG row;
    int size;
    int kind;
    const char *buffer;  // after the call; "####" untouched
  } cases[] = {
      {0, 3, WKS_TEXT, "ab"},    {0, 4, WKS_TEXT, "abc"},    {0, 1, WKS_TEXT, ""},       {0, 0, WKS_TEXT, "####"},
      {0, -7, WKS_TEXT, "####"}, {1, 3, WKS_NUMBER, "####"}, {1, 0, WKS_NUMBER, "####"}, {2, 8, WKS_EMPTY, "####"},
  };
  for (const Case &c : cases) {
    char buffer[8] = "####";
    EXPECT_EQ(GetCell(c.row, 0, buffer, c.size), c.kind) << c.row << " size " << c.size;
    EXPECT_STREQ(buffer, c.buffer) << c.row << " size " << c.size;
  }
  float v = 0;
  EXPECT_EQ(GetCell(1, 0, &v, 4), WKS_NUMBER);
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(GetCell(1, 0, nullptr, 0), WKS_NUMBER);  // a kind query needs no buffer
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(GetCell(1, 0, nullptr, 4), 0);  // a buffer to write is needed
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].id, 10054);
}

TEST_F(CellStore, BlockArraysCoverMultiplesOfEightBlocks) {
  // A block covers 256 rows, so the last row, 1073741823, is in block 4194303. Rounded down to a
  // multiple of eight, its array starts at 4194296.
  ASSERT_EQ(Set(0x3FFFFFFF, 0, 1), 1);
  EXPECT_EQ(Column(0).firstBlock, 4194296);
  EXPECT_EQ(Column(0).lastBlock, 4194303);
  EXPECT_EQ(doc->pool.blocks, 1u);

  ASSERT_EQ(Set(2048, 1, 1), 1);
  EXPECT_EQ(Column(1).firstBlock, 8);
  EXPECT_EQ(Column(1).lastBlock, 15);
  // Row 0 lies before the array's first block, 8, so the array has to grow at the front and keep
  // block 8 reachable under its old index.
  ASSERT_EQ(Set(0, 1, 2), 1);
  EXPECT_EQ(Column(1).firstBlock, 0);
  EXPECT_EQ(Column(1).lastBlock, 15);
  EXPECT_NE(BlockOf(Column(1), 0), nullptr);
  EXPECT_NE(BlockOf(Column(1), 8), nullptr);
  EXPECT_EQ(Number(2048, 1), 1);
  EXPECT_EQ(Number(0, 1), 2);

  ASSERT_EQ(Set(5, 2, 1), 1);
  // Row 2000000 falls in block 7812, and the array ends at the last index of that group of eight,
  // 7815.
  ASSERT_EQ(Set(2000000, 2, 2), 1);
  EXPECT_EQ(Column(2).firstBlock, 0);
  EXPECT_EQ(Column(2).lastBlock, 7815);
  // Block 0 is freed, but firstBlock stays 0: clearing lowers the upper end of an array and
  // doesn't raise its lower end. Block 7812 still holds a cell, so the upper end stays too.
  ZapCol(2, 0, 1000000);
  EXPECT_EQ(BlockOf(Column(2), 0), nullptr);
  EXPECT_NE(BlockOf(Column(2), 7812), nullptr);
  EXPECT_EQ(Column(2).firstBlock, 0);
  EXPECT_EQ(Column(2).lastBlock, 7815);
  EXPECT_EQ(Number(2000000, 2), 2);

  ZapCol(2, 0, WKS_LASTROW);  // the last block goes: so does the array
  EXPECT_EQ(Column(2).blocks, nullptr);
  // Left are one block in column 0 and two in column 1.
  EXPECT_EQ(doc->pool.blocks, 3u);
}

TEST_F(CellStore, FillsInEitherDirectionKeepStorageProportionate) {
  const LONG n = 300000;  // 1,172 blocks
  // Descending rows make the array grow at its front again and again, the ascending rows below at
  // its back. Both must leave spare room in proportion to the slots, not to the number of growth
  // steps.
  for (LONG r = n - 1; r >= 0; --r) ASSERT_EQ(Set(r, 0, static_cast<float>(r)), 1);
  for (LONG r = 0; r < n; ++r) ASSERT_EQ(Set(r + 1000000, 1, static_cast<float>(r)), 1);
  for (int c = 0; c < 2; ++c) {
    const WksColumn &col = Column(c);
    uint32_t slots = static_cast<uint32_t>(col.lastBlock - col.firstBlock + 1);
    EXPECT_LE(col.capacity, 2 * slots + 8) << c;
    EXPECT_EQ(col.firstBlock % 8, 0) << c;
    EXPECT_EQ((col.lastBlock + 1) % 8, 0) << c;
  }
  EXPECT_EQ(Number(0, 0), 0);
  EXPECT_EQ(Number(n - 1, 0), n - 1);
  EXPECT_EQ(Number(1000000 + n - 1, 1), n - 1);
  // Trimming from the top gives storage back.
  ZapCol(1, 1000000 + 2048, WKS_LASTROW);
  const WksColumn &col = Column(1);
  // Row 1002047 is in block 3914, so the array shrinks to blocks 3904 to 3919. With 16 slots the
  // capacity may be 128 at most, after more than 1,172 slots before the trim.
  EXPECT_LE(col.capacity, 4 * static_cast<uint32_t>(col.lastBlock - col.firstBlock + 1) + 64);
  EXPECT_EQ(Number(1000000 + 2047, 1), 2047);
}

// An array that grew at its front (with room left in front of it), was
// trimmed from the top into smaller storage and then grows into that
// storage again: the slots it grows into hold no block, so no cell shows
// at two places.
TEST_F(CellStore, ATrimmedArrayGrowsAgainIntoEmptySlots) {
  auto row = [](int32_t block) { return static_cast<LONG>(block) << 8; };
  // These blocks make an array from 1000 to 1799, which is 800 slots.
  for (int32_t b : {1000, 1170, 1799}) ASSERT_EQ(Set(row(b), 0, static_cast<float>(b)), 1);
  ASSERT_EQ(Set(row(880), 0, 880), 1);  // 120 slots in front of 800
  ASSERT_EQ(Column(0).firstBlock, 880);
  ASSERT_GT(Column(0).blocks - Column(0).storage, 0) << "room in front of the slots";
  // Frees block 1799. The last block left is 1170, so the array now ends at 1175 and has 296
  // slots.
  ZapCol(0, row(1171), WKS_LASTROW);
  ASSERT_EQ(Column(0).lastBlock, 1175);
  ASSERT_LT(Column(0).capacity, 1000u) << "the storage shrank";
  // Block 1450 lies past the trimmed end, so the array grows to 1455 over slots it had given up.
  ASSERT_EQ(Set(row(1450) + 3, 0, 1450), 1);
  ASSERT_EQ(Column(0).lastBlock, 1455);
  // Every slot is looked at, not just the four in use: a pointer left behind by the move to
  // smaller storage would show up as an extra block.
  for (int32_t b = Column(0).firstBlock; b <= Column(0).lastBlock; ++b) {
    bool held = b == 880 || b == 1000 || b == 1170 || b == 1450;
    EXPECT_EQ(BlockOf(Column(0), b) != nullptr, held) << b;
  }
  EXPECT_EQ(doc->pool.blocks, 4u);
  LONG first = 0, last = 0;
  ASSERT_EQ(GetColExtents(0, &first, &last), 1);
  EXPECT_EQ(first, row(880));
  EXPECT_EQ(last, row(1450) + 3);
}

TEST_F(CellStore, ExtentsAfterClears) {
  // Cells are written row first, but Extents are column first: first column, first row, last
  // column, last row.
  struct Cell {
    LONG row, column;
  };
  struct Case {
    const char *what;
    std::vector<Cell> cells;
    Cell cleared;
    Extents after;
  } cases[] = {
      {"the only cell", {{4, 3}}, {4, 3}, kEmpty},
      {"a middle cell", {{0, 0}, {5, 5}, {10, 10}}, {5, 5}, {0, 0, 10, 10}},
      {"the top-left corner", {{0, 0}, {5, 5}, {10, 10}}, {0, 0}, {5, 5, 10, 10}},
      {"the bottom-right corner", {{0, 0}, {5, 5}, {10, 10}}, {10, 10}, {0, 0, 5, 5}},
      {"the top row, others stay", {{0, 3}, {0, 4}, {9, 4}}, {0, 3}, {4, 0, 4, 9}},
      {"the top row, a cell below stays", {{0, 3}, {0, 4}, {9, 3}}, {0, 3}, {3, 0, 4, 9}},
      {"far corners", {{0, 0}, {0x3FFFFFFF, 255}}, {0, 0}, {255, 0x3FFFFFFF, 255, 0x3FFFFFFF}},
      {"far corners, the other", {{0, 0}, {0x3FFFFFFF, 255}}, {0x3FFFFFFF, 255}, {0, 0, 0, 0}},
      {"a row, not on an edge column", {{0, 0}, {3, 1}, {6, 2}}, {3, 1}, {0, 0, 2, 6}},
  };
  // Rows and columns narrow separately. Clearing row 0, column 3 while column 4 still has row 0
  // keeps the first row at 0; the first column moves to 4 only if column 3 has no cell left, as
  // the two top row cases show.
  for (const Case &c : cases) {
    ClearDoc(doc);
    for (const Cell &cell : c.cells) ASSERT_EQ(Set(cell.row, cell.column, 1), 1);
    ASSERT_EQ(Clear(c.cleared.row, c.cleared.column), 1) << c.what;
    EXPECT_EQ(Used(), c.after) << c.what;
  }
}

TEST_F(CellStore, ClearBlockShrinksOnlyFromTheEdgesItTouches) {
  for (LONG r = 0; r < 10; ++r) ASSERT_EQ(Set(r, 0, 1), 1);
  ClearBlock(3, 0, 5, 0);  // a band inside: the extents stay wider than the cells
  EXPECT_EQ(Used(), (Extents{0, 0, 0, 9}));
  // The block starts on the first used row, so that edge moves to the next row with a cell. Rows 3
  // to 5 were emptied before, so it goes from 0 straight to 6.
  ClearBlock(0, 0, 2, 0);
  EXPECT_EQ(Used(), (Extents{0, 6, 0, 9}));
  // Row 20 is not the last used row, 9, so the edge is not searched and stays at 9, although row 7
  // now holds the last cell.
  ClearBlock(8, 0, 20, 0);  // ends beyond the edge: it does not touch it
  EXPECT_EQ(Used(), (Extents{0, 6, 0, 9}));
  ClearBlock(-1, 0, WKS_LASTROW, 255);  // whole columns, rows from -1
  EXPECT_EQ(Column(0).blocks, nullptr);
  EXPECT_EQ(GetColExtents(0, nullptr, nullptr), 0);
}

// Every column holds the first and the last row of the sheet, so every
// block array spans its whole column: clears at the edges narrow the
// extents and trim the arrays as in any other column.
TEST_F(CellStore, EdgeClearsOfColumnsSpanningTheSheet) {
  for (LONG c = 0; c < WKS_COLUMNS; ++c) {
    ASSERT_EQ(Set(0, c, 1), 1);
    ASSERT_EQ(Set(WKS_LASTROW, c, 2), 1);
  }
  // Only column A loses row 0. The first row stays because 255 other columns still have it, and
  // column A stays because of its last row.
  ClearBlock(0, 0, 0, 0);  // the other columns keep row 0
  EXPECT_EQ(Used(), (Extents{0, 0, 255, WKS_LASTROW}));
  LONG first = -1, last = -1;
  ASSERT_EQ(GetColExtents(0, &first, &last), 1);
  EXPECT_EQ(first, WKS_LASTROW);
  EXPECT_EQ(last, WKS_LASTROW);

  // The extents narrow on two sides at once: the first column goes to 1 as column A is empty, and
  // the last row falls from the end of the sheet to 0.
  ClearBlock(WKS_LASTROW, 0, WKS_LASTROW, 255);  // column A is empty now
  EXPECT_EQ(Used(), (Extents{1, 0, 255, 0}));
  EXPECT_EQ(Column(0).blocks, nullptr);
  EXPECT_EQ(Column(0).summary, nullptr);
  for (LONG c = 1; c < WKS_COLUMNS; ++c) {
    ASSERT_EQ(GetColExtents(c, &first, &last), 1) << c;
    EXPECT_EQ(last, 0) << c;
    // Only block 0 is left, so the array is cut back to its first eight slots.
    EXPECT_EQ(Column(c).lastBlock, 7) << c;
  }
  ASSERT_EQ(Set(WKS_LASTROW - 300, 9, 3), 1);  // the array grows again across the sheet
  ASSERT_EQ(GetColExtents(9, &first, &last), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, WKS_LASTROW - 300);

  ClearBlock(0, 0, WKS_LASTROW, 255);
  EXPECT_EQ(Used(), kEmpty);
  for (LONG c = 0; c < WKS_COLUMNS; ++c) EXPECT_EQ(Column(c).blocks, nullptr) << c;
}

TEST_F(CellStore, ModifiedFlag) {
  // The second and third cases differ only in the block: row 2 shares one with the number in row
  // 0, while row 5000, in block 19, has none. Both clears return 1, but only the first marks the
  // document. ZapCol and ClearBlock remove a cell and still leave the flag alone.
  struct Case {
    const char *what;
    std::function<void()> act;
    bool modified;
  } cases[] = {
      {"a number", [this] { Set(1, 1, 1); }, true},
      {"an empty cell in an existing block", [this] { Clear(2, 0); }, true},
      {"an empty cell with no block", [this] { EXPECT_EQ(Clear(5000, 0), 1); }, false},
      {"ZapCol", [] { ZapCol(0, 0, 10); }, false},
      {"ClearBlock", [] { ClearBlock(0, 0, 10, 0); }, false},
      {"CopyPartCol of a cell", [] { EXPECT_EQ(CopyPartCol(0, 3, 0, 10), 1); }, true},
      {"CopyPartCol from a column without cells", [] { EXPECT_EQ(CopyPartCol(9, 3, 0, 10), 1); }, false},
  };
  for (const Case &c : cases) {
    ClearDoc(doc);
    ASSERT_EQ(Set(0, 0, 1), 1);
    // Storing the starting cell set the flag, so it is taken off again before the action.
    doc->flags &= static_cast<WORD>(~kDocModified);
    c.act();
    EXPECT_EQ(Modified(), c.modified) << c.what;
  }
}

TEST_F(CellStore, CopyPartColPutsEachBlockInItsSlot) {
  // Every seventh row is filled, texts in odd rows and numbers in even ones, so blocks 0 to 2 hold
  // both kinds with gaps between.
  for (LONG r = 0; r < 700; r += 7) ASSERT_EQ(r % 2 ? SetText(r, 0, "t") : Set(r, 0, static_cast<float>(r)), 1);
  ASSERT_EQ(Set(5000, 1, 99), 1);  // the destination's array starts at block 16
  ASSERT_EQ(Column(1).firstBlock, 16);
  // The destination's array starts past all three copied blocks, so it must grow at the front
  // during the copy without losing the cell in row 5000.
  ASSERT_EQ(CopyPartCol(0, 1, 0, 699), 1);
  EXPECT_EQ(Column(1).firstBlock, 0);
  EXPECT_NE(BlockOf(Column(1), 0), BlockOf(Column(1), 1));
  EXPECT_NE(BlockOf(Column(1), 1), BlockOf(Column(1), 2));
  for (LONG r = 0; r < 700; ++r) {
    // The rows in between are compared too: a gap in the source must be a gap in the copy.
    ASSERT_EQ(GetCellType(r, 1), GetCellType(r, 0)) << r;
    if (GetCellType(r, 0) == WKS_NUMBER) {
      EXPECT_EQ(Number(r, 1), Number(r, 0));
    }
    if (GetCellType(r, 0) == WKS_TEXT) {
      EXPECT_EQ(Text(r, 1), "t");
    }
  }
  EXPECT_EQ(Number(5000, 1), 99);
  EXPECT_EQ(Used(), (Extents{0, 0, 1, 5000}));
}

TEST_F(CellStore, CopyPartColReplacesWhatTheDestinationHeld) {
  ASSERT_EQ(SetText(0, 0, "source"), 1);
  ASSERT_EQ(SetText(0, 1, "old"), 1);
  ASSERT_EQ(Set(1, 0, 3), 1);
  ASSERT_EQ(SetText(1, 1, "old too"), 1);
  // Covers a text over a text and a number over a text; in both the destination's old text has to
  // be freed.
  ASSERT_EQ(CopyPartCol(0, 1, 0, 1), 1);
  EXPECT_EQ(Text(0, 1), "source");
  EXPECT_EQ(GetCellType(1, 1), WKS_NUMBER);
  EXPECT_EQ(Number(1, 1), 3);
  EXPECT_EQ(doc->texts.live, 2u);  // "source" twice; the old texts were freed

  ASSERT_EQ(CopyPartCol(0, 0, 0, 1), 1);  // onto itself: nothing changes
  EXPECT_EQ(Text(0, 0), "source");
  EXPECT_EQ(doc->texts.live, 2u);
}

TEST_F(CellStore, CopyPartColOfNothingLeavesTheExtents) {
  ASSERT_EQ(Set(600, 0, 1), 1);
  // Leaves column 0 with an allocated block but no cell. The copy must go by cells, not blocks, or
  // it would give column 5 an array and widen the extents for nothing.
  ASSERT_EQ(Clear(600, 0), 1);  // the block stays, the document is empty
  ASSERT_EQ(Used(), kEmpty);
  doc->flags = 0;
  EXPECT_EQ(CopyPartCol(0, 5, 0, 1000), 1);
  EXPECT_EQ(Used(), kEmpty);
  EXPECT_FALSE(Modified());
  EXPECT_EQ(Column(5).blocks, nullptr);
}

TEST_F(CellStore, ClearDocKeepsFormatsAndWidths) {
  // Format and width belong to the column and not to its cells, so unlike the texts, blocks, path
  // and flag they must come through ClearDoc unchanged.
  Column(4).format = 0x8002;
  Column(4).width = 0x80 | 12;
  ASSERT_EQ(SetText(10, 4, "x"), 1);
  ASSERT_EQ(Set(100000, 7, 1), 1);
  strcpy(doc->path, "/tmp/sheet.slk");
  ClearDoc(doc);
  EXPECT_EQ(Used(), kEmpty);
  EXPECT_FALSE(Modified());
  EXPECT_STREQ(doc->path, "");
  EXPECT_EQ(Column(4).format, 0x8002);
  EXPECT_EQ(Column(4).width, 0x80 | 12);
  EXPECT_EQ(Column(7).blocks, nullptr);
  EXPECT_EQ(doc->pool.blocks, 0u);
  EXPECT_EQ(doc->texts.live, 0u);
  EXPECT_EQ(GetCellType(10, 4), WKS_EMPTY);
}

TEST_F(CellStore, GetColExtentsFindsTheFirstAndLastCells) {
  LONG first = -5, last = -5;
  EXPECT_EQ(GetColExtents(3, &first, &last), 0);
  // A column without cells leaves the caller's variables untouched, so the return value has to be
  // checked before they are used.
  EXPECT_EQ(first, -5);
  ASSERT_EQ(SetText(700, 3, "a"), 1);
  ASSERT_EQ(Set(0x3FFFFFFE, 3, 1), 1);
  ASSERT_EQ(Set(2, 3, 1), 1);
  EXPECT_EQ(GetColExtents(3, &first, &last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 0x3FFFFFFE);
  // Block 0 remains but is empty now, so the search must go on past it to row 700 in block 2.
  ASSERT_EQ(Clear(2, 3), 1);
  EXPECT_EQ(GetColExtents(3, &first, &last), 1);
  EXPECT_EQ(first, 700);
}

TEST_F(CellStore, AKindOtherThanTheThreeIsRefused) {
  ASSERT_EQ(SetText(0, 0, "keep"), 1);
  doc->flags = 0;
  float one = 1;
  // The kind is checked before the old cell is touched: each refusal reports one message and
  // leaves both the text and the flag as they were.
  for (int kind : {0, 4, -1, 255}) EXPECT_EQ(SetCell(0, 0, &one, kind), 0) << kind;
  EXPECT_EQ(Text(0, 0), "keep");
  EXPECT_FALSE(Modified());
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0xA001);
  EXPECT_EQ(texts[0].id, 10055);
  EXPECT_EQ(texts[0].text, "Internal Error!\nSetCell: Invalid cell type\r\n");
  // A number or a text needs a value; a null pointer is refused, and the old text stays.
  EXPECT_EQ(SetCell(0, 0, nullptr, WKS_NUMBER), 0);
  EXPECT_EQ(SetCell(0, 0, nullptr, WKS_TEXT), 0);
  EXPECT_EQ(Text(0, 0), "keep");
}

TEST_F(CellStore, WithoutACurrentDocumentNothingIsStored) {
  // Takes away the document the fixture made current, so SetCell and GetCell have nothing to work
  // on. Each returns 0 and reports one message.
  PopWksDoc();
  ASSERT_EQ(gWks.currentDoc, nullptr);
  float v = 1;
  EXPECT_EQ(SetCell(0, 0, &v, WKS_NUMBER), 0);
  EXPECT_EQ(GetCell(0, 0, &v, 4), 0);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 2u);
  for (const auto &r : texts) {
    EXPECT_EQ(r.flags & ~ZRMSG_TEXT, 0xA001);
    EXPECT_EQ(r.id, 10054);
    EXPECT_EQ(r.sourceModule, "wksio");
  }
  // Makes the document current again, as it was when the test began.
  PushWksDoc(doc);
}

}  // namespace
