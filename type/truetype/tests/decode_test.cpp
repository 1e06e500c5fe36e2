// The native outline decoder over hand-built outlines: lines, quadratic
// runs with implied on-curve points, several contours, and damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decode.h"

namespace {

struct Fx {
  int32_t x, y;  // 16.16 fixed point
};
constexpr int32_t U = 65536;
Fx P(int x, int y) { return {x * U, y * U}; }

struct Record {
  WORD type;
  std::vector<Fx> points;
};
struct Polygon {
  Fx start;
  std::vector<Record> records;
};

void Put32(std::vector<BYTE> &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void Put16(std::vector<BYTE> &b, uint16_t v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}

// The outline in the system's native layout.
std::vector<BYTE> Native(const std::vector<Polygon> &polygons) {
  std::vector<BYTE> out;
  for (const Polygon &p : polygons) {
    std::vector<BYTE> body;
    for (const Record &r : p.records) {
      Put16(body, r.type);
      Put16(body, static_cast<uint16_t>(r.points.size()));
      for (Fx f : r.points) Put32(body, static_cast<uint32_t>(f.x)), Put32(body, static_cast<uint32_t>(f.y));
    }
    Put32(out, static_cast<uint32_t>(16 + body.size()));
    Put32(out, 24);  // TT_POLYGON_TYPE
    Put32(out, static_cast<uint32_t>(p.start.x));
    Put32(out, static_cast<uint32_t>(p.start.y));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

using Points = std::vector<std::pair<float, float>>;

Points PointsOf(const FlatOutline &o) {
  Points p;
  const float *at = o.Points();
  for (size_t i = 0; i < o.pointCount; ++i) p.push_back({at[2 * i], at[2 * i + 1]});
  return p;
}

struct DecodeCase {
  const char *name;
  std::vector<Polygon> outline;
  int depth;
  std::vector<int32_t> counts;
  Points points;
};

TEST(NativeOutline, DecodesContoursAsTheRulesSay) {
  const DecodeCase cases[] = {
      {"an open line contour is closed",
       {{P(0, 0), {{1, {P(10, 0), P(10, 10)}}}}},
       2,
       {4},
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      {"a closed one is not closed again",
       {{P(0, 0), {{1, {P(10, 0), P(10, 10), P(0, 0)}}}}},
       2,
       {4},
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      // One control point: four segments, the midpoints halved.
      {"a run of one control point adds 4 points",
       {{P(0, 0), {{2, {P(4, 8), P(8, 0)}}}}},
       2,
       {6},
       {{0, 0}, {2, 3}, {4, 4}, {6, 3}, {8, 0}, {0, 0}}},
      // Two control points: up to their implied midpoint (4, 8), then on.
      {"a run of two control points adds 8 points",
       {{P(0, 0), {{2, {P(0, 8), P(8, 8), P(8, 0)}}}}},
       2,
       {10},
       {{0, 0}, {0.25f, 3.5f}, {1, 6}, {2.25f, 7.5f}, {4, 8}, {5.75f, 7.5f}, {7, 6}, {7.75f, 3.5f}, {8, 0}, {0, 0}}},
      {"depth 1 is one halving", {{P(0, 0), {{2, {P(4, 8), P(8, 0)}}}}}, 1, {4}, {{0, 0}, {4, 4}, {8, 0}, {0, 0}}},
      {"a repeated point is dropped",
       {{P(0, 0), {{1, {P(10, 0), P(10, 0), P(10, 10)}}}}},
       2,
       {4},
       {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      // The second contour starts where the first ended: its start is kept.
      {"a contour keeps a start equal to the last contour's end",
       {{P(0, 0), {{1, {P(5, 0), P(0, 5), P(0, 0)}}}}, {P(0, 0), {{1, {P(-5, 0), P(0, -5)}}}}},
       2,
       {4, 4},
       {{0, 0}, {5, 0}, {0, 5}, {0, 0}, {0, 0}, {-5, 0}, {0, -5}, {0, 0}}},
      {"lines and runs mix in one contour",
       {{P(0, 0), {{1, {P(8, 0)}}, {2, {P(8, 8), P(0, 8)}}, {1, {P(0, 0)}}}}},
       1,
       {5},
       {{0, 0}, {8, 0}, {6, 6}, {0, 8}, {0, 0}}},
  };
  for (const DecodeCase &c : cases) {
    std::vector<BYTE> bytes = Native(c.outline);
    FlatOutline out;
    EXPECT_EQ(DecodeNativeOutline(bytes.data(), static_cast<DWORD>(bytes.size()), 50, c.depth, &out),
              DecodeResult::kDone)
        << c.name;
    EXPECT_EQ(out.counts, c.counts) << c.name;
    EXPECT_EQ(PointsOf(out), c.points) << c.name;
  }
}

// Halving on the fixed-point values truncates toward zero: -3 / 2 is -1,
// not -2, and so on down the subdivision.
TEST(NativeOutline, MidpointsTruncateTowardZero) {
  std::vector<BYTE> bytes = Native({{{0, 0}, {{2, {{-3, 8 * U}, {-6, 0}}}}}});
  FlatOutline out;
  ASSERT_EQ(DecodeNativeOutline(bytes.data(), static_cast<DWORD>(bytes.size()), 50, 1, &out), DecodeResult::kDone);
  // q0 = -3/2 = -1, q1 = -9/2 = -4, m = -5/2 = -2 (floor division would give -2, -5, -4).
  ASSERT_GE(out.points.size(), 4u);
  EXPECT_EQ(out.points[2], -2.0f / U);
  EXPECT_EQ(out.points[3], 4.0f);
}

TEST(NativeOutline, RefusesWhatItCannotTakeApart) {
  std::vector<Polygon> square = {{P(0, 0), {{1, {P(1, 0), P(1, 1), P(0, 1)}}}}};
  std::vector<Polygon> fifty(50, square[0]), fiftyOne(51, square[0]);
  std::vector<BYTE> tooShortRecord = Native(square);
  tooShortRecord[16 + 2] = 9;  // the record claims 9 points
  std::vector<BYTE> polygonPastEnd = Native(square);
  polygonPastEnd[0] += 8;  // its byte count runs past the outline
  std::vector<BYTE> polygonTooSmall = Native(square);
  polygonTooSmall[0] = 12;  // less than its own header
  std::vector<BYTE> wrongType = Native(square);
  wrongType[4] = 25;
  std::vector<Fx> many;
  for (int i = 1; i <= 8000; ++i) many.push_back(P(i, i % 2));

  struct Case {
    const char *name;
    std::vector<BYTE> bytes;
    DecodeResult result;
  } cases[] = {
      {"no polygon", {}, DecodeResult::kEmpty},
      {"a header cut short", {16, 0, 0, 0, 24, 0}, DecodeResult::kEmpty},
      {"50 contours", Native(fifty), DecodeResult::kDone},
      {"51 contours", Native(fiftyOne), DecodeResult::kTooManyContours},
      {"a cubic record", Native({{P(0, 0), {{3, {P(1, 0), P(1, 1), P(0, 1)}}}}}), DecodeResult::kBadRecord},
      {"a run of one point", Native({{P(0, 0), {{2, {P(1, 1)}}}}}), DecodeResult::kBadRecord},
      {"a record of no points", Native({{P(0, 0), {{1, {}}}}}), DecodeResult::kBadRecord},
      {"a record past its polygon", tooShortRecord, DecodeResult::kBadRecord},
      {"a polygon past the outline", polygonPastEnd, DecodeResult::kBadRecord},
      {"a polygon smaller than its header", polygonTooSmall, DecodeResult::kBadRecord},
      {"a polygon of another type", wrongType, DecodeResult::kBadRecord},
      {"more points than 64 KB hold", Native({{P(0, 0), {{1, many}}}}), DecodeResult::kTooComplex},
  };
  for (const Case &c : cases) {
    FlatOutline out;
    EXPECT_EQ(DecodeNativeOutline(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), 50, 2, &out), c.result) << c.name;
  }
}

// The decoder against a plain model of its rules: every halving in 64
// bits truncated toward zero, subdivision by recursion, a point dropped
// when it repeats the last one of its contour. The outlines are random
// quadratic runs and lines, with coordinates near the limits of 32 bits,
// odd negative sums and repeated points, at several depths.
struct ModelOutline {
  std::vector<int32_t> counts;
  Points points;
  void Add(Fx p) {
    float x = static_cast<float>(p.x) / U, y = static_cast<float>(p.y) / U;
    if (points.size() > first && points.back() == std::pair{x, y}) return;
    points.push_back({x, y});
  }
  void Curve(Fx p0, Fx p1, Fx p2, int depth) {
    auto mid = [](Fx a, Fx b) {
      return Fx{static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
    };
    if (depth == 0) return Add(p2);
    Fx q0 = mid(p0, p1), q1 = mid(p1, p2), m = mid(q0, q1);
    Curve(p0, q0, m, depth - 1);
    Curve(m, q1, p2, depth - 1);
  }
  size_t first = 0;
};

ModelOutline Model(const std::vector<Polygon> &outline, int depth) {
  ModelOutline m;
  for (const Polygon &p : outline) {
    m.first = m.points.size();
    m.Add(p.start);
    Fx current = p.start;
    for (const Record &r : p.records) {
      if (r.type == 1) {
        for (Fx f : r.points) m.Add(f);
      } else {
        for (size_t i = 0; i + 1 < r.points.size(); ++i) {
          Fx control = r.points[i];
          Fx end = i + 2 < r.points.size() ? Fx{static_cast<int32_t>((int64_t{control.x} + r.points[i + 1].x) / 2),
                                                static_cast<int32_t>((int64_t{control.y} + r.points[i + 1].y) / 2)}
                                           : r.points[i + 1];
          m.Curve(current, control, end, depth);
          current = end;
        }
      }
      current = r.points.back();
    }
    std::pair<float, float> start = m.points[m.first];
    if (m.points.back() != start) m.points.push_back(start);
    m.counts.push_back(static_cast<int32_t>(m.points.size() - m.first));
  }
  return m;
}

TEST(NativeOutline, DecodesAsAPlainModelDoes) {
  std::mt19937 random(7);
  const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // Ranges of coordinates: glyph-sized, tiny (odd sums of both signs and
  // repeats), the whole of 32 bits, and about +-2^30 (16,384 pixels), where
  // the sums of two coordinates begin to need more than 32 bits.
  const int32_t ranges[][2] = {
      {-300 * U, 2100 * U}, {-3, 3}, {kMin, kMax}, {(1 << 30) - 3, (1 << 30) + 2}, {-(1 << 30) - 2, -(1 << 30) + 3}};
  for (int round = 0; round < 1000; ++round) {
    const int32_t *range = ranges[round % 5];
    std::uniform_int_distribution<int32_t> coordinate(range[0], range[1]);
    std::uniform_int_distribution<int> small(1, 6);
    auto point = [&] { return Fx{coordinate(random), coordinate(random)}; };
    std::vector<Polygon> outline(small(random) % 3 + 1);
    for (Polygon &p : outline) {
      p.start = point();
      for (int r = small(random); r > 0; --r) {
        Record record{static_cast<WORD>(small(random) % 3 == 0 ? 1 : 2), {}};
        for (int k = small(random) + 1; k > 0; --k) {
          // Now and then the same point twice.
          record.points.push_back(!record.points.empty() && small(random) == 1 ? record.points.back() : point());
        }
        p.records.push_back(record);
      }
    }
    const int depth = round % 4 == 3 ? 3 : 2 - round % 4 / 2;
    std::vector<BYTE> bytes = Native(outline);
    FlatOutline out;
    ASSERT_EQ(DecodeNativeOutline(bytes.data(), static_cast<DWORD>(bytes.size()), 50, depth, &out), DecodeResult::kDone)
        << round;
    ModelOutline model = Model(outline, depth);
    ASSERT_EQ(out.counts, model.counts) << round;
    ASSERT_EQ(PointsOf(out), model.points) << round;
  }
}

// Each of the decoder's paths (the one for every processor, and the one
// that halves two spline segments at a time with AVX2) against the model:
// spline records of one to eight segments, repeated points where a pair's
// points meet their predecessors, all ranges of coordinates, and outlines
// that fill the points' array or the lent room to the last point and
// beyond it. Points decoded into lent room are those of the array.
TEST(NativeOutline, EveryPathDecodesAsTheModelDoes) {
  std::vector<std::vector<Polygon>> outlines;
  std::mt19937 random(23);
  const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  const int32_t ranges[][2] = {
      {-300 * U, 2100 * U}, {-2, 2}, {-1, 1}, {kMin, kMax}, {(1 << 30) - 3, (1 << 30) + 2}, {-5, 5}};
  for (int round = 0; round < 1200; ++round) {
    const int32_t *range = ranges[round % 6];
    std::uniform_int_distribution<int32_t> coordinate(range[0], range[1]);
    std::uniform_int_distribution<int> small(1, 8);
    auto point = [&] { return Fx{coordinate(random), coordinate(random)}; };
    std::vector<Polygon> outline(small(random) % 3 + 1);
    for (Polygon &p : outline) {
      p.start = point();
      for (int r = small(random); r > 0; --r) {
        Record record{static_cast<WORD>(small(random) % 4 == 0 ? 1 : 2), {}};
        for (int k = small(random) + 1; k > 0; --k)
          record.points.push_back(!record.points.empty() && small(random) == 1 ? record.points.back() : point());
        p.records.push_back(record);
      }
    }
    outlines.push_back(outline);
  }
  // A curve that ends where it begins, and one whose every point is one.
  outlines.push_back({{P(3, 3), {{2, {P(3, 3), P(3, 3), P(3, 3)}}, {2, {P(9, 1), P(4, 4), P(3, 3)}}}}});
  outlines.push_back({{P(0, 0), {{2, {P(0, 0), P(0, 0)}}, {2, {P(0, 0), P(0, 0), P(0, 0), P(0, 0)}}}}});
  // Spline runs about the most points the array holds (7,936).
  for (int length : {1981, 1982, 1983, 1984, 1985, 2100}) {
    std::vector<Fx> run;
    for (int i = 0; i < length; ++i) run.push_back(P(i % 2 ? i : -i, i % 3 * 50 + i));
    outlines.push_back({{P(5, 5), {{2, run}}}});
  }
  struct Path {
    const char *name;
    DecodePath path;
  };
  for (const Path &path : {Path{"plain", DecodePath::kPlain}, Path{"AVX2", DecodePath::kWide}}) {
    SCOPED_TRACE(path.name);
    if (!UseDecodePath(path.path)) {
      ADD_FAILURE() << "this processor lacks " << path.name << "; that path is not tried";
      continue;
    }
    for (size_t i = 0; i < outlines.size(); ++i) {
      const std::vector<BYTE> bytes = Native(outlines[i]);
      const DWORD size = static_cast<DWORD>(bytes.size());
      for (int depth : {2, 3, 1}) {
        SCOPED_TRACE(std::to_string(i) + " at depth " + std::to_string(depth));
        const ModelOutline model = Model(outlines[i], depth);
        FlatOutline own;
        const DecodeResult result = DecodeNativeOutline(bytes.data(), size, 50, depth, &own);
        if (model.points.size() > 7936) {
          EXPECT_EQ(result, DecodeResult::kTooComplex);
        } else {
          ASSERT_EQ(result, DecodeResult::kDone);
          EXPECT_EQ(own.counts, model.counts);
          EXPECT_EQ(PointsOf(own), model.points);
        }
        if (depth != 2) continue;
        const size_t roomPoints = RoomPointsFor(size);
        std::vector<float> room(2 * roomPoints + 16, -7.5f);
        FlatOutline lent;
        lent.room = room.data();
        lent.roomPoints = roomPoints;
        EXPECT_EQ(DecodeNativeOutline(bytes.data(), size, 50, depth, &lent), result);
        if (result == DecodeResult::kDone) {
          EXPECT_EQ(lent.counts, own.counts);
          EXPECT_EQ(PointsOf(lent), PointsOf(own));
        }
        for (size_t k = 2 * roomPoints; k < room.size(); ++k) ASSERT_EQ(room[k], -7.5f);
      }
    }
  }
  UseDecodePath(DecodePath::kBest);
}

// The most points an outline can hold: 7,936 (31 steps of 256).
TEST(NativeOutline, HoldsUpTo7936Points) {
  std::vector<Fx> points;
  for (int i = 1; i < 7935; ++i) points.push_back(P(i, i % 2));
  std::vector<BYTE> bytes = Native({{P(0, 0), {{1, points}}}});
  FlatOutline out;
  ASSERT_EQ(DecodeNativeOutline(bytes.data(), static_cast<DWORD>(bytes.size()), 50, 2, &out), DecodeResult::kDone);
  EXPECT_EQ(out.counts, std::vector<int32_t>{7936});
  points.push_back(P(9000, 3));
  bytes = Native({{P(0, 0), {{1, points}}}});
  EXPECT_EQ(DecodeNativeOutline(bytes.data(), static_cast<DWORD>(bytes.size()), 50, 2, &out),
            DecodeResult::kTooComplex);
}

// Points decoded into lent room, sized by its bound for the outline's
// bytes, are those decoded into the decoder's own array, with the same
// result, for ordinary outlines and for the densest ones (most points per
// byte): long spline runs, polygons of one spline, bare polygons, and
// the largest outline that fits and the smallest that does not. Nothing
// is written past the room.
TEST(NativeOutline, LentRoomHoldsWhatTheArrayWould) {
  std::vector<std::vector<BYTE>> cases;
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(-300 * U, 2100 * U);
  auto point = [&] { return Fx{coordinate(random), coordinate(random)}; };
  for (int round = 0; round < 200; ++round) {
    std::vector<Polygon> outline(round % 4 + 1);
    for (Polygon &p : outline) {
      p.start = point();
      for (int r = round % 5 + 1; r > 0; --r) {
        Record record{static_cast<WORD>(r % 3 == 0 ? 1 : 2), {}};
        for (int k = round % 7 + 2; k > 0; --k) record.points.push_back(point());
        p.records.push_back(record);
      }
    }
    cases.push_back(Native(outline));
  }
  std::vector<Fx> run;
  for (int i = 0; i < 1983; ++i) run.push_back(P(i % 2 ? i : -i, i % 3 * 50 + i));
  cases.push_back(Native({{P(5, 5), {{2, run}}}}));  // 4 x 1982 + 2 points: 7,930
  run.push_back(P(20000, -3));
  run.push_back(P(-20000, 3));
  cases.push_back(Native({{P(5, 5), {{2, run}}}}));  // beyond 7,936
  std::vector<Polygon> singles, bare;
  for (int i = 0; i < 40; ++i) {
    singles.push_back({P(i, 0), {{2, {P(i + 1, 9), P(i + 2, -9)}}}});
    bare.push_back({P(i, i), {}});
  }
  cases.push_back(Native(singles));
  cases.push_back(Native(bare));
  std::vector<Fx> line;
  for (int i = 1; i < 7935; ++i) line.push_back(P(i, i % 2));
  cases.push_back(Native({{P(0, 0), {{1, line}}}}));  // 7,936 points
  line.push_back(P(9000, 3));
  cases.push_back(Native({{P(0, 0), {{1, line}}}}));  // 7,937
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<BYTE> &bytes = cases[i];
    const DWORD size = static_cast<DWORD>(bytes.size());
    FlatOutline own;
    DecodeResult ownResult = DecodeNativeOutline(bytes.data(), size, 50, 2, &own);
    constexpr float kCanary = -12345.5f;
    const size_t roomPoints = RoomPointsFor(size);
    std::vector<float> room(2 * roomPoints + 8, kCanary);
    FlatOutline lent;
    lent.room = room.data();
    lent.roomPoints = roomPoints;
    EXPECT_EQ(DecodeNativeOutline(bytes.data(), size, 50, 2, &lent), ownResult) << i;
    if (ownResult != DecodeResult::kDone) continue;
    EXPECT_EQ(lent.counts, own.counts) << i;
    EXPECT_EQ(PointsOf(lent), PointsOf(own)) << i;
    for (size_t k = 2 * roomPoints; k < room.size(); ++k) EXPECT_EQ(room[k], kCanary) << i;
  }
}

}  // namespace
