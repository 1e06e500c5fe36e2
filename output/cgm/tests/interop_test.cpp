// LibreOffice Impress reads the test picture of `zrhost cgm`: lines,
// polygons and rectangles filled in their colours, a hatched fill, an
// ellipse, a square with a hole and a short text. The files stay in
// build/tests/cgm-interop for a reviewer to look at (drawing.png).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cgmdriver.h"

namespace cgmtest {
namespace {

namespace fs = std::filesystem;

const std::string kOut = std::string(ZRTEST_BUILD_DIR) + "/tests/cgm-interop";

TEST(CgmInterop, ImpressShowsTheShapesInTheirColours) {
  zrtest::TempDir windows;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  fs::remove_all(kOut);
  fs::create_directories(kOut);
  std::string out;
  ASSERT_EQ(zrtest::RunZrhost("cgm '" + kOut + "/drawing.cgm'", &out), 0) << out;
  Decode(kOut + "/drawing.cgm");

  // The page is 2000 by 1125, the shape of Impress's slide.
  std::string profile = "file://" + windows.path() + "/lo";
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
  // The fills in their colours: FILL COLOUR reaches the reader.
  for (const char *colour : {"rgb(255,0,0)", "rgb(0,192,0)", "rgb(255,255,0)", "rgb(255,0,255)"})
    EXPECT_NE(svg.find(std::string("fill=\"") + colour + "\""), std::string::npos) << colour;
  // The frame line in blue, the ellipse, and the text.
  EXPECT_NE(svg.find("stroke=\"rgb(0,0,255)\""), std::string::npos);
  EXPECT_NE(svg.find("EllipseShape"), std::string::npos);
  EXPECT_NE(svg.find("CGM test"), std::string::npos);
}

}  // namespace
}  // namespace cgmtest
