// Matrix slots as exact tables (dyadic values), and products, point
// transforms and inverses checked against numpy.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging.h"
#include "zrtest.h"

namespace {

using M6 = std::array<float, 6>;
using M16 = std::array<float, 16>;

// The array starts uninitialised, so its contents come wholly from ImaIdentity3D. The tests that
// only fill in a few elements afterwards rely on the rest being 1 on the diagonal and 0 elsewhere.
M16 Identity() {
  M16 m;
  ImaIdentity3D(m.data());
  return m;
}

// Sixteen values, row after row. Points are row vectors, so the offset is in elements 12 to 14 and
// column 3 (elements 3, 7, 11, 15) makes W. A shorter list leaves zeros at the end; a longer one
// would write past the array.
M16 FromRows(std::initializer_list<float> v) {
  M16 m{};
  std::copy(v.begin(), v.end(), m.begin());
  return m;
}

// The last argument picks the side of the product: 0 puts the new operation before what the matrix
// already does, 1 puts it after. Pairs of cases differ only in that argument, and the offset in
// the last two elements shows which side was taken.
TEST(Matrix2D, OperationsAsATable) {
  struct Case {
    const char *name;
    void (*apply)(float *m);
    M6 expected;
  } cases[] = {
      {"identity", [](float *m) { ImaIdentity2D(m); }, {1, 0, 0, 1, 0, 0}},
      {"translate post 0", [](float *m) { ImaTranslate2D(m, 1, 2, 0); }, {1, 0, 0, 1, 1, 2}},
      {"translate post 1", [](float *m) { ImaTranslate2D(m, 1, 2, 1); }, {1, 0, 0, 1, 1, 2}},
      {"scale then translate post 1",
       [](float *m) {
         // Translating after the scale adds the offset as it is, so (1, 2) stays (1, 2).
         ImaScale2D(m, 2, 2, 0);
         ImaTranslate2D(m, 1, 2, 1);
       },
       {2, 0, 0, 2, 1, 2}},
      {"scale then translate post 0",
       [](float *m) {
         // Translating before the scale sends the offset through it: (1·2, 2·2) = (2, 4).
         ImaScale2D(m, 2, 2, 0);
         ImaTranslate2D(m, 1, 2, 0);
       },
       {2, 0, 0, 2, 2, 4}},
      {"scale post 1 scales the offset",
       [](float *m) {
         // The later scale acts on the offset too: 3·2 = 6 and 5·0.5 = 2.5.
         ImaTranslate2D(m, 3, 5, 1);
         ImaScale2D(m, 2, 0.5f, 1);
       },
       {2, 0, 0, 0.5f, 6, 2.5f}},
      {"scale post 0 keeps the offset",
       [](float *m) {
         // The scale now comes before the translation, so the offset (3, 5) is not touched by it.
         ImaTranslate2D(m, 3, 5, 1);
         ImaScale2D(m, 2, 0.5f, 0);
       },
       {2, 0, 0, 0.5f, 3, 5}},
      {"multiply post 0: n first",
       [](float *m) {
         // With n applied first, the offset of 10 is added after the doubling and stays 10; the
         // next case has n applied last and doubles it to 20.
         ImaTranslate2D(m, 10, 0, 1);
         const float n[6] = {2, 0, 0, 2, 0, 0};
         ImaMultiply2D(m, n, 0);
       },
       {2, 0, 0, 2, 10, 0}},
      {"multiply post 1: n after",
       [](float *m) {
         ImaTranslate2D(m, 10, 0, 1);
         const float n[6] = {2, 0, 0, 2, 0, 0};
         ImaMultiply2D(m, n, 1);
       },
       {2, 0, 0, 2, 20, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh identity for each case, since the operations multiply into what the matrix holds.
    M6 m = {1, 0, 0, 1, 0, 0};
    c.apply(m.data());
    EXPECT_EQ(m, c.expected);
  }
}

// A positive quarter turn takes +x to +y. The float nearest pi/2 is not exactly pi/2, so its
// cosine is about 4e-8 in size rather than 0; times 1000 that is still far below half a unit, and
// rounding to integers removes it.
TEST(Matrix2D, RotationThroughModeFive) {
  float m6[6] = {1, 0, 0, 1, 0, 0};
  ImaRotate2D(m6, static_cast<float>(M_PI / 2));
  M16 m = Identity();
  ImaMultiply3D2D(m.data(), m6, 0);
  const float source[2] = {1000, 0};
  int32_t out[2];
  ASSERT_EQ(ImaMatrixTransform(m.data(), source, out, 1, 5), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1000);
}

// Dyadic values allow exact comparison here as well. ImaPerspective with distance 4 puts 1/4 in
// element 11 and 0 in element 15, so W becomes z/4 with no constant part.
TEST(Matrix3D, OperationsAsATable) {
  struct Case {
    const char *name;
    void (*apply)(float *m);
    M16 expected;
  } cases[] = {
      {"translate post 1", [](float *m) { ImaTranslate3D(m, 1, 2, 3, 1); },
       FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})},
      {"scale then translate post 0",
       [](float *m) {
         // The translation comes first and passes through the scale, so the offset (1, 1, 1) ends
         // as (2, 4, 8).
         ImaScale3D(m, 2, 4, 8, 0);
         ImaTranslate3D(m, 1, 1, 1, 0);
       },
       FromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1})},
      {"scale post 1 leaves column 3",
       [](float *m) {
         // Seeds an element of column 3 and one of the offset: scaling afterwards multiplies
         // columns 0 to 2, so the offset goes from 1 to 2 while the 0.5 stays.
         m[3] = 0.5f;
         m[12] = 1;
         ImaScale3D(m, 2, 4, 8, 1);
       },
       FromRows({2, 0, 0, 0.5f, 0, 4, 0, 0, 0, 0, 8, 0, 2, 0, 0, 1})},
      {"scale post 0 scales all columns of rows 0-2",
       [](float *m) {
         // Scaling first multiplies whole rows, column 3 included, so this 0.5 becomes 1.
         m[3] = 0.5f;
         ImaScale3D(m, 2, 4, 8, 0);
       },
       FromRows({2, 0, 0, 1, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1})},
      {"multiply 3D2D places the 2D matrix",
       [](float *m) {
         // Six different values show where each one lands: the first pair in elements 0 and 1, the
         // second in 4 and 5, the offset in 12 and 13. Row 2 and column 3 keep the identity.
         const float n[6] = {2, 0.5f, 0.25f, 4, 8, 16};
         ImaMultiply3D2D(m, n, 1);
       },
       FromRows({2, 0.5f, 0, 0, 0.25f, 4, 0, 0, 0, 0, 1, 0, 8, 16, 0, 1})},
      {"perspective: P[11] = 1/d, P[15] = 0", [](float *m) { ImaPerspective(m, 4); },
       FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 0})},
      {"view angles (0, 0)", [](float *m) { ImaViewAngles(m, 0, 0, 5); },
       FromRows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 5, 1})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    M16 m = Identity();
    c.apply(m.data());
    // The elements are compared as floats, so a -0.0 in the result equals the 0 in the table.
    EXPECT_EQ(m, c.expected);
  }
}

// Sines and cosines of a float quarter turn are not exact zeros, so these cases cannot be compared
// for equality as the tables above are.
TEST(Matrix3D, RotationsAndViewAnglesWithinAnUlp) {
  const float half = static_cast<float>(M_PI / 2);
  struct Case {
    const char *name;
    void (*apply)(float *m, float angle);
    M16 expected;
  } cases[] = {
      {"rotate x", [](float *m, float a) { ImaRotateX(m, a); },
       FromRows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1})},
      {"rotate y", [](float *m, float a) { ImaRotateY(m, a); },
       FromRows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1})},
      {"rotate z", [](float *m, float a) { ImaRotateZ(m, a); },
       FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"view angles (pi/2, 0)", [](float *m, float a) { ImaViewAngles(m, a, 0, 0); },
       FromRows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    M16 m = Identity();
    c.apply(m.data(), half);
    // The tolerance is absolute: the cosine's residue of about 4e-8 passes where 0 is expected,
    // while a wrong sign or a swapped element is off by at least 1.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-7) << i;
  }
}

// Mode 5 reads pairs of floats and mode 6 reads triples; both write pairs of 32-bit integers, mode
// 6 with the values held to 16-bit size. Rounding comes before clamping: -32767.6 rounds to -32768
// and is then raised to -32767.
TEST(MatrixTransform, ModesAsATable) {
  const M16 id = Identity();
  struct Case {
    const char *name;
    int mode;
    std::vector<float> in;
    std::vector<int32_t> expected;
  } cases[] = {
      {"2.5 rounds away from zero", 5, {2.5f, -2.5f}, {3, -3}},
      {"1.49 and -1.5", 5, {1.49f, -1.5f}, {1, -2}},
      {"beyond the 32-bit range", 5, {2147483650.0f, -3e9f}, {INT32_MAX, INT32_MIN}},
      {"just below 2^31 rounds up to the limit, not past it",
       5,
       {2147483520.0f, -2147483520.0f},
       {2147483520, -2147483520}},
      {"2^31 itself", 5, {2147483648.0f, -2147483648.0f}, {INT32_MAX, INT32_MIN}},
      {"huge", 5, {1e38f, -1e38f}, {INT32_MAX, INT32_MIN}},
      // An infinite coordinate makes NaN of the other through its zero factor.
      {"infinity", 5, {INFINITY, 0}, {INT32_MAX, 0}},
      {"mode 6 clamps to 32,767", 6, {40000, -40000, 0}, {32767, -32767}},
      {"mode 6 -32,767.6 is -32,767", 6, {-32767.6f, 32767.4f, 0}, {-32767, 32767}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The filler value makes an element that was never written show up in the comparison.
    std::vector<int32_t> out(c.expected.size(), 12345);
    // The point count comes from the expected pairs, because the input has two or three floats a
    // point depending on the mode.
    ASSERT_EQ(ImaMatrixTransform(id.data(), c.in.data(), out.data(), static_cast<int>(c.expected.size() / 2), c.mode),
              1);
    EXPECT_EQ(out, c.expected);
  }
}

// Device points are the transformed coordinates rounded halfway away from
// zero and clamped, as round() gives them, for values around halves and
// wholes at every size, through scales that make them doubles no float
// holds.
TEST(MatrixTransform, DevicePointsRoundAsRoundDoes) {
  // 0.49999997 is the float just below a half: adding 0.5 to it in float gives 1, so a rounding
  // done that way would answer 1 instead of 0. 8388607.5 is the largest float that still has a
  // half in it.
  std::vector<float> values = {0.0f,       -0.0f,         0.5f,         -0.5f,         0.49999997f,  -0.49999997f,
                               1.5f,       -1.5f,         2.5000002f,   -2.4999998f,   8388607.5f,   -8388607.5f,
                               16777215.f, 4194303.75f,   1073741824.f, -1073741824.f, 2147483520.f, 1e15f,
                               -1e15f,     4.5035996e15f, 1e30f,        -1e30f,        32766.5f,     -32766.5f,
                               32767.499f, -32767.5f,     32767.5f,     32768.f,       -32768.5f,    2147483392.f};
  // Steps of an eighth from -250 to 250, each with its neighbouring floats above and below, so
  // that halves are approached from both sides.
  for (int i = -2000; i <= 2000; ++i) {
    const float v = static_cast<float>(i) / 8.0f;
    values.insert(values.end(), {v, std::nextafter(v, 1e9f), std::nextafter(v, -1e9f)});
  }
  const float scales[] = {1.0f, 0.1f, 3.3f, -0.7f, 1e-3f, 1048576.1f};
  for (float scale : scales) {
    M16 m = Identity();
    // The y scale is the negated x scale, so one pass takes each value through both signs.
    m[0] = scale;
    m[5] = -scale;
    std::vector<float> in;
    for (float v : values) in.insert(in.end(), {v, v});
    std::vector<int32_t> out(in.size());
    ASSERT_EQ(ImaMatrixTransform(m.data(), in.data(), out.data(), static_cast<int>(values.size()), 5), 1);
    // The clamp is decided on the rounded double, before the cast, because converting a double
    // outside the 32-bit range is undefined. Both limits are exact in double.
    auto expected = [](double v) {
      const double r = std::round(v);
      return r < -2147483648.0 ? INT32_MIN : r > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r);
    };
    for (size_t i = 0; i < values.size(); ++i) {
      // A product of two 24-bit floats needs at most 48 bits, so it is exact in double, and the
      // expected value carries no rounding of its own before round().
      const double x = static_cast<double>(values[i]) * scale, y = static_cast<double>(values[i]) * -scale;
      ASSERT_EQ(out[2 * i], expected(x)) << std::hexfloat << values[i] << " times " << scale;
      ASSERT_EQ(out[2 * i + 1], expected(y)) << std::hexfloat << values[i] << " times " << -scale;
    }
    // Triples to 16-bit points clamp at 32767 either way.
    std::vector<float> triples;
    // The z of 0 adds nothing to x or y, so the same products are expected as for the pairs.
    for (float v : values) triples.insert(triples.end(), {v, v, 0});
    ASSERT_EQ(ImaMatrixTransform(m.data(), triples.data(), out.data(), static_cast<int>(values.size()), 6), 1);
    // Rounding first matters near the limit: 32767.499 rounds to 32767, while -32767.5 rounds to
    // -32768 and is clamped to -32767.
    auto expected16 = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -32767.0, 32767.0)); };
    for (size_t i = 0; i < values.size(); ++i) {
      const double x = static_cast<double>(values[i]) * scale, y = static_cast<double>(values[i]) * -scale;
      ASSERT_EQ(out[2 * i], expected16(x)) << std::hexfloat << values[i] << " times " << scale;
      ASSERT_EQ(out[2 * i + 1], expected16(y)) << std::hexfloat << values[i] << " times " << -scale;
    }
  }
}

// Device points through affine matrices of every part: each coordinate
// is x·m0 + y·m4 + 0·m8 + m12 (and the same down the next column) in
// double, rounded half away from zero and clamped; NaN gives 0. Points
// and matrices land on halves, mirror either axis, and run past the
// range.
TEST(MatrixTransform, AffineDevicePointsAsATable) {
  // Just the elements that x and y use, and that the cases vary. The others stay as in the
  // identity, so the y column has no z part and W is 1.
  struct Case {
    const char *what;
    float m0, m1, m4, m5, m8, m12, m13;
  };
  // The far translation gives sums such as 2147483520 + 75, between neighbouring floats 128 apart,
  // so they come out right only if added in double. The infinite z row meets a z of 0, and the
  // product is NaN, which turns x into 0 and leaves y alone.
  const Case cases[] = {
      {"translation by halves", 1, 0, 0, 1, 0, 0.5f, -0.5f},
      {"scale and translation", 0.01171875f, 0, 0, -0.01171875f, 0, 4.5f, 40.25f},
      {"mirrored in x", -0.75f, 0, 0, 0.75f, 0, 100.5f, -7.5f},
      {"rotation and shear", 0.6f, 0.8f, -0.8f, 0.6f, 0, 3.25f, -2.75f},
      {"a z row", 2, 0, 0, 2, 5, -1.5f, 1.5f},
      {"past the range", 3e9f, -3e9f, 1, 1, 0, 0, 0},
      {"far translation", 1, 0, 0, 1, 0, 2147483520.f, -2147483520.f},
      {"an infinite z row", 1, 0, 0, 1, INFINITY, 0, 0},
  };
  std::vector<float> in;
  for (int i = -300; i <= 300; ++i) {
    const float v = static_cast<float>(i) / 4.0f;
    // Two points a step: a quarter step paired with the float just above it, then minus half of it
    // paired with the float just below.
    in.insert(in.end(), {v, std::nextafter(v, 1e9f), -v * 0.5f, std::nextafter(v, -1e9f)});
  }
  // Four more points, with NaN in either coordinate, an infinity, and values far past the range.
  // The last one is the point dropped by the shorter count.
  in.insert(in.end(), {NAN, 1, 1, NAN, INFINITY, 0, 1e30f, -1e30f});
  const int count = static_cast<int>(in.size() / 2);
  auto expected = [](double v) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (v != v) return 0;
    const double r = std::round(v);
    return r < -2147483648.0 ? INT32_MIN : r > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r);
  };
  // Each set of lanes the processor has, and an odd count leaving the
  // last point to the narrower ones.
  struct Lanes {
    const char *what;
    ima::AffineLanes lanes;
  };
  for (const Lanes &lanes : {Lanes{"two lanes", ima::AffineLanes::kTwo}, Lanes{"four lanes", ima::AffineLanes::kFour}})
    for (const Case &c : cases)
      for (const int n : {count, count - 1}) {
        SCOPED_TRACE(std::string(c.what) + ", " + lanes.what + ", " + std::to_string(n) + " points");
        // The choice of lanes stays in force for later calls, until it is changed again. A false
        // answer means this processor lacks them, and the combination is skipped.
        if (!ima::UseAffineLanes(lanes.lanes)) {
          printf("no %s on this processor\n", lanes.what);
          continue;
        }
        M16 m = Identity();
        m[0] = c.m0, m[1] = c.m1, m[4] = c.m4, m[5] = c.m5, m[8] = c.m8, m[12] = c.m12, m[13] = c.m13;
        // The filler marks elements not yet written; with the shorter count the last pair must
        // still hold it.
        std::vector<int32_t> out(in.size(), 0x5A5A5A5A);
        const int result = ImaMatrixTransform(m.data(), in.data(), out.data(), n, 5);
        // Put back before the assertion, because a failing ASSERT leaves the test at once and
        // would keep later tests on the forced lanes.
        ima::UseAffineLanes(ima::AffineLanes::kBest);
        ASSERT_EQ(result, 1);
        // Nothing past the last point is written.
        for (size_t k = 2 * static_cast<size_t>(n); k < out.size(); ++k) ASSERT_EQ(out[k], 0x5A5A5A5A);
        for (int i = 0; i < n; ++i) {
          const double x = in[2 * i], y = in[2 * i + 1];
          // The terms are added in the order given above the test, since another order could round
          // differently. The zero z terms stay in because 0 times an infinite element is NaN.
          const double X = x * m[0] + y * m[4] + 0.0 * m[8] + m[12], Y = x * m[1] + y * m[5] + 0.0 * m[9] + m[13];
          ASSERT_EQ(out[2 * i], expected(X)) << std::hexfloat << x << ", " << y;
          ASSERT_EQ(out[2 * i + 1], expected(Y)) << std::hexfloat << x << ", " << y;
        }
        // In place, too.
        std::vector<float> same = in;
        // The integers go over the floats they were read from, which fits because both take two
        // four-byte elements a point. A point written before it was read would spoil the result.
        ima::UseAffineLanes(lanes.lanes);
        const int again = ImaMatrixTransform(m.data(), same.data(), same.data(), n, 5);
        ima::UseAffineLanes(ima::AffineLanes::kBest);
        ASSERT_EQ(again, 1);
        // The float array now holds integer bit patterns, so it is compared by bytes with the
        // result of the separate buffers, and only over the n points converted.
        ASSERT_EQ(memcmp(same.data(), out.data(), 2 * static_cast<size_t>(n) * sizeof out[0]), 0);
      }
}

// Scale, then offset: (1, 2) gives (1·2 + 0.5, 2·4 + 0.25) = (2.5, 8.25). Mode 8 reads integers
// and mode 9 floats, and both write floats, so the two must agree.
TEST(MatrixTransform, FloatModesAndInPlace) {
  M16 m = Identity();
  ImaScale3D(m.data(), 2, 4, 1, 1);
  ImaTranslate3D(m.data(), 0.5f, 0.25f, 0, 1);
  const int32_t ints[4] = {1, 2, -3, 4};
  float out[4];
  ASSERT_EQ(ImaMatrixTransform(m.data(), ints, out, 2, 8), 1);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{2.5f, 8.25f, -5.5f, 16.25f}));
  float pts[4] = {1, 2, -3, 4};
  // Source and destination are the same array.
  ASSERT_EQ(ImaMatrixTransform(m.data(), pts, pts, 2, 9), 1);
  EXPECT_EQ(std::vector<float>(pts, pts + 4), (std::vector<float>{2.5f, 8.25f, -5.5f, 16.25f}));
  // Mode 10 reads triples and writes pairs; z goes through row 2.
  M16 z = Identity();
  // Element 8 is row 2, column 0. The triple (1, 1, 2) gives x = 1 + 2 = 3, and (0, 0, 4) gives x
  // = 4.
  z[8] = 1;  // x += z
  const float triples[6] = {1, 1, 2, 0, 0, 4};
  float pairs[4];
  ASSERT_EQ(ImaMatrixTransform(z.data(), triples, pairs, 2, 10), 1);
  EXPECT_EQ(std::vector<float>(pairs, pairs + 4), (std::vector<float>{3, 1, 4, 0}));
}

TEST(MatrixTransform, BadModesWriteNothing) {
  const M16 id = Identity();
  // Numbers on either side of the modes used above, the gap at 7, zero and a negative one. The
  // answer is 0 and the output keeps its 77.
  for (int mode : {0, 4, 7, 11, -1}) {
    SCOPED_TRACE(mode);
    const float in[2] = {1, 2};
    int32_t out[2] = {77, 77};
    EXPECT_EQ(ImaMatrixTransform(id.data(), in, out, 1, mode), 0);
    EXPECT_EQ(out[0], 77);
  }
}

TEST(MatrixTransform, VanishingWAndNaNGiveFixedValues) {
  M16 p = Identity();
  // Pairs count as z = 0, and the perspective matrix has 0 in element 15, so W is exactly 0. The
  // sign of the coordinate then picks the limit: x = 1 gives the largest integer, x = -1 the
  // smallest.
  ImaPerspective(p.data(), 1);  // W = x·0 + z... = 0 for z = 0
  const float in[4] = {1, 1, -1, 2};
  int32_t out[4];
  ASSERT_EQ(ImaMatrixTransform(p.data(), in, out, 2, 5), 1);
  EXPECT_EQ(out[0], INT32_MAX);
  EXPECT_EQ(out[2], INT32_MIN);
  const M16 id = Identity();
  const float nan[2] = {NAN, 3};
  ASSERT_EQ(ImaMatrixTransform(id.data(), nan, out, 1, 5), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);  // NaN·0 reaches y too
}

// A matrix is refused unless column 3 is 0, 0, 0, 1, even where a general inverse exists, as with
// the 2 in the corner. The nearly singular case has a determinant of about 1e-6, so being
// different from zero is not enough.
TEST(MatrixInvert, RefusesWhatHasNoAffineInverse) {
  struct Case {
    const char *name;
    M16 m;
  } cases[] = {
      {"all zero", M16{}},
      {"zero x scale", FromRows({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})},
      {"perspective column", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1})},
      {"w not 1", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2})},
      {"NaN", FromRows({NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"nearly singular", FromRows({1, 1, 0, 0, 1, 1.000001f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    M16 out;
    // A refusal must leave the output alone, so it is filled with a value to look for afterwards.
    out.fill(9);
    EXPECT_EQ(ImaInvertMatrix(c.m.data(), out.data()), 0);
    for (float v : out) EXPECT_EQ(v, 9);
  }
}

// The scales are powers of two, so their reciprocals are exact. The inverse offset is the negated
// offset through the inverse scale: -6/2 = -3, -8/4 = -2, -1/0.5 = -2.
TEST(MatrixInvert, ExactDyadicInverse) {
  const M16 m = FromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 6, 8, 1, 1});
  M16 out;
  ASSERT_EQ(ImaInvertMatrix(m.data(), out.data()), 1);
  EXPECT_EQ(out, FromRows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -3, -2, -2, 1}));
}

// The two answers are independent: a quarter turn is rotated but not skewed, a perspective part is
// skewed but not rotated, and a shear is both.
TEST(MatrixPredicates, AsATable) {
  struct Case {
    const char *name;
    M16 m;
    int skewed, rotated;
  } cases[] = {
      {"identity", Identity(), 0, 0},
      {"-0.0 counts as zero", FromRows({1, -0.0f, 0, -0.0f, -0.0f, 1, 0, -0.0f, -0.0f, -0.0f, 1, -0.0f, 0, 0, 0, 1}), 0,
       0},
      {"m15 not 1", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f}), 1, 0},
      {"perspective m11", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.25f, 0, 0, 0, 1}), 1, 0},
      {"sheared axes", FromRows({1, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 1, 1},
      {"rotated, still perpendicular", FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ima::IsSkewedTransform(c.m.data()), c.skewed);
    EXPECT_EQ(ima::IsRotatedTransform(c.m.data()), c.rotated);
  }
  M16 s = Identity();
  // The ratio is the y scale over the x scale, 6/2 = 3, not the other way round.
  s[0] = 2;
  s[5] = 6;
  EXPECT_FLOAT_EQ(ima::TransformAxisRatio(s.data()), 3);
  M16 r = Identity();
  ImaRotateZ(r.data(), static_cast<float>(M_PI / 6));
  EXPECT_NEAR(ima::TransformAngle(r.data()), M_PI / 6, 1e-6);
  // A matrix of zeros has no direction to measure; the answer is a plain 0.
  EXPECT_EQ(ima::TransformAngle(M16{}.data()), 0);
}

// Random matrices and points, checked against numpy's float64 products,
// point transforms and inverses cast to float32.
TEST(MatrixNumpy, ProductsTransformsAndInverses) {
  // A fixed seed gives the same matrices on each run, so a failure can be repeated.
  unsigned seed = 12345;
  auto next = [&]() {
    // Unsigned arithmetic wraps without being undefined, and the shift drops the low bits, which
    // repeat soonest in such a generator. The results are whole 128ths from -7.8125 to 7.8125. A
    // sum of four products is then a whole number of 16384ths, at most 4,000,000 of them, which a
    // float holds exactly, so the products can be compared digit for digit.
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>(static_cast<int>((seed >> 8) % 2001) - 1000) / 128.0f;
  };
  std::ostringstream script;
  // Nine significant digits are enough to bring back the same float when the text is read.
  script.precision(9);
  script << "import numpy as np\n";
  // The lines expected from the script, in the order it prints them. Each print added below needs
  // its entry here at the same step, or the later comparisons slip.
  std::vector<std::string> ours;
  char line[512];
  for (int t = 0; t < 20; ++t) {
    M16 a{}, b{};
    for (int i = 0; i < 16; ++i) a[i] = next(), b[i] = next();
    // Column 3 of a becomes 0, 0, 0, 1, so W is 1 for the point and the inversion is not refused
    // for a perspective part. b keeps its random column.
    for (int i : {3, 7, 11}) a[i] = 0;
    a[15] = 1;
    auto list = [](const M16 &m) {
      std::ostringstream o;
      o.precision(9);
      o << "np.array([";
      for (float v : m) o << v << ",";
      o << "],dtype=np.float64).reshape(4,4)";
      return o.str();
    };
    script << "a=" << list(a) << "\nb=" << list(b) << "\n";
    // An argument of 0 must match b@a and 1 must match a@b.
    M16 pre = a, post = a;
    ImaMultiply3D(pre.data(), b.data(), 0);
    ImaMultiply3D(post.data(), b.data(), 1);
    script << "print(' '.join('%.9g'%v for v in (b@a).astype(np.float32).ravel()))\n";
    script << "print(' '.join('%.9g'%v for v in (a@b).astype(np.float32).ravel()))\n";
    std::string p1, p2;
    for (int i = 0; i < 16; ++i) {
      snprintf(line, sizeof line, "%s%.9g", i ? " " : "", pre[i]);
      p1 += line;
      snprintf(line, sizeof line, "%s%.9g", i ? " " : "", post[i]);
      p2 += line;
    }
    ours.push_back(p1);
    ours.push_back(p2);
    // Values in braces are evaluated left to right, so x takes the earlier random number.
    float pt[2] = {next(), next()}, out[2];
    ImaMatrixTransform(a.data(), pt, out, 1, 9);
    script << "v=np.array([" << pt[0] << "," << pt[1] << ",0,1])@a\n";
    script << "print('%.9g %.9g'%tuple(np.float32(v[:2]/v[3])))\n";
    snprintf(line, sizeof line, "%.9g %.9g", out[0], out[1]);
    ours.push_back(line);
    M16 inv;
    // A random matrix can be refused as too close to singular. Then neither a print nor an
    // expected line is added, and the two lists stay in step.
    if (ImaInvertMatrix(a.data(), inv.data())) {
      // Round trip: a·a⁻¹ is the identity within f32 rounding.
      script << "i=np.array([";
      // The inverse has rounded elements, so it is judged by tolerance instead of by its digits:
      // once by multiplying back and once against numpy's own inverse.
      for (float v : inv) script << v << ",";
      script << "]).reshape(4,4)\nprint(int(np.allclose(a@i, np.eye(4), atol=1e-4)), "
                "int(np.allclose(i, np.linalg.inv(a), rtol=1e-4, atol=1e-5)))\n";
      ours.push_back("1 1");
    }
  }
  zrtest::TempDir dir;
  std::string path = dir.Write("check.py", script.str());
  std::string output;
  // A nonzero exit would leave the output short, so the test stops here and shows what the script
  // wrote.
  ASSERT_EQ(zrtest::RunCommand("/usr/bin/python3 " + path, &output), 0) << output;
  std::istringstream lines(output);
  std::string got;
  for (const std::string &want : ours) {
    // A missing line ends the test, since nothing after it could be matched.
    ASSERT_TRUE(std::getline(lines, got));
    EXPECT_EQ(got, want);
  }
}

}  // namespace

namespace {

// The DXF processor's page transform, built as it builds it: device
// lower-left (100, 900) and upper-right (1100, 100) onto a drawing from
// (8, 16) to (258, 216).
TEST(MatrixDxfPage, DevicePointsLandOnTheDrawing) {
  float m[16];
  ImaIdentity3D(m);
  const float llx = 100, lly = 900, urx = 1100, ury = 100;
  const float dllx = 8, dlly = 16, durx = 258, dury = 216;
  // Here both are 0.25: 250/1000 across and 200/800 down. The absolute values leave the direction
  // to the sign given in the scale below.
  const float sx = fabsf((durx - dllx) / (urx - llx)), sy = fabsf((dury - dlly) / (lly - ury));
  // Moves the device's lower-left corner to the origin, so that the flip and the scale turn about
  // that corner.
  ASSERT_EQ(ImaTranslate3D(m, -llx, -lly, 0, 0), 1);
  // Device y grows downwards and drawing y upwards, hence the minus. The z scale of 0 flattens the
  // result.
  ASSERT_EQ(ImaScale3D(m, sx, -sy, 0, 1), 1);
  // Applied last, so the drawing's corner is added unscaled.
  ASSERT_EQ(ImaTranslate3D(m, dllx, dlly, 0, 1), 1);
  // A point inside the page, then the two corners. The inside one gives (300 - 100)·0.25 + 8 = 58
  // and (900 - 500)·0.25 + 16 = 116.
  const int32_t device[6] = {300, 500, 100, 900, 1100, 100};
  float drawing[6];
  ASSERT_EQ(ImaMatrixTransform(m, device, drawing, 3, 8), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawing[2 * i], (device[2 * i] - llx) * sx + dllx);
    EXPECT_EQ(drawing[2 * i + 1], (lly - device[2 * i + 1]) * sy + dlly);
  }
  EXPECT_EQ(drawing[0], 58);
  EXPECT_EQ(drawing[1], 116);
}

}  // namespace

namespace {

// Both pre-multiply, so a projection of the viewed scene calls
// ImaPerspective first and ImaViewAngles second.
TEST(MatrixView, PerspectiveFirstProjectsTheView) {
  float m[16];
  ImaIdentity3D(m);
  ASSERT_EQ(ImaPerspective(m, 2), 1);
  // Placed before the perspective, so the point is viewed first. W is then the viewed depth over
  // the distance, 4/2 = 2. In the opposite order W would be taken from the unviewed z of 0 and
  // vanish.
  ASSERT_EQ(ImaViewAngles(m, 0, 0, 4), 1);
  // Viewed: (1, 2, 0) becomes (2, -1) at depth 4; projected at distance 2: / 2.
  const float point[3] = {1, 2, 0};
  float out[2];
  ASSERT_EQ(ImaMatrixTransform(m, point, out, 1, 10), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], -0.5f);
}

}  // namespace
