// The options dialog answered by the scripted user: Cancel, Default Pens
// and File Info.

#include <gtest/gtest.h>

#include "vcthost.h"

using namespace vcttest;

namespace {

constexpr WORD kWithOptions = ZRIF_IMPORT | ZRIF_OPTIONS;
const std::string kDrawing = "SP 3\nMA 0 0\nPA 1 1\n";

TEST(VctDialogs, CancelWritesNothing) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  ZrTestScriptDialog("VCTOPTIONSDLG");
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(vct.ImportMemory(kDrawing, kWithOptions, "Pen2=1;1;1;0;0;0"), ZRIR_OPTIONSCANCELLED);
  EXPECT_TRUE(vct.records.empty());
  EXPECT_EQ(vct.Setting("Pen2"), "");
}

TEST(VctDialogs, DefaultPensAndFileInfo) {
  VctHost vct;
  ASSERT_TRUE(vct.ok());
  vct.Set("Pen3", "1;2;3;0;0.1;0");
  ZrTestScriptDialog("VCTOPTIONSDLG");
  ZrTestScriptClick(100);
  ZrTestScriptClick(102);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(vct.ImportMemory(kDrawing, kWithOptions), 1);
  EXPECT_EQ(vct.Setting("Pen3"), "");
  ASSERT_EQ(vct.records.size(), 3u);
  EXPECT_EQ(BuiltinPenNumber(vct.records[1].line), 3);
  // After File Info the begin record carries the extents, and the import
  // starts from a fresh interpreter.
  EXPECT_TRUE(vct.records[0].hasExtents);
  EXPECT_EQ(vct.records[0].extents.left, 0);
  EXPECT_EQ(vct.records[0].extents.top, 1);
  EXPECT_EQ(vct.records[1].points, (std::vector<double>{0, 0, 1, 1}));
}

}  // namespace
