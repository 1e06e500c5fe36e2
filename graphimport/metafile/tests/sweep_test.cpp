// Every allocation and open of a metafile import, failed in turn: the
// import fails with its report (an open that fails with the result that
// says the file did not open), leaves nothing behind, and the next import
// sends every record.

#include <string.h>

#include <vector>

#include "importsweep.h"
#include "wmftest.h"

namespace wmftest {
namespace {

using SweepTest = WmfTest;

// The result, the record types and the reports of one import.
std::string Seen(WmfTest &t, int result) {
  std::string seen = "result " + std::to_string(result) + "\nrecords";
  for (const wmftest::Seen &s : t.records) seen += " " + std::to_string(s.type);
  return seen + "\n" + zrtest::ReportLines(t.host);
}

// Objects of every kind (a pattern brush's bitmap, a palette's entries),
// saved states, a polygon set and a bitmap.
std::string EveryBlock() {
  std::string table = std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  std::string dib = Dib(8, 8, 1, table, std::string(32, '\x55'));
  return Metafile({Rec(0x02FA, {0, 1, 0}, Colorref(1, 2, 3)), Rec(0x0142, {3, 0}, dib),
                   Rec(0x00F7, {0x300, 2}, std::string(8, 'x')), Rec(0x06FF, {0, 6, 0, 0, 0, 0, 0, 1, 2, 3, 4}),
                   Rec(0x012D, {0}), Rec(0x012D, {1}), Rec(0x001E, {}), Rec(0x001E, {}),
                   Rec(0x0538, {2, 3, 3}, Points({{1, 1}, {5, 1}, {5, 5}, {2, 2}, {4, 2}, {4, 4}})), Rec(0x0127, {-1}),
                   Rec(0x0B41, {0x20, 0xCC, 8, 8, 0, 0, 8, 8, 0, 0}, dib),
                   Rec(0x0521, {2}, std::string("ab") + Points({{5, 6}})), Rec(0x01F0, {1}), Rec(0x0127, {-1})});
}

TEST_F(SweepTest, EveryFailedCallOfAFileImportIsReportedAndTheNextImportWorks) {
  zrtest::TempDir dir;
  for (const std::string &path : {dir.Write("every.wmf", EveryBlock()), Fixture("bitmaps.wmf"), Fixture("palettes.wmf"),
                                  Fixture("shapes-placeable.wmf"), Fixture("shapes-clipboard.clp")}) {
    SCOPED_TRACE(path);
    int runs =
        zrtest::SweepGraphicsImport([&] { return Seen(*this, ImportFile(path, ZRIF_PRECHECK | ZRIF_IMPORT)); }, 0);
    EXPECT_GE(runs, 8) << "the opens, the context and the import's buffers";
  }
}

TEST_F(SweepTest, EveryFailedCallOfAMemoryImportIsReportedAndTheNextImportWorks) {
  const std::string bytes = EveryBlock();
  int runs =
      zrtest::SweepGraphicsImport([&] { return Seen(*this, ImportBytes(bytes, ZRIF_PRECHECK | ZRIF_IMPORT)); }, 0);
  EXPECT_GE(runs, 5);
}

// A buffer of the import that cannot be had, when the heap hands out the
// others with what was there before: the import fails with its report and
// lets go only of what it made.
TEST_F(SweepTest, AFailedBufferLeavesNothingToLetGo) {
  const std::string bytes = EveryBlock();
  for (int failing = 0; failing < 5; ++failing) {
    SCOPED_TRACE(failing);
    // Blocks of every small size, filled with what no pointer is, given back.
    std::vector<void *> blocks;
    for (SIZE_T size = 8; size <= 4096; size += 8) {
      void *b = HeapAlloc(GetProcessHeap(), 0, size);
      ASSERT_NE(b, nullptr);
      memset(b, 0xA5, size);
      blocks.push_back(b);
    }
    for (void *b : blocks) HeapFree(GetProcessHeap(), 0, b);
    const int before = ZrTestLiveBlocks(ZRTEST_FAIL_HEAP);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, failing, 1);
    EXPECT_EQ(ImportBytes(bytes), ZRIE_GLOBALMEMORY);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    EXPECT_EQ(Heard(), std::vector<UINT>{ZRIE_GLOBALMEMORY});
    EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_HEAP), before);
    host.Clear();
  }
}

}  // namespace
}  // namespace wmftest
