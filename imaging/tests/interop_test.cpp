// Text, markers and bitmaps drawn through the native processor and the
// real typeface manager, read by independent tools: DejaVu text against
// FreeType's own monochrome rendering (python3-freetype) and inside its
// box, device text in a metafile read back by wmf2svg, the two marker
// methods against each other, and stretched bitmaps against
// GraphicsMagick's point-filter resize.

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "imafixture.h"
#include "win/test.h"
#include "win/win.h"

namespace imatest {
namespace {

constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextInterop : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_BIN_DIR "/zrtype32.so");
    host.SetProfile("Font Engines", "TrueType", "ZFETTP32.DLL");
    Processors({{"Windows GDI", "ZROGDI32.DLL;N;WMF"}});
    ASSERT_EQ(Open(), 1);
    screen = ima.createWindowZDC(nullptr, 0, 0);
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override {
    if (screen) ima.destroyZDC(screen);
    Imaging::TearDown();
  }
  // A white bitmap device context of w x h pixels; Done() saves and frees it.
  struct Picture {
    IMA_ZDC zdc = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
  };
  Picture Bitmap(int w, int h) {
    Picture p;
    p.zdc = ima.createBitmapZDC(screen, 0, 0);
    p.dc = ima.getDeviceHandle(p.zdc);
    p.bitmap = CreateCompatibleBitmap(ima.getDeviceHandle(screen), w, h);
    p.old = SelectObject(p.dc, p.bitmap);
    PatBlt(p.dc, 0, 0, w, h, WHITENESS);
    return p;
  }
  void Done(Picture &p, const std::string &png) {
    if (!png.empty()) {
      EXPECT_TRUE(ZrSaveBitmapPng(p.bitmap, png.c_str()));
    }
    SelectObject(p.dc, p.old);
    DeleteObject(p.bitmap);
    ima.destroyZDC(p.zdc);
  }
  void Text(IMA_ZDC zdc, float height, WORD mode) {
    ASSERT_EQ(ima.setFaceName(zdc, "DejaVu Sans"), 1);
    ima.setTextStyle(zdc, 0xC104);
    ima.setTextHeight(zdc, height);
    ima.setTextMode(zdc, mode);
    ima.setTextAlign(zdc, 0x102);  // left, baseline
  }
  std::map<std::string, long> Check(const std::string &png, int height, int x, int baseline, const std::string &text,
                                    const std::string &box = "") {
    std::string out;
    int rc = zrtest::RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/imaging/tests/freetype_check.py " +
                                    std::string(kDejaVu) + " '" + png + "' " + std::to_string(height) + " " +
                                    std::to_string(x) + " " + std::to_string(baseline) + " '" + text + "' " + box,
                                &out);
    EXPECT_EQ(rc, 0) << out;
    std::map<std::string, long> values;
    std::istringstream in(out);
    std::string key;
    long value;
    while (in >> key >> value) values[key] = value;
    return values;
  }
  IMA_ZDC screen = nullptr;
  zrtest::TempDir work;
};

TEST_F(TextInterop, DejaVuOutlinesAndGlyphBitmapsAgreeWithFreeType) {
  const std::string text = "Hamburgefonts";
  // Outlines into a bitmap (no glyph bitmaps there), glyph bitmaps into a window.
  Picture p = Bitmap(400, 80);
  Text(p.zdc, 40, 0x8000);
  const float at[2] = {10, 55};
  ASSERT_EQ(ima.textOut(p.zdc, at, text.c_str()), 1);
  const std::string outlines = work / "outlines.png";
  Done(p, outlines);
  auto o = Check(outlines, 40, 10, 55, text);
  EXPECT_GT(o["ink"], 1000);
  EXPECT_EQ(o["edges"], 0);

  // No frame: the window's picture is its client area.
  HWND window =
      CreateWindow("STATIC", "text", WS_POPUP | WS_VISIBLE, 0, 0, 400, 80, nullptr, nullptr, nullptr, nullptr);
  IMA_ZDC zdc = ima.createWindowZDC(window, 0, 0);
  ASSERT_NE(zdc, nullptr);
  HDC dc = ima.getDeviceHandle(zdc);
  PatBlt(dc, 0, 0, 400, 80, WHITENESS);
  Text(zdc, 40, 0x8080);
  ASSERT_EQ(ima.textOut(zdc, at, text.c_str()), 1);
  const std::string bitmaps = work / "bitmaps.png";
  EXPECT_TRUE(ZrSaveBitmapPng(ZrDcBitmap(dc), bitmaps.c_str()));
  ima.destroyZDC(zdc);
  DestroyWindow(window);
  auto b = Check(bitmaps, 40, 10, 55, text);
  EXPECT_GT(b["ink"], 1000);
  EXPECT_EQ(b["edges"], 0);
}

TEST_F(TextInterop, TheInkLiesInsideTheTextBoxInEitherWorld) {
  const std::string text = "jumpy Quirk";
  for (bool yUp : {false, true}) {
    SCOPED_TRACE(yUp ? "y up" : "y down");
    Picture p = Bitmap(300, 100);
    // A y-up world with its origin at the bottom of the picture.
    const float m[6] = {1, 0, 0, yUp ? -1.0f : 1.0f, 0, yUp ? 100.0f : 0.0f};
    ima.combineMatrix2D(p.zdc, m, 3);
    Text(p.zdc, 36, 0x8000);
    const float at[2] = {10, yUp ? 40.0f : 60.0f};
    ima.setTextAlign(p.zdc, 0x102);
    ASSERT_EQ(ima.textOut(p.zdc, at, text.c_str()), 1);
    float box[4];
    ASSERT_EQ(ima.getTextBox(p.zdc, text.c_str(), box), 1);
    // The box in device pixels.
    const float corners[4] = {at[0] + box[0], at[1] + box[1], at[0] + box[2], at[1] + box[3]};
    POINT d[2];
    ima.transformPoints(p.zdc, corners, d, 2, 5);
    const std::string png = work / "box.png";
    Done(p, png);
    std::string b = std::to_string(std::min(d[0].x, d[1].x)) + " " + std::to_string(std::min(d[0].y, d[1].y)) + " " +
                    std::to_string(std::max(d[0].x, d[1].x)) + " " + std::to_string(std::max(d[0].y, d[1].y));
    auto r = Check(png, 36, 10, 60, text, b);
    EXPECT_GT(r["ink"], 500);
    EXPECT_EQ(r["outside"], 0) << b;
  }
}

TEST_F(TextInterop, DeviceTextInAMetafileReadsBackAsItsString) {
  IMA_ZDC zdc = ima.createMetafileZDC(0, 0);
  ASSERT_NE(zdc, nullptr);
  Text(zdc, 24, 0x80);
  const float at[2] = {20, 40};
  ASSERT_EQ(ima.textOut(zdc, at, "Zarnow"), 1);
  const POINT frame[2] = {{0, 0}, {300, 100}};
  ima.polylineDev(zdc, frame, 2);  // gives the picture its extent
  auto metafile = reinterpret_cast<HMETAFILE>(ima.destroyZDC(zdc));
  ASSERT_NE(metafile, nullptr);
  const std::string wmf = work / "text.wmf", svg = work / "text.svg";
  HMETAFILE copy = CopyMetaFile(metafile, wmf.c_str());
  ASSERT_NE(copy, nullptr);
  DeleteMetaFile(copy);
  DeleteMetaFile(metafile);
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", &out), 0) << out;
  // The characters of the <text> elements in order.
  std::string svgText = zrtest::ReadFile(svg), read;
  for (size_t at = svgText.find("<text"); at != std::string::npos; at = svgText.find("<text", at + 1)) {
    size_t open = svgText.find('>', at), close = svgText.find("</text>", at);
    if (open != std::string::npos && close != std::string::npos && open < close)
      read += svgText.substr(open + 1, close - open - 1);
  }
  EXPECT_EQ(read, "Zarnow") << svgText.substr(0, 2000);
}

// The ink of a picture as a set of pixels.
std::vector<std::vector<bool>> Ink(HDC dc, int w, int h) {
  std::vector<std::vector<bool>> ink(h, std::vector<bool>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[y][x] = GetPixel(dc, x, y) != RGB(255, 255, 255);
  return ink;
}
// Ink pixels of a with no ink of b within one pixel.
int Unmatched(const std::vector<std::vector<bool>> &a, const std::vector<std::vector<bool>> &b) {
  int n = 0;
  const int h = static_cast<int>(a.size()), w = static_cast<int>(a[0].size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!a[y][x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < w && v < h && b[v][u];
        }
      n += !near;
    }
  return n;
}

TEST_F(TextInterop, TheTwoMarkerMethodsAgreeWithinAPixel) {
  constexpr int kSide = 60;
  for (float yScale : {1.0f, -1.0f}) {
    SCOPED_TRACE(yScale);
    for (int shape = 0; shape < 112; ++shape) {
      SCOPED_TRACE(shape);
      // The device method into a bitmap, the world method into a metafile played into one.
      const float m[6] = {1.5f, 0, 0, 1.5f * yScale, 0, yScale < 0 ? static_cast<float>(kSide) : 0};
      const float at[2] = {20, 20};
      Picture direct = Bitmap(kSide, kSide);
      ima.combineMatrix2D(direct.zdc, m, 3);
      ima.setMarkerSymbol(direct.zdc, -1 - shape);
      ima.setMarkerSize(direct.zdc, 32);
      ASSERT_EQ(ima.markers(direct.zdc, at, 1), 1);
      auto device = Ink(direct.dc, kSide, kSide);
      Done(direct, "");

      IMA_ZDC meta = ima.createMetafileZDC(0, 0);
      ima.combineMatrix2D(meta, m, 3);
      ima.setMarkerSymbol(meta, -1 - shape);
      ima.setMarkerSize(meta, 32);
      ASSERT_EQ(ima.markers(meta, at, 1), 1);
      auto metafile = reinterpret_cast<HMETAFILE>(ima.destroyZDC(meta));
      ASSERT_NE(metafile, nullptr);
      Picture played = Bitmap(kSide, kSide);
      PlayMetaFile(played.dc, metafile);
      DeleteMetaFile(metafile);
      auto world = Ink(played.dc, kSide, kSide);
      Done(played, "");
      int ink = 0;
      for (const auto &row : device) ink += static_cast<int>(std::count(row.begin(), row.end(), true));
      EXPECT_GT(ink, 10);
      EXPECT_EQ(Unmatched(device, world), 0);
      EXPECT_EQ(Unmatched(world, device), 0);
    }
  }
}

TEST_F(TextInterop, EnlargedBitmapsEqualGraphicsMagicksPointResize) {
  // 4 by 3 pixels of 24 bits, every pixel its own colour, rows bottom-up.
  constexpr int kW = 4, kH = 3, kStride = 12;
  BYTE dib[40 + kStride * kH] = {};
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = kW;
  header.biHeight = kH;
  header.biPlanes = 1;
  header.biBitCount = 24;
  memcpy(dib, &header, sizeof header);
  for (int row = 0; row < kH; ++row)
    for (int x = 0; x < kW; ++x) {
      BYTE *at = dib + 40 + row * kStride + x * 3;
      at[0] = static_cast<BYTE>(40 * x + 10), at[1] = static_cast<BYTE>(70 * row + 20),
      at[2] = static_cast<BYTE>(200 - 30 * x);
    }
  BitmapDescriptor d{};
  d.size = sizeof d;
  d.sourceWidth = kW;
  d.sourceHeight = kH;
  d.usage = ZROBD_RGBCOLORS;
  d.rop = SRCCOPY;
  d.dib = dib;
  std::string pictures[4];
  for (int scale = 1; scale <= 3; ++scale) {
    Picture p = Bitmap(kW * scale, kH * scale);
    // The native processor takes both corners as pixels of the picture.
    const float r[4] = {0, 0, static_cast<float>(kW * scale - 1), static_cast<float>(kH * scale - 1)};
    ASSERT_NE(ima.drawBitmap(p.zdc, r, &d), 0);
    pictures[scale] = work / ("scale" + std::to_string(scale) + ".png");
    Done(p, pictures[scale]);
  }
  for (int scale : {2, 3}) {
    SCOPED_TRACE(scale);
    const std::string resized = work / ("gm" + std::to_string(scale) + ".png");
    std::string out;
    ASSERT_EQ(zrtest::RunCommand("gm convert '" + pictures[1] + "' -filter Point -resize " +
                                     std::to_string(100 * scale) + "% '" + resized + "'",
                                 &out),
              0)
        << out;
    ASSERT_EQ(zrtest::RunCommand("gm compare -metric PAE '" + pictures[scale] + "' '" + resized + "' 2>&1", &out), 0)
        << out;
    // The peak absolute error over all channels.
    size_t total = out.find("Total:");
    ASSERT_NE(total, std::string::npos) << out;
    EXPECT_EQ(strtod(out.c_str() + total + 6, nullptr), 0.0) << out;
  }
}

}  // namespace
}  // namespace imatest
