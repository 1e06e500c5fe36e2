// The reader of symbol files: a good file, every way a file is refused
// (and that nothing is allocated for a refused one), and the files the
// generator makes from the Hershey fonts.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "symbuild.h"
#include "zrtest.h"

using namespace symtest;

namespace {

DWORD gAllocated = 0;
int gAllocations = 0;
bool gFailAlloc = false;

void *CountingAlloc(DWORD size) {
  ++gAllocations;
  gAllocated = size;
  return gFailAlloc ? nullptr : malloc(size);
}

struct Parsed {
  SymbolFileError error;
  SymbolTable *table = nullptr;
  ~Parsed() { free(table); }
};

std::unique_ptr<Parsed> Parse(std::span<const BYTE> bytes) {
  auto p = std::make_unique<Parsed>();
  gAllocations = 0;
  p->error = ParseSymbolFile(bytes, CountingAlloc, &p->table);
  return p;
}

std::span<const BYTE> Span(const std::string &s) { return {reinterpret_cast<const BYTE *>(s.data()), s.size()}; }

TEST(SymbolFile, ReadsSymbolsWithTheirBoundsAndTheFileBounds) {
  SymFile f;
  f.Symbol(65, -9, 9, {{-8, -3, 3}, {0, 18, 2}, {8, -3, 2}, {-5, 4, 3}, {5, 4, 2}});
  f.Symbol(46, -4, 4, {{0, -7, 3}, {1, 0, 2}});
  f.Symbol(200, 0, 3, {});
  auto p = Parse(f.span());
  ASSERT_EQ(p->error, SymbolFileError::kNone);
  // One block: the table and the 7 points.
  EXPECT_EQ(gAllocations, 1);
  EXPECT_EQ(gAllocated, sizeof(SymbolTable) + 7 * 3);
  const SymbolEntry &a = p->table->entries[65];
  EXPECT_EQ(a.left, -9);
  EXPECT_EQ(a.right, 9);
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.minX, -8);
  EXPECT_EQ(a.maxX, 8);
  EXPECT_EQ(a.minY, -3);
  EXPECT_EQ(a.maxY, 18);
  ASSERT_TRUE(a.hasBlock);
  EXPECT_EQ(static_cast<signed char>(a.points[3]), 0);
  EXPECT_EQ(static_cast<signed char>(a.points[4]), 18);
  EXPECT_EQ(a.points[5], kPenDraw);
  const SymbolEntry &dot = p->table->entries[46];
  EXPECT_EQ(dot.minY, -7);
  EXPECT_EQ(dot.maxY, 0);
  EXPECT_EQ(p->table->maxY, 18);
  EXPECT_EQ(p->table->minY, -7);
  // A record without points keeps bounds of 0, and its empty block.
  const SymbolEntry &empty = p->table->entries[200];
  EXPECT_TRUE(empty.hasBlock);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.right, 3);
  // A code without a record has nothing; the missing space gets an empty block.
  EXPECT_FALSE(p->table->entries[66].hasBlock);
  EXPECT_EQ(p->table->entries[66].right, 0);
  EXPECT_TRUE(p->table->entries[32].hasBlock);
  EXPECT_EQ(p->table->entries[32].count, 0);
}

TEST(SymbolFile, AMagicOnlyFileHasOneEmptySpace) {
  auto p = Parse(Span("SYM"));
  ASSERT_EQ(p->error, SymbolFileError::kNone);
  for (int c = 0; c < 256; ++c) EXPECT_EQ(p->table->entries[c].hasBlock, c == 32) << c;
  EXPECT_EQ(p->table->maxY, -128);
  EXPECT_EQ(p->table->minY, 127);
}

TEST(SymbolFile, RefusesBrokenFilesBeforeAllocating) {
  std::string maxSized = SymFile().bytes();
  for (int c = 0; c < 256; ++c) {
    maxSized += {static_cast<char>(c), 0, 1, 127};
    maxSized += std::string(127 * 3, '\1');
  }
  struct Case {
    const char *what;
    std::string bytes;
    SymbolFileError error;
  } cases[] = {
      {"empty", "", SymbolFileError::kMagic},
      {"short magic", "SY", SymbolFileError::kMagic},
      {"wrong magic", "SYN", SymbolFileError::kMagic},
      {"one trailing head byte", SymFile().Symbol(65, 0, 1, {}).Raw({66}).bytes(), SymbolFileError::kPartialRecord},
      {"three trailing head bytes", SymFile().Raw({66, 0, 1}).bytes(), SymbolFileError::kPartialRecord},
      {"short points block", SymFile().Head(65, 0, 1, 2).Raw({1, 2, 3, 4, 5}).bytes(), SymbolFileError::kShortPoints},
      {"points block missing", SymFile().Head(65, 0, 1, 127).bytes(), SymbolFileError::kShortPoints},
      {"count with the top bit", SymFile().Head(65, 0, 1, 0x80).bytes() + std::string(0x80 * 3, '\0'),
       SymbolFileError::kBadCount},
      {"count of -1", SymFile().Head(65, 0, 1, -1).bytes(), SymbolFileError::kBadCount},
      {"duplicate code", SymFile().Symbol(65, 0, 1, {}).Symbol(66, 0, 1, {}).Symbol(65, 0, 1, {}).bytes(),
       SymbolFileError::kDuplicate},
      {"longer than any valid file", maxSized + std::string(1, '\0'), SymbolFileError::kTooLarge},
  };
  for (const Case &c : cases) {
    auto p = Parse(Span(c.bytes));
    EXPECT_EQ(p->error, c.error) << c.what;
    EXPECT_EQ(p->table, nullptr) << c.what;
    EXPECT_EQ(gAllocations, 0) << c.what;
  }
  // The largest valid file is read.
  auto p = Parse(Span(maxSized));
  EXPECT_EQ(p->error, SymbolFileError::kNone);
  EXPECT_EQ(maxSized.size(), kMaxSymbolFile);
}

TEST(SymbolFile, ReportsExhaustedMemory) {
  gFailAlloc = true;
  auto p = Parse(SymFile().Symbol(65, 0, 1, {{1, 1, 3}}).span());
  gFailAlloc = false;
  EXPECT_EQ(p->error, SymbolFileError::kNoMemory);
  EXPECT_EQ(p->table, nullptr);
}

// The committed fixture is what the generator makes of the committed
// Hershey font, and every glyph of it keeps the Hershey strokes.
TEST(HersheySymbols, TheFixtureIsTheGeneratorsOutput) {
  zrtest::TempDir dir;
  std::string out;
  ASSERT_EQ(zrtest::RunCommand(
                "/usr/bin/python3 " + kGenerator + " -o " + dir.path() + " " + kFixtures + "/futural.jhf", &out),
            0)
      << out;
  std::string made = zrtest::ReadFile(dir / "futural.sym");
  EXPECT_FALSE(made.empty());
  EXPECT_TRUE(made == zrtest::ReadFile(kFixtures + "/futural.sym"));
}

TEST(HersheySymbols, EachGlyphKeepsItsEdgesAndPoints) {
  std::vector<HersheyGlyph> glyphs = ReadHershey(zrtest::ReadFile(kFixtures + "/futural.jhf"));
  ASSERT_EQ(glyphs.size(), 96u);
  auto p = Parse(Span(zrtest::ReadFile(kFixtures + "/futural.sym")));
  ASSERT_EQ(p->error, SymbolFileError::kNone);
  for (int code = 32; code < 128; ++code) {
    const HersheyGlyph &g = glyphs[code - 32];
    const SymbolEntry &e = p->table->entries[code];
    ASSERT_TRUE(e.hasBlock) << code;
    EXPECT_EQ(e.left, g.left) << code;
    EXPECT_EQ(e.right, g.right) << code;
    int i = 0;
    for (const auto &stroke : g.strokes) {
      for (size_t k = 0; k < stroke.size(); ++k, ++i) {
        ASSERT_LT(i, e.count) << code;
        EXPECT_EQ(static_cast<signed char>(e.points[3 * i]), stroke[k].x) << code;
        EXPECT_EQ(static_cast<signed char>(e.points[3 * i + 1]), stroke[k].y) << code;
        EXPECT_EQ(e.points[3 * i + 2], k == 0 ? kPenMove : kPenDraw) << code;
      }
    }
    EXPECT_EQ(i, e.count) << code;
  }
  // Capitals stand on the baseline and are 21 units high.
  EXPECT_EQ(p->table->entries['H'].minY, 0);
  EXPECT_EQ(p->table->entries['H'].maxY, 21);
}

TEST(HersheySymbols, GlyphsOfMoreThan127PointsAreLeftOut) {
  zrtest::TempDir dir;
  // Code 32: 128 points in two strokes; code 33: a dot with a pen-up.
  std::string big = "12345130JZ";
  for (int i = 0; i < 65; ++i) big += "RR";
  big += " R";
  for (int i = 0; i < 63; ++i) big += "SS";
  std::string jhf = big + "\n12345  4JZRR RSS\n";
  dir.Write("big.jhf", jhf);
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("/usr/bin/python3 " + kGenerator + " -o " + dir.path() + " " + (dir / "big.jhf"), &out),
            0);
  EXPECT_NE(out.find("code 32 has 128 points"), std::string::npos) << out;
  auto p = Parse(Span(zrtest::ReadFile(dir / "big.sym")));
  ASSERT_EQ(p->error, SymbolFileError::kNone);
  EXPECT_EQ(p->table->entries[32].count, 0);  // left out: the reader's empty space
  EXPECT_EQ(p->table->entries[33].count, 2);
  EXPECT_EQ(p->table->entries[33].points[2], kPenMove);
  EXPECT_EQ(p->table->entries[33].points[5], kPenMove);
}

}  // namespace
