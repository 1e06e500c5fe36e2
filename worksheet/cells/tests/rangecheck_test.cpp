// Range errors and exhausted memory in the cell store.

#include <string.h>

#include "cells/blockpool.h"
#include "cells/textstore.h"
#include "tests/unit.h"

namespace {

using StoreErrors = UnitSheet;

struct RangeCase {
  const char *what;
  std::function<int()> call;  // the result of the operation (0 when it has none)
  UINT id;                    // without "bug"
  const char *internalText;   // without "bug"
  const char *bugText;        // with "bug": a diagnostic
};

std::vector<RangeCase> RangeCases() {
  static float one = 1;
  static char buffer[16];
  auto set = [](LONG r, LONG c) { return [=] { return SetCell(r, c, &one, WKS_NUMBER); }; };
  auto get = [](LONG r, LONG c) { return [=] { return GetCell(r, c, buffer, sizeof buffer); }; };
  const char *setColumn = "SetCell: Invalid column\r\n";
  return {
      {"SetCell column 256", set(0, 256), 10055, "Internal Error!\nSetCell: Invalid column\r\n", setColumn},
      {"SetCell column -1", set(0, -1), 10055, "Internal Error!\nSetCell: Invalid column\r\n", setColumn},
      {"SetCell row 0x40000000", set(0x40000000, 0), 10054, "Internal Error!", "SetCell: Invalid row\r\n"},
      {"SetCell row -1", set(-1, 0), 10054, "Internal Error!", "SetCell: Invalid row\r\n"},
      {"GetCell column 256", get(0, 256), 10054, "Internal Error!", "   GetCell: Invalid column\r\n"},
      {"GetCell row -1", get(-1, 3), 10054, "Internal Error!", "   GetCell: Invalid row\r\n"},
      {"GetCell row 0x40000000", get(0x40000000, 3), 10054, "Internal Error!", "   GetCell: Invalid row\r\n"},
      {"GetColExtents column -1", [] { return GetColExtents(-1, nullptr, nullptr); }, 10054, "Internal Error!",
       "   GetColExtents: Invalid column\r\n"},
      {"ZapCol column 256", [] { return ZapCol(256, 0, 10), 0; }, 10054, "Internal Error!",
       "   ZapCol: Invalid column\r\n"},
      {"CopyPartCol destination 256", [] { return CopyPartCol(0, 256, 0, 10); }, 10054, "Internal Error!",
       "   CopyPartCol: Invalid column\r\n"},
      {"CopyPartCol source -1", [] { return CopyPartCol(-1, 2, 0, 10); }, 10054, "Internal Error!",
       "   CopyPartCol: Invalid column\r\n"},
  };
}

TEST_F(StoreErrors, OutOfRangeCellsFailAndChangeNothing) {
  ASSERT_EQ(Set(0, 0, 1), 1);
  for (bool bug : {false, true}) {
    host.SetProfile("Worksheet", "bug", bug ? "1" : "0");
    for (const RangeCase &c : RangeCases()) {
      doc->flags = 0;
      host.Clear();
      EXPECT_EQ(c.call(), 0) << c.what;
      EXPECT_EQ(Used(), (Extents{0, 0, 0, 0})) << c.what;
      EXPECT_FALSE(Modified()) << c.what;
      auto texts = host.Texts();
      ASSERT_EQ(texts.size(), 1u) << c.what;
      EXPECT_EQ(texts[0].sourceModule, "wksio") << c.what;
      EXPECT_GT(texts[0].line, 0) << c.what;
      if (bug) {
        EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0x8003) << c.what;
        EXPECT_EQ(texts[0].id, 0) << c.what;
        EXPECT_EQ(texts[0].text, c.bugText) << c.what;
      } else {
        EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0xA001) << c.what;
        EXPECT_EQ(texts[0].id, c.id) << c.what;
        EXPECT_EQ(texts[0].text, c.internalText) << c.what;
      }
    }
  }
  EXPECT_EQ(Number(0, 0), 1);
}

TEST_F(StoreErrors, ABlockThatCannotBeMadeLeavesTheColumnAsItWas) {
  WksFailAllocations(0, 1);  // the block
  EXPECT_EQ(Set(10, 0, 1), 0);
  EXPECT_EQ(Column(0).blocks, nullptr);
  EXPECT_EQ(Used(), kEmpty);
  EXPECT_FALSE(Modified());
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, 0xA001);
  EXPECT_EQ(texts[0].id, 10069);
  EXPECT_EQ(texts[0].text, "Out of global memory");
}

TEST_F(StoreErrors, AnArrayThatCannotGrowLeavesTheColumnAsItWas) {
  ASSERT_EQ(Set(10, 0, 1), 1);
  host.Clear();
  doc->flags = 0;
  WksFailAllocations(1, 1);  // the block succeeds, the array does not
  EXPECT_EQ(Set(100000, 0, 2), 0);
  EXPECT_EQ(Column(0).firstBlock, 0);
  EXPECT_EQ(Column(0).lastBlock, 7);
  EXPECT_EQ(doc->pool.blocks, 1u);  // the block taken was given back
  EXPECT_EQ(Used(), (Extents{0, 10, 0, 10}));
  EXPECT_FALSE(Modified());
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 10053);
  EXPECT_EQ(texts[0].text, "Insufficient memory:  ExpandBlockHandles");
  EXPECT_EQ(Set(100000, 0, 2), 1);
}

TEST_F(StoreErrors, ATextThatCannotBeCopiedLeavesTheOldCell) {
  ASSERT_EQ(Set(3, 3, 4.5f), 1);
  for (int skip : {0, 1}) {  // the text table, then the copy
    ClearDoc(doc);
    ASSERT_EQ(Set(3, 3, 4.5f), 1);
    TextClear(doc->texts);
    doc->flags = 0;
    host.Clear();
    WksFailAllocations(skip, 1);
    EXPECT_EQ(SetText(3, 3, "new"), 0) << skip;
    EXPECT_EQ(Number(3, 3), 4.5f) << skip;
    EXPECT_FALSE(Modified());
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0].id, 10069);
  }
}

TEST_F(StoreErrors, ACopyThatRunsOutOfMemoryKeepsWhatItCopied) {
  for (LONG r = 0; r < 3 * 256; r += 128) ASSERT_EQ(Set(r, 0, static_cast<float>(r)), 1);
  host.Clear();
  WksFailAllocations(2, 1);  // the first block and the array; then the second block fails
  EXPECT_EQ(CopyPartCol(0, 1, 0, 3 * 256 - 1), 0);
  EXPECT_EQ(Number(0, 1), 0);
  EXPECT_EQ(Number(128, 1), 128);
  EXPECT_EQ(GetCellType(256, 1), WKS_EMPTY);
  EXPECT_EQ(Used().c2, 1);
  EXPECT_TRUE(Modified());
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 10053);
  EXPECT_EQ(texts[0].text, "Insufficient memory:  CopyPartCol");
}

TEST_F(StoreErrors, ATextCellWithoutItsTextIsPassedOver) {
  for (LONG r = 0; r < 3 * 256; r += 256) ASSERT_EQ(SetText(r, 0, "t"), 1);
  CellBlock *middle = BlockOf(Column(0), 1);
  ASSERT_NE(middle, nullptr);
  middle->values[0] = 12345;  // names no text
  host.Clear();
  ZapCol(0, 0, 3 * 256 - 1);
  EXPECT_EQ(Column(0).blocks, nullptr);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 10054);
  EXPECT_EQ(doc->texts.live, 1u);  // the lost one; the others were freed
}

}  // namespace
