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

// A reader's picture of FILE as a portable anymap on its standard output.
std::string Gm() { return "gm convert 'FILE' ppm:-"; }
std::string Pillow() {
  return "/usr/bin/python3 -c 'import sys; from PIL import Image; "
         "Image.open(sys.argv[1]).convert(\"RGB\").save(sys.stdout.buffer, \"PPM\")' 'FILE'";
}

// Runs the reader on `file`: the picture's size and 8-bit RGB pixels.
bool Read(const std::string &reader, const std::string &file, std::string *size, std::string *pixels) {
  const std::string command = zrtest::Substituted(reader, {{"FILE", file}});
  std::string pnm = file + ".pnm";
  std::string ignored;
  if (zrtest::RunCommand("(" + command + " 2>/dev/null) > '" + pnm + "'", &ignored) != 0) return false;
  return zrtest::RunCommand("gm identify -format '%wx%h' '" + pnm + "'", size) == 0 &&
         zrtest::RunCommand("gm convert '" + pnm + "' -depth 8 rgb:-", pixels) == 0;
}

TEST_F(BitInterop, AWrittenFormatHoldsTheDrawing) {
  // The key and a reader of its files. The drawing is black on white,
  // which every reduction keeps. The screen is 64 pixels wide, a width at
  // which PICT readers frame a 24-bit row alike only with an alpha plane;
  // gemtopnm shows a 16-colour GEM image in GEM's fixed colours.
  struct Case {
    const char *key;
    std::string reader;
  } cases[] = {
      {"TIF", Gm()},     {"tif", Gm()},
      {"BMP", Gm()},     {"PCX", Gm()},
      {"DCX", Gm()},     {"TGA", Gm()},
      {"XBM", Gm()},     {"XWD", Gm()},
      {"RAS", Gm()},     {"WPG", Gm()},
      {"ICO", Gm()},     {"PSD", Pillow()},
      {"EPS", Gm()},     {"CUT", Gm()},
      {"MSP", Pillow()}, {"IFF", "ilbmtoppm 'FILE'"},
      {"PCT", Gm()},     {"IMG", "gemtopnm 'FILE'"},
  };
  std::string expected = Expected(dir, 64, 48);
  int n = 0;
  for (const Case &c : cases) {
    const char *key = c.key;
    OpenWith({key});
    // Names differ by more than letter case: a name is found in any case.
    std::string file = dir / ("drawing" + std::to_string(++n) + "." + key);
    ASSERT_EQ(Export(file), 1) << key;
    std::string size, got;
    if (!Read(c.reader, file, &size, &got)) {
      ADD_FAILURE() << key << ": not read";
      continue;
    }
    EXPECT_EQ(size, "64x48\n") << key;
    if (got.size() != expected.size()) {
      ADD_FAILURE() << key << ": " << got.size() << " bytes of pixels";
      continue;
    }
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
