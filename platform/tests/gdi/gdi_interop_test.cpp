// Metafiles read by wmf2svg and by LibreOffice Draw, pictures read by
// GraphicsMagick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdi_canvas.h"
#include "zrtest.h"

using namespace gditest;

namespace {

// Runs a command; its standard output and error go to `out`.
int RunCommand(const std::string &cmd, std::string &out) {
  out.clear();
  FILE *p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p);
}

// Every number in a text, in order.
std::vector<double> Numbers(const std::string &s) {
  std::vector<double> v;
  const char *p = s.c_str();
  while (*p != 0) {
    if ((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9')) {
      char *end;
      v.push_back(strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  return v;
}

// The first element of a kind and its attributes' text.
std::string Element(const std::string &svg, const std::string &name, int nth = 0) {
  size_t at = 0;
  for (int i = 0; i <= nth; ++i) {
    at = svg.find("<" + name + " ", at);
    if (at == std::string::npos) return "";
    if (i < nth) ++at;
  }
  return svg.substr(at, svg.find('>', at) - at);
}

double Attr(const std::string &el, const std::string &name) {
  size_t at = el.find(" " + name + "=\"");
  if (at == std::string::npos) return NAN;
  return strtod(el.c_str() + at + name.size() + 3, nullptr);
}

TEST(GdiInterop, Wmf2svgReadsOurMetafileWithTheGeometryDrawn) {
  zrtest::TempDir dir;
  std::string wmf = dir / "drawing.wmf", svg = dir / "drawing.svg";
  HDC m = CreateMetaFile(wmf.c_str());
  ASSERT_NE(m, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(m, pen);
  SelectObject(m, blue);
  POINT tri[] = {{140, 10}, {190, 10}, {165, 60}};
  Polygon(m, tri, 3);
  Rectangle(m, 10, 20, 60, 70);
  Ellipse(m, 70, 10, 130, 50);
  POINT line[] = {{5, 90}, {50, 80}, {90, 95}};
  Polyline(m, line, 3);
  RoundRect(m, 150, 70, 195, 95, 10, 10);
  Pie(m, 100, 50, 160, 98, 160, 74, 130, 50);
  Arc(m, 10, 60, 50, 98, 50, 79, 10, 79);
  std::vector<BYTE> dib(40 + 8 + 32, 0);
  *reinterpret_cast<BITMAPINFOHEADER *>(dib.data()) = {40, 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 0};
  dib[44] = dib[45] = dib[46] = 255;
  for (int i = 0; i < 8; ++i) dib[48 + 4 * i] = static_cast<BYTE>(i % 2 ? 0xAA : 0x55);
  HBRUSH pattern = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
  SelectObject(m, pattern);
  Rectangle(m, 60, 60, 90, 75);
  uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  BITMAPINFO bi{};
  bi.bmiHeader = {40, 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(m, 100, 5, 20, 20, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  SelectObject(m, font);
  TextOut(m, 20, 5, "Hello", 5);
  SelectObject(m, GetStockObject(BLACK_PEN));
  SelectObject(m, GetStockObject(BLACK_BRUSH));
  SelectObject(m, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(pattern),
                    static_cast<HGDIOBJ>(font)})
    DeleteObject(o);
  HMETAFILE mf = CloseMetaFile(m);
  ASSERT_NE(mf, nullptr);
  DeleteMetaFile(mf);

  std::string out;
  ASSERT_EQ(RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", out), 0) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  std::string s = zrtest::ReadFile(svg);
  ASSERT_FALSE(s.empty());
  // The reader scales the picture: find its scale from the triangle.
  std::vector<double> t = Numbers(Element(s, "polygon").substr(0, Element(s, "polygon").find("style")));
  ASSERT_GE(t.size(), 6u) << s;
  double sx = (t[2] - t[0]) / 50, ox = t[0] - 140 * sx, sy = (t[5] - t[1]) / 50, oy = t[1] - 10 * sy;
  auto X = [&](double x) { return sx * x + ox; };
  auto Y = [&](double y) { return sy * y + oy; };
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.01 * std::max(1.0, std::fabs(b)); };
  EXPECT_TRUE(near(t[4], X(165)));
  std::string rect = Element(s, "rect");
  EXPECT_TRUE(near(Attr(rect, "x"), X(10))) << rect;
  EXPECT_TRUE(near(Attr(rect, "y"), Y(20))) << rect;
  EXPECT_TRUE(near(Attr(rect, "width"), 50 * sx)) << rect;
  EXPECT_TRUE(near(Attr(rect, "height"), 50 * sy)) << rect;
  std::string ell = Element(s, "ellipse");
  EXPECT_TRUE(near(Attr(ell, "cx"), X(100))) << ell;
  EXPECT_TRUE(near(Attr(ell, "cy"), Y(30))) << ell;
  EXPECT_TRUE(near(Attr(ell, "rx"), 30 * sx)) << ell;
  EXPECT_TRUE(near(Attr(ell, "ry"), 20 * sy)) << ell;
  std::vector<double> pl = Numbers(Element(s, "polyline").substr(0, Element(s, "polyline").find("style")));
  ASSERT_GE(pl.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(near(pl[2 * i], X(line[i].x)));
    EXPECT_TRUE(near(pl[2 * i + 1], Y(line[i].y)));
  }
  std::string rr = Element(s, "rect", 1);
  EXPECT_TRUE(near(Attr(rr, "x"), X(150))) << rr;
  EXPECT_TRUE(near(Attr(rr, "rx"), 5 * sx)) << rr;
  // The reader draws an arc on its whole ellipse: the arc's box.
  std::string arc = Element(s, "ellipse", 1);
  EXPECT_TRUE(near(Attr(arc, "cx"), X(30))) << arc;
  EXPECT_TRUE(near(Attr(arc, "cy"), Y(79))) << arc;
  EXPECT_TRUE(near(Attr(arc, "rx"), 20 * sx)) << arc;
  EXPECT_TRUE(near(Attr(arc, "ry"), 19 * sy)) << arc;
  // The rectangle filled with the pattern brush.
  std::string patterned = Element(s, "rect", 2);
  EXPECT_TRUE(near(Attr(patterned, "x"), X(60))) << patterned;
  EXPECT_TRUE(near(Attr(patterned, "y"), Y(60))) << patterned;
  EXPECT_TRUE(near(Attr(patterned, "width"), 30 * sx)) << patterned;
  EXPECT_TRUE(near(Attr(patterned, "height"), 15 * sy)) << patterned;
  // The pie's path runs through the centre of its ellipse.
  std::string path = Element(s, "path");
  char centre[64];
  snprintf(centre, sizeof centre, "L%.2f", X(130));
  EXPECT_NE(path.find(centre), std::string::npos) << path << " " << centre;
  std::string image = Element(s, "image");
  EXPECT_TRUE(near(Attr(image, "x"), X(100))) << image;
  EXPECT_TRUE(near(Attr(image, "width"), 20 * sx)) << image;
  EXPECT_NE(s.find(">Hello</text>"), std::string::npos);
}

// Arcs, pies and chords run counter-clockwise from the start radial to the
// end radial. wmf2svg draws whole ellipses, so LibreOffice Draw reads them:
// each metafile holds two corner squares that fix the picture's scale, then
// the shape on the ellipse of centre (100, 100) and radius 50, whose points
// must all lie in the quarter between the radials.
TEST(GdiInterop, LibreOfficeReadsArcsPiesAndChordsBetweenTheirRadials) {
  enum Kind { kArc, kPie, kChord };
  struct Case {
    const char *name;
    Kind kind;
    POINT start, end;  // radial points, far outside the ellipse
    int qx, qy;        // the quarter: +1 right or below the centre, -1 left or above
  } cases[] = {
      {"arc-ne", kArc, {190, 100}, {100, 10}, 1, -1},     {"arc-sw", kArc, {10, 100}, {100, 190}, -1, 1},
      {"pie-ne", kPie, {190, 100}, {100, 10}, 1, -1},     {"pie-nw", kPie, {100, 10}, {10, 100}, -1, -1},
      {"chord-se", kChord, {100, 190}, {190, 100}, 1, 1}, {"chord-sw", kChord, {10, 100}, {100, 190}, -1, 1},
  };
  zrtest::TempDir dir;
  std::string files;
  for (const Case &c : cases) {
    std::string wmf = dir / (std::string(c.name) + ".wmf");
    HDC m = CreateMetaFile(wmf.c_str());
    ASSERT_NE(m, nullptr);
    SelectObject(m, GetStockObject(NULL_BRUSH));
    Rectangle(m, 0, 0, 10, 10);
    Rectangle(m, 190, 190, 200, 200);
    auto draw = c.kind == kArc ? Arc : c.kind == kPie ? Pie : Chord;
    ASSERT_TRUE(draw(m, 50, 50, 150, 150, c.start.x, c.start.y, c.end.x, c.end.y));
    DeleteMetaFile(CloseMetaFile(m));
    files += " '" + wmf + "'";
  }
  std::string out;
  // One start of LibreOffice for all, with a profile of its own.
  ASSERT_EQ(RunCommand("cd '" + dir.path() + "' && timeout 180 soffice -env:UserInstallation=file://" + dir.path() +
                           "/profile --headless --convert-to svg --outdir '" + dir.path() + "/svg'" + files,
                       out),
            0)
      << out;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = zrtest::ReadFile(dir / ("svg/" + std::string(c.name) + ".svg"));
    ASSERT_FALSE(s.empty()) << out;
    // The drawing's paths, after the definitions of the page's fonts.
    std::vector<std::vector<double>> paths;
    const std::string mark = "stroke=\"rgb(0,0,0)\" d=\"";
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + 1)) {
      size_t from = at + mark.size();
      paths.push_back(Numbers(s.substr(from, s.find('"', from) - from)));
    }
    ASSERT_EQ(paths.size(), 3u) << s;
    // Corner squares: (0, 0) is the first's top left, (200, 200) the second's bottom right.
    auto minOf = [](const std::vector<double> &v, int axis) {
      double m = 1e300;
      for (size_t i = axis; i < v.size(); i += 2) m = std::min(m, v[i]);
      return m;
    };
    auto maxOf = [](const std::vector<double> &v, int axis) {
      double m = -1e300;
      for (size_t i = axis; i < v.size(); i += 2) m = std::max(m, v[i]);
      return m;
    };
    double x0 = minOf(paths[0], 0), y0 = minOf(paths[0], 1);
    double sx = (maxOf(paths[1], 0) - x0) / 200, sy = (maxOf(paths[1], 1) - y0) / 200;
    ASSERT_GT(sx, 0);
    ASSERT_GT(sy, 0);
    const std::vector<double> &shape = paths[2];
    ASSERT_GE(shape.size(), 8u);
    bool centre = false, onStart = false, onEnd = false;
    int outside = 0, offTheEllipse = 0;
    for (size_t i = 0; i + 1 < shape.size(); i += 2) {
      double x = (shape[i] - x0) / sx - 100, y = (shape[i + 1] - y0) / sy - 100;
      outside += x * c.qx < -1.5 || y * c.qy < -1.5;
      double r = std::hypot(x, y);
      if (r < 1.5)
        centre = true;
      else
        offTheEllipse += std::fabs(r - 50) > 1.5;
      auto near = [&](POINT p) {
        double dx = p.x - 100, dy = p.y - 100, len = std::hypot(dx, dy);
        return std::hypot(x - 50 * dx / len, y - 50 * dy / len) < 1.5;
      };
      onStart = onStart || near(c.start);
      onEnd = onEnd || near(c.end);
    }
    EXPECT_EQ(outside, 0) << "points beyond the quarter";
    EXPECT_EQ(offTheEllipse, 0);
    EXPECT_EQ(centre, c.kind == kPie);
    EXPECT_TRUE(onStart);
    EXPECT_TRUE(onEnd);
  }
}

TEST(GdiInterop, PicturesOpenInGraphicsMagickWithTheirSizeAndPixels) {
  zrtest::TempDir dir;
  Canvas cv(37, 21);
  SetPixel(cv.dc(), 3, 4, kRed);
  HDC mdc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(mdc, 9, 5);
  struct Case {
    HBITMAP bitmap;
    std::string file, format, size;
  } cases[] = {{cv.bitmap(), dir / "colour.png", "PNG", "37 21"},
               {cv.bitmap(), dir / "colour.bmp", "BMP", "37 21"},
               {mono, dir / "mono.png", "PNG", "9 5"},
               {mono, dir / "mono.bmp", "BMP", "9 5"}};
  for (const Case &c : cases) {
    BOOL ok = c.format == "PNG" ? ZrSaveBitmapPng(c.bitmap, c.file.c_str()) : ZrSaveBitmapBmp(c.bitmap, c.file.c_str());
    ASSERT_TRUE(ok) << c.file;
    std::string out;
    ASSERT_EQ(RunCommand("gm identify -format '%m %w %h' '" + c.file + "'", out), 0) << out;
    EXPECT_EQ(out, c.format + " " + c.size + "\n") << c.file;
  }
  std::string out;
  for (const char *f : {"colour.png", "colour.bmp"}) {
    ASSERT_EQ(RunCommand("gm convert '" + (dir / f) + "' -crop 1x1+3+4 txt:-", out), 0) << out;
    EXPECT_NE(out.find("#FF0000"), std::string::npos) << f << ": " << out;
  }
  EXPECT_FALSE(ZrSaveBitmapPng(reinterpret_cast<HBITMAP>(0x4242), (dir / "x.png").c_str()));
  EXPECT_FALSE(ZrSaveBitmapPng(cv.bitmap(), "/nonexistent-folder/x.png"));
  DeleteObject(mono);
  DeleteDC(mdc);
}

}  // namespace
