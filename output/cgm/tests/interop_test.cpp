// LibreOffice Impress reads the CGM processor's test drawing: lines,
// polygons and rectangles filled in their colours, a hatched fill, an
// ellipse and a short text. The files stay in build/tests/cgm-interop for
// a reviewer to look at (drawing.png).

#include <stdlib.h>

#include <filesystem>
#include <regex>

#include "cgmdriver.h"

namespace cgmtest {
namespace {

namespace fs = std::filesystem;

const std::string kOut = std::string(ZRTEST_BUILD_DIR) + "/tests/cgm-interop";

class CgmInterop : public CgmTest {};

void Draw(const ZRO_TABLE &t, HODC odc) {
  // A blue frame line round the page.
  POINT frame[] = {{50, 50}, {1950, 50}, {1950, 1075}, {50, 1075}, {50, 50}};
  t.setPenColor(odc, 0x00FF0000);
  t.setPenWidth(odc, 12);
  t.polyline(odc, frame, 5);
  // A red rectangle with a black edge.
  t.setPenColor(odc, 0);
  t.setPenWidth(odc, 4);
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, 0x000000FF);
  RECT red{150, 120, 650, 470};
  t.rectangle(odc, &red);
  // A green triangle.
  POINT triangle[] = {{800, 470}, {1050, 120}, {1300, 470}};
  t.setBrushColor(odc, 0x0000C000);
  t.polygon(odc, triangle, 3);
  // A hatched square, cross hatch in black.
  t.setBrushStyle(odc, ZROFS_CROSS);
  t.setBrushColor(odc, 0);
  RECT hatched{1450, 120, 1850, 470};
  t.rectangle(odc, &hatched);
  // A yellow ellipse.
  t.setBrushStyle(odc, ZROFS_SOLID);
  t.setBrushColor(odc, 0x0000FFFF);
  RECT ellipse{150, 560, 850, 900};
  t.ellipse(odc, &ellipse);
  // A magenta square with a square hole.
  POINT rings[] = {{1050, 560}, {1450, 560}, {1450, 900}, {1050, 900},
                   {1150, 650}, {1350, 650}, {1350, 810}, {1150, 810}};
  INT counts[] = {4, 4};
  t.setBrushColor(odc, 0x00FF00FF);
  t.polyPolygon(odc, rings, counts, 2);
  // A dashed line and a short text.
  POINT dashed[] = {{1550, 560}, {1850, 900}};
  t.setPenStyle(odc, ZROLS_DASH);
  t.polyline(odc, dashed, 2);
  t.exportText(odc, 400, 980, nullptr, nullptr, "CGM test", 8, nullptr, 120, 0, 0, 0x00000000);
}

TEST_F(CgmInterop, ImpressShowsTheShapesInTheirColours) {
  fs::remove_all(kOut);
  fs::create_directories(kOut);
  gMetricsOk = false;
  request.options = nullptr;
  request.page = RECT{0, 0, 2000, 1125};  // the shape of Impress's slide
  HODC odc = T().createExportODC(instance, (kOut + "/drawing.cgm").c_str(), &request, &ima, &copy);
  ASSERT_NE(odc, nullptr);
  Draw(T(), odc);
  ASSERT_EQ(T().deleteODC(odc), 1);
  EXPECT_TRUE(Heard().empty());
  Decode(kOut + "/drawing.cgm");

  std::string profile = "file://" + dir.path() + "/lo";
  std::string out;
  for (const char *format : {"svg", "png"}) {
    int status =
        zrtest::RunCommand("cd '" + kOut + "' && timeout 180 soffice -env:UserInstallation=" + profile +
                               " --headless --convert-to " + format + " --outdir '" + kOut + "' drawing.cgm 2>&1",
                           &out);
    ASSERT_EQ(status, 0) << out;
  }
  ASSERT_TRUE(fs::exists(kOut + "/drawing.png")) << out;
  std::string svg = zrtest::ReadFile(kOut + "/drawing.svg");
  ASSERT_NE(svg.find("<svg"), std::string::npos);
  // The fills in their colours.
  for (const char *colour : {"rgb(255,0,0)", "rgb(0,192,0)", "rgb(255,255,0)", "rgb(255,0,255)"})
    EXPECT_NE(svg.find(std::string("fill=\"") + colour + "\""), std::string::npos) << colour;
  // The frame line in blue, and the text.
  EXPECT_NE(svg.find("stroke=\"rgb(0,0,255)\""), std::string::npos);
  EXPECT_NE(svg.find("CGM test"), std::string::npos);
}

}  // namespace
}  // namespace cgmtest
