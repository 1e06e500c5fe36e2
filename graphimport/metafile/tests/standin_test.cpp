// Shapes drawn on the stand-in's metafile device context come back at
// their mirrored points with their pens, brushes and texts.

#include <string.h>

#include "wmftest.h"

namespace wmftest {
namespace {

using StandInTest = WmfTest;
using Coords = std::vector<double>;

TEST_F(StandInTest, ShapesComeBackMirroredWithTheirAttributes) {
  std::string bytes = RecordedMetafile([](HDC dc) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 10, 20, 30, 40);
    POINT line[3] = {{1, 2}, {3, 4}, {5, 6}};
    Polyline(dc, line, 3);
    Ellipse(dc, 50, 10, 70, 30);
    Pie(dc, 0, 0, 20, 20, 20, 10, 10, 0);
    SetTextColor(dc, RGB(0, 128, 0));
    SetTextAlign(dc, TA_BASELINE | TA_CENTER);
    HFONT font =
        CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS | VARIABLE_PITCH, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TextOut(dc, 40, 50, "Plan", 4);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(brush);
  });
  int result = 0;
  auto r = Drawn(bytes, &result);
  ASSERT_EQ(result, ZRIR_DONE);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].type, DWORD{ZRI_RECTANGLE});
  EXPECT_EQ(Coords(r[0].box, r[0].box + 4), (Coords{10, 80, 30, 60}));
  EXPECT_EQ(r[0].line.style, ZRI_LINE_DASH);
  EXPECT_EQ(r[0].line.color.red, 255);
  EXPECT_EQ(r[0].fill.kind, DWORD{ZRI_FILL_HATCH_CROSS});
  EXPECT_EQ(r[0].fill.fill.blue, 255);
  EXPECT_EQ(r[1].type, DWORD{ZRI_POLYLINE});
  EXPECT_EQ(r[1].points, (Coords{1, 98, 3, 96, 5, 94}));
  EXPECT_EQ(r[2].type, DWORD{ZRI_ELLIPSE});
  EXPECT_EQ(Coords(r[2].box, r[2].box + 4), (Coords{50, 90, 70, 70}));
  EXPECT_EQ(r[3].type, DWORD{ZRI_PIE});
  EXPECT_EQ(Coords(r[3].start, r[3].start + 2), (Coords{20, 90}));
  EXPECT_EQ(Coords(r[3].end, r[3].end + 2), (Coords{10, 100}));
  EXPECT_EQ(r[4].type, DWORD{ZRI_TEXT});
  EXPECT_EQ(r[4].text, "Plan");
  EXPECT_EQ(Coords(r[4].centre, r[4].centre + 2), (Coords{40, 50}));
  EXPECT_EQ(r[4].alignment, 0x0202);
  EXPECT_EQ(r[4].fill.fill.green, 128);
  EXPECT_EQ(r[4].face, "Arial");
  EXPECT_EQ(r[4].height, 12);
}

}  // namespace
}  // namespace wmftest
