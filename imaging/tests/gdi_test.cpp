// The imaging system on the real native processor, zrogdi32: the device
// contexts the host draws into and what their close answers.

#include <string.h>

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

}  // namespace
}  // namespace imatest
