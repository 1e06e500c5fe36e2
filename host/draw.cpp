// zrhost draw: opens the imaging system with the host's profile and draws
// a built-in scene or a script of imaging calls into a bitmap, a metafile
// or a window device context, and saves it.
//
// A script is one call a line: the slot's name, with or without its "Ima"
// prefix, and its arguments after the device context: numbers, quoted
// texts, and bracketed lists for an array (of points, its count follows
// from the list). "#" starts a comment.

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drawscript.h"
#include "host.h"
#include "ima.h"
#include "imagingsys.h"
#include "win/test.h"

namespace zrhost {
namespace {

// ---- The calls a script can make -------------------------------------------------------------

struct Context {
  const IMA_TABLE &ima;
  IMA_ZDC zdc;
};

// Argument kinds of a slot after the device context: 'n' an integer, 'x' a
// number, 'p' a list of integer points (pairs; the count follows), 'w' a
// list of world points, 'P' one integer point or null ("[]"), 'S' an
// extent, '2', '4', '6' and 'G' float arrays of 2, 4, 6 and 16, 'R' four
// floats or null, 'f' one to ten floats, 'c' a list of ring counts, 't' a
// quoted text, '3' three floats, 'm' a list of one or more world points.
struct Slot {
  const char *name;
  const char *args;
  std::function<LONG_PTR(Context &, std::vector<ScriptArg> &, std::vector<POINT> &)> run;
};

// Integer points; CheckArgs has kept their values within 32 bits.
std::vector<POINT> Points(const ScriptArg &a) {
  std::vector<POINT> points;
  for (size_t k = 0; k + 1 < a.list.size(); k += 2)
    points.push_back(POINT{static_cast<LONG>(lround(a.list[k])), static_cast<LONG>(lround(a.list[k + 1]))});
  return points;
}

std::vector<float> Floats(const ScriptArg &a) { return std::vector<float>(a.list.begin(), a.list.end()); }

int Int(const ScriptArg &a) { return static_cast<int>(lround(a.number)); }

// The picture that DrawBitmap stretches: 4 by 4 pixels of 24 bits, its
// quarters red (top left), green, blue and yellow (bottom right), with a
// black pixel in the top-left corner to show which way it faces.
const BYTE *TestDib() {
  static BYTE dib[40 + 4 * 12];
  static bool made = false;
  if (!made) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 4;  // rows bottom-up
    h.biPlanes = 1;
    h.biBitCount = 24;
    memcpy(dib, &h, sizeof h);
    for (int row = 0; row < 4; ++row)
      for (int x = 0; x < 4; ++x) {
        const int top = 3 - row;  // 0 is the top row
        BYTE b = 0, g = 0, r = 0;
        if (top < 2 && x < 2) r = 255;
        if (top < 2 && x >= 2) g = 255;
        if (top >= 2 && x < 2) b = 255;
        if (top >= 2 && x >= 2) r = g = 255;
        if (top == 0 && x == 0) r = g = b = 0;
        BYTE *at = dib + 40 + row * 12 + x * 3;
        at[0] = b, at[1] = g, at[2] = r;
      }
    made = true;
  }
  return dib;
}

// A slot of world points (f32 pairs).
Slot WorldPoints(const char *name, ImaWorldPointsProc IMA_TABLE::*slot) {
  return {name, "w", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
            std::vector<float> w = Floats(a[0]);
            return (c.ima.*slot)(c.zdc, w.data(), static_cast<int>(w.size() / 2));
          }};
}

// A slot of integer points.
Slot DevicePoints(const char *name, ImaDevPointsProc IMA_TABLE::*slot) {
  return {name, "p", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
            std::vector<POINT> p = Points(a[0]);
            return (c.ima.*slot)(c.zdc, p.data(), static_cast<int>(p.size()));
          }};
}

Slot Box(const char *name, ImaBoxProc IMA_TABLE::*slot) {
  return {name, "4", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
            std::vector<float> b = Floats(a[0]);
            return (c.ima.*slot)(c.zdc, b.data());
          }};
}

template <typename Proc>
Slot Integer(const char *name, Proc IMA_TABLE::*slot) {
  return {name, "n", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
            return (c.ima.*slot)(c.zdc, Int(a[0]));
          }};
}

Slot Real(const char *name, ImaSetFloatProc IMA_TABLE::*slot) {
  return {name, "x", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
            return (c.ima.*slot)(c.zdc, static_cast<float>(a[0].number));
          }};
}

const std::vector<Slot> &Slots() {
  static const std::vector<Slot> slots = {
      DevicePoints("PolylineDev", &IMA_TABLE::polylineDev),
      DevicePoints("PolygonDev", &IMA_TABLE::polygonDev),
      DevicePoints("BezierDev", &IMA_TABLE::bezierDev),
      DevicePoints("FillBezierDev", &IMA_TABLE::fillBezierDev),
      WorldPoints("Polyline", &IMA_TABLE::polyline),
      WorldPoints("Polygon", &IMA_TABLE::polygon),
      WorldPoints("Bezier", &IMA_TABLE::bezier),
      WorldPoints("FillBezier", &IMA_TABLE::fillBezier),
      {"PolyPolygon", "wc",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> w = Floats(a[0]);
         std::vector<INT> counts;
         int64_t total = 0;
         for (double n : a[1].list) counts.push_back(static_cast<INT>(lround(n))), total += counts.back();
         // The rings take the points given, no more.
         if (total > static_cast<int64_t>(w.size() / 2)) return LONG_PTR{0};
         return LONG_PTR{c.ima.polyPolygon(c.zdc, w.data(), counts.data(), static_cast<int>(counts.size()))};
       }},
      Box("Rectangle", &IMA_TABLE::rectangle),
      Box("Ellipse", &IMA_TABLE::ellipse),
      {"RoundRect", "42",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> b = Floats(a[0]), r = Floats(a[1]);
         return c.ima.roundRect(c.zdc, b.data(), r.data());
       }},
      {"Pie", "422",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> b = Floats(a[0]), p = Floats(a[1]), q = Floats(a[2]);
         return c.ima.pie(c.zdc, b.data(), p.data(), q.data());
       }},
      {"SetClipRect", "R",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> r = Floats(a[0]);
         return c.ima.setClipRect(c.zdc, r.empty() ? nullptr : r.data());
       }},
      Integer("SetLineColor", &IMA_TABLE::setLineColor),
      Integer("SetLineStyle", &IMA_TABLE::setLineStyle),
      Integer("SetLineWidth", &IMA_TABLE::setLineWidth),
      Integer("SetFillColor", &IMA_TABLE::setFillColor),
      Integer("SetFillStyle", &IMA_TABLE::setFillStyle),
      Real("SetLineStyleScale", &IMA_TABLE::setLineStyleScale),
      Real("SetLineEndSize", &IMA_TABLE::setLineEndSize),
      {"SetLineEnd", "nn",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         return c.ima.setLineEnd(c.zdc, Int(a[0]), Int(a[1]));
       }},
      // The new style's id (1000 for the first) is what SetLineStyle takes.
      {"DefineLineStyle", "f",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> l = Floats(a[0]);
         return c.ima.defineLineStyle(l.data(), static_cast<int>(l.size()));
       }},
      {"CombineMatrix2D", "6n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> m = Floats(a[0]);
         return c.ima.combineMatrix2D(c.zdc, m.data(), static_cast<int>(lround(a[1].number)));
       }},
      {"CombineMatrix3D", "Gn",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> m = Floats(a[0]);
         return c.ima.combineMatrix3D(c.zdc, m.data(), static_cast<int>(lround(a[1].number)));
       }},
      {"PushMatrix", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.pushMatrix(c.zdc); }},
      {"PopMatrix", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.popMatrix(c.zdc); }},
      {"PushZDC", "", [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.pushZDC(c.zdc); }},
      {"PopZDC", "", [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.popZDC(c.zdc); }},
      {"SetMapMode", "n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         return c.ima.setMapMode(c.zdc, static_cast<int>(lround(a[0].number)));
       }},
      {"SetWindow", "PS",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<POINT> o = Points(a[0]), e = Points(a[1]);
         SIZE extent = e.empty() ? SIZE{} : SIZE{e[0].x, e[0].y};
         return c.ima.setWindow(c.zdc, o.empty() ? nullptr : o.data(), e.empty() ? nullptr : &extent);
       }},
      {"SetViewport", "PS",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<POINT> o = Points(a[0]), e = Points(a[1]);
         SIZE extent = e.empty() ? SIZE{} : SIZE{e[0].x, e[0].y};
         return c.ima.setViewport(c.zdc, o.empty() ? nullptr : o.data(), e.empty() ? nullptr : &extent);
       }},
      Integer("SetTextColor", &IMA_TABLE::setTextColor),
      {"SetFaceName", "t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         return c.ima.setFaceName(c.zdc, a[0].text.c_str());
       }},
      Integer("SetTextStyle", &IMA_TABLE::setTextStyle),
      Real("SetTextHeight", &IMA_TABLE::setTextHeight),
      Integer("SetTextAlign", &IMA_TABLE::setTextAlign),
      Integer("SetTextMode", &IMA_TABLE::setTextMode),
      {"TextOut", "2t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> p = Floats(a[0]);
         return c.ima.textOut(c.zdc, p.data(), a[1].text.c_str());
       }},
      {"TextOut3D", "36t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> p = Floats(a[0]), d = Floats(a[1]);
         return c.ima.textOut3D(c.zdc, p.data(), d.data(), a[2].text.c_str());
       }},
      Integer("SetMarkerSymbol", &IMA_TABLE::setMarkerSymbol),
      Real("SetMarkerSize", &IMA_TABLE::setMarkerSize),
      {"Markers", "m",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> w = Floats(a[0]);
         return c.ima.markers(c.zdc, w.data(), static_cast<int>(w.size() / 2));
       }},
      // The built-in test picture stretched into a world rectangle.
      {"DrawBitmap", "4",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> r = Floats(a[0]);
         BitmapDescriptor d{};
         d.size = sizeof d;
         d.sourceWidth = d.sourceHeight = 4;
         d.usage = ZROBD_RGBCOLORS;
         d.rop = SRCCOPY;
         d.dib = TestDib();
         return c.ima.drawBitmap(c.zdc, r.data(), &d);
       }},
      // World points through the device context's transform, drawn as device lines.
      {"TransformPolyline", "w",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &p) {
         std::vector<float> w = Floats(a[0]);
         p.resize(w.size() / 2);
         if (!c.ima.transformPoints(c.zdc, w.data(), p.data(), static_cast<int>(p.size()), 5)) return 0;
         return c.ima.polylineDev(c.zdc, p.data(), static_cast<int>(p.size()));
       }},
      {"TransformPolygon", "w",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &p) {
         std::vector<float> w = Floats(a[0]);
         p.resize(w.size() / 2);
         if (!c.ima.transformPoints(c.zdc, w.data(), p.data(), static_cast<int>(p.size()), 5)) return 0;
         return c.ima.polygonDev(c.zdc, p.data(), static_cast<int>(p.size()));
       }},
  };
  return slots;
}

// Checks a call's arguments against its slot; the problem, or empty.
std::string CheckArgs(const Slot &slot, const ScriptCall &call) {
  std::string kinds = slot.args;
  if (call.args.size() != kinds.size())
    return std::string(slot.name) + " takes " + std::to_string(kinds.size()) + " argument(s) after the device context";
  for (size_t k = 0; k < kinds.size(); ++k) {
    const ScriptArg &a = call.args[k];
    char want = kinds[k];
    bool ok = true;
    switch (want) {
      case 'n':
      case 'x':
        ok = a.kind == ScriptArg::kNumber;
        break;
      case 'p':
      case 'w':
        ok = a.kind == ScriptArg::kList && a.list.size() >= 4 && a.list.size() % 2 == 0;
        break;
      case '2':
        ok = a.kind == ScriptArg::kList && a.list.size() == 2;
        break;
      case '4':
        ok = a.kind == ScriptArg::kList && a.list.size() == 4;
        break;
      case 'R':
        ok = a.kind == ScriptArg::kList && (a.list.empty() || a.list.size() == 4);
        break;
      case 'f':
        ok = a.kind == ScriptArg::kList && !a.list.empty() && a.list.size() <= 10;
        break;
      case 'c':
        ok = a.kind == ScriptArg::kList && !a.list.empty();
        for (double n : a.list) ok = ok && n >= 0 && n <= 1e6 && n == floor(n);
        break;
      case 'P':
      case 'S':
        ok = a.kind == ScriptArg::kList && (a.list.empty() || a.list.size() == 2);
        break;
      case '6':
        ok = a.kind == ScriptArg::kList && a.list.size() == 6;
        break;
      case 'G':
        ok = a.kind == ScriptArg::kList && a.list.size() == 16;
        break;
      case 't':
        ok = a.kind == ScriptArg::kText;
        break;
      case '3':
        ok = a.kind == ScriptArg::kList && a.list.size() == 3;
        break;
      case 'm':
        ok = a.kind == ScriptArg::kList && a.list.size() >= 2 && a.list.size() % 2 == 0;
        break;
    }
    std::string where = "argument " + std::to_string(k + 1) + " of " + slot.name;
    if (!ok) {
      const char *what = want == 'n' || want == 'x' ? "a number"
                         : want == 'p'              ? "a list of two or more x y points"
                         : want == 'w'              ? "a list of two or more world x y points"
                         : want == '2'              ? "a list of 2 numbers"
                         : want == '4'              ? "a list of 4 numbers"
                         : want == 'R'              ? "a list of 4 numbers, or []"
                         : want == 'f'              ? "a list of 1 to 10 numbers"
                         : want == 'c'              ? "a list of ring counts, whole numbers up to 1000000"
                         : want == '6'              ? "a list of 6 numbers"
                         : want == 'G'              ? "a list of 16 numbers"
                         : want == 't'              ? "a quoted text"
                         : want == '3'              ? "a list of 3 numbers"
                         : want == 'm'              ? "a list of one or more world x y points"
                                                    : "a list of one x y pair, or []";
      return where + " must be " + what;
    }
    if (want == 't') continue;
    // Integers within 32 bits, world values and matrices within the f32 range.
    const bool integers = want == 'n' || want == 'p' || want == 'P' || want == 'S';
    const double limit = integers ? 2147483647.0 : 3.4028234663852886e38;
    std::vector<double> values = a.kind == ScriptArg::kNumber ? std::vector<double>{a.number} : a.list;
    for (double v : values)
      if (!(fabs(v) <= limit)) return where + " holds a value beyond its range";
  }
  return "";
}

const Slot *FindSlot(std::string name) {
  if (name.size() > 3 && strncasecmp(name.c_str(), "Ima", 3) == 0) name = name.substr(3);
  for (const Slot &slot : Slots())
    if (strcasecmp(slot.name, name.c_str()) == 0) return &slot;
  return nullptr;
}

// Parses a whole script; false after one line on standard error.
bool ParseScript(const std::string &text, const std::string &source, std::vector<ScriptCall> *calls) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ScriptCall call{};
    bool empty;
    std::string error;
    if (!ParseScriptLine(line, number, &call, &empty, &error)) {
      fprintf(stderr, "zrhost draw: %s:%d: %s\n", source.c_str(), number, error.c_str());
      return false;
    }
    if (empty) continue;
    const Slot *slot = FindSlot(call.name);
    if (slot == nullptr) {
      fprintf(stderr, "zrhost draw: %s:%d: %s is not an imaging call a script can make\n", source.c_str(), number,
              call.name.c_str());
      return false;
    }
    std::string problem = CheckArgs(*slot, call);
    if (!problem.empty()) {
      fprintf(stderr, "zrhost draw: %s:%d: %s\n", source.c_str(), number, problem.c_str());
      return false;
    }
    calls->push_back(call);
  }
  return true;
}

// ---- Built-in scenes ---------------------------------------------------------------------------

// The scene "house": a frame, the outline of a house with a door and two
// windows, a filled star, and a fan of lines, one world line turned ten
// degrees a step through the device context's transform.
std::string HouseScene() {
  std::string text =
      "PolylineDev [10 10 390 10 390 290 10 290 10 10]\n"
      "PolylineDev [40 150 110 90 180 150 180 260 40 260 40 150 180 150]\n"
      "PolylineDev [95 260 95 200 125 200 125 260]\n"
      "PolylineDev [55 170 80 170 80 190 55 190 55 170]\n"
      "PolylineDev [140 170 165 170 165 190 140 190 140 170]\n"
      "PolygonDev [300 40 312 78 352 78 320 102 332 140 300 116 268 140 280 102 248 78 288 78]\n"
      "CombineMatrix2D [1 0 0 1 280 190] 3\n"
      "TransformPolyline [0 0 70 0]\n";
  for (int step = 1; step < 10; ++step)
    text +=
        "CombineMatrix2D [0.98480775 0.17364818 -0.17364818 0.98480775 0 0] 1\n"
        "TransformPolyline [0 0 70 0]\n";
  return text + "PolygonDev [275 185 285 185 285 195 275 195]\n";
}

// A scene's world of 100 x 100 units drawn six times on a 400 x 300
// drawing: across, under an identity (y down), a rotated and a y-up
// transform; down, without and with the clip rectangle (15, 85, 85, 15).
std::string Panels(const std::string &world) {
  std::string text;
  char line[160];
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) {
      const double x0 = 133.0 * column, y0 = 150.0 * row;
      double m[6] = {1.1, 0, 0, 1.1, x0 + 11, y0 + 20};
      if (column == 1) {
        const double turn = 20 * 3.14159265358979323846 / 180, a = 0.9 * cos(turn), b = 0.9 * sin(turn);
        m[0] = a, m[1] = b, m[2] = -b, m[3] = a;
        m[4] = x0 + 66.5 - 50 * (a - b);
        m[5] = y0 + 75 - 50 * (b + a);
      } else if (column == 2) {
        m[3] = -1.1;
        m[5] = y0 + 130;
      }
      snprintf(line, sizeof line, "PushZDC\nCombineMatrix2D [%.8g %.8g %.8g %.8g %.8g %.8g] 3\n", m[0], m[1], m[2],
               m[3], m[4], m[5]);
      text += line;
      if (row == 1) text += "SetClipRect [15 85 85 15]\n";
      text += world + "PopZDC\n";
    }
  return text;
}

// The scene "lines": the six line styles, a user style that continues
// round a corner into a second polyline, line ends of every shape, a
// Bezier path with its own ends, and a zigzag that leaves the clip
// rectangle and re-enters it.
std::string LinesScene() {
  return Panels(
      "SetLineStyle 0\nPolyline [5 5 95 5]\n"
      "SetLineStyle 1\nPolyline [5 11 95 11]\n"
      "SetLineStyle 2\nPolyline [5 17 95 17]\n"
      "SetLineStyle 3\nPolyline [5 23 95 23]\n"
      "SetLineStyle 4\nPolyline [5 29 95 29]\n"
      "SetLineStyle 5\nPolyline [5 35 95 35]\n"
      "DefineLineStyle [6 3 1 3]\n"
      "SetLineStyle 1000\n"
      "SetLineColor 255\n"
      "Polyline [5 42 60 42]\n"
      "Polyline [60 42 60 60 5 60]\n"
      "SetLineStyle 0\n"
      "SetLineColor 0\n"
      "Polyline [70 40 100 46 70 52 100 58]\n"
      "SetLineEndSize 0.06\n"
      "SetLineEnd 0 1\nSetLineEnd 1 2\nPolyline [5 68 45 68]\n"
      "SetLineEnd 0 4\nSetLineEnd 1 3\nPolyline [55 68 95 74]\n"
      "SetLineEnd 0 0\nSetLineEnd 1 3\n"
      "SetLineColor 8388608\n"
      "Bezier [5 92 35 72 65 112 95 84 95 70 80 80 75 95]\n");
}

// The scene "shapes": a rectangle, an ellipse, a rounded rectangle, a
// pie, a star, a filled Bezier path and a square with a hole, filled and
// outlined, and an ellipse and a rectangle outlined in a user style.
std::string ShapesScene() {
  return Panels(
      "SetFillStyle 1\n"
      "SetFillColor 12632256\nRectangle [4 4 30 30]\n"
      "SetFillColor 16761024\nEllipse [36 4 64 30]\n"
      "SetFillColor 12648384\nRoundRect [70 4 96 30] [8 6]\n"
      "SetFillColor 8454143\nPie [4 36 30 64] [30 50] [17 36]\n"
      "SetFillColor 16744703\nPolygon [50 36 53 46 64 46 55 52 58 63 50 56 42 63 45 52 36 46 47 46]\n"
      "SetFillColor 8421631\nFillBezier [83 36 100 50 96 64 83 64 70 64 66 50 83 36]\n"
      "SetFillColor 8421504\nPolyPolygon [4 70 30 70 30 96 4 96 11 77 23 77 23 89 11 89] [4 4]\n"
      "DefineLineStyle [4 2]\n"
      "SetLineStyle 1000\n"
      "SetFillColor 16777152\nEllipse [36 70 64 96]\n"
      "SetFillStyle 0\nRectangle [70 70 96 96]\n");
}

// The scene "text": DejaVu Sans by each text path (device text, glyph
// bitmaps where the device context has them, outlines), a point marked by
// a small cross for each alignment, underline and strike-out, a rotated
// text and one on a plane turned in 3D.
std::string TextScene() {
  std::string text =
      "SetFaceName \"DejaVu Sans\"\n"
      "SetTextHeight 20\n"
      "TextOut [10 10] \"Device text: the processor's font\"\n"
      "SetTextMode 32896\n"
      "TextOut [10 34] \"Glyph bitmaps (outlines on a bitmap)\"\n"
      "SetTextMode 32768\n"
      "SetTextColor 128\n"
      "TextOut [10 58] \"Glyph outlines, filled\"\n"
      "SetTextColor 0\n"
      "SetTextStyle 49444\n"  // 0xC124: underline
      "TextOut [10 82] \"Underlined\"\n"
      "SetTextStyle 49476\n"  // 0xC144: strike-out
      "TextOut [150 82] \"Struck out\"\n"
      "SetTextStyle 49412\n"
      "SetTextMode 128\n"
      "SetTextHeight 14\n";
  const int aligns[4] = {0x101, 0x202, 0x303, 0x204};
  for (int k = 0; k < 4; ++k) {
    const int x = 40 + 100 * k, y = 130;
    text += "PolylineDev [" + std::to_string(x - 4) + " " + std::to_string(y) + " " + std::to_string(x + 5) + " " +
            std::to_string(y) + "]\n";
    text += "PolylineDev [" + std::to_string(x) + " " + std::to_string(y - 4) + " " + std::to_string(x) + " " +
            std::to_string(y + 5) + "]\n";
    text += "SetTextAlign " + std::to_string(aligns[k]) + "\nTextOut [" + std::to_string(x) + " " + std::to_string(y) +
            "] \"Align\"\n";
  }
  text +=
      "SetTextAlign 257\n"
      "SetTextHeight 18\n"
      "PushMatrix\n"
      "CombineMatrix2D [0.8660254 -0.5 0.5 0.8660254 40 260] 1\n"
      "TextOut [0 0] \"Rotated 30 degrees\"\n"
      "PopMatrix\n"
      "TextOut3D [230 180 0] [1 0.3 0 -0.2 1 0] \"On a plane in 3D\"\n";
  return text;
}

// The scene "markers": the 112 built-in shapes in rows of 14, then a few
// characters of the current face as markers.
std::string MarkerScene() {
  std::string text = "SetMarkerSize 18\n";
  for (int shape = 0; shape < 112; ++shape) {
    const int x = 20 + 26 * (shape % 14), y = 20 + 30 * (shape / 14);
    text += "SetMarkerSymbol " + std::to_string(-1 - shape) + "\nMarkers [" + std::to_string(x) + " " +
            std::to_string(y) + "]\n";
  }
  text += "SetFaceName \"DejaVu Sans\"\nSetMarkerSize 20\nSetTextColor 255\n";
  const char *marks = "AxZ*@";
  for (int k = 0; marks[k]; ++k)
    text += "SetMarkerSymbol " + std::to_string(static_cast<int>(marks[k])) + "\nMarkers [" +
            std::to_string(40 + 60 * k) + " 270]\n";
  return text;
}

// The scene "bitmap": the test picture stretched, mirrored, clipped to its
// lower half (y from 60 to 100) and turned by a rotation (drawn upright at
// the turned size).
std::string BitmapScene() {
  return "DrawBitmap [20 20 100 100]\n"
         "DrawBitmap [200 20 120 100]\n"
         "SetClipRect [220 100 300 60]\n"
         "DrawBitmap [220 20 300 100]\n"
         "SetClipRect []\n"
         "CombineMatrix2D [0.70710678 0.70710678 -0.70710678 0.70710678 0 0] 3\n"
         "CombineMatrix2D [1 0 0 1 340 160] 2\n"
         "DrawBitmap [-40 -20 40 20]\n";
}

const std::map<std::string, std::string> &Scenes() {
  static const std::map<std::string, std::string> scenes = {
      {"house", HouseScene()}, {"lines", LinesScene()},   {"shapes", ShapesScene()},
      {"text", TextScene()},   {"markers", MarkerScene()}, {"bitmap", BitmapScene()}};
  return scenes;
}

std::string Extension(const std::string &file) {
  size_t dot = file.rfind('.');
  size_t slash = file.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = file.substr(dot + 1);
  for (char &ch : ext) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  return ext;
}

int Run(ImagingSystem &imaging, const std::vector<ScriptCall> &calls, IMA_ZDC zdc, const std::string &source) {
  Context context{imaging.ima, zdc};
  std::vector<POINT> scratch;
  for (const ScriptCall &call : calls) {
    const Slot *slot = FindSlot(call.name);
    std::vector<ScriptArg> args = call.args;
    if (slot->run(context, args, scratch) == 0) {
      fprintf(stderr, "zrhost draw: %s:%d: %s failed\n", source.c_str(), call.line, slot->name);
      return 1;
    }
  }
  return 0;
}

// The script's user line styles, defined before any device context opens:
// a file processor writes the styles it can name (the DXF line-type table)
// when its file is created. Defined again in their turn, each keeps its id.
int DefineLineStyles(ImagingSystem &imaging, const std::vector<ScriptCall> &calls, const std::string &source) {
  std::vector<ScriptCall> styles;
  for (const ScriptCall &call : calls)
    if (FindSlot(call.name)->name == std::string("DefineLineStyle")) styles.push_back(call);
  return Run(imaging, styles, nullptr, source);
}

}  // namespace

int Draw(const Args &args) {
  const std::string &scene = args.operands[0];
  std::string file = args.Option("--export") ? *args.Option("--export") : "";
  std::string kind = args.Option("--kind") ? *args.Option("--kind") : "";
  int width = 400, height = 300;
  if (const std::string *size = args.Option("--size"))
    if (!PictureSize(*size, &width, &height)) return ArgumentError("draw", kPictureSizeRule + *size);
  std::string ext = Extension(file);
  // A .png is the picture of a bitmap device context; any other file is
  // written by the output processor that its extension chooses.
  if (kind.empty()) kind = file.empty() || ext == "png" ? "bitmap" : "file";
  if (kind != "bitmap" && kind != "metafile" && kind != "window" && kind != "file")
    return ArgumentError("draw", "--kind is bitmap, metafile, window or file: " + kind);
  if ((kind == "bitmap" || kind == "window") && !file.empty() && ext != "png")
    return ArgumentError("draw", "a " + kind + " is saved as .png");
  if (kind == "metafile" && !file.empty() && ext != "wmf") return ArgumentError("draw", "a metafile is saved as .wmf");
  if (kind == "file" && file.empty()) return ArgumentError("draw", "--kind file needs --export FILE");
  const std::string *options = args.Option("--options");
  if (options && kind != "file") return ArgumentError("draw", "--options goes to an output processor's --export FILE");

  std::string text, source = scene;
  auto builtIn = Scenes().find(scene);
  if (builtIn != Scenes().end()) {
    text = builtIn->second;
  } else {
    if (std::string why = ReadTextFile(scene, &text); !why.empty())
      return ArgumentError(
          "draw",
          scene + " is neither a built-in scene (house, lines, shapes, text, markers, bitmap) nor a readable script: " +
              why);
  }
  std::vector<ScriptCall> calls;
  if (!ParseScript(text, source, &calls)) return 1;

  ImagingSystem imaging("draw");
  if (!imaging.Open() || DefineLineStyles(imaging, calls, source) != 0) return 1;
  const IMA_TABLE &ima = imaging.ima;
  int result = 1;
  if (kind == "bitmap") {
    BitmapPicture picture(imaging, width, height);
    if (picture.zdc()) {
      result = Run(imaging, calls, picture.zdc(), source);
      if (result == 0 && !file.empty() && !picture.Save(file)) result = 1;
    }
  } else if (kind == "window") {
    HWND window = CreateWindow("STATIC", "zrhost draw", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    IMA_ZDC zdc = window ? ima.createWindowZDC(window, 0, 0) : nullptr;
    if (zdc == nullptr) {
      fprintf(stderr, "zrhost draw: no window device context\n");
    } else {
      HDC dc = ima.getDeviceHandle(zdc);
      PatBlt(dc, 0, 0, width, height, WHITENESS);
      result = Run(imaging, calls, zdc, source);
      if (result == 0 && !file.empty() && !ZrSaveBitmapPng(ZrDcBitmap(dc), file.c_str())) {
        fprintf(stderr, "zrhost draw: %s\n", CannotBeWritten(file).c_str());
        result = 1;
      }
      ima.destroyZDC(zdc);
    }
    if (window) DestroyWindow(window);
  } else if (kind == "metafile") {
    IMA_ZDC zdc = ima.createMetafileZDC(0, 0);
    if (zdc == nullptr) {
      fprintf(stderr, "zrhost draw: no metafile device context\n");
    } else {
      result = Run(imaging, calls, zdc, source);
      auto metafile = reinterpret_cast<HMETAFILE>(ima.destroyZDC(zdc));
      if (metafile == nullptr) {
        fprintf(stderr, "zrhost draw: the metafile does not close\n");
        result = 1;
      } else {
        if (result == 0 && !file.empty()) {
          HMETAFILE copy = CopyMetaFile(metafile, file.c_str());
          if (copy == nullptr) {
            fprintf(stderr, "zrhost draw: %s\n", CannotBeWritten(file).c_str());
            result = 1;
          } else {
            DeleteMetaFile(copy);
          }
        }
        DeleteMetaFile(metafile);
      }
    }
  } else {  // file: written by the output processor chosen for its extension
    int index = ExportProcessor(imaging, file);
    ExportParams request;
    IMA_ZDC zdc =
        index < 0 ? nullptr : CreateExportZDC(imaging, file, index, ExportPage{width, height}, options, &request);
    if (zdc) {
      result = Run(imaging, calls, zdc, source);
      if (ima.destroyZDC(zdc) == 0) {
        fprintf(stderr, "zrhost draw: %s cannot be written\n", file.c_str());
        result = 1;
      }
    }
  }
  if (result == 0 && !file.empty()) printf("%s\n", file.c_str());
  return result;
}

}  // namespace zrhost
