// The plot-file interpreter through the loaded filter: the generator's
// scripts in both variants, from a file and from memory, and the edge
// cases of reading, errors, cancel and memory.

#include <dirent.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include "vcthost.h"

using namespace vcttest;

namespace {

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  DIR *dir = opendir(FixturePath("").c_str());
  if (dir == nullptr) return names;
  while (dirent *e = readdir(dir)) {
    std::string n = e->d_name;
    if (n.size() > 9 && n.compare(n.size() - 9, 9, ".expected") == 0) names.push_back(n.substr(0, n.size() - 9));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

std::string Binary(const std::string &commands) { return "102758" + std::string(250, 'h') + commands; }

std::string Float(float v) {
  std::string s(4, '\0');
  memcpy(s.data(), &v, 4);
  return s;
}

std::string Repeat(const std::string &s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

std::string Op(int op, std::initializer_list<float> values) {
  std::string s(1, static_cast<char>(op));
  for (float v : values) s += Float(v);
  return s;
}

class PlotFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vct.ok()); }
  VctHost vct;
};

// Each script of the generator gives the records it predicts, in both
// variants, from the file and from memory alike.
TEST_F(PlotFile, GeneratorScriptsGiveTheirRecords) {
  std::vector<std::string> names = FixtureNames();
  ASSERT_GE(names.size(), 20u);
  int binaries = 0;
  for (const std::string &name : names) {
    std::string expected = zrtest::ReadFile(FixturePath(name + ".expected"));
    for (const char *variant : {".txt.vct", ".bin.vct"}) {
      std::string path = FixturePath(name + variant);
      if (!Exists(path)) continue;
      binaries += strcmp(variant, ".bin.vct") == 0;
      SCOPED_TRACE(name + variant);
      int result = vct.Import(path);
      ExpectSameRecords(expected, vct.Describe(result));
      std::vector<Seen> fromFile = vct.records;
      result = vct.ImportMemory(zrtest::ReadFile(path));
      ExpectSameRecords(expected, vct.Describe(result));
      ASSERT_EQ(vct.records.size(), fromFile.size());
      for (size_t i = 0; i < fromFile.size(); ++i) EXPECT_EQ(vct.records[i].position, fromFile[i].position);
    }
  }
  EXPECT_GE(binaries, 10);
}

// The committed fixtures are what the generator writes now.
TEST_F(PlotFile, FixturesAreFresh) {
  std::string out;
  std::string fresh = vct.dir.path() + "/fresh";
  ASSERT_EQ(zrtest::RunCommand("/usr/bin/python3 " + std::string(ZRTEST_SOURCE_DIR) +
                                   "/graphimport/vectrine/tests/plotgen.py " + fresh,
                               &out),
            0)
      << out;
  std::string listing;
  ASSERT_EQ(zrtest::RunCommand("diff -r " + fresh + " " + FixturePath(""), &listing), 0)
      << "rerun plotgen.py tests/fixtures:\n"
      << listing;
}

TEST_F(PlotFile, RecordFields) {
  ASSERT_EQ(vct.ImportMemory("SP 5\nPS 1 2 3 0 \"abc\"\nMA 0 0\nPA 1 1\n"), 1);
  ASSERT_EQ(vct.records.size(), 4u);
  const Seen &t = vct.records[1];
  EXPECT_EQ(t.type, static_cast<DWORD>(ZRI_TEXT));
  EXPECT_EQ(t.mask, ZRI_FILLVALID);
  EXPECT_EQ(t.alignment, 0x0102);
  EXPECT_EQ(t.style, 0x104);
  EXPECT_EQ(t.pitchFamily, 0x22);
  EXPECT_EQ(t.widthFactor, 1.0);
  EXPECT_EQ(t.fill.fill.red, 255);
  EXPECT_EQ(t.fill.backgroundMode, static_cast<DWORD>(ZRI_BK_TRANSPARENT));
  EXPECT_EQ(t.fill.kind, static_cast<DWORD>(ZRI_FILL_SOLID));
  const Seen &p = vct.records[2];
  EXPECT_EQ(p.mask, ZRI_LINEVALID);
  EXPECT_EQ(p.line.color.red, 255);
  EXPECT_EQ(p.line.style, 0);
  EXPECT_FALSE(vct.records[0].hasExtents);
  // A set's name of 255 characters: the face "ZR " and the name, cut to fit.
  std::string name(255, 'n');
  ASSERT_EQ(vct.ImportMemory("SS \"a:b\\" + name + "\"\nPS 0 0 1 0 \"" + std::string(300, 't') + "\"\n"), 1);
  ASSERT_EQ(vct.records.size(), 3u);
  EXPECT_EQ(vct.records[1].face, "ZR " + std::string(76, 'N'));
  EXPECT_EQ(vct.records[1].text.size(), 254u - 12);  // the line holds 254 characters
  std::string binary = Binary(Op(6, {}) + std::string(1, '\xFF') + name + Op(4, {0, 0, 1, 0}) + std::string(1, '\xFF') +
                              std::string(255, 'u'));
  ASSERT_EQ(vct.ImportMemory(binary), 1);
  ASSERT_EQ(vct.records.size(), 3u);
  EXPECT_EQ(vct.records[1].face, "ZR " + std::string(76, 'N'));
  EXPECT_EQ(vct.records[1].text, std::string(255, 'u'));
}

struct EdgeCase {
  const char *what;
  std::string bytes;
  int result;
  std::vector<DWORD> types;
  std::vector<UINT> heard;
};

TEST_F(PlotFile, EdgeCases) {
  const DWORD B = ZRI_BEGIN, E = ZRI_END, P = ZRI_POLYLINE;
  const EdgeCase cases[] = {
      {"header only", Binary(""), 1, {B, E}, {}},
      {"shorter than its header", Binary("").substr(0, 100), ZRIE_FORMAT, {}, {ZRIE_FORMAT}},
      {"five bytes are text", "FL 1", 1, {B, E}, {}},
      {"a line of four characters needs its operands", "MA 0", ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"empty", "", 1, {B, E}, {}},
      {"unknown opcode", Binary(Op(9, {})), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"opcode 0", Binary(std::string(1, '\0')), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"short command", Binary(Op(2, {1})), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"short text",
       Binary(Op(6, {}) + "\x05"
                          "ab"),
       ZRIE_FORMAT,
       {B},
       {ZRIE_FORMAT}},
      {"error after a binary run",
       Binary(Op(2, {0, 0}) + Op(1, {1, 1}) + Op(9, {})),
       ZRIE_FORMAT,
       {B, P},
       {ZRIE_FORMAT}},
      {"NaN", Binary(Op(1, {__builtin_nanf(""), 0})), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"infinity", Binary(Op(2, {0, __builtin_inff()})), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"overflowing transform", Binary(Repeat(Op(5, {3e38f, 1}), 9) + Op(1, {1, 1})), ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"text overflow", "MA 1e308 0\nTR 1e308 0\nPA 1e308 0\n", ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"a first field of one letter", "M 0 0\n", ZRIE_FORMAT, {B}, {ZRIE_FORMAT}},
      {"leading separators", " ,\tMA 0 0\nPA 1 1\n", 1, {B, P, E}, {}},
      {"non-numeric operands read as 0", "MA x y\nPA 1 z\n", 1, {B, P, E}, {}},
  };
  for (const EdgeCase &c : cases) {
    SCOPED_TRACE(c.what);
    vct.host.Clear();
    int result = vct.ImportMemory(c.bytes);
    EXPECT_EQ(result, c.result);
    std::vector<DWORD> types;
    for (const Seen &s : vct.records) types.push_back(s.type);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(vct.Heard(), c.heard);
    // The same from a file.
    std::string path = vct.dir.Write("edge.vct", c.bytes);
    vct.host.Clear();
    EXPECT_EQ(vct.Import(path), c.result);
  }
}

// A format error in the text variant names its line.
TEST_F(PlotFile, FormatErrorNamesTheLine) {
  const struct {
    const char *text;
    const char *line;
  } cases[] = {
      {"MA 0 0\nFL 0\nQQ 1\n", " Line 3"},
      // The move that ends a run is read twice, its line counted once.
      {"MA 0 0\nPA 1 1\nMA 2 2\nQQ 1\n", " Line 4"},
      {"MA 0 0\nPA 1 1\nMA 2 2\nPA 3 3\nSP 1\nQQ 1\n", " Line 6"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    vct.host.Clear();
    std::string path = vct.dir.Write("bad.vct", c.text);
    EXPECT_EQ(vct.Import(path), ZRIE_FORMAT);
    std::vector<zrtest::Report> texts;
    for (const zrtest::Report &r : vct.host.Texts())
      if (r.id == ZRIE_FORMAT) texts.push_back(r);
    ASSERT_EQ(texts.size(), 1u);
    const std::string &text = texts[0].text;
    EXPECT_EQ(text.substr(text.size() - strlen(c.line)), c.line) << text;
  }
}

TEST_F(PlotFile, PrecheckAndResults) {
  EXPECT_EQ(vct.ImportMemory(Binary(""), ZRIF_PRECHECK | ZRIF_IMPORT), ZRIR_PRECHECKFAILED);
  EXPECT_TRUE(vct.records.empty());
  EXPECT_EQ(vct.ImportMemory("MA 1 1\nMA 2 2\n", ZRIF_PRECHECK), ZRIR_PRECHECKFAILED);
  EXPECT_EQ(vct.ImportMemory("MA 1 1\nPA 2 2\n", ZRIF_PRECHECK), 1);
  // The pre-check leaves the import a fresh interpreter.
  ASSERT_EQ(vct.ImportMemory("SP 3\nTR 5 5\nMA 0 0\nPA 1 1\n", ZRIF_PRECHECK | ZRIF_IMPORT), 1);
  ASSERT_EQ(vct.records.size(), 3u);
  EXPECT_EQ(vct.records[1].points, (std::vector<double>{5, 5, 6, 6}));
  EXPECT_EQ(BuiltinPenNumber(vct.records[1].line), 3);
  // Sink 0.
  vct.onRecord = [](const ZRI_RECORD &r) { return r.head.type == ZRI_POLYLINE ? 0 : 1; };
  EXPECT_EQ(vct.ImportMemory("MA 0 0\nPA 1 1\nMA 2 2\nPA 3 3\n"), ZRIR_SINKSTOP);
  EXPECT_EQ(vct.records.size(), 2u);
}

TEST_F(PlotFile, CancelInTheStatusDialogEndsWithoutTheEnd) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "MA 0 0\nPA " + std::to_string(i) + " 1\n";
  int polylines = 0;
  vct.onRecord = [&](const ZRI_RECORD &r) {
    if (r.head.type == ZRI_POLYLINE && ++polylines == 3)
      ZrTestClick(GetDlgItem(FindWindow(nullptr, "Import Status"), IDCANCEL));
    return 1;
  };
  EXPECT_EQ(vct.ImportMemory(text, ZRIF_IMPORT | ZRIF_STATUS), ZRIR_USERCANCEL);
  ASSERT_FALSE(vct.records.empty());
  EXPECT_NE(vct.records.back().type, static_cast<DWORD>(ZRI_END));
  EXPECT_LT(vct.records.size(), 10u);
}

TEST_F(PlotFile, PointBufferFailureIs14103) {
  std::string text = "MA 0 0\n";
  for (int i = 0; i < 1200; ++i) text += "PA " + std::to_string(i) + " 0\n";
  for (int skip : {0, 1}) {
    SCOPED_TRACE(skip);
    vct.host.Clear();
    int before = ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL);
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, skip, 1);
    EXPECT_EQ(vct.ImportMemory(text), ZRIE_GLOBALMEMORY);
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
    EXPECT_EQ(vct.Heard(), std::vector<UINT>{ZRIE_GLOBALMEMORY});
    EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL), before);
  }
  // Failing in the pre-check, it is the same error, not a file of another kind.
  vct.host.Clear();
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1);
  EXPECT_EQ(vct.ImportMemory(text, ZRIF_PRECHECK | ZRIF_IMPORT), ZRIE_GLOBALMEMORY);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  EXPECT_EQ(vct.Heard(), std::vector<UINT>{ZRIE_GLOBALMEMORY});
  EXPECT_TRUE(vct.records.empty());
  ASSERT_EQ(vct.ImportMemory(text), 1);
  EXPECT_EQ(vct.records[1].points.size(), 2u * 1201);
}

// Positions carry the byte where the reader is; a put-back command is read
// again from its start.
TEST_F(PlotFile, PositionsAndPutBack) {
  std::string text = "MA 0 0\nPA 1 1\nMA 5 5\nPA 6 6\n";
  ASSERT_EQ(vct.ImportMemory(text), 1);
  ASSERT_EQ(vct.records.size(), 4u);
  EXPECT_EQ(vct.records[1].position, 14u);  // the second MA's start
  EXPECT_EQ(vct.records[2].points, (std::vector<double>{5, 5, 6, 6}));
  EXPECT_EQ(vct.records[3].position, text.size());
}

TEST_F(PlotFile, Extents) {
  ASSERT_EQ(vct.ImportMemory("MA -4 9\nMA 0 0\nPA 3 1\nPS 7 -2 1 0 \"t\"\n"), 1);
  // Extents are in the begin record only after File Info; a plain import
  // has them unknown.
  EXPECT_FALSE(vct.records[0].hasExtents);
}

}  // namespace
