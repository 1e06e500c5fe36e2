// Bitmaps on the recording processor: the source cut in proportion by the
// clip rectangle for each orientation of the world rectangle, the upright
// rectangle under a rotation, the order of the corners, and refusals.

#include <functional>

#include "imafixture.h"

namespace imatest {
namespace {

class Bitmaps : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    ASSERT_EQ(Open(), 1);
    zdc = ima.createWindowZDC(nullptr, 0, 0);
    ASSERT_NE(zdc, nullptr);
    bitmap.size = sizeof bitmap;
    bitmap.sourceX = 0;
    bitmap.sourceY = 0;
    bitmap.sourceWidth = bitmap.sourceHeight = 100;
    bitmap.dib = &dib;
    Forget();
    host.Clear();
  }
  void TearDown() override {
    if (zdc) ima.destroyZDC(zdc);
    Imaging::TearDown();
  }
  // The one stretch since the last Forget(): its rectangle and source.
  struct Stretch {
    RECT rect;
    LONG x, y, w, h;
  };
  Stretch Only() {
    std::vector<RecCall> calls = Calls(56);
    EXPECT_EQ(calls.size(), 1u);
    if (calls.empty()) return {};
    const RecCall &c = calls[0];
    const POINT *p = rec->points + c.firstPoint;
    return Stretch{{p[0].x, p[0].y, p[1].x, p[1].y},
                   c.bitmap.sourceX,
                   c.bitmap.sourceY,
                   c.bitmap.sourceWidth,
                   c.bitmap.sourceHeight};
  }
  IMA_ZDC zdc = nullptr;
  BitmapDescriptor bitmap{};
  BITMAPINFOHEADER dib{};
};

TEST_F(Bitmaps, TheClipCutsTheSourceInProportion) {
  struct Case {
    const char *name;
    float rect[4];
    float clip[4];  // left, top, right, bottom
    RECT drawn;
    LONG x, y, w, h;
  } cases[] = {
      {"the left half", {0, 0, 100, 100}, {0, 100, 50, 0}, {0, 0, 50, 100}, 0, 0, 50, 100},
      {"the right half", {0, 0, 100, 100}, {50, 100, 100, 0}, {50, 0, 100, 100}, 50, 0, 50, 100},
      {"the upper y half", {0, 0, 100, 100}, {0, 100, 100, 50}, {0, 50, 100, 100}, 0, 0, 100, 50},
      {"the lower y half", {0, 0, 100, 100}, {0, 50, 100, 0}, {0, 0, 100, 50}, 0, 50, 100, 50},
      {"y given high to low, lower half", {0, 100, 100, 0}, {0, 50, 100, 0}, {0, 0, 100, 50}, 0, 0, 100, 50},
      {"y given high to low, upper half", {0, 100, 100, 0}, {0, 100, 100, 50}, {0, 50, 100, 100}, 0, 50, 100, 50},
      {"a quarter of a double-sized rectangle",
       {0, 0, 200, 200},
       {100, 100, 200, 0},
       {100, 0, 200, 100},
       50,
       50,
       50,
       50},
      {"the clip covers it", {10, 10, 90, 90}, {0, 100, 100, 0}, {10, 10, 90, 90}, 0, 0, 100, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ima.setClipRect(zdc, c.clip), 1);
    Forget();
    EXPECT_EQ(ima.drawBitmap(zdc, c.rect, &bitmap), 1);
    Stretch s = Only();
    EXPECT_EQ(s.rect.left, c.drawn.left);
    EXPECT_EQ(s.rect.top, c.drawn.top);
    EXPECT_EQ(s.rect.right, c.drawn.right);
    EXPECT_EQ(s.rect.bottom, c.drawn.bottom);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.w, c.w);
    EXPECT_EQ(s.h, c.h);
  }
  EXPECT_EQ(bitmap.sourceWidth, 100);  // the caller's descriptor is not cut
}

TEST_F(Bitmaps, NothingVisibleDrawsNothing) {
  struct Case {
    const char *name;
    float rect[4];
    float clip[4];
  } cases[] = {
      {"apart", {0, 0, 100, 100}, {200, 300, 300, 200}},
      {"touching at an edge", {0, 0, 100, 100}, {100, 100, 200, 0}},
      {"an empty clip rectangle", {0, 0, 100, 100}, {80, 20, 20, 80}},
      {"a clip of no width inside", {0, 0, 100, 100}, {50, 80, 50, 20}},
      {"a clip of no height inside", {0, 0, 100, 100}, {20, 50, 80, 50}},
      {"a clip of one point inside", {0, 0, 100, 100}, {50, 50, 50, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ima.setClipRect(zdc, c.clip), 1);
    Forget();
    EXPECT_EQ(ima.drawBitmap(zdc, c.rect, &bitmap), 1);
    EXPECT_TRUE(Calls(56).empty());
  }
  // A rectangle without width or height, clipped or not.
  ima.setClipRect(zdc, nullptr);
  const float flat[4] = {0, 10, 100, 10}, thin[4] = {5, 0, 5, 100};
  EXPECT_EQ(ima.drawBitmap(zdc, flat, &bitmap), 1);
  EXPECT_EQ(ima.drawBitmap(zdc, thin, &bitmap), 1);
  EXPECT_TRUE(Calls(56).empty());
}

TEST_F(Bitmaps, CornersUprightRectanglesAndRefusals) {
  // x keeps its order, so the processor may mirror; y runs top to bottom.
  const float mirrored[4] = {100, 0, 0, 50}, yUp[4] = {0, 50, 100, 0};
  ASSERT_EQ(ima.drawBitmap(zdc, mirrored, &bitmap), 1);
  Stretch s = Only();
  EXPECT_EQ(s.rect.left, 100);
  EXPECT_EQ(s.rect.right, 0);
  EXPECT_EQ(s.rect.top, 0);
  EXPECT_EQ(s.rect.bottom, 50);
  EXPECT_EQ(Calls(56)[0].bitmap.dib, &dib);
  Forget();
  ASSERT_EQ(ima.drawBitmap(zdc, yUp, &bitmap), 1);
  s = Only();
  EXPECT_EQ(s.rect.top, 0);
  EXPECT_EQ(s.rect.bottom, 50);
  // A quarter turn: a 200 by 100 rectangle drawn upright at 200 by 100,
  // centred on the turned centre, the clip ignored.
  const float m[6] = {0, 1, -1, 0, 0, 0}, wide[4] = {0, 0, 200, 100}, away[4] = {500, 600, 600, 500};
  ima.combineMatrix2D(zdc, m, 3);
  ima.setClipRect(zdc, away);
  Forget();
  ASSERT_EQ(ima.drawBitmap(zdc, wide, &bitmap), 1);
  s = Only();
  EXPECT_EQ(s.rect.left, -150);
  EXPECT_EQ(s.rect.top, 50);
  EXPECT_EQ(s.rect.right, 50);
  EXPECT_EQ(s.rect.bottom, 150);
  EXPECT_EQ(s.w, 100);
  // Far beyond 32 bits: clamped, not wrapped.
  const float huge[6] = {0, 3e9f, -3e9f, 0, 0, 0};
  ima.combineMatrix2D(zdc, huge, 3);
  Forget();
  ASSERT_EQ(ima.drawBitmap(zdc, wide, &bitmap), 1);
  s = Only();
  EXPECT_LE(s.rect.left, s.rect.right);
  EXPECT_LE(s.rect.top, s.rect.bottom);
  // Refusals.
  BitmapDescriptor old = bitmap;
  old.size = 36;  // the size of a 32-bit build's record
  host.Clear();
  EXPECT_EQ(ima.drawBitmap(zdc, wide, &old), 0);
  EXPECT_EQ(ima.drawBitmap(zdc, wide, nullptr), 0);
  EXPECT_EQ(ima.drawBitmap(zdc, nullptr, &bitmap), 0);
  EXPECT_EQ(CountReports(10803), 3);
  rec->failing = 1ull << 56;
  EXPECT_EQ(ima.drawBitmap(zdc, wide, &bitmap), 0);  // the processor's answer
  rec->failing = 0;
  ima.destroyZDC(zdc);
  zdc = nullptr;
  // A processor without slot 56.
  Close();
  rec->absent = 1ull << 56;
  ASSERT_EQ(Open(), 1);
  IMA_ZDC other = ima.createWindowZDC(nullptr, 0, 0);
  host.Clear();
  EXPECT_EQ(ima.drawBitmap(other, wide, &bitmap), 0);
  EXPECT_EQ(CountReports(10819), 1);
  ima.destroyZDC(other);
  rec->absent = 0;
}

}  // namespace
}  // namespace imatest
