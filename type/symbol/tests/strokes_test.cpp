// A symbol's points as strokes: the layout of the pen codes, points that no
// move begins, the space it takes, and the Hershey strokes kept as they were.

#include <gtest/gtest.h>
#include <string.h>

#include <random>

#include "symbuild.h"
#include "zrtest.h"

using namespace symtest;

namespace {

struct Strokes {
  WORD count = 0;
  size_t bytes = 0;
  std::vector<BYTE> data;
  // Each stroke as its points, read back as a caller reads the layout.
  std::vector<std::vector<std::pair<float, float>>> paths;
};

Strokes Make(const std::vector<Point> &points) {
  std::vector<BYTE> raw;
  for (const Point &p : points) raw.insert(raw.end(), {BYTE(p.x), BYTE(p.y), BYTE(p.pen)});
  Strokes s;
  // Poisoned room, exactly as much as the layout may need.
  s.data.assign(points.size() * 12, 0xCD);
  s.bytes = MakeSymbolStrokes(raw.data(), static_cast<int>(points.size()), s.data.data(), &s.count);
  size_t at = 0;
  for (WORD i = 0; i < s.count; ++i) {
    LONG n;
    memcpy(&n, s.data.data() + at, 4);
    at += 4;
    EXPECT_GT(n, 0);
    EXPECT_LE(at + 8 * static_cast<size_t>(n), s.bytes);
    std::vector<std::pair<float, float>> path;
    for (LONG k = 0; k < n && at + 8 <= s.bytes; ++k, at += 8) {
      float xy[2];
      memcpy(xy, s.data.data() + at, 8);
      path.emplace_back(xy[0], xy[1]);
    }
    s.paths.push_back(path);
  }
  return s;
}

std::vector<size_t> Lengths(const Strokes &s) {
  std::vector<size_t> out;
  for (auto &p : s.paths) out.push_back(p.size());
  return out;
}

TEST(SymbolStrokes, PenCodesMakeStrokes) {
  constexpr int M = kPenMove, D = kPenDraw;
  struct Case {
    const char *what;
    std::vector<Point> points;
    std::vector<size_t> lengths;
    size_t bytes;
  } cases[] = {
      {"move draw draw move draw", {{0, 0, M}, {1, 1, D}, {2, 0, D}, {5, 5, M}, {6, 6, D}}, {3, 2}, 4 + 24 + 4 + 16},
      {"a move at the end leaves a zero count", {{0, 0, M}, {1, 1, D}, {9, 9, M}}, {2}, 4 + 16 + 4},
      {"a move that no draw follows writes nothing", {{0, 0, M}, {3, 3, M}, {1, 1, D}}, {2}, 4 + 16},
      {"a lone move", {{0, 0, M}}, {}, 4},
      {"points before the first move are a stroke",
       {{1, 1, D}, {2, 2, D}, {3, 3, M}, {4, 4, D}},
       {2, 2},
       4 + 16 + 4 + 16},
      {"a lone draw", {{7, -7, D}}, {1}, 4 + 8},
      {"other pen codes draw", {{0, 0, M}, {1, 1, 1}, {2, 2, 0}, {3, 3, D}}, {3}, 4 + 24},
      {"after a move without a draw, another code begins a stroke",
       {{0, 0, D}, {1, 1, M}, {2, 2, 1}, {3, 3, D}},
       {1, 2},
       4 + 8 + 4 + 16},
      {"the last point is drawn only with the draw code", {{0, 0, M}, {1, 1, D}, {2, 2, 1}}, {2}, 4 + 16},
  };
  for (const Case &c : cases) {
    Strokes s = Make(c.points);
    EXPECT_EQ(Lengths(s), c.lengths) << c.what;
    EXPECT_EQ(s.count, c.lengths.size()) << c.what;
    EXPECT_EQ(s.bytes, c.bytes) << c.what;
    // Every byte of the layout is written: no count is left unset.
    for (size_t i = 0; i < s.bytes; ++i) ASSERT_NE(s.data[i], 0xCD) << c.what << " byte " << i;
  }
  Strokes none = Make({});
  EXPECT_EQ(none.bytes, 0u);
  EXPECT_EQ(none.count, 0);
}

TEST(SymbolStrokes, PointsAreWrittenAsTheyStand) {
  Strokes s = Make({{-128, 127, kPenMove}, {127, -128, kPenDraw}, {-1, 0, kPenDraw}});
  ASSERT_EQ(s.paths.size(), 1u);
  std::vector<std::pair<float, float>> want = {{-128.f, 127.f}, {127.f, -128.f}, {-1.f, 0.f}};
  EXPECT_EQ(s.paths[0], want);
}

// Any sequence of pen codes stays within 12 bytes a point, and every count
// a reader walks is set.
TEST(SymbolStrokes, AnyPenCodesStayWithinTheirRoom) {
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    int n = 1 + static_cast<int>(random() % kMaxSymbolPoints);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
      unsigned r = random() % 8;
      int pen = r < 3 ? kPenMove : r < 6 ? kPenDraw : static_cast<int>(random() % 256);
      points.push_back({static_cast<int>(random() % 256) - 128, static_cast<int>(random() % 256) - 128, pen});
    }
    Strokes s = Make(points);
    ASSERT_LE(s.bytes, points.size() * 12);
    for (size_t i = 0; i < s.bytes; ++i) ASSERT_NE(s.data[i], 0xCD) << "round " << round;
    size_t total = 0;
    for (auto &p : s.paths) total += p.size();
    ASSERT_LE(total, points.size());
  }
}

TEST(SymbolStrokes, HersheyGlyphsComeBackAsTheirStrokes) {
  std::vector<HersheyGlyph> glyphs = ReadHershey(zrtest::ReadFile(kFixtures + "/futural.jhf"));
  std::string file = zrtest::ReadFile(kFixtures + "/futural.sym");
  SymbolTable *table = nullptr;
  ASSERT_EQ(ParseSymbolFile(
                {reinterpret_cast<const BYTE *>(file.data()), file.size()}, [](DWORD n) { return malloc(n); }, &table),
            SymbolFileError::kNone);
  for (int code = 32; code < 128; ++code) {
    const SymbolEntry &e = table->entries[code];
    std::vector<Point> points;
    for (LONG i = 0; i < e.count; ++i)
      points.push_back({static_cast<signed char>(e.points[3 * i]), static_cast<signed char>(e.points[3 * i + 1]),
                        e.points[3 * i + 2]});
    Strokes s = Make(points);
    const HersheyGlyph &g = glyphs[code - 32];
    // Hershey strokes of one point draw nothing and make no stroke.
    std::vector<std::vector<std::pair<float, float>>> want;
    for (auto &stroke : g.strokes) {
      if (stroke.size() < 2) continue;
      want.emplace_back();
      for (auto &p : stroke) want.back().emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    EXPECT_EQ(s.paths, want) << "code " << code;
  }
  free(table);
}

}  // namespace
