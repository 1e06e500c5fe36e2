// What the drawing-text filter sends through the frame: the records with
// their positions, from a file and from memory.

#include <string.h>

#include <string>
#include <vector>

#include "import_fixture.h"

namespace zritest {
namespace {

using TypeList = std::vector<DWORD>;

TEST_F(ImportTest, ADrawingBecomesItsRecordsWithTheirPositions) {
  std::string path = Write("plan.zrt", kDrawing);
  ASSERT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE);
  ASSERT_EQ(Types(), (TypeList{ZRI_BEGIN, ZRI_POLYLINE, ZRI_RECTANGLE, ZRI_TEXT, ZRI_END}));
  const std::string drawing = kDrawing;
  auto after = [&](const char *line) { return static_cast<DWORD>(drawing.find(line) + strlen(line) + 1); };
  EXPECT_EQ(records[0].position, 0u);
  EXPECT_EQ(records[1].position, after("line 0 0 10 0 10 10 0 10 0 0"));
  EXPECT_EQ(records[1].points, (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}));
  EXPECT_EQ(records[1].color.red, 255);
  EXPECT_EQ(records[2].points, (std::vector<double>{1, 9, 9, 1}));
  EXPECT_EQ(records[3].text, "Plan A");
  EXPECT_EQ(records[3].color.blue, 255);
  EXPECT_EQ(records[3].color.red, 0);
  EXPECT_EQ(records[4].position, static_cast<DWORD>(drawing.size()));
  EXPECT_NE(context, nullptr);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(ImportTest, TheScaleOptionScalesEveryCoordinate) {
  std::string path = Write("plan.zrt", kDrawing);
  ASSERT_EQ(Import(ZRIF_IMPORT, path, "Scale=2.5"), ZRIR_DONE);
  EXPECT_EQ(records[2].points, (std::vector<double>{2.5, 22.5, 22.5, 2.5}));
  EXPECT_EQ(records[3].points, (std::vector<double>{5, 12.5, 3.75}));
  // From the profile when the options string does not say.
  records.clear();
  host.SetProfile("Options,ZRITXT", "Scale", "0.5");
  ASSERT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE);
  EXPECT_EQ(records[2].points, (std::vector<double>{0.5, 4.5, 4.5, 0.5}));
  // A scale that overflows a coordinate is a format error of that line.
  records.clear();
  std::string big = Write("big.zrt", "ZRTEXT 1\nline 0 0 1e300 1\n");
  EXPECT_EQ(Import(ZRIF_IMPORT, big, "Scale=1e10"), ZRIE_FORMAT);
  EXPECT_EQ(Types(), TypeList{ZRI_BEGIN});
}

TEST_F(ImportTest, AnEmptyDrawingSendsBeginAndEnd) {
  EXPECT_EQ(Import(ZRIF_IMPORT, Write("blank.zrt", "ZRTEXT 1\n\n# nothing\n")), ZRIR_DONE);
  EXPECT_EQ(Types(), (TypeList{ZRI_BEGIN, ZRI_END}));
}

TEST_F(ImportTest, AMemoryImportReadsTheBlockAndNeverTheFile) {
  std::string bytes = kDrawing;
  std::string missing = dir / "not-there.zrt";
  ASSERT_EQ(ImportMemory(ZRIF_PRECHECK | ZRIF_IMPORT, missing, &bytes), ZRIR_DONE);
  EXPECT_EQ(Types(), (TypeList{ZRI_BEGIN, ZRI_POLYLINE, ZRI_RECTANGLE, ZRI_TEXT, ZRI_END}));
  EXPECT_EQ(records.back().position, static_cast<DWORD>(bytes.size()));
  // A block that stops at a zero byte ends the text there.
  records.clear();
  std::string cut = std::string("ZRTEXT 1\nline 0 0 1 1\n") + '\0' + "line 5 5 6 6\n";
  ASSERT_EQ(ImportMemory(ZRIF_IMPORT, missing, &cut), ZRIR_DONE);
  EXPECT_EQ(Types(), (TypeList{ZRI_BEGIN, ZRI_POLYLINE, ZRI_END}));
  // An empty block is an empty source, not the file.
  records.clear();
  std::string none;
  EXPECT_EQ(ImportMemory(ZRIF_PRECHECK, missing, &none), ZRIR_PRECHECKFAILED);
}

TEST_F(ImportTest, AMemoryImportWithoutABlockReadsTheNamedFile) {
  std::string path = Write("plan.zrt", kDrawing);
  ASSERT_EQ(ImportMemory(ZRIF_IMPORT, path, nullptr), ZRIR_DONE);
  EXPECT_EQ(Types().size(), 5u);
  records.clear();
  // No file either: the import reports that it cannot open it.
  EXPECT_EQ(ImportMemory(ZRIF_IMPORT, dir / "gone.zrt", nullptr), ZRIE_OPEN);
  EXPECT_EQ(Heard(), std::vector<UINT>{ZRIE_OPEN});
}

TEST_F(ImportTest, ARequestWithoutATableRunsWithoutHostServices) {
  std::string path = Write("plan.zrt", kDrawing);
  ZRI_REQUEST request{ZRIF_IMPORT | ZRIF_STATUS, path.c_str(), nullptr, 0, nullptr};
  EXPECT_EQ(table.importFile(instance, &request), ZRIR_DONE);
  EXPECT_TRUE(records.empty());
}

TEST_F(ImportTest, LinesTooLongOrNotText) {
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"a line of 255 characters", "ZRTEXT 1\n# " + std::string(253, 'x') + "\n"},
      {"an unknown command", "ZRTEXT 1\ncircle 1 2 3\n"},
      {"a text too long", "ZRTEXT 1\ntext 0 0 1 " + std::string(80, 't') + "\n"},
      {"too many points", "ZRTEXT 1\nline" +
                              [] {
                                std::string s;
                                for (int i = 0; i < 65; ++i) s += " 1 2";
                                return s;
                              }() +
                              "\n"},
      {"a zero byte in a text", std::string("ZRTEXT 1\ntext 0 0 1 a") + '\0' + "b\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    records.clear();
    host.Clear();
    EXPECT_EQ(Import(ZRIF_IMPORT, Write("case.zrt", c.bytes)), ZRIE_FORMAT);
    EXPECT_EQ(Types(), TypeList{ZRI_BEGIN});
  }
  // 254 characters and the line feed still fit.
  records.clear();
  EXPECT_EQ(Import(ZRIF_IMPORT, Write("fits.zrt", "ZRTEXT 1\n# " + std::string(252, 'x') + "\n")), ZRIR_DONE);
}

}  // namespace
}  // namespace zritest
