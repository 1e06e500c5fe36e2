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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codepage.h"
#include "drawscript.h"
#include "faces.h"
#include "host.h"
#include "ima.h"
#include "imagingsys.h"
#include "output.h"
#include "typemanager.h"
#include "zro.h"
#include "win/test.h"

namespace zrhost {
namespace {

// ---- The calls a script can make -------------------------------------------------------------

struct Context {
  const IMA_TABLE &ima;
  IMA_ZDC zdc;
  // The script's own matrices, which the matrix words (Identity2D,
  // Translate3D, ...) work on and CombineMatrix2D [] and CombineMatrix3D []
  // combine into the device context; identities at the start.
  float m2[6] = {1, 0, 0, 1, 0, 0};
  float m3[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The typeface manager, asked which face a text is drawn in; opened by
  // the first text.
  std::unique_ptr<TypeManager> types{};
  TypefaceRecord checked{};  // the request last checked
  bool faceChecked = false;
};

// A call's answer on standard output: "Name: v1 v2 ...".
void Say(const char *name, const std::vector<double> &values) {
  printf("%s:", name);
  for (double v : values) printf(" %.9g", v);
  printf("\n");
}

template <typename T>
std::vector<double> Values(const T *v, size_t n) {
  return std::vector<double>(v, v + n);
}

// The face a text is drawn in is the one the typeface manager matches for
// the device context's name, style and pitch and family, which the script
// may set apart from the name. When it is not the face asked for, one line
// says which it is, once for each request a text is drawn or measured in.
void CheckFace(Context &c) {
  TypefaceRecord request{};
  if (c.ima.getFaceName(c.zdc, request.name) == 0 || request.name[0] == '\0') return;
  request.style = static_cast<WORD>(c.ima.getTextStyle(c.zdc));
  request.pitchFamily = static_cast<WORD>(c.ima.getPitchFamily(c.zdc));
  if (c.faceChecked && strcasecmp(request.name, c.checked.name) == 0 && request.style == c.checked.style &&
      request.pitchFamily == c.checked.pitchFamily)
    return;
  c.checked = request;
  c.faceChecked = true;
  if (!c.types) {
    c.types = std::make_unique<TypeManager>();
    if (!c.types->Open()) return;
  }
  if (c.types->instance() == nullptr) return;
  const std::vector<TypefaceRecord> faces = ImagingFaces(c.ima);
  const int drawn = MatchedFace(*c.types, request);
  if (drawn >= 0 && static_cast<size_t>(drawn) < faces.size())
    SayFaceDrawn("draw", AskedOfRequest(request), faces, faces[drawn]);
}

// Argument kinds of a slot after the device context: 'n' an integer, 'x' a
// number, 'p' a list of integer points (pairs; the count follows), 'w' a
// list of world points, 'P' one integer point or null ("[]"), 'S' an
// extent, '2', '4', '6' and 'G' float arrays of 2, 4, 6 and 16, 'R' four
// floats or null, 'f' one to ten floats, 'c' a list of ring counts, 't' a
// quoted text, '3' three floats, 'm' a list of one or more world points,
// 'q' of one or more integer points, 'T' a list of world x y z points, 'a'
// and 'b' a 2D and a 3D matrix or "[]" for the script's own, 'l' a list of
// points of a transform mode, 'O' one integer point, '8' the 8 rows of a
// monochrome pattern.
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

// A getter of the device context's state, its answer said.
template <typename Proc>
Slot Answer(const char *name, Proc IMA_TABLE::*slot) {
  return {name, "", [name, slot](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
            Say(name, {static_cast<double>((c.ima.*slot)(c.zdc))});
            return 1;
          }};
}

// A getter of one keyed value (an offset, an index), its answer said.
template <typename Proc>
Slot Keyed(const char *name, Proc IMA_TABLE::*slot) {
  return {name, "n", [name, slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
            Say(name, {static_cast<double>((c.ima.*slot)(c.zdc, Int(a[0])))});
            return 1;
          }};
}

// The window's or viewport's origin and extent, said.
Slot OriginExtent(const char *name, ImaGetOriginExtentProc IMA_TABLE::*slot) {
  return {name, "", [name, slot](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
            POINT o{};
            SIZE e{};
            if (!(c.ima.*slot)(c.zdc, &o, &e)) return 0;
            Say(name, {double(o.x), double(o.y), double(e.cx), double(e.cy)});
            return 1;
          }};
}

// Points converted between logical and device units, said.
Slot Convert(const char *name, ImaConvertProc IMA_TABLE::*slot) {
  return {name, "q", [name, slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
            std::vector<POINT> p = Points(a[0]), q(p.size());
            if (!(c.ima.*slot)(c.zdc, p.data(), q.data(), static_cast<int>(p.size()))) return 0;
            std::vector<double> v;
            for (const POINT &pt : q) v.push_back(pt.x), v.push_back(pt.y);
            Say(name, v);
            return 1;
          }};
}

// A slot of world points (f32 triples).
Slot WorldPoints3D(const char *name, ImaWorldPointsProc IMA_TABLE::*slot) {
  return {name, "T", [slot](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
            std::vector<float> w = Floats(a[0]);
            return (c.ima.*slot)(c.zdc, w.data(), static_cast<int>(w.size() / 3));
          }};
}

// The rings take the points given, no more.
bool RingsFit(const std::vector<INT> &counts, size_t points) {
  int64_t total = 0;
  for (INT n : counts) total += n;
  return total <= static_cast<int64_t>(points);
}

std::vector<INT> Counts(const ScriptArg &a) {
  std::vector<INT> counts;
  for (double n : a.list) counts.push_back(static_cast<INT>(lround(n)));
  return counts;
}

// A matrix word on the script's 2D or 3D matrix, the matrix said after it.
Slot Matrix2D(const char *name, const char *args, std::function<int(Context &, std::vector<ScriptArg> &)> run) {
  return {name, args, [name, run](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
            if (!run(c, a)) return 0;
            Say(name, Values(c.m2, 6));
            return 1;
          }};
}
Slot Matrix3D(const char *name, const char *args, std::function<int(Context &, std::vector<ScriptArg> &)> run) {
  return {name, args, [name, run](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
            if (!run(c, a)) return 0;
            Say(name, Values(c.m3, 16));
            return 1;
          }};
}

// Points through a transform in one of its modes (5: world pairs to
// device, 6: world triples to device, 8: device pairs to world, 9: world
// pairs, 10: world triples to pairs), the results said; `transform` is the
// device context's or the script's 3D matrix.
LONG_PTR TransformWord(const char *name, const std::vector<double> &list, int mode,
                       const std::function<int(const void *, void *, int)> &transform) {
  const size_t width = mode == 6 || mode == 10 ? 3 : 2;
  if (list.size() % width != 0 || mode < 5 || mode > 10 || mode == 7) return 0;
  const int count = static_cast<int>(list.size() / width);
  std::vector<float> source(list.begin(), list.end());
  std::vector<INT> integers(list.size());
  for (size_t k = 0; k < list.size(); ++k) integers[k] = static_cast<INT>(lround(list[k]));
  std::vector<float> floats(2 * count);
  std::vector<INT> devices(2 * count);
  const void *from = mode == 8 ? static_cast<const void *>(integers.data()) : source.data();
  void *to = mode == 5 || mode == 6 ? static_cast<void *>(devices.data()) : floats.data();
  if (!transform(from, to, count)) return 0;
  if (mode == 5 || mode == 6)
    Say(name, Values(devices.data(), devices.size()));
  else
    Say(name, Values(floats.data(), floats.size()));
  return 1;
}

// An 8 by 8 monochrome pattern, its rows top first, as a packed DIB: set
// bits take the first colour of its table (black), clear ones the second
// (white).
std::vector<BYTE> PatternDib(const ScriptArg &rows) {
  std::vector<BYTE> dib(40 + 8 + 8 * 4);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 8;
  h.biHeight = 8;
  h.biPlanes = 1;
  h.biBitCount = 1;
  h.biClrUsed = 2;
  memcpy(dib.data(), &h, sizeof h);
  const BYTE table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  memcpy(dib.data() + 40, table, sizeof table);
  for (int row = 0; row < 8; ++row)  // bottom-up rows of 4 bytes
    dib[48 + 4 * (7 - row)] = static_cast<BYTE>(~static_cast<unsigned>(lround(rows.list[row])));
  return dib;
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
      {"PolyPolygonDev", "pc",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<POINT> p = Points(a[0]);
         std::vector<INT> counts = Counts(a[1]);
         if (!RingsFit(counts, p.size())) return LONG_PTR{0};
         return LONG_PTR{c.ima.polyPolygonDev(c.zdc, p.data(), counts.data(), static_cast<int>(counts.size()))};
       }},
      WorldPoints3D("Polyline3D", &IMA_TABLE::polyline3D),
      WorldPoints3D("Polygon3D", &IMA_TABLE::polygon3D),
      {"PolyPolygon3D", "Tc",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> w = Floats(a[0]);
         std::vector<INT> counts = Counts(a[1]);
         if (!RingsFit(counts, w.size() / 3)) return LONG_PTR{0};
         return LONG_PTR{c.ima.polyPolygon3D(c.zdc, w.data(), counts.data(), static_cast<int>(counts.size()))};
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
      {"GetClipRect", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         float r[4] = {};
         const int answer = c.ima.getClipRect(c.zdc, r);
         Say("GetClipRect", answer ? Values(r, 4) : std::vector<double>{});
         return 1;
       }},
      Integer("SetLineColor", &IMA_TABLE::setLineColor),
      Answer("GetLineColor", &IMA_TABLE::getLineColor),
      Integer("SetLineBkColor", &IMA_TABLE::setLineBkColor),
      Answer("GetLineBkColor", &IMA_TABLE::getLineBkColor),
      Integer("SetLineBkMode", &IMA_TABLE::setLineBkMode),
      Answer("GetLineBkMode", &IMA_TABLE::getLineBkMode),
      Answer("GetLineStyle", &IMA_TABLE::getLineStyle),
      Answer("GetLineWidth", &IMA_TABLE::getLineWidth),
      Answer("GetFillColor", &IMA_TABLE::getFillColor),
      Integer("SetFillBkColor", &IMA_TABLE::setFillBkColor),
      Answer("GetFillBkColor", &IMA_TABLE::getFillBkColor),
      Integer("SetFillBkMode", &IMA_TABLE::setFillBkMode),
      Answer("GetFillBkMode", &IMA_TABLE::getFillBkMode),
      Answer("GetFillStyle", &IMA_TABLE::getFillStyle),
      {"SetFillPattern", "8",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<BYTE> dib = PatternDib(a[0]);
         return c.ima.setFillPattern(c.zdc, dib.data(), static_cast<DWORD>(dib.size()));
       }},
      {"GetFillPattern", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         Say("GetFillPattern", {static_cast<double>(c.ima.getFillPattern(c.zdc, nullptr))});
         return 1;
       }},
      {"SetPatternOrigin", "O",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<POINT> p = Points(a[0]);
         return c.ima.setPatternOrigin(c.zdc, p.data());
       }},
      {"GetPatternOrigin", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         POINT p{};
         if (!c.ima.getPatternOrigin(c.zdc, &p)) return 0;
         Say("GetPatternOrigin", {static_cast<double>(p.x), static_cast<double>(p.y)});
         return 1;
       }},
      Answer("GetLineStyleScale", &IMA_TABLE::getLineStyleScale),
      Answer("GetLineEndSize", &IMA_TABLE::getLineEndSize),
      Keyed("GetLineEnd", &IMA_TABLE::getLineEnd),
      {"GetLineStyleDef", "n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         LineStyleDef d{};
         const int styles = c.ima.getLineStyleDef(&d, Int(a[0]));
         std::vector<double> v{static_cast<double>(styles)};
         for (DWORD k = 0; k < d.count && k < IMA_MAXDASHES; ++k) v.push_back(d.lengths[k]);
         Say("GetLineStyleDef", v);
         return 1;
       }},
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
      {"PushMatrix", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.pushMatrix(c.zdc); }},
      {"PopMatrix", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.popMatrix(c.zdc); }},
      {"PushZDC", "", [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.pushZDC(c.zdc); }},
      {"PopZDC", "", [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) { return c.ima.popZDC(c.zdc); }},
      {"CombineMatrix2D", "an",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> m = Floats(a[0]);
         return c.ima.combineMatrix2D(c.zdc, m.empty() ? c.m2 : m.data(), Int(a[1]));
       }},
      {"CombineMatrix3D", "bn",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> m = Floats(a[0]);
         return c.ima.combineMatrix3D(c.zdc, m.empty() ? c.m3 : m.data(), Int(a[1]));
       }},
      {"GetMatrix", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         float m[16] = {};
         if (!c.ima.getMatrix(c.zdc, m)) return 0;
         Say("GetMatrix", Values(m, 16));
         return 1;
       }},
      {"TransformPoints", "ln",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         return TransformWord("TransformPoints", a[0].list, Int(a[1]), [&](const void *from, void *to, int n) {
           return c.ima.transformPoints(c.zdc, from, to, n, Int(a[1]));
         });
       }},
      Matrix2D("Identity2D", "", [](Context &c, std::vector<ScriptArg> &) { return c.ima.identity2D(c.m2), 1; }),
      Matrix3D("Identity3D", "", [](Context &c, std::vector<ScriptArg> &) { return c.ima.identity3D(c.m3), 1; }),
      Matrix2D("Multiply2D", "6n",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.multiply2D(c.m2, Floats(a[0]).data(), Int(a[1])); }),
      Matrix3D("Multiply3D2D", "6n",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.multiply3D2D(c.m3, Floats(a[0]).data(), Int(a[1])); }),
      Matrix3D("Multiply3D", "Gn",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.multiply3D(c.m3, Floats(a[0]).data(), Int(a[1])); }),
      Matrix2D("Translate2D", "2n",
               [](Context &c, std::vector<ScriptArg> &a) {
                 std::vector<float> t = Floats(a[0]);
                 return c.ima.translate2D(c.m2, t[0], t[1], Int(a[1]));
               }),
      Matrix3D("Translate3D", "3n",
               [](Context &c, std::vector<ScriptArg> &a) {
                 std::vector<float> t = Floats(a[0]);
                 return c.ima.translate3D(c.m3, t[0], t[1], t[2], Int(a[1]));
               }),
      Matrix2D("Scale2D", "2n",
               [](Context &c, std::vector<ScriptArg> &a) {
                 std::vector<float> t = Floats(a[0]);
                 return c.ima.scale2D(c.m2, t[0], t[1], Int(a[1]));
               }),
      Matrix3D("Scale3D", "3n",
               [](Context &c, std::vector<ScriptArg> &a) {
                 std::vector<float> t = Floats(a[0]);
                 return c.ima.scale3D(c.m3, t[0], t[1], t[2], Int(a[1]));
               }),
      Matrix2D("Rotate2D", "x",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.rotate2D(c.m2, static_cast<float>(a[0].number)); }),
      Matrix3D("RotateX", "x",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.rotateX(c.m3, static_cast<float>(a[0].number)); }),
      Matrix3D("RotateY", "x",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.rotateY(c.m3, static_cast<float>(a[0].number)); }),
      Matrix3D("RotateZ", "x",
               [](Context &c, std::vector<ScriptArg> &a) { return c.ima.rotateZ(c.m3, static_cast<float>(a[0].number)); }),
      Matrix3D("ViewAngles", "3",
               [](Context &c, std::vector<ScriptArg> &a) {
                 std::vector<float> v = Floats(a[0]);
                 return c.ima.viewAngles(c.m3, v[0], v[1], v[2]);
               }),
      Matrix3D("Perspective", "x",
               [](Context &c, std::vector<ScriptArg> &a) {
                 return c.ima.perspective(c.m3, static_cast<float>(a[0].number));
               }),
      Matrix3D("InvertMatrix", "", [](Context &c, std::vector<ScriptArg> &) { return c.ima.invertMatrix(c.m3, c.m3); }),
      {"MatrixTransform", "ln",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         return TransformWord("MatrixTransform", a[0].list, Int(a[1]), [&](const void *from, void *to, int n) {
           return c.ima.matrixTransform(c.m3, from, to, n, Int(a[1]));
         });
       }},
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
      Answer("GetMapMode", &IMA_TABLE::getMapMode),
      OriginExtent("GetWindow", &IMA_TABLE::getWindow),
      OriginExtent("GetViewport", &IMA_TABLE::getViewport),
      Convert("LPtoDP", &IMA_TABLE::lpToDP),
      Convert("DPtoLP", &IMA_TABLE::dpToLP),
      {"SetUserWord", "nn",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         Say("SetUserWord", {double(c.ima.setUserWord(c.zdc, Int(a[0]), static_cast<WORD>(Int(a[1]))))});
         return 1;
       }},
      Keyed("GetUserWord", &IMA_TABLE::getUserWord),
      {"SetUserLong", "nn",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         Say("SetUserLong", {double(c.ima.setUserLong(c.zdc, Int(a[0]), static_cast<DWORD>(Int(a[1]))))});
         return 1;
       }},
      Keyed("GetUserLong", &IMA_TABLE::getUserLong),
      Keyed("GetDeviceCaps", &IMA_TABLE::getDeviceCaps),
      {"GetDeviceHandle", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         printf("GetDeviceHandle: %s\n", c.ima.getDeviceHandle(c.zdc) ? "a device context" : "none");
         return 1;
       }},
      Answer("GetZDCKind", &IMA_TABLE::getZDCKind),
      {"GetOPCount", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         Say("GetOPCount", {double(c.ima.getOPCount())});
         return 1;
       }},
      {"GetOPInfo", "n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         OpInfo info{};
         info.module.versionAsked = ZRO_VERSION;
         if (c.ima.getOPInfo(Int(a[0]), &info) != 1) return 0;
         printf("GetOPInfo: %.40s (%.256s, %.256s)\n", info.descriptor.displayName, info.descriptor.libraryFile,
                info.descriptor.formatKey);
         return 1;
       }},
      {"GetFaceCount", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         Say("GetFaceCount", {double(c.ima.getFaceCount())});
         return 1;
       }},
      {"GetFace", "n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         TypefaceRecord f{};
         if (c.ima.getFace(Int(a[0]), &f) != 1) return 0;
         printf("GetFace: %s style 0x%04X pitch-family 0x%02X\n", UserText(f.name, 31).c_str(), f.style, f.pitchFamily);
         return 1;
       }},
      {"GetFaceName", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         char name[32] = {};
         c.ima.getFaceName(c.zdc, name);  // its length; 0 for no name
         printf("GetFaceName: %s\n", UserText(name, 31).c_str());
         return 1;
       }},
      Integer("SetPitchFamily", &IMA_TABLE::setPitchFamily),
      Answer("GetPitchFamily", &IMA_TABLE::getPitchFamily),
      Answer("GetTextColor", &IMA_TABLE::getTextColor),
      Answer("GetTextStyle", &IMA_TABLE::getTextStyle),
      Answer("GetTextHeight", &IMA_TABLE::getTextHeight),
      Answer("GetTextAlign", &IMA_TABLE::getTextAlign),
      Answer("GetTextMode", &IMA_TABLE::getTextMode),
      Answer("GetMarkerSymbol", &IMA_TABLE::getMarkerSymbol),
      Answer("GetMarkerSize", &IMA_TABLE::getMarkerSize),
      {"GetFontMetrics", "",
       [](Context &c, std::vector<ScriptArg> &, std::vector<POINT> &) -> LONG_PTR {
         ImaFontMetrics m{};
         CheckFace(c);
         if (!c.ima.getFontMetrics(c.zdc, &m)) return 0;
         printf("GetFontMetrics: em %ld ascent %g descent %g internal %g external %g average %g maximum %g\n",
                static_cast<long>(m.emSize), m.ascent, m.descent, m.internalLeading, m.externalLeading,
                m.averageWidth, m.maximumWidth);
         return 1;
       }},
      {"GetTextSize", "t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         float size[2] = {};
         CheckFace(c);
         if (!c.ima.getTextSize(c.zdc, a[0].text.c_str(), size)) return 0;
         Say("GetTextSize", Values(size, 2));
         return 1;
       }},
      {"GetTextBox", "t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         float box[4] = {};
         CheckFace(c);
         if (!c.ima.getTextBox(c.zdc, a[0].text.c_str(), box)) return 0;
         Say("GetTextBox", Values(box, 4));
         return 1;
       }},
      {"GetCharMetrics", "n",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) -> LONG_PTR {
         float m[5] = {};
         CheckFace(c);
         if (!c.ima.getCharMetrics(c.zdc, Int(a[0]), m)) return 0;
         Say("GetCharMetrics", Values(m, 5));
         return 1;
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
         CheckFace(c);
         return c.ima.textOut(c.zdc, p.data(), a[1].text.c_str());
       }},
      {"TextOut3D", "36t",
       [](Context &c, std::vector<ScriptArg> &a, std::vector<POINT> &) {
         std::vector<float> p = Floats(a[0]), d = Floats(a[1]);
         CheckFace(c);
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
      case 'q':
        ok = a.kind == ScriptArg::kList && a.list.size() >= 2 && a.list.size() % 2 == 0;
        break;
      case 'T':
        ok = a.kind == ScriptArg::kList && a.list.size() >= 6 && a.list.size() % 3 == 0;
        break;
      case 'a':
        ok = a.kind == ScriptArg::kList && (a.list.empty() || a.list.size() == 6);
        break;
      case 'b':
        ok = a.kind == ScriptArg::kList && (a.list.empty() || a.list.size() == 16);
        break;
      case 'l':
        ok = a.kind == ScriptArg::kList && !a.list.empty();
        break;
      case 'O':
        ok = a.kind == ScriptArg::kList && a.list.size() == 2;
        break;
      case '8':
        ok = a.kind == ScriptArg::kList && a.list.size() == 8;
        for (double n : a.list) ok = ok && n >= 0 && n <= 255 && n == floor(n);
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
                         : want == 'q'              ? "a list of one or more x y points"
                         : want == 'T'              ? "a list of two or more world x y z points"
                         : want == 'a'              ? "a list of 6 numbers, or [] for the script's 2D matrix"
                         : want == 'b'              ? "a list of 16 numbers, or [] for the script's 3D matrix"
                         : want == 'l'              ? "a list of points"
                         : want == 'O'              ? "a list of one x y pair"
                         : want == '8'              ? "a list of 8 rows, whole numbers from 0 to 255"
                                                    : "a list of one x y pair, or []";
      return where + " must be " + what;
    }
    if (want == 't') continue;
    // Integers within 32 bits, world values and matrices within the f32 range.
    const bool integers = want == 'n' || want == 'p' || want == 'P' || want == 'S' || want == 'O' || want == 'q';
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
  static const std::map<std::string, std::string> scenes = {{"house", HouseScene()},    {"lines", LinesScene()},
                                                            {"shapes", ShapesScene()},  {"text", TextScene()},
                                                            {"markers", MarkerScene()}, {"bitmap", BitmapScene()}};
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

// The calls that fill a closed shape.
bool FillsAShape(const std::string &slot) {
  static const char *const kShapes[] = {"PolygonDev", "FillBezierDev", "Polygon", "FillBezier", "PolyPolygon",
                                        "Rectangle",  "Ellipse",       "RoundRect", "Pie",     "TransformPolygon"};
  for (const char *name : kShapes)
    if (slot == name) return true;
  return false;
}

// The calls that draw something (not those that set a state).
size_t CountDrawing(const std::vector<ScriptCall> &calls) {
  size_t n = 0;
  for (const ScriptCall &call : calls) {
    std::string name = FindSlot(call.name)->name;
    n += FillsAShape(name) || name == "DrawBitmap" || name == "PolylineDev" || name == "BezierDev" ||
         name == "Polyline" || name == "Bezier" || name == "TransformPolyline" || name == "TextOut" ||
         name == "TextOut3D" || name == "Markers";
  }
  return n;
}

// The calls of a script; with `gaps`, what the processor cannot draw is not
// sent to it but counted into `dropped`.
int Run(ImagingSystem &imaging, const std::vector<ScriptCall> &calls, IMA_ZDC zdc, const std::string &source,
        const ProcessorGaps *gaps = nullptr, DropCount *dropped = nullptr) {
  Context context{imaging.ima, zdc};
  std::vector<POINT> scratch;
  for (const ScriptCall &call : calls) {
    const Slot *slot = FindSlot(call.name);
    if (gaps && gaps->bitmaps && slot->name == std::string("DrawBitmap")) {
      dropped->Add(DropCount::kBitmap);
      continue;
    }
    if (gaps && gaps->fills && FillsAShape(slot->name) && imaging.ima.getLineStyle(zdc) == ZROLS_NONE &&
        imaging.ima.getFillStyle(zdc) != ZROFS_HOLLOW) {
      dropped->Add(DropCount::kFillWithoutOutline);
      continue;
    }
    std::vector<ScriptArg> args = call.args;
    if (slot->run(context, args, scratch) == 0) {
      fprintf(stderr, "zrhost draw: %s:%d: %s failed\n", source.c_str(), call.line, slot->name);
      return 1;
    }
  }
  // An error a library reported on the way fails the drawing as well.
  if (FailedOnErrors(0) != 0) {
    fprintf(stderr, "zrhost draw: %s: the drawing fails on the error reported\n", source.c_str());
    return 1;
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

// The client area of a window's device context, width x height pixels from
// its top left, saved as PNG.
bool SaveClientArea(HDC dc, int width, int height, const std::string &file) {
  HDC copy = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  bool saved = false;
  if (copy && bitmap) {
    HGDIOBJ old = SelectObject(copy, bitmap);
    saved = BitBlt(copy, 0, 0, width, height, dc, 0, 0, SRCCOPY) && ZrSaveBitmapPng(bitmap, file.c_str());
    SelectObject(copy, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (copy) DeleteDC(copy);
  return saved;
}

// What each argument kind looks like in a script.
const char *Shape(char kind) {
  switch (kind) {
    case 'n':
      return "N";
    case 'x':
      return "X";
    case 'p':
    case 'q':
      return "[x y ...]";
    case 'w':
    case 'm':
      return "[x y ...]";
    case 'P':
      return "[x y]|[]";
    case 'S':
      return "[cx cy]|[]";
    case '2':
      return "[x y]";
    case '3':
      return "[x y z]";
    case '4':
      return "[x0 y0 x1 y1]";
    case 'R':
      return "[left top right bottom]|[]";
    case '6':
      return "[m0 .. m5]";
    case 'G':
      return "[m0 .. m15]";
    case 'a':
      return "[m0 .. m5]|[]";
    case 'b':
      return "[m0 .. m15]|[]";
    case 'f':
      return "[length ...]";
    case 'c':
      return "[ring-count ...]";
    case 't':
      return "\"text\"";
    case 'T':
      return "[x y z ...]";
    case 'l':
      return "[point values ...]";
    case 'O':
      return "[x y]";
    case '8':
      return "[row0 .. row7]";
  }
  return "?";
}

// Notes on the calls whose arguments do not tell all.
const std::map<std::string, const char *> &Notes() {
  static const std::map<std::string, const char *> notes = {
      {"PolylineDev", "device points, drawn as given"},
      {"SetClipRect",
       "left, top, right, bottom in world units, with y up in a y-up world "
       "(so top is the greater y there); [] clips no more"},
      {"DefineLineStyle", "dash lengths; answers the new style's id, 1000 for the first"},
      {"CombineMatrix2D", "how: 1 before the transform, 2 after it, 3 in its place"},
      {"TransformPoints",
       "mode 5 world pairs to device, 6 world triples to device, 8 device pairs to world, "
       "9 world pairs, 10 world triples to pairs; the points said"},
      {"MatrixTransform", "as TransformPoints, through the script's 3D matrix"},
      {"TransformPolyline", "world points through the transform (mode 5), drawn as device lines"},
      {"TransformPolygon", "world points through the transform (mode 5), drawn as a device polygon"},
      {"Identity2D", "the script's 2D matrix; the matrix words say the matrix after them"},
      {"Identity3D", "the script's 3D matrix"},
      {"Multiply2D", "post: 0 the list first, 1 the script's matrix first"},
      {"ViewAngles", "[a b distance]"},
      {"InvertMatrix", "the script's 3D matrix inverted"},
      {"SetFaceName",
       "the face drawn is the best match for the name, pitch and family and style together: "
       "set the face's pitch and family (zrhost fonts lists it) with SetPitchFamily; a text drawn "
       "in another face than the one asked for says which"},
      {"SetPitchFamily",
       "pitch in bits 0-1 (1 fixed, 2 variable), family in bits 4-7 (0x10 roman, 0x20 swiss, "
       "0x30 modern, ...)"},
      {"SetFillStyle", "0 hollow, 1 solid, 2-7 hatches, 8 the pattern of SetFillPattern"},
      {"SetFillPattern", "an 8 by 8 pattern, each row a byte whose set bits (the high bit leftmost) are black"},
      {"SetFillBkMode", "the background of hatches and patterns: 1 transparent, 2 opaque"},
      {"DrawBitmap", "stretches a 4 by 4 test picture into the box"},
      {"GetLineStyleDef", "a user style id: the count of user styles and its lengths"},
  };
  return notes;
}

// The slots that zrhost's jobs call themselves, not a script.
constexpr const char *kJobSlots[][2] = {
    {"Term", "when the job ends"},
    {"CreatePaintZDC", "--kind paint"},
    {"CreateWindowZDC", "--kind window"},
    {"CreatePrinterZDC", "--kind printer"},
    {"CreateMetafileZDC", "--kind metafile"},
    {"CreateBitmapZDC", "--kind bitmap, the default for a .png"},
    {"CreateFileZDC", "--export FILE of another extension"},
    {"DestroyZDC", "when the drawing ends"},
    {"ExportDialog", "zrhost export"},
    {"ExportTypeDialog", "zrhost export, and the choice of processor for --export"},
};

}  // namespace

void DrawCallsHelp() {
  printf("Calls, one a line (the answers of Get... calls are said on standard output):\n");
  for (const Slot &slot : Slots()) {
    std::string line = std::string("  ") + slot.name;
    for (const char *k = slot.args; *k; ++k) line += std::string(" ") + Shape(*k);
    printf("%s\n", line.c_str());
    auto note = Notes().find(slot.name);
    if (note == Notes().end()) continue;
    // The note under the call, wrapped at 78 columns.
    std::istringstream words(note->second);
    std::string word, row = "     ";
    while (words >> word) {
      if (row.size() + 1 + word.size() > 78) printf("%s\n", row.c_str()), row = "     ";
      row += " " + word;
    }
    printf("%s\n", row.c_str());
  }
  printf("Slots made by zrhost itself, not by a script:\n");
  for (const auto &slot : kJobSlots) printf("  %s  (%s)\n", slot[0], slot[1]);
}

// A window whose painting is the script: while it handles WM_PAINT the
// imaging system makes its device context through the paint slot (the
// processor's BeginPaint), and its destruction ends the painting.
struct Painting {
  ImagingSystem *imaging;
  const std::vector<ScriptCall> *calls;
  const std::string *source;
  int width, height;
  int result = 1;
  bool painted = false;
};

LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *p = reinterpret_cast<Painting *>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (message != WM_PAINT || p == nullptr || p->painted) return DefWindowProc(window, message, wParam, lParam);
  p->painted = true;
  const IMA_TABLE &ima = p->imaging->ima;
  IMA_ZDC zdc = ima.createPaintZDC(window, 0, 0);
  if (zdc == nullptr) {
    fprintf(stderr, "zrhost draw: no paint device context\n");
    return 0;
  }
  PatBlt(ima.getDeviceHandle(zdc), 0, 0, p->width, p->height, WHITENESS);
  p->result = Run(*p->imaging, *p->calls, zdc, *p->source);
  ima.destroyZDC(zdc);
  return 0;
}

int DrawAsPainting(ImagingSystem &imaging, const std::vector<ScriptCall> &calls, const std::string &source, int width,
                   int height, const std::string &file) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PaintingProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "ZrHostDrawPainting";
  RegisterClass(&wc);
  HWND window = CreateWindow(wc.lpszClassName, "zrhost draw", WS_OVERLAPPED, 0, 0, width, height, nullptr, nullptr,
                             wc.hInstance, nullptr);
  if (window == nullptr) {
    fprintf(stderr, "zrhost draw: no window to paint\n");
    return 1;
  }
  // The client area is the size asked, as for --kind window.
  RECT client{};
  if (GetClientRect(window, &client))
    MoveWindow(window, 0, 0, 2 * width - client.right, 2 * height - client.bottom, FALSE);
  Painting painting{&imaging, &calls, &source, width, height};
  SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&painting));
  ShowWindow(window, SW_SHOW);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  int result = painting.painted ? painting.result : 1;
  if (!painting.painted) fprintf(stderr, "zrhost draw: the window was not painted\n");
  if (result == 0 && !file.empty()) {
    HDC dc = GetDC(window);
    if (!SaveClientArea(dc, width, height, file)) result = CannotWrite("draw", file, WriteFailure(file));
    ReleaseDC(window, dc);
  }
  SetWindowLongPtr(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  return result;
}

// A page of a raster printer of the drawing's size at 96 dots an inch: the
// imaging system makes the printer's device context through its printer
// slot, the job starts the document and its page around the script, and
// the page the printer keeps is saved.
int DrawOnPrinterPage(ImagingSystem &imaging, const std::vector<ScriptCall> &calls, const std::string &source,
                      int width, int height, const std::string &file) {
  static const char kPrinter[] = "zrhost printer";
  const IMA_TABLE &ima = imaging.ima;
  ZrTestAddPrinter(kPrinter, width, height, 96, FALSE);
  int result = 1;
  IMA_ZDC zdc = ima.createPrinterZDC(nullptr, kPrinter, nullptr, nullptr, 0, 0);
  if (zdc == nullptr) {
    fprintf(stderr, "zrhost draw: no printer device context\n");
  } else {
    HDC dc = ima.getDeviceHandle(zdc);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "zrhost draw";
    if (StartDoc(dc, &doc) <= 0 || StartPage(dc) <= 0) {
      fprintf(stderr, "zrhost draw: the printer does not start a page\n");
    } else {
      result = Run(imaging, calls, zdc, source);
      if (EndPage(dc) <= 0 || EndDoc(dc) <= 0) {
        fprintf(stderr, "zrhost draw: the printer does not end its page\n");
        result = 1;
      }
    }
    ima.destroyZDC(zdc);
    if (result == 0 && !file.empty()) {
      HBITMAP page = ZrTestPrinterPageCount(kPrinter) > 0 ? ZrTestPrinterPage(kPrinter, 0) : nullptr;
      if (page == nullptr) {
        fprintf(stderr, "zrhost draw: the printer kept no page\n");
        result = 1;
      } else if (!ZrSaveBitmapPng(page, file.c_str())) {
        result = CannotWrite("draw", file, WriteFailure(file));
      }
    }
  }
  ZrTestRemovePrinters();
  return result;
}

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
  if (kind != "bitmap" && kind != "metafile" && kind != "window" && kind != "paint" && kind != "printer" &&
      kind != "file")
    return ArgumentError("draw", "--kind is bitmap, metafile, window, paint, printer or file: " + kind);
  if ((kind == "bitmap" || kind == "window" || kind == "paint" || kind == "printer") && !file.empty() && ext != "png")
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
          scene + " is neither a built-in scene (house, lines, shapes, text, markers, bitmap) nor a script: " + why);
  }
  std::vector<ScriptCall> calls;
  if (!ParseScript(text, source, &calls)) return 1;
  // The script read is never written over.
  OutputRules rules;
  if (builtIn == Scenes().end()) rules.reads.push_back(scene);
  if (!file.empty() && !Writable("draw", file, rules)) return 1;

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
    // The window is made so that its client area has the size asked; the
    // picture saved is that area, without the caption and frame.
    HWND window = CreateWindow("STATIC", "zrhost draw", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    RECT client{};
    if (window && GetClientRect(window, &client))
      MoveWindow(window, 0, 0, 2 * width - client.right, 2 * height - client.bottom, FALSE);
    IMA_ZDC zdc = window ? ima.createWindowZDC(window, 0, 0) : nullptr;
    if (zdc == nullptr) {
      fprintf(stderr, "zrhost draw: no window device context\n");
    } else {
      HDC dc = ima.getDeviceHandle(zdc);
      PatBlt(dc, 0, 0, width, height, WHITENESS);
      result = Run(imaging, calls, zdc, source);
      if (result == 0 && !file.empty() && !SaveClientArea(dc, width, height, file)) {
        result = CannotWrite("draw", file, WriteFailure(file));
      }
      ima.destroyZDC(zdc);
    }
    if (window) DestroyWindow(window);
  } else if (kind == "paint") {
    result = DrawAsPainting(imaging, calls, source, width, height, file);
  } else if (kind == "printer") {
    result = DrawOnPrinterPage(imaging, calls, source, width, height, file);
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
            result = CannotWrite("draw", file, WriteFailure(file));
          } else {
            DeleteMetaFile(copy);
          }
        }
        DeleteMetaFile(metafile);
      }
    }
  } else {  // file: written by the output processor chosen for its extension
    // A job that fails leaves the file as it was, or none.
    OutputGuard output(file);
    int index = ExportProcessor(imaging, file);
    ExportParams request;
    IMA_ZDC zdc =
        index < 0 ? nullptr : CreateExportZDC(imaging, file, index, ExportPage{width, height}, options, &request);
    if (zdc) {
      ProcessorGaps gaps = GapsOf(imaging, index, zdc);
      if (gaps.screenSize && args.Option("--size"))
        fprintf(stderr,
                "zrhost draw: warning: %s writes the screen's %dx%d pixels, not --size %s: the drawing lies at "
                "their top left\n",
                gaps.name.c_str(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                args.Option("--size")->c_str());
      DropCount dropped(gaps);
      result = Run(imaging, calls, zdc, source, &gaps, &dropped);
      if (ima.destroyZDC(zdc) == 0 && result == 0) result = CannotWrite("draw", file, WriteFailure(file));
      dropped.Warn("draw");
      if (result == 0 && dropped.total() > 0 && dropped.total() == CountDrawing(calls)) {
        fprintf(stderr, "zrhost draw: nothing of %s could be drawn into %s\n", source.c_str(), file.c_str());
        result = 1;
      }
      if (result == 0 && FailedOnErrors(0) != 0) {
        fprintf(stderr, "zrhost draw: %s is not written after the error reported\n", file.c_str());
        result = 1;
      }
      if (result == 0) output.Keep();
    }
  }
  if (result == 0 && !file.empty()) printf("%s\n", file.c_str());
  return result;
}

}  // namespace zrhost
