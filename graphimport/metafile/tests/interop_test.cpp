// The filter's records against independent readers of the same files:
// wmf2svg (libwmf) for the shapes, LibreOffice Draw for the blits wmf2svg
// skips, GraphicsMagick for the pixels of a bitmap.

#include <stdio.h>
#include <string.h>

#include <fstream>

#include "wmftest.h"

namespace wmftest {
namespace {

using Interop = WmfTest;

std::string Script() { return std::string(ZRTEST_SOURCE_DIR) + "/graphimport/metafile/tests/wmf2svg_compare.py"; }

// Our drawing records in the comparer's lines.
void WriteShapes(const std::vector<Seen> &records, const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  auto rgb = [&out](const ZriColor &c) { out << int(c.red) << ' ' << int(c.green) << ' ' << int(c.blue); };
  // Closed shapes by their fill colour; hollow ones by their outline's.
  auto fill = [&rgb](const Seen &s) { rgb(s.fill.kind == ZRI_FILL_HOLLOW ? s.line.color : s.fill.fill); };
  auto box = [&out](const double *b) { out << ' ' << b[0] << ' ' << b[1] << ' ' << b[2] << ' ' << b[3] << '\n'; };
  for (const Seen &s : records) {
    switch (s.type) {
      case ZRI_POLYLINE:
        out << "poly ";
        rgb(s.line.color);
        for (double v : s.points) out << ' ' << v;
        out << '\n';
        break;
      case ZRI_POLYGONSET: {
        out << "polygon ";
        fill(s);
        size_t at = 0;
        for (size_t i = 0; i < s.rings.size(); ++i) {
          out << (i ? " |" : "") << ' ' << s.rings[i];
          for (LONG k = 0; k < 2 * s.rings[i]; ++k) out << ' ' << s.points[at++];
        }
        out << '\n';
        break;
      }
      case ZRI_RECTANGLE:
      case ZRI_ROUNDRECT:
        out << "rect ";
        fill(s);
        box(s.box);
        break;
      case ZRI_ELLIPSE:
      case ZRI_ARC:
      case ZRI_PIE:
      case ZRI_CHORD:
        out << (s.type == ZRI_ARC ? "arc " : s.type == ZRI_ELLIPSE ? "ellipse " : "pie ");
        fill(s);
        box(s.box);
        break;
      case ZRI_TEXT:
        out << "text ";
        rgb(s.fill.fill);
        out << ' ' << s.text << '\n';
        break;
    }
  }
}

void Draw(HDC dc) {
  SetWindowExtEx(dc, 400, 300, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  POINT tri[3] = {{10, 10}, {100, 20}, {50, 80}};
  Polygon(dc, tri, 3);
  Rectangle(dc, 150, 40, 250, 140);
  Ellipse(dc, 260, 150, 380, 290);
  MoveToEx(dc, 5, 200, nullptr);
  LineTo(dc, 120, 260);
  SetTextColor(dc, RGB(0, 128, 0));
  TextOut(dc, 20, 150, "Kept", 4);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(Interop, ShapesInOrderAsWmf2svgDrawsThem) {
  zrtest::TempDir dir;
  std::vector<std::string> files;
  // Copies in the scratch folder: wmf2svg writes a file's pictures beside it.
  for (const char *name : {"lines.wmf", "polygons.wmf", "shapes.wmf", "texts.wmf", "negative.wmf",
                           "shapes-placeable.wmf", "libreoffice/lo-shapes.wmf", "inkscape/ink-shapes.wmf"})
    files.push_back(dir.Write(std::string("in/") + name, zrtest::ReadFile(Fixture(name))));
  files.push_back(dir.Write("standin.wmf", RecordedMetafile(Draw)));
  // The native output processor's placeable metafile.
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() + "' " + ZRTEST_BIN_DIR +
                                   "/zrhost gdi '" + dir / "gdi" + "' 2>&1",
                               &out),
            0)
      << out;
  files.push_back(dir / "gdi.wmf");
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    std::vector<Seen> drawn;
    ASSERT_EQ(ImportFile(file), ZRIR_DONE);
    for (const Seen &s : records)
      if (s.type != ZRI_BEGIN && s.type != ZRI_END) drawn.push_back(s);
    ASSERT_FALSE(drawn.empty());
    WriteShapes(drawn, dir / "ours.txt");
    ASSERT_EQ(zrtest::RunCommand("timeout 60 wmf2svg -o '" + dir / "theirs.svg" + "' '" + file + "' 2>&1", &out), 0)
        << out;
    EXPECT_EQ(zrtest::RunCommand("timeout 60 /usr/bin/python3 '" + Script() + "' '" + dir / "ours.txt" + "' '" +
                                     dir / "theirs.svg" + "' 2>&1",
                                 &out),
              0)
        << out;
  }
}

TEST_F(Interop, PatBltRectanglesAsLibreOfficeDrawsThem) {
  zrtest::TempDir dir;
  std::string file = dir.Write("blits.wmf", zrtest::ReadFile(Fixture("blits.wmf")));
  ASSERT_EQ(ImportFile(file), ZRIR_DONE);
  std::vector<Seen> drawn;
  for (const Seen &s : records)
    if (s.type == ZRI_RECTANGLE) drawn.push_back(s);
  ASSERT_EQ(drawn.size(), 3u);
  WriteShapes(drawn, dir / "ours.txt");
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("cd '" + dir.path() + "' && timeout 240 soffice -env:UserInstallation=file://" +
                                   dir.path() + "/profile --headless --convert-to svg blits.wmf >/dev/null 2>&1",
                               &out),
            0)
      << out;
  EXPECT_EQ(zrtest::RunCommand("timeout 60 /usr/bin/python3 '" + Script() + "' --libreoffice '" + dir / "ours.txt" +
                                   "' '" + dir / "blits.svg" + "' 2>&1",
                               &out),
            0)
      << out;
}

TEST_F(Interop, BitmapsHoldTheirSourcePicturesPixels) {
  zrtest::TempDir dir;
  ASSERT_EQ(ImportFile(Fixture("libreoffice/lo-image.wmf")), ZRIR_DONE);
  const Seen *bitmap = nullptr;
  for (const Seen &s : records)
    if (s.type == ZRI_BITMAP) bitmap = &s;
  ASSERT_NE(bitmap, nullptr);
  // The packed DIB as a BMP file: a 14-byte file header in front.
  const std::string &dib = bitmap->bitmap;
  DWORD offset = 14 + 40, total = static_cast<DWORD>(14 + dib.size());
  DWORD used;
  memcpy(&used, dib.data() + 32, 4);
  offset += used * 4;
  std::string bmp = "BM";
  for (DWORD v : {total, DWORD{0}, offset})
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  std::string path = dir.Write("image.bmp", bmp + dib);
  std::string png = std::string(ZRTEST_SOURCE_DIR) + "/graphimport/metafile/tests/fixtures/libreoffice/lo-image.png";
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("timeout 60 gm compare -metric mse '" + path + "' '" + png + "' 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("Total: 0.0000000000"), std::string::npos) << out;
}

}  // namespace
}  // namespace wmftest
