// Attributes, primitives, text and bitmaps of the GDI processor.

#include <string.h>

#include "gdidriver.h"
#include "rules.h"

namespace gditest {
namespace {

// The part after the colon in the entries Heard() returns for a failure, kept as text so that it
// can be joined to a message number.
const std::string kFailure = std::to_string(ZRMSG_FAILURE);

// Copies the traced GDI calls of one name, in the order they were made. It reads whatever the
// trace holds, so a test starts the trace right before the drawing it wants to look at.
std::vector<ZrGdiCall> Calls(const char *name) {
  std::vector<ZrGdiCall> out;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i)
    if (strcmp(ZrTestGdiCall(i)->name, name) == 0) out.push_back(*ZrTestGdiCall(i));
  return out;
}

// Reads the brush the device context has selected now. The processor realises its brush at a
// drawing and not in the setters, so the result reflects new attributes only after a shape has
// been drawn.
LOGBRUSH BrushOf(HODC odc, const ZRO_TABLE &t) {
  LOGBRUSH lb{};
  GetObject(GetCurrentObject(t.getDC(odc), OBJ_BRUSH), sizeof lb, &lb);
  return lb;
}

// GDI's Polyline leaves out the end pixel, so the processor moves the last point one pixel
// further. A flat line to (10, 3) ends at (11, 3), the steeper one to (10, 6) at (11, 7), and a
// line of no length still gets a neighbour to run to.
TEST_F(GdiTest, OnADeviceTheLastPixelOfALineIsDrawn) {
  HODC odc = Window();
  struct Case {
    std::vector<POINT> points;
    std::vector<POINT> drawn;  // the segments' points, in calls
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}}, {{0, 0}, {11, 0}}}, {{{0, 0}, {10, 3}}, {{0, 0}, {11, 3}}},
      {{{0, 0}, {10, 6}}, {{0, 0}, {11, 7}}}, {{{0, 0}, {0, -9}}, {{0, 0}, {0, -10}}},
      {{{4, 4}, {4, 4}}, {{4, 4}, {3, 4}}},   {{{0, 0}, {5, 5}, {20, 5}}, {{0, 0}, {5, 5}, {5, 5}, {21, 5}}},
  };
  for (const Case &c : cases) {
    // The expected points are those of one case, so every case depends on this call starting an
    // empty trace.
    ZrTestTraceGdi(TRUE);
    EXPECT_EQ(T().polyline(odc, c.points.data(), static_cast<int>(c.points.size())), 1);
    std::vector<POINT> drawn;
    // Flattens the points of the calls into one list. The three-point case becomes (0, 0), (5, 5)
    // and (5, 5), (21, 5): the joint appears twice because the last segment goes out in a call of
    // its own.
    for (const ZrGdiCall &call : Calls("Polyline"))
      for (int i = 0; i < call.pointCount; ++i) drawn.push_back(call.points[i]);
    // Fatal, because the loop below indexes both lists by the size of the drawn one.
    ASSERT_EQ(drawn.size(), c.drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].x, c.drawn[i].x) << i;
      EXPECT_EQ(drawn[i].y, c.drawn[i].y) << i;
    }
  }
  ZrTestTraceGdi(TRUE);
  // One point makes no segment: the call succeeds without reaching GDI. A negative count is an
  // error and returns 0.
  POINT one{3, 3};
  EXPECT_EQ(T().polyline(odc, &one, 1), 1);
  EXPECT_TRUE(Calls("Polyline").empty());
  EXPECT_EQ(T().polyline(odc, &one, -1), 0);
  ZrTestTraceGdi(FALSE);
  T().deleteODC(odc);
}

// Rectangle and its relatives leave out the right and bottom edge, so on a device the processor
// adds one to both. A metafile gets the corner as the caller gave it, since one recorded with the
// extra pixel would carry it into later playback.
TEST_F(GdiTest, ShapesReachTheirCornerOnDevicesOnly) {
  HODC device = Window();
  ZrTestTraceGdi(TRUE);
  RECT r{10, 20, 30, 40};
  POINT radii{3, 4}, a{30, 30}, b{10, 30};
  EXPECT_NE(T().rectangle(device, &r), 0);
  EXPECT_NE(T().roundRect(device, &r, &radii), 0);
  std::vector<ZrGdiCall> rects = Calls("Rectangle"), rounds = Calls("RoundRect");
  ASSERT_EQ(rects.size(), 1u);
  // The right edge 30 and the bottom edge 40, each moved on by one.
  EXPECT_EQ(rects[0].args[2], 31);
  EXPECT_EQ(rects[0].args[3], 41);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0].args[4], 6);  // the corner ellipse: twice the radii
  EXPECT_EQ(rounds[0].args[5], 8);
  ZrTestTraceGdi(FALSE);
  T().deleteODC(device);

  HODC metafile = Metafile();
  EXPECT_NE(T().rectangle(metafile, &r), 0);
  EXPECT_NE(T().pie(metafile, &r, &a, &b), 0);
  HMETAFILE mf = CloseMetafile(metafile);
  // The records are taken out before the metafile is deleted. The pie is drawn as well but
  // filtered out here, so only its return value is tested.
  std::vector<Record> recorded = Only(Records(MetafileBits(mf)), kRectangle);
  DeleteMetaFile(mf);
  ASSERT_EQ(recorded.size(), 1u);
  // bottom, right, top, left
  EXPECT_EQ(recorded[0].params, (std::vector<WORD>{40, 30, 20, 10}));
}

// Counts the SelectObject calls of the drawing that follows a setter. An unchanged value must cost
// none, and a changed pen or brush exactly one each.
TEST_F(GdiTest, AttributesMarkAChangeOnlyWhenTheValueDiffers) {
  HODC odc = Window();
  RECT r{0, 0, 5, 5};
  // Realises the initial pen and brush, so that the counts below hold only what the setters cause.
  T().rectangle(odc, &r);
  struct Case {
    const char *what;
    void (*set)(const ZRO_TABLE &, HODC);
    int selections;  // SelectObject calls of the next drawing
  };
  const Case cases[] = {
      {"same pen colour", [](const ZRO_TABLE &t, HODC o) { t.setPenColor(o, 0); }, 0},
      {"same pen style", [](const ZRO_TABLE &t, HODC o) { t.setPenStyle(o, ZROLS_SOLID); }, 0},
      {"same brush style", [](const ZRO_TABLE &t, HODC o) { t.setBrushStyle(o, ZROFS_SOLID); }, 0},
      {"same origin",
       [](const ZRO_TABLE &t, HODC o) {
         POINT p{0, 0};
         t.setBrushOrigin(o, &p);
       },
       0},
      {"new pen width", [](const ZRO_TABLE &t, HODC o) { t.setPenWidth(o, 3); }, 1},
      {"new brush colour", [](const ZRO_TABLE &t, HODC o) { t.setBrushColor(o, RGB(1, 2, 3)); }, 1},
      {"pen and brush",
       [](const ZRO_TABLE &t, HODC o) {
         t.setPenStyle(o, ZROLS_DOT);
         t.setBrushStyle(o, 3);
       },
       2},
  };
  // The cases share one output device context and build on each other. The "same" cases rely on
  // the initial attributes and therefore have to stay ahead of those that change something.
  for (const Case &c : cases) {
    c.set(T(), odc);
    // Tracing starts after the setter, so a selection made inside the setter itself would be
    // missed and the cases that expect one or two would fail.
    ZrTestTraceGdi(TRUE);
    T().rectangle(odc, &r);
    EXPECT_EQ(Calls("SelectObject").size(), static_cast<size_t>(c.selections)) << c.what;
    ZrTestTraceGdi(FALSE);
  }
  // Setting a pattern always marks the brush.
  BYTE dib[48 + 32] = {40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 1};
  // The pattern is a packed bitmap of 8 x 8 pixels at one bit: a 40-byte header, two 4-byte
  // colours (48 in all) and eight rows padded to 4 bytes, which makes the other 32.
  T().setBrushStyle(odc, ZROFS_PATTERN);
  EXPECT_EQ(T().setFillPattern(odc, dib, sizeof dib), 1);
  T().rectangle(odc, &r);
  EXPECT_EQ(BrushOf(odc, T()).lbStyle, static_cast<UINT>(BS_DIBPATTERN));
  ZrTestTraceGdi(TRUE);
  // The very same bytes again. They are not compared with the old pattern, so the next rectangle
  // still selects a new brush.
  T().setFillPattern(odc, dib, sizeof dib);
  T().rectangle(odc, &r);
  EXPECT_EQ(Calls("SelectObject").size(), 1u);
  ZrTestTraceGdi(FALSE);
  // Without a buffer the call only gives the size, which lets a caller allocate before asking for
  // the bytes.
  EXPECT_EQ(T().getFillPattern(odc, nullptr), sizeof dib);
  BYTE back[sizeof dib] = {};
  EXPECT_EQ(T().getFillPattern(odc, back), sizeof dib);
  EXPECT_EQ(memcmp(back, dib, sizeof dib), 0);
  T().deleteODC(odc);
}

// The device context has a single background colour and mode, so what is set through the brush
// functions has to be read back through the pen functions and the other way round.
TEST_F(GdiTest, LinesAndFillsShareOneBackground) {
  HODC odc = Window();
  EXPECT_EQ(T().setBrushBkColor(odc, 0x80112233u), 1);
  // The getter returns the colour as it was set, bit 0x80000000 included. In the device context
  // that bit becomes the 0x02 of a palette-relative COLORREF, so 0x80112233 turns into 0x02112233,
  // here even on a screen without a palette.
  EXPECT_EQ(T().getPenBkColor(odc), 0x80112233u);
  EXPECT_EQ(GetBkColor(T().getDC(odc)), 0x02112233u);
  EXPECT_EQ(T().setPenBkMode(odc, TRANSPARENT), 1);
  EXPECT_EQ(T().getBrushBkMode(odc), TRANSPARENT);
  T().deleteODC(odc);
}

// Follows each kind of style to the brush GDI ends up with. A rectangle goes before each look at
// the brush because the drawing is what realises it.
TEST_F(GdiTest, BrushStylesBecomeBrushes) {
  HODC odc = Window();
  RECT r{0, 0, 5, 5};
  T().setBrushColor(odc, RGB(0, 0, 255));
  T().setBrushStyle(odc, ZROFS_DIAGCROSS);
  T().rectangle(odc, &r);
  LOGBRUSH lb = BrushOf(odc, T());
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_DIAGCROSS));
  T().setBrushStyle(odc, ZROFS_HOLLOW);
  T().rectangle(odc, &r);
  EXPECT_EQ(BrushOf(odc, T()).lbStyle, static_cast<UINT>(BS_NULL));
  // Unknown styles and a pattern fill without a pattern fail the shape.
  T().setBrushStyle(odc, 9);
  // A brush that can't be realised makes the shape return 0 instead of being drawn with the
  // previous brush.
  EXPECT_EQ(T().rectangle(odc, &r), 0);
  T().setBrushStyle(odc, ZROFS_PATTERN);
  EXPECT_EQ(T().rectangle(odc, &r), 0);
  // A pattern whose header claims more than its bytes hold is refused.
  BYTE bad[48] = {40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 1, 0,    0,
                  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  // The header asks for 8 x 8 pixels at one bit, which takes 80 bytes with the colours and rows,
  // but the block ends after 48. The test looks for the refusal at the drawing, where the pattern
  // is turned into a brush.
  T().setFillPattern(odc, bad, sizeof bad);
  EXPECT_EQ(T().rectangle(odc, &r), 0);
  // Three refused shapes leave three messages, in the order they were drawn. The hatched and
  // hollow rectangles before them leave none.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13610:" + kFailure, "11003:" + kFailure, "11003:" + kFailure}));
  T().deleteODC(odc);
}

// On a plotter a pattern is replaced instead of failing the shape: a one-bit pattern by a solid
// brush, a pattern of more colours by no fill at all together with a message.
TEST_F(GdiTest, APlotterTakesOnlyMonochromePatterns) {
  ZrTestAddPrinter("Plotter", 1000, 800, 100, TRUE);
  HODC odc = T().createPrinterODC(instance, nullptr, "Plotter", nullptr, nullptr, nullptr, &copy);
  ASSERT_NE(odc, nullptr);
  RECT r{0, 0, 5, 5};
  // 1 bit: colour 0 is blue (its bytes blue, green, red)
  BYTE mono[48 + 32] = {40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 1, 0};
  // Only the blue byte of colour 0 is set. The pixel bits are all zero, so the whole pattern shows
  // that colour, and the solid brush below must have it.
  mono[40] = 0xFF;
  T().setBrushStyle(odc, ZROFS_PATTERN);
  T().setFillPattern(odc, mono, sizeof mono);
  EXPECT_NE(T().rectangle(odc, &r), 0);
  LOGBRUSH lb = BrushOf(odc, T());
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
  EXPECT_EQ(lb.lbColor, RGB(0, 0, 255));
  // Four bits a pixel: sixteen colours take 64 bytes, and eight rows of 8 pixels take 4 bytes
  // each, 32 in all.
  BYTE four[40 + 64 + 32] = {40, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 0, 4, 0};
  T().setFillPattern(odc, four, sizeof four);
  // The shape still succeeds. Its outline is drawn, and the null brush leaves the inside as it
  // was.
  EXPECT_NE(T().rectangle(odc, &r), 0);
  EXPECT_EQ(BrushOf(odc, T()).lbStyle, static_cast<UINT>(BS_NULL));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"11004:3"}));
  T().deleteODC(odc);
}

// A pen or brush that GDI could not create must stay marked as changed. If the mark were cleared
// by the failed attempt, the second drawing would go on with the old object and report success.
TEST_F(GdiTest, AFailedRealisationFailsTheDrawingAndTheNextOneTriesAgain) {
  HODC odc = Window();
  POINT line[2] = {{0, 0}, {9, 0}};
  RECT r{0, 0, 5, 5};
  T().setPenColor(odc, RGB(9, 9, 9));
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEPEN, 0, 1);
  EXPECT_EQ(T().polyline(odc, line, 2), 0);
  // No setter is called between the two drawings, so this success comes from the processor trying
  // again by itself.
  EXPECT_NE(T().polyline(odc, line, 2), 0);
  T().setBrushColor(odc, RGB(9, 9, 9));
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEBRUSH, 0, 1);
  EXPECT_EQ(T().rectangle(odc, &r), 0);
  EXPECT_NE(T().rectangle(odc, &r), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"11002:" + kFailure, "11003:" + kFailure}));
  T().deleteODC(odc);
}

// The processor may delete only pens and brushes it created. When the object it takes out of the
// device context is not its own, it sends a message and leaves that object alive.
TEST_F(GdiTest, AForeignPenIsLeftToItsOwner) {
  HODC odc = Window();
  POINT line[2] = {{0, 0}, {9, 0}};
  // Puts the processor's own pen into the device context first, so that the host's selection
  // really displaces it.
  T().polyline(odc, line, 2);
  HPEN host = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
  SelectObject(T().getDC(odc), host);  // the host draws through the device context
  T().setPenColor(odc, RGB(2, 2, 2));
  T().polyline(odc, line, 2);
  // GetObjectType returns 0 for a deleted handle, so getting OBJ_PEN here shows that the pen
  // outlived its replacement.
  EXPECT_EQ(GetObjectType(host), static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"11000:4"}));
  // At close: a brush the host left selected is reported and left alone too.
  HBRUSH hostBrush = CreateSolidBrush(RGB(3, 3, 3));
  SelectObject(T().getDC(odc), hostBrush);
  // The local pen hides the fixture's member of the same name, hence this->. Clearing drops the
  // pen's message, so the next check sees only what closing reports.
  this->host.Clear();
  EXPECT_EQ(T().deleteODC(odc), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"11001:4"}));
  EXPECT_EQ(GetObjectType(hostBrush), static_cast<DWORD>(OBJ_BRUSH));
  // Both objects belong to the test. They are deleted last, when neither is selected in a live
  // device context.
  DeleteObject(host);
  DeleteObject(hostBrush);
}

// The pen and brush each kind of device context gets for one set of
// attributes: a palette-relative colour is palette-relative on a palette
// display only; a plotter takes the brush's hatch as any device does.
TEST_F(GdiTest, PensAndBrushesAreRealisedForEachKindOfDevice) {
  ZrTestAddPrinter("Printer", 850, 1100, 100, FALSE);
  ZrTestAddPrinter("Plotter", 850, 1100, 100, TRUE);
  struct Case {
    const char *what;
    HODC (*make)(GdiTest &);
    // The colours GetObject should report. Both are set with bit 0x80000000, which is dropped
    // everywhere but on the palette screen, where it becomes 0x02000000.
    COLORREF pen, brush;
  };
  const Case cases[] = {
      {"screen", [](GdiTest &t) { return t.Window(); }, RGB(0x33, 0x22, 0x11), RGB(0x66, 0x55, 0x44)},
      {"printer",
       [](GdiTest &t) {
         return t.T().createPrinterODC(t.instance, nullptr, "Printer", nullptr, nullptr, nullptr, &t.copy);
       },
       RGB(0x33, 0x22, 0x11), RGB(0x66, 0x55, 0x44)},
      {"plotter",
       [](GdiTest &t) {
         return t.T().createPrinterODC(t.instance, nullptr, "Plotter", nullptr, nullptr, nullptr, &t.copy);
       },
       RGB(0x33, 0x22, 0x11), RGB(0x66, 0x55, 0x44)},
      {"palette screen",
       [](GdiTest &t) {
         // The screen has to be a palette display before the window is opened. The setting stays
         // on afterwards, so this case comes last, and the metafile made after the loop is
         // recorded with it still in force.
         ZrTestSetScreen(0, 0, 0, 8, TRUE);
         return t.Window();
       },
       0x02000000u | RGB(0x33, 0x22, 0x11), 0x02000000u | RGB(0x66, 0x55, 0x44)},
  };
  for (const Case &c : cases) {
    HODC odc = c.make(*this);
    ASSERT_NE(odc, nullptr) << c.what;
    T().setPenColor(odc, 0x80000000u | RGB(0x33, 0x22, 0x11));
    T().setPenStyle(odc, ZROLS_DASH);
    // Width one matters: a wider pen made by CreatePen loses its dashes, and the style check below
    // would fail.
    T().setPenWidth(odc, 1);
    T().setBrushColor(odc, 0x80000000u | RGB(0x66, 0x55, 0x44));
    T().setBrushStyle(odc, ZROFS_BDIAGONAL);
    RECT r{0, 0, 9, 9};
    EXPECT_NE(T().rectangle(odc, &r), 0) << c.what;
    LOGPEN pen{};
    GetObject(GetCurrentObject(T().getDC(odc), OBJ_PEN), sizeof pen, &pen);
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_DASH)) << c.what;
    EXPECT_EQ(pen.lopnColor, c.pen) << c.what;
    LOGBRUSH brush = BrushOf(odc, T());
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_HATCHED)) << c.what;
    EXPECT_EQ(brush.lbHatch, static_cast<ULONG_PTR>(HS_BDIAGONAL)) << c.what;
    EXPECT_EQ(brush.lbColor, c.brush) << c.what;
    EXPECT_EQ(T().deleteODC(odc), 1) << c.what;
  }
  // A metafile records the colours without the palette bit.
  HODC odc = Metafile();
  T().setPenColor(odc, 0x80000000u | RGB(0x33, 0x22, 0x11));
  T().setBrushColor(odc, 0x80000000u | RGB(0x66, 0x55, 0x44));
  T().setBrushStyle(odc, ZROFS_BDIAGONAL);
  RECT r{0, 0, 9, 9};
  T().rectangle(odc, &r);
  HMETAFILE mf = CloseMetafile(odc);
  std::vector<Record> records = Records(MetafileBits(mf));
  DeleteMetaFile(mf);
  bool pen = false, brush = false;
  // A pen record holds the style, two words of width and then the colour, low word first.
  // 0x00112233 is therefore 0x2233 followed by 0x0011; with the palette bit the last word would be
  // 0x0211.
  for (const Record &rec : Only(records, kCreatePen)) pen = pen || (rec.params[3] == 0x2233 && rec.params[4] == 0x0011);
  // The brush record has the style first, the colour in the next two words and the hatch last. One
  // matching record is enough, as the metafile may create other brushes too.
  for (const Record &rec : Only(records, kCreateBrush))
    brush = brush || (rec.params[0] == BS_HATCHED && rec.params[1] == 0x5566 && rec.params[2] == 0x0044 &&
                      rec.params[3] == HS_BDIAGONAL);
  EXPECT_TRUE(pen);
  EXPECT_TRUE(brush);
  EXPECT_TRUE(Heard().empty());
}

// ---- Pixels against the same calls made directly ---------------------------------------

TEST_F(GdiTest, ShapesInABitmapMatchTheSameCallsMadeDirectly) {
  const int w = 120, h = 100;
  HODC odc = Bitmap(w, h);
  // Both bitmaps are made the same way, so a pixel that differs can only come from the drawing
  // calls.
  HODC direct = Bitmap(w, h);
  HDC d = T().getDC(direct);
  T().setPenColor(odc, RGB(200, 0, 0));
  T().setPenWidth(odc, 2);
  T().setBrushColor(odc, RGB(0, 120, 0));
  T().setBrushStyle(odc, ZROFS_CROSS);
  // The sides of the star cross each other, so a different polygon fill mode would show up in its
  // middle.
  POINT star[5] = {{60, 5}, {90, 90}, {15, 35}, {105, 35}, {30, 90}};
  RECT box{5, 5, 40, 30}, oval{70, 60, 115, 95}, round{10, 60, 50, 95};
  POINT radii{6, 5}, from{115, 40}, to{70, 40};
  // The shapes overlap, so the direct calls further down have to come in this same order.
  T().polygon(odc, star, 5);
  T().rectangle(odc, &box);
  T().ellipse(odc, &oval);
  T().roundRect(odc, &round, &radii);
  T().pie(odc, &oval, &from, &to);
  POINT line[3] = {{0, 99}, {50, 50}, {119, 60}};
  T().polyline(odc, line, 3);

  HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 120, 0));
  HGDIOBJ oldPen = SelectObject(d, pen), oldBrush = SelectObject(d, brush);
  Polygon(d, star, 5);
  // The direct calls take the adjusted values: corner (40, 30) becomes (41, 31), and the radii 6
  // and 5 become a corner ellipse of 12 by 10. The two points that bound the pie stay as they are,
  // since they give directions and not edges.
  Rectangle(d, 5, 5, 41, 31);
  Ellipse(d, 70, 60, 116, 96);
  RoundRect(d, 10, 60, 51, 96, 12, 10);
  Pie(d, 70, 60, 116, 96, 115, 40, 70, 40);
  // The line goes out in two calls, as the processor sends it: everything up to the last joint
  // first, then the final segment with its end moved on by one pixel.
  Polyline(d, line, 2);
  POINT last[2] = {line[1], gdirules::ExtendLastPoint(line[1], line[2])};
  Polyline(d, last, 2);
  // The old objects go back first, because GDI does not delete a pen or brush properly while it is
  // selected.
  SelectObject(d, oldPen);
  SelectObject(d, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);

  HDC p = T().getDC(odc);
  int differ = 0, inked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF a = GetPixel(p, x, y), b = GetPixel(d, x, y);
      differ += a != b;
      inked += a != RGB(255, 255, 255);
    }
  EXPECT_EQ(differ, 0);
  // Two blank bitmaps would also have no differences, so a fair number of pixels must not be
  // white.
  EXPECT_GT(inked, 1000);
  T().deleteODC(odc);
  T().deleteODC(direct);
}

// ---- Text -----------------------------------------------------------------------------------

TypefaceRecord Face(WORD style) {
  TypefaceRecord face{};
  strcpy(face.name, "DejaVu Sans");
  face.style = style;
  face.pitchFamily = ZRT_PITCH_VARIABLE | ZRT_FAMILY_SWISS;
  return face;
}

// The style bits of the typeface record have to arrive in the LOGFONT: bold as weight 700, italic
// and underline as flags. The pixel and glyph counts then show that text was really rendered and
// the font not merely created.
TEST_F(GdiTest, TextIsDrawnWithTheFaceOfItsRecord) {
  HODC odc = Bitmap(200, 60);
  TypefaceRecord face = Face(ZRT_WEIGHT_BOLD | ZRT_ITALIC | ZRT_UNDERLINE);
  // Entry i is the step from character i to the next one, so the last entry moves nothing and
  // stays 0.
  INT dx[3] = {20, 20, 0}, dy[3] = {0, 0, 0};
  EXPECT_NE(T().textOut(odc, 10, 10, dx, dy, "Zar", 3, &face, 30, 0, 0, RGB(0, 0, 0)), 0);
  LOGFONT used;
  ASSERT_TRUE(ZrTestLastLogFont(&used));
  EXPECT_EQ(used.lfWeight, 700);
  EXPECT_EQ(used.lfItalic, 1);
  EXPECT_EQ(used.lfUnderline, 1);
  EXPECT_STREQ(used.lfFaceName, "DejaVu Sans");
  HDC dc = T().getDC(odc);
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) inked += GetPixel(dc, x, y) != RGB(255, 255, 255);
  EXPECT_GT(inked, 50);
  EXPECT_GT(ZrTestGlyphRenderCount(), 0);
  // The colour, alignment and background mode are back as they were.
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextAlign(dc), 0u);
  T().deleteODC(odc);
}

// Rotated text is sent one character at a time, each at its own position, while horizontal text of
// two or more characters goes out whole. Metafiles are used for the counts because they keep the
// two kinds of call apart.
TEST_F(GdiTest, TextGoesInOneCallOnlyWhenHorizontalAndLongerThanOneCharacter) {
  TypefaceRecord face = Face(ZRT_WEIGHT_NORMAL);
  INT dx[3] = {10, 11, 0}, dy[3] = {-10, -11, 0};
  struct Case {
    const char *text;
    // The escapement is in tenths of a degree, so 900 is text running straight up.
    int count, escapement;
    size_t whole, single;
  };
  // An empty text produces no record at all, yet the call below still has to return 1 for it.
  const Case cases[] = {{"abc", 3, 0, 1, 0}, {"abc", 3, 900, 0, 3}, {"a", 1, 0, 0, 1}, {"", 0, 0, 0, 0}};
  for (const Case &c : cases) {
    HODC odc = Metafile();
    EXPECT_EQ(T().textOut(odc, 5, 50, dx, dy, c.text, c.count, &face, 12, 0, c.escapement, 0), 1);
    HMETAFILE mf = CloseMetafile(odc);
    std::vector<Record> records = Records(MetafileBits(mf));
    DeleteMetaFile(mf);
    // The whole text is one EXTTEXTOUT with the spacing; a character alone
    // is one TEXTOUT.
    size_t whole = 0, single = 0;
    for (const Record &r : Only(records, kExtTextOut)) {
      EXPECT_EQ(r.Param(2), c.count) << c.text << " " << c.escapement;
      ++whole;
    }
    for (const Record &r : Only(records, kTextOut)) {
      EXPECT_EQ(r.Param(0), 1) << c.text << " " << c.escapement;
      ++single;
    }
    EXPECT_EQ(whole, c.whole) << c.text << " " << c.escapement;
    EXPECT_EQ(single, c.single) << c.text << " " << c.escapement;
  }
  HODC odc = Window();
  ZrTestTraceGdi(TRUE);
  // Follows the positions of single characters from (5, 50). The first step (10, -10) gives (15,
  // 40), and the second, (11, -11), gives (26, 29). The steps add up from character to character
  // instead of counting from the start.
  T().textOut(odc, 5, 50, dx, dy, "abc", 3, &face, 12, 0, 900, 0);
  std::vector<ZrGdiCall> calls = Calls("TextOut");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].args[0], 15);
  EXPECT_EQ(calls[1].args[1], 40);
  EXPECT_EQ(calls[2].args[0], 26);
  EXPECT_EQ(calls[2].args[1], 29);
  ZrTestTraceGdi(FALSE);
  // A negative count is refused before any text is drawn.
  EXPECT_EQ(T().textOut(odc, 0, 0, dx, dy, "abc", -1, &face, 12, 0, 0, 0), 0);
  // Only one font creation fails. The text that needed it returns 0, and the export after it
  // returns 1.
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEFONT, 0, 1);
  EXPECT_EQ(T().textOut(odc, 0, 0, dx, dy, "abc", 3, &face, 12, 0, 0, 0), 0);
  EXPECT_EQ(T().exportText(odc, 0, 0, dx, dy, "abc", 3, &face, 12, 0, 0, 0), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:3"}));
  T().deleteODC(odc);
}

// ---- Bitmaps -----------------------------------------------------------------------------------

TEST_F(GdiTest, AGlyphBitmapPaintsTheBrushWhereItsMaskIsSet) {
  HODC odc = Bitmap(40, 20);
  T().setBrushColor(odc, RGB(255, 0, 0));
  // 8 x 2, one bit a pixel: row 0 (the bottom) 0xF0, row 1 0x0F
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = 8;
  info.h.biHeight = 2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  // Colour 0 stays black from the initialisation, so a set bit is white. With this raster
  // operation set bits take the brush's colour and the others leave the destination alone.
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  // Each row has one byte of pixels and three of padding, since rows of a DIB end on a 4-byte
  // boundary.
  BYTE bits[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
  // BITMAPINFO declares room for one colour only. The local struct has the same layout with two,
  // which is why it is cast.
  EXPECT_EQ(T().drawDIB(odc, 4, 6, 0, 0, bits, reinterpret_cast<BITMAPINFO *>(&info), ZRO_GLYPHROP), 1);
  HDC dc = T().getDC(odc);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(GetPixel(dc, 4 + x, 6), x >= 4 ? RGB(255, 0, 0) : RGB(255, 255, 255)) << x;  // top row: 0x0F
    EXPECT_EQ(GetPixel(dc, 4 + x, 7), x < 4 ? RGB(255, 0, 0) : RGB(255, 255, 255)) << x;
  }
  // The pixel just left of the bitmap shows that nothing is painted outside it.
  EXPECT_EQ(GetPixel(dc, 3, 6), RGB(255, 255, 255));
  info.h.biClrUsed = 3;  // more colours than one bit has
  EXPECT_EQ(T().drawDIB(odc, 4, 6, 0, 0, bits, reinterpret_cast<BITMAPINFO *>(&info), ZRO_GLYPHROP), 0);
  T().deleteODC(odc);
}

// The bitmap made monochrome in a memory device context and blitted from
// there at one device pixel per pixel: what the slot's pixels must be.
BOOL BlitAsMonochrome(HDC dc, int x, int y, int sourceX, int sourceY, const BYTE *bits, const BITMAPINFO *info,
                      DWORD rop) {
  HDC memory = CreateCompatibleDC(dc);
  // A fresh memory device context holds a monochrome bitmap, and a bitmap created for it is
  // monochrome as well. Created for dc instead, it would take the colours of the target, and the
  // comparison would lose its point.
  HBITMAP bitmap = CreateDIBitmap(memory, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  HGDIOBJ old = SelectObject(memory, bitmap);
  POINT at{x, y};
  // The position is converted while the caller's mapping is still set. Only then is the mapping
  // reset, so that a pixel of the bitmap covers one device pixel. Clipping, colours and brush stay
  // in force for the blit.
  LPtoDP(dc, &at, 1);
  SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // A negative height marks a top-down bitmap; only its size counts here.
  const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  // Copies what is left right of and below the source point: from (3, 2) in a 13 x 6 bitmap that
  // is 10 x 4 pixels. In a blit from monochrome to colour, 0 bits take the text colour and 1 bits
  // the background colour.
  BOOL done =
      BitBlt(dc, at.x, at.y, info->bmiHeader.biWidth - sourceX, height - sourceY, memory, sourceX, sourceY, rop);
  RestoreDC(dc, -1);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return done;
}

// Draws each case twice on the same background, once through drawDIB and once with
// BlitAsMonochrome, and compares every pixel. The cases vary the raster operation, source point,
// row order, colour table, mapping, clipping and colours of the device context.
TEST_F(GdiTest, AOneBitBitmapGivesThePixelsOfItsMonochromeBlit) {
  constexpr int kWidth = 40, kHeight = 24, kBitsWidth = 13, kBitsHeight = 6;
  HODC odc = Bitmap(kWidth, kHeight);
  HDC dc = T().getDC(odc);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = kBitsWidth;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  BYTE bits[4 * kBitsHeight];
  // Fills the rows with an irregular pattern, so that a shifted, mirrored or swapped row does not
  // look like the right one. Thirteen pixels need two bytes, and each row is padded to four.
  for (int i = 0; i < 4 * kBitsHeight; ++i) bits[i] = static_cast<BYTE>((0x9D * (i + 1)) ^ (i << 3));
  bits[0] = bits[1] = 0xFF;  // a row of ink from edge to edge
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, grey{128, 128, 128, 0};
  enum Device { kPlain, kWindowOrigin, kMirrored, kClipBox, kClipHole, kTextRed, kBackBlue, kHatched, kGreyTable };
  struct Case {
    Device device;
    int x, y, sourceX, sourceY;
    DWORD rop;
    bool topDown, whiteFirst;
  };
  // Some cases test the limits: (-5, -2) hangs over the top left corner, (33, 20) runs past the
  // right and bottom edges of the 40 x 24 target, and source point (12, 5) leaves a single pixel
  // of the 13 x 6 bitmap.
  const Case cases[] = {
      {kPlain, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},   {kPlain, 4, 6, 0, 0, ZRO_GLYPHROP, true, false},
      {kPlain, 4, 6, 0, 0, ZRO_GLYPHROP, false, true},    {kPlain, 4, 6, 3, 2, ZRO_GLYPHROP, false, false},
      {kPlain, 4, 6, 3, 2, ZRO_GLYPHROP, true, false},    {kPlain, 4, 6, 12, 5, ZRO_GLYPHROP, false, false},
      {kPlain, -5, -2, 0, 0, ZRO_GLYPHROP, false, false}, {kPlain, 33, 20, 0, 0, ZRO_GLYPHROP, false, false},
      {kPlain, 4, 6, 0, 0, SRCCOPY, false, false},        {kPlain, 4, 6, 1, 1, SRCINVERT, false, false},
      {kPlain, 4, 6, 0, 0, SRCAND, false, true},          {kPlain, 4, 6, 0, 0, NOTSRCCOPY, false, false},
      {kPlain, 4, 6, 0, 0, MERGECOPY, false, false},      {kPlain, 4, 6, 0, 0, PATINVERT, false, false},
      {kPlain, 4, 6, 0, 0, 0x00B8074A, false, false},     {kWindowOrigin, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kWindowOrigin, 4, 6, 2, 1, SRCPAINT, true, false}, {kMirrored, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kMirrored, 4, 6, 5, 3, SRCINVERT, true, false},    {kClipBox, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kClipBox, 4, 6, 1, 0, SRCCOPY, true, false},       {kClipHole, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kClipHole, 4, 6, 2, 2, NOTSRCCOPY, false, true},   {kTextRed, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kBackBlue, 4, 6, 0, 0, SRCCOPY, false, false},     {kHatched, 4, 6, 0, 0, ZRO_GLYPHROP, false, false},
      {kGreyTable, 4, 6, 0, 0, SRCCOPY, false, false},
  };
  // Every pixel gets a colour that depends on its place, so operations that mix in the destination
  // show a wrong position. It has to run under the plain mapping and without clipping, that is,
  // before setUp.
  auto background = [&] {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, RGB(x * 6, y * 10, (x * y) & 0xFF));
  };
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  };
  auto setUp = [&](Device d) {
    switch (d) {
      case kWindowOrigin:
        // Moves logical (4, 6) to device (7, 4).
        SetWindowOrgEx(dc, -3, 2, nullptr);
        break;
      case kMirrored:
        // Turns the x axis around: logical x lands at device 30 - x, so the bitmap's origin at 4
        // comes to 26. Its pixels still have to run from left to right, as in the blit.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, -1, 1, nullptr);
        SetViewportOrgEx(dc, 30, 0, nullptr);
        break;
      case kClipBox:
        // Clips to columns 7 to 13 and rows 8 to 10, which cuts the bitmap on all four sides; the
        // hole in the next case lies wholly inside it.
        IntersectClipRect(dc, 7, 8, 14, 11);
        break;
      case kClipHole:
        ExcludeClipRect(dc, 6, 7, 10, 10);
        break;
      case kTextRed:
        SetTextColor(dc, RGB(255, 0, 0));
        break;
      case kBackBlue:
        SetBkColor(dc, RGB(0, 0, 255));
        break;
      default:
        break;
    }
  };
  // Undoes every setting whichever case was set up, so that reading the pixels and painting the
  // next background use plain device coordinates.
  auto tearDown = [&] {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
  };
  T().setBrushColor(odc, RGB(20, 200, 90));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << c.device << " at " << c.x << "," << c.y << " from " << c.sourceX
                                    << "," << c.sourceY << " rop " << std::hex << c.rop);
    info.h.biHeight = c.topDown ? -kBitsHeight : kBitsHeight;
    info.colors[0] = c.device == kGreyTable ? grey : c.whiteFirst ? white : black;
    info.colors[1] = c.whiteFirst ? black : white;
    T().setBrushStyle(odc, c.device == kHatched ? ZROFS_DIAGCROSS : ZROFS_SOLID);
    background();
    const std::vector<COLORREF> before = pixels();
    setUp(c.device);
    // This drawing comes before the blit because it realises the brush, which then stays selected
    // in the device context. The operations that use a brush need it there in both runs.
    EXPECT_EQ(T().drawDIB(odc, c.x, c.y, c.sourceX, c.sourceY, bits, reinterpret_cast<BITMAPINFO *>(&info), c.rop), 1);
    tearDown();
    const std::vector<COLORREF> drawn = pixels();
    // Without this, two calls that both drew nothing would pass as equal.
    EXPECT_NE(drawn, before);
    background();
    setUp(c.device);
    EXPECT_TRUE(
        BlitAsMonochrome(dc, c.x, c.y, c.sourceX, c.sourceY, bits, reinterpret_cast<BITMAPINFO *>(&info), c.rop));
    tearDown();
    const std::vector<COLORREF> blitted = pixels();
    // Reports only the first differing pixel of a case, to keep a failure readable.
    for (size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i] != blitted[i]) {
        ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << drawn[i] << " not "
                      << blitted[i];
        break;
      }
  }
  T().deleteODC(odc);
}

// An 8-bit grey bitmap (or a colour one) of w x h, packed.
std::vector<BYTE> Grey8(int w, int h, bool colour) {
  // Rounds the row length up to a multiple of 4: a width of 13 takes 16 bytes. The pixels start at
  // 1064, after the 40-byte header and 256 colours of 4 bytes.
  size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
  std::vector<BYTE> dib(40 + 1024 + stride * static_cast<size_t>(h), 0);
  auto *hdr = reinterpret_cast<BITMAPINFOHEADER *>(dib.data());
  hdr->biSize = 40;
  hdr->biWidth = w;
  hdr->biHeight = h;
  hdr->biPlanes = 1;
  hdr->biBitCount = 8;
  for (int i = 0; i < 256; ++i) {
    dib[40 + 4 * i] = static_cast<BYTE>(i);
    // Turning the green value around makes every entry coloured, since i and 255 - i are never
    // equal.
    dib[40 + 4 * i + 1] = static_cast<BYTE>(colour ? 255 - i : i);
    dib[40 + 4 * i + 2] = static_cast<BYTE>(i);
  }
  // Each row is a ramp from 0 at the left to 255 at the right, in steps of 17 for a width of 16.
  // The width must be at least 2, as the division is by w - 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      dib[1064 + static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = static_cast<BYTE>((x * 255) / (w - 1));
  return dib;
}

// After one good stretch, each descriptor below breaks a single rule and has to be refused with 0
// and without a message.
TEST_F(GdiTest, StretchedBitmapsCheckTheirDescriptor) {
  HODC odc = Bitmap(40, 40);
  std::vector<BYTE> dib = Grey8(8, 8, false);
  BitmapDescriptor d{sizeof d, 0, 0, 8, 8, 0, ZROBD_RGBCOLORS, SRCCOPY, dib.data()};
  // Both ends belong to the target, so it is 17 x 17 pixels and (16, 16) is its last one.
  RECT to{0, 0, 16, 16};
  EXPECT_NE(T().stretchDIB(odc, &to, &d), 0);
  EXPECT_EQ(GetPixel(T().getDC(odc), 0, 0), RGB(0, 0, 0));          // column 0 is black,
  EXPECT_EQ(GetPixel(T().getDC(odc), 16, 16), RGB(255, 255, 255));  // column 7 white, the corner reached
  d.size = 36;
  EXPECT_EQ(T().stretchDIB(odc, &to, &d), 0);
  d.size = sizeof d;
  d.sourceWidth = 9;  // beyond the bitmap
  EXPECT_EQ(T().stretchDIB(odc, &to, &d), 0);
  d.sourceWidth = 8;
  // A colour count this large, times 4 bytes an entry, is exactly 2 to the 32nd and would wrap to
  // 0 in 32 bits. The check must not be fooled into finding room for the table.
  reinterpret_cast<BITMAPINFOHEADER *>(dib.data())->biClrUsed = 0x40000000;
  EXPECT_EQ(T().stretchDIB(odc, &to, &d), 0);
  EXPECT_TRUE(Heard().empty());
  T().deleteODC(odc);
}

// The screen as a palette display with the processor's 236 colours
// selected into the window's device context.
class PaletteTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    // Comes before the window is created, so that its device context already belongs to the
    // palette display.
    ZrTestSetScreen(0, 0, 0, 8, TRUE);
    struct {
      WORD version, count;
      PALETTEENTRY entries[gdirules::kPaletteSize];
    } lp{0x300, gdirules::kPaletteSize, {}};
    // Gives every palette entry the colour of the same index in gdirules, which lets Indexes()
    // turn a pixel back into an index.
    for (int i = 0; i < gdirules::kPaletteSize; ++i) {
      COLORREF c = gdirules::PaletteColor(i);
      lp.entries[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&lp));
    window = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    odc = Window(window);
    // A failure here ends SetUp, but TearDown still runs, which is why it tests odc.
    ASSERT_NE(odc, nullptr);
    SelectPalette(T().getDC(odc), palette, FALSE);
    RealizePalette(T().getDC(odc));
  }
  void TearDown() override {
    // The output device context goes first: it still uses the window and has the palette selected,
    // so neither can be destroyed before it.
    if (odc) T().deleteODC(odc);
    DestroyWindow(window);
    DeleteObject(palette);
    GdiTest::TearDown();
  }
  // The palette indexes of the colours in a square of the window.
  std::vector<int> Indexes(int x0, int y0, int n) { return Indexes(x0, y0, n, n); }
  // The same of a rectangle w wide and h high, row by row.
  std::vector<int> Indexes(int x0, int y0, int w, int h) {
    std::vector<int> out;
    HDC dc = T().getDC(odc);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        // Stays -1 for a colour outside the palette, which no range check in these tests accepts.
        int index = -1;
        // Searches from the top, so a colour that is in both the cube and the grey ramp above it
        // counts as a grey.
        for (int i = gdirules::kPaletteSize - 1; i >= 0; --i)
          if (gdirules::PaletteColor(i) == c) {
            index = i;
            break;
          }
        out.push_back(index);
      }
    return out;
  }
  HPALETTE palette = nullptr;
  HWND window = nullptr;
  HODC odc = nullptr;
};

// A grey that falls between two palette levels is drawn as a pattern of both, while a colour the
// palette holds exactly needs no pattern and keeps a solid brush.
TEST_F(PaletteTest, ASolidPaletteColourBetweenLevelsIsDithered) {
  // Without a pen no outline covers the first row and column, which are counted below.
  T().setPenStyle(odc, ZROLS_NONE);
  T().setBrushColor(odc, 0x80808080u);
  RECT r{0, 0, 16, 16};
  T().rectangle(odc, &r);
  EXPECT_EQ(BrushOf(odc, T()).lbStyle, static_cast<UINT>(BS_DIBPATTERN));
  // The dither matrix is 8 x 8, so this square holds one full period: 36 pixels of the upper level
  // and 28 of the lower make up its 64, wherever in the brush it starts.
  std::vector<int> seen = Indexes(0, 0, 8);
  int low = 0, high = 0;
  for (int i : seen) {
    EXPECT_TRUE(i == 225 || i == 226) << i;
    low += i == 225;
    high += i == 226;
  }
  EXPECT_EQ(high, 36);
  EXPECT_EQ(low, 28);
  // Pure red stays a solid brush.
  T().setBrushColor(odc, 0x800000FFu);
  T().rectangle(odc, &r);
  EXPECT_EQ(BrushOf(odc, T()).lbStyle, static_cast<UINT>(BS_SOLID));
}

// Dithering picks its colours by the content of the bitmap: a grey table leads to the grey ramp at
// 216 to 235, a coloured one to the cube below 216.
TEST_F(PaletteTest, AGreyBitmapStretchedWithDitherUsesOnlyTheGreys) {
  std::vector<BYTE> dib = Grey8(16, 4, false);
  BitmapDescriptor d{sizeof d, 0, 0, 16, 4, ZROBD_DITHER, ZROBD_RGBCOLORS, SRCCOPY, dib.data()};
  RECT to{0, 0, 31, 15};
  EXPECT_EQ(T().stretchDIB(odc, &to, &d), 1);
  std::vector<int> seen = Indexes(0, 0, 32);
  int greys = 0;
  for (size_t k = 0; k < seen.size(); ++k) {
    int x = static_cast<int>(k % 32), y = static_cast<int>(k / 32);
    // The square read is 32 x 32 but the target only 32 x 16, so the lower half is skipped.
    if (x > 31 || y > 15) continue;
    EXPECT_TRUE(seen[k] >= 216 && seen[k] <= 235) << x << "," << y << " " << seen[k];
    greys++;
  }
  EXPECT_EQ(greys, 32 * 16);  // every row and column of the target, the top one too
  // A colour bitmap takes the cube.
  std::vector<BYTE> colour = Grey8(16, 4, true);
  d.dib = colour.data();
  EXPECT_EQ(T().stretchDIB(odc, &to, &d), 1);
  for (int i : Indexes(1, 1, 14)) EXPECT_TRUE(i >= 0 && i < 216) << i;
}

// A grey picture 4 wide and `height` high (4 unless said) whose value
// falls with the row from the bottom and the column, or is given by
// `value` of them, as an 8-bit bitmap with a 40-byte header (rows
// bottom-up or top-down) or a core header (3-byte table entries).
enum class DibForm { kBottomUp, kTopDown, kCore };
// With 4 rows and 4 columns the values run from 225 down to 0, at row 3 and column 3, and no two
// are equal. More rows would go below zero, so a taller picture needs a function of its own.
int PictureValue(int rowFromBottom, int column) { return 225 - 60 * rowFromBottom - 15 * column; }
std::vector<BYTE> Picture8(DibForm form, int height = 4, int (*value)(int, int) = PictureValue) {
  const bool core = form == DibForm::kCore;
  // The pixels start at 1064 with the long header and at 780 with the core header (12 + 256 * 3).
  // Rows are 4 pixels wide and so need no padding.
  const size_t header = core ? 12 : 40, entry = core ? 3 : 4, bits = header + 256 * entry;
  std::vector<BYTE> dib(bits + 4 * static_cast<size_t>(height), 0);
  // Copies the low bytes of the value, which relies on the little-endian order that the bitmap
  // format has as well.
  auto put16 = [&](size_t at, int v) { memcpy(&dib[at], &v, 2); };
  auto put32 = [&](size_t at, LONG v) { memcpy(&dib[at], &v, 4); };
  put32(0, static_cast<LONG>(header));
  if (core) {
    // The core header has 16-bit fields for width, height, planes and bit count. It has no
    // negative height, so it is always bottom-up.
    put16(4, 4), put16(6, height), put16(8, 1), put16(10, 8);
  } else {
    put32(4, 4), put32(8, form == DibForm::kTopDown ? -height : height), put16(12, 1), put16(14, 8);
  }
  for (size_t i = 0; i < 256; ++i)
    for (size_t k = 0; k < 3; ++k) dib[header + entry * i + k] = static_cast<BYTE>(i);
  for (int row = 0; row < height; ++row) {  // memory order
    // Turns the row in memory into the row from the bottom, so all three forms show the same
    // picture and can share one expected result.
    const int fromBottom = form == DibForm::kTopDown ? height - 1 - row : row;
    for (int x = 0; x < 4; ++x) dib[bits + 4 * static_cast<size_t>(row) + x] = static_cast<BYTE>(value(fromBottom, x));
  }
  return dib;
}

TEST_F(PaletteTest, TheDitheredStretchDrawsEveryRowOfEveryFormOfBitmap) {
  // Twice the size into (0, 0)-(7, 7): output row y is dither row 7 - y
  // and shows the picture's row 3 - y / 2 from the bottom.
  std::vector<int> expected;
  // Output row 0 takes picture row 3 and dither row 7, output row 7 takes picture row 0 and dither
  // row 0. Both count upwards from the bottom of the target.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      expected.push_back(gdirules::GreyIndex(PictureValue(3 - y / 2, x / 2), gdirules::kDitherMatrix[(7 - y) % 8][x % 8]));
  const struct {
    const char *name;
    DibForm form;
  } forms[] = {{"bottom-up", DibForm::kBottomUp}, {"top-down", DibForm::kTopDown}, {"core header", DibForm::kCore}};
  for (const auto &f : forms) {
    SCOPED_TRACE(f.name);
    RECT all{0, 0, 64, 64};
    // Wipes what the previous form left. All forms should give the same pixels, so a call that
    // drew nothing would otherwise pass.
    FillRect(T().getDC(odc), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::vector<BYTE> dib = Picture8(f.form);
    BitmapDescriptor d{sizeof d, 0, 0, 4, 4, ZROBD_DITHER, ZROBD_RGBCOLORS, SRCCOPY, dib.data()};
    RECT to{0, 0, 7, 7};
    EXPECT_EQ(T().stretchDIB(odc, &to, &d), 1);
    EXPECT_EQ(Indexes(0, 0, 8), expected);
  }
}

// A source rectangle that starts past the bitmap's first row, stretched by
// 2 across and by 8 / 5 down into a target away from the window's corner:
// the target's row i from its bottom shows the source rectangle's row
// i * 5 / 8 from its bottom and takes dither row i mod 8, its column j the
// source column 1 + j / 2 and dither column j mod 8, whatever row the
// rectangle starts at. A bottom-up bitmap counts the source y from its
// bottom row, a top-down one from its top row. The picture's rows are far
// apart in value, so a row taken for its neighbour shows.
int TallPictureValue(int rowFromBottom, int column) { return (20 + 53 * rowFromBottom + 17 * column) % 256; }

TEST_F(PaletteTest, TheDitherFollowsTheTargetWhereverTheSourceRectangleStarts) {
  constexpr int kHeight = 16, kSourceX = 1, kSourceW = 3, kSourceH = 5;
  const RECT to{2, 3, 7, 10};  // both ends included: 6 by 8
  const int w = to.right - to.left + 1, h = to.bottom - to.top + 1;
  const struct {
    const char *name;
    DibForm form;
  } forms[] = {{"bottom-up", DibForm::kBottomUp}, {"top-down", DibForm::kTopDown}, {"core header", DibForm::kCore}};
  for (const auto &f : forms)
    for (int sourceY : {1, 3, 7}) {
      SCOPED_TRACE(std::string(f.name) + ", source from row " + std::to_string(sourceY));
      RECT all{0, 0, 64, 64};
      FillRect(T().getDC(odc), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // The index of white is read back from the screen, so the ring around the target needs no
      // assumption about where the palette keeps it.
      const int white = Indexes(0, 0, 1)[0];
      std::vector<BYTE> dib = Picture8(f.form, kHeight, TallPictureValue);
      BitmapDescriptor d{sizeof d, kSourceX, sourceY, kSourceW, kSourceH, ZROBD_DITHER, ZROBD_RGBCOLORS, SRCCOPY, {}};
      d.dib = dib.data();
      EXPECT_EQ(T().stretchDIB(odc, &to, &d), 1);
      // The target in a ring of white pixels.
      std::vector<int> expected;
      // Goes one pixel beyond the target on each side, so a drawing that is too large or shifted
      // is caught as well as a wrong pixel inside.
      for (int y = to.top - 1; y <= to.bottom + 1; ++y)
        for (int x = to.left - 1; x <= to.right + 1; ++x) {
          if (y < to.top || y > to.bottom || x < to.left || x > to.right) {
            expected.push_back(white);
            continue;
          }
          const int i = to.bottom - y, j = x - to.left;
          // Steps through the source in 16.16 fixed point, rounding down: a step is 5 * 65536 / 8
          // = 40960, so i = 7 gives 4.375 and row 4. Across, a step is half a column, and j = 5
          // gives 1 + 2.5 and so column 3.
          const int up = i * (kSourceH * 65536 / h) / 65536;
          // For sourceY 1 a top-down rectangle covers rows 1 to 5 from the top. Its lowest row is
          // then number 10 from the bottom of the 16 rows, while in a bottom-up bitmap it is row
          // 1.
          const int fromBottom =
              f.form == DibForm::kTopDown ? kHeight - 1 - (sourceY + kSourceH - 1 - up) : sourceY + up;
          const int column = (kSourceX * 65536 + j * (kSourceW * 65536 / w)) / 65536;
          expected.push_back(
              gdirules::GreyIndex(TallPictureValue(fromBottom, column), gdirules::kDitherMatrix[i % 8][j % 8]));
        }
      EXPECT_EQ(Indexes(to.left - 1, to.top - 1, w + 2, h + 2), expected);
    }
}

}  // namespace
}  // namespace gditest
