// The raster bitmap processor on the raster image library itself, read by
// GraphicsMagick: a drawing exported with a key the library writes comes
// back at the drawing's size with the drawing's pixels; a key it refuses is
// reported as an unsupported format and leaves no file.

#include <filesystem>

#include "bitdriver.h"

namespace bittest {
namespace {

std::string GmPixels(const std::string &file) {
  std::string out;
  EXPECT_EQ(zrtest::RunCommand("gm convert '" + file + "' -depth 8 rgb:- 2>/dev/null", &out), 0) << file;
  return out;
}

// The test's drawing made directly on a bitmap of the platform, as the
// native processor draws it: white, and the line (10, 5) to (30, 5) with
// both ends.
std::string Expected(zrtest::TempDir &dir, int w, int h) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  MoveToEx(dc, 10, 5, nullptr);
  LineTo(dc, 31, 5);  // the native processor draws the last point too
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  std::string file = dir / "expected.bmp";
  EXPECT_TRUE(ZrSaveBitmapBmp(bitmap, file.c_str()));
  DeleteObject(bitmap);
  return GmPixels(file);
}

class BitInterop : public BitExport {
 protected:
  void SetUp() override {
    BitExport::SetUp();
    // The library the companion-file search finds: the build's own.
    host.SetWinIni("Zarnow Software", "ACCUISR5.DLL", nullptr);
    ZrTestSetScreen(64, 48, 96, 24, FALSE);
  }
};

TEST_F(BitInterop, AWrittenFormatHoldsTheDrawing) {
  for (const char *key : {"TIF", "tif"}) {
    OpenWith({key});
    std::string file = dir / "drawing.tif";
    ASSERT_EQ(Export(file), 1) << key;
    std::string info;
    ASSERT_EQ(zrtest::RunCommand("gm identify -format '%m %wx%h' '" + file + "'", &info), 0);
    EXPECT_EQ(info, "TIFF 64x48\n") << key;
    std::string got = GmPixels(file), expected = Expected(dir, 64, 48);
    ASSERT_EQ(got.size(), expected.size()) << key;
    // Compared pixel by pixel, so that a difference says where it is.
    for (size_t i = 0; i < got.size(); i += 3)
      if (got.compare(i, 3, expected, i, 3) != 0) {
        ADD_FAILURE() << key << ": pixel (" << i / 3 % 64 << ", " << i / 3 / 64 << ") differs";
        break;
      }
  }
}

TEST_F(BitInterop, ARefusedFormatIsReportedAndLeavesNoFile) {
  for (const char *key : {"LV", "GX2", "KFX", "ICA", "301", "ATT", "TXT", "PCD"}) {
    OpenWith({key});
    std::string file = dir / "refused.img";
    EXPECT_EQ(Export(file), 0) << key;
    EXPECT_EQ(Heard(), std::vector<std::string>{"16726:32769"}) << key;
    EXPECT_FALSE(std::filesystem::exists(file)) << key;
  }
}

}  // namespace
}  // namespace bittest
