// The imaging system on the real native processor, zrogdi32: the device
// contexts the host draws into and what their close answers, and lines
// and shapes drawn through the library into a bitmap, pixel for pixel
// the same as the platform's own calls at the device points expected.

#include <string.h>

#include <functional>

#include "imafixture.h"
#include "win/test.h"
#include "win/win.h"

namespace imatest {
namespace {

class Gdi : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    Processors({{"Windows GDI", "ZROGDI32.DLL;N;WMF"}});
    ASSERT_EQ(Open(), 1);
    host.Clear();
  }
};

TEST_F(Gdi, AMetafileDeviceContextClosesIntoItsMetafile) {
  IMA_ZDC zdc = ima.createMetafileZDC(0, 0);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(ima.getZDCKind(zdc), 3);
  const POINT line[3] = {{0, 0}, {100, 50}, {20, 80}};
  EXPECT_EQ(ima.polylineDev(zdc, line, 3), 1);
  EXPECT_EQ(ima.polygonDev(zdc, line, 3), 1);
  auto metafile = reinterpret_cast<HMETAFILE>(ima.destroyZDC(zdc));
  ASSERT_NE(metafile, nullptr);
  EXPECT_GT(GetMetaFileBitsEx(metafile, 0, nullptr), 18u);  // more than the header
  DeleteMetaFile(metafile);
}

TEST_F(Gdi, ABitmapDrawnThroughTheTransform) {
  IMA_ZDC screen = ima.createWindowZDC(nullptr, 0, 0);
  IMA_ZDC zdc = ima.createBitmapZDC(screen, 0, 0);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(ima.getDeviceCaps(zdc, 90), 96);
  HDC dc = ima.getDeviceHandle(zdc);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(ima.getDeviceHandle(screen), 40, 40);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  const float scale[6] = {2, 0, 0, 2, 0, 0};
  ASSERT_EQ(ima.combineMatrix2D(zdc, scale, 3), 1);
  const float world[4] = {5, 5, 15, 15};
  POINT device[2];
  ASSERT_EQ(ima.transformPoints(zdc, world, device, 2, 5), 1);
  EXPECT_EQ(device[1].x, 30);
  ASSERT_EQ(ima.polylineDev(zdc, device, 2), 1);
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 30), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  EXPECT_EQ(ima.destroyZDC(zdc), 1);
  EXPECT_EQ(ima.destroyZDC(screen), 1);
}

TEST_F(Gdi, MappingGoesToTheDeviceContext) {
  IMA_ZDC zdc = ima.createWindowZDC(nullptr, 0, 0);
  ASSERT_EQ(ima.setMapMode(zdc, MM_ANISOTROPIC), MM_TEXT);
  const SIZE window{10, 10}, viewport{20, -20};
  const POINT origin{5, 100};
  ASSERT_NE(ima.setWindow(zdc, nullptr, &window), 0);
  ASSERT_NE(ima.setViewport(zdc, &origin, &viewport), 0);
  const POINT logical[1] = {{3, 4}};
  POINT device[1];
  ASSERT_NE(ima.lpToDP(zdc, logical, device, 1), 0);
  EXPECT_EQ(device[0].x, 11);
  EXPECT_EQ(device[0].y, 92);
  EXPECT_EQ(ima.getMapMode(zdc), MM_ANISOTROPIC);
  ima.destroyZDC(zdc);
}

TEST_F(Gdi, ABitmapOfAnotherProcessorsDeviceContextIsRefused) {
  Close();
  Processors({{"Windows GDI", "ZROGDI32.DLL;N;WMF"}, {"Recorder", "ZROREC32.DLL F rec"}});
  ASSERT_EQ(Open(), 1);
  IMA_ZDC recorded = ima.createWindowZDC(nullptr, 1, 0);
  ASSERT_NE(recorded, nullptr);
  host.Clear();
  // The GDI processor would take the recorder's device context for one of its own.
  EXPECT_EQ(ima.createBitmapZDC(recorded, 0, 0), nullptr);
  EXPECT_EQ(CountReports(10803), 1);
  ima.destroyZDC(recorded);
}

// A picture drawn through the imaging system on a bitmap device context,
// and one drawn by the platform's calls with the processor's default pen
// (solid, thinnest, black) and a solid brush of `fill`.
class Pictures : public Gdi {
 protected:
  static constexpr int kSize = 120;
  void SetUp() override {
    Gdi::SetUp();
    screen = ima.createWindowZDC(nullptr, 0, 0);
    zdc = ima.createBitmapZDC(screen, 0, 0);
    ASSERT_NE(zdc, nullptr);
    ours = CreateCompatibleBitmap(ima.getDeviceHandle(screen), kSize, kSize);
    theirs = CreateCompatibleBitmap(ima.getDeviceHandle(screen), kSize, kSize);
    oldOurs = SelectObject(ima.getDeviceHandle(zdc), ours);
    PatBlt(ima.getDeviceHandle(zdc), 0, 0, kSize, kSize, WHITENESS);
  }
  void TearDown() override {
    SelectObject(ima.getDeviceHandle(zdc), oldOurs);
    DeleteObject(ours);
    DeleteObject(theirs);
    ima.destroyZDC(zdc);
    ima.destroyZDC(screen);
    Gdi::TearDown();
  }
  // Draws `expected` with the platform's calls and compares every pixel.
  void Compare(COLORREF fill, const std::function<void(HDC)> &expected) {
    HDC dc = CreateCompatibleDC(ima.getDeviceHandle(screen));
    HGDIOBJ oldBitmap = SelectObject(dc, theirs);
    PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
    HPEN pen = CreatePen(PS_SOLID, 0, 0);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    expected(dc);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    HDC drawn = ima.getDeviceHandle(zdc);
    int differ = 0, ink = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        COLORREF a = GetPixel(drawn, x, y), b = GetPixel(dc, x, y);
        differ += a != b;
        ink += b != RGB(255, 255, 255);
        if (a != b && differ <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << a << " drawn, " << b << " expected";
      }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 0);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
  }
  void Matrix(std::initializer_list<float> m6) {
    const std::vector<float> m(m6);
    ASSERT_EQ(ima.combineMatrix2D(zdc, m.data(), 3), 1);
  }
  IMA_ZDC screen = nullptr, zdc = nullptr;
  HBITMAP ours = nullptr, theirs = nullptr;
  HGDIOBJ oldOurs = nullptr;
};

TEST_F(Pictures, AClippedPolylineUnderAYUpTransform) {
  Matrix({4, 0, 0, -4, 10, 110});
  const float clip[4] = {0, 20, 20, 0};
  ASSERT_EQ(ima.setClipRect(zdc, clip), 1);
  const float line[8] = {2, 10, 24, 10, 24, 16, 10, 16};
  ASSERT_EQ(ima.polyline(zdc, line, 4), 1);
  // The processor draws a polyline's last pixel as well: one more along its last segment.
  Compare(0, [](HDC dc) {
    const POINT first[2] = {{18, 70}, {91, 70}}, second[2] = {{90, 46}, {49, 46}};
    Polyline(dc, first, 2);
    Polyline(dc, second, 2);
  });
}

TEST_F(Pictures, ADashedLineWithATriangleEnd) {
  const float lengths[2] = {10, 5};
  ASSERT_EQ(ima.setLineStyle(zdc, ima.defineLineStyle(lengths, 2)), 1);
  ASSERT_EQ(ima.setLineStyleScale(zdc, 2), 1);
  ASSERT_EQ(ima.setLineColor(zdc, RGB(0, 0, 0)), 1);
  ASSERT_EQ(ima.setLineEnd(zdc, 1, 3), 1);
  ASSERT_EQ(ima.setLineEndSize(zdc, 0.1f), 1);
  ASSERT_EQ(ima.setFillColor(zdc, RGB(0, 255, 0)), 1);
  const POINT line[2] = {{10, 50}, {110, 50}};
  ASSERT_EQ(ima.polylineDev(zdc, line, 2), 1);
  EXPECT_EQ(ima.getFillColor(zdc), RGB(0, 255, 0));
  Compare(RGB(0, 0, 0), [](HDC dc) {
    for (int start : {10, 40, 70, 100}) {
      const POINT dash[2] = {{start, 50}, {std::min(start + 20, 110) + 1, 50}};
      Polyline(dc, dash, 2);
    }
    const POINT head[4] = {{100, 45}, {110, 50}, {100, 55}, {100, 45}};
    Polygon(dc, head, 4);
  });
}

TEST_F(Pictures, AClippedPolygon) {
  Matrix({4, 0, 0, 4, 10, 10});
  const float clip[4] = {0, 20, 20, 0};
  ASSERT_EQ(ima.setClipRect(zdc, clip), 1);
  ASSERT_EQ(ima.setFillColor(zdc, RGB(255, 0, 0)), 1);
  const float triangle[6] = {-8, 4, 12, 4, 12, 14};
  ASSERT_EQ(ima.polygon(zdc, triangle, 3), 1);
  Compare(RGB(255, 0, 0), [](HDC dc) {
    // (0, 4), (12, 4), (12, 14), (0, 14 - 10 * 12 / 20 = 8), (0, 4)
    const POINT clipped[5] = {{10, 26}, {58, 26}, {58, 66}, {10, 42}, {10, 26}};
    Polygon(dc, clipped, 5);
  });
}

TEST_F(Pictures, TheProcessorsShapesAtTheTransformedCorners) {
  Matrix({2, 0, 0, -2, 60, 60});
  ASSERT_EQ(ima.setFillColor(zdc, RGB(0, 0, 255)), 1);
  const float box[4] = {-25, -10, 25, 10}, radii[2] = {5, 3}, pieBox[4] = {-25, 12, 25, 28};
  const float p1[2] = {25, 20}, p2[2] = {0, 28};
  ASSERT_EQ(ima.ellipse(zdc, box), 1);
  ASSERT_EQ(ima.roundRect(zdc, box, radii), 1);
  ASSERT_EQ(ima.pie(zdc, pieBox, p1, p2), 1);
  Compare(RGB(0, 0, 255), [](HDC dc) {
    // The processor takes its corners as inclusive: one more to the right and down.
    Ellipse(dc, 10, 80, 111, 41);
    RoundRect(dc, 10, 80, 111, 41, 20, 12);
    Pie(dc, 10, 36, 111, 5, 110, 20, 60, 4);
  });
}

// Under a y-up transform the processor's pie and the Bezier pie of a
// transform that must be drawn by the library (here a rotation by 1e-7)
// cover the same quarter of the output.
TEST_F(Pictures, APieUnderAYUpTransformIsTheSameQuarterOnBothPaths) {
  const float box[4] = {-50, -50, 50, 50}, p1[2] = {50, 0}, p2[2] = {0, 50};
  ASSERT_EQ(ima.setFillColor(zdc, RGB(0, 0, 0)), 1);
  HDC dc = ima.getDeviceHandle(zdc);
  std::vector<bool> paths[2];
  for (int path = 0; path < 2; ++path) {
    PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
    const float turn = path ? 1e-7f : 0;
    Matrix({1, turn, turn, -1, 60, 60});
    ASSERT_EQ(ima.pie(zdc, box, p1, p2), 1);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) paths[path].push_back(GetPixel(dc, x, y) == RGB(0, 0, 0));
  }
  int inked = 0, differ = 0, wrongQuarter = 0;
  for (int i = 0; i < kSize * kSize; ++i) {
    inked += paths[0][i];
    differ += paths[0][i] != paths[1][i];
    const int x = i % kSize, y = i / kSize;
    wrongQuarter += paths[1][i] && (x < 58 || y > 62);  // above and right of the centre (60, 60)
  }
  EXPECT_GT(inked, 1800);  // a quarter of a disc of radius 50
  EXPECT_LT(differ, inked / 10);
  EXPECT_EQ(wrongQuarter, 0);
}

}  // namespace
}  // namespace imatest
