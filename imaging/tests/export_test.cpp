// The library with the DXF processor, which draws user styles itself and
// has no shape slots: its drawing read back by ezdxf shows the user style
// as a line type of its own and the ellipse as the library's polygon.

#include <sstream>

#include "imafixture.h"

namespace imatest {
namespace {

class Export : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    Processors({{"Windows GDI", "ZROGDI32.DLL;N;WMF"}, {"AutoCAD DXF", "ZRODXF32.DLL;F;DXF"}});
    ASSERT_EQ(Open(), 1);
  }
  zrtest::TempDir work;
};

TEST_F(Export, UserStylesAndConstructionsInADxfDrawing) {
  const float lengths[2] = {10, 5};
  const int style = ima.defineLineStyle(lengths, 2);
  ASSERT_EQ(style, 1000);
  ExportParams request{};
  request.scale = 1;  // page units are inches
  request.originY = 300;
  request.resolution = 100;
  request.bounds = request.page = RECT{0, 0, 400, 300};
  request.target = ZroRectF{0, 3, 4, 0};
  request.options = "AllStylesSame=0";  // each entity in its own line type
  OpInfo info{};
  info.module.versionAsked = ZRO_VERSION;
  ASSERT_EQ(ima.getOPInfo(1, &info), 1);
  request.descriptor = info.descriptor;
  const std::string file = work / "drawing.dxf";
  IMA_ZDC zdc = ima.createFileZDC(file.c_str(), &request, 1, 0);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(ima.getDeviceCaps(zdc, ZROCAP_USERSTYLES), 1);
  ASSERT_EQ(ima.setLineStyle(zdc, style), 1);
  const float line[4] = {0, 100, 300, 100};
  ASSERT_EQ(ima.polyline(zdc, line, 2), 1);
  ASSERT_EQ(ima.setLineStyle(zdc, 0), 1);
  const float box[4] = {100, 100, 300, 200};
  ASSERT_EQ(ima.ellipse(zdc, box), 1);
  ASSERT_EQ(ima.destroyZDC(zdc), 1);
  for (const zrtest::Report &r : host.Texts())
    if (r.id != 0) ADD_FAILURE() << r.id << " " << r.sourceModule << ":" << r.line << " " << r.text;

  std::string out;
  ASSERT_EQ(zrtest::RunCommand(
                "/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/dxf/tests/ezdxf_read.py '" + file + "' ascii", &out),
            0)
      << out;
  EXPECT_NE(out.find("audit 0\n"), std::string::npos) << out;
  std::istringstream lines(out);
  std::string text, userType;
  std::vector<std::string> polylines;
  while (std::getline(lines, text)) {
    if (text.rfind("ltype ZRCUSTOM0 ", 0) == 0) userType = text;
    if (text.rfind("polyline ", 0) == 0) polylines.push_back(text);
  }
  EXPECT_FALSE(userType.empty()) << out;
  ASSERT_EQ(polylines.size(), 2u) << out;
  // The line in its own line type, the whole line in one entity.
  EXPECT_EQ(polylines[0].rfind("polyline 0 ZRCUSTOM0 ", 0), 0u) << polylines[0];
  EXPECT_NE(polylines[0].find(" 2 "), std::string::npos) << polylines[0];
  // The ellipse as the library's polygon of 65 points.
  std::istringstream fields(polylines[1]);
  std::string word, closed, type, color, width;
  int count = 0;
  fields >> word >> closed >> type >> color >> width >> count;
  EXPECT_GE(count, 64) << polylines[1];
  EXPECT_LE(count, 65) << polylines[1];
}

}  // namespace
}  // namespace imatest
