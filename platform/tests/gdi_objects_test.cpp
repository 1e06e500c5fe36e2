// The GDI object model: handles, selection rules, stock objects, memory DCs
// and their monochrome default bitmap, saved states, device capabilities
// and mapping modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

class GdiObjects : public ::testing::Test {
 protected:
  void TearDown() override { ZrTestReset(); }
};

TEST_F(GdiObjects, BadAndStaleHandlesFailWithoutHarm) {
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  ASSERT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  ASSERT_TRUE(DeleteObject(pen));
  HDC dc = CreateCompatibleDC(nullptr);
  for (HGDIOBJ bad : {static_cast<HGDIOBJ>(pen), reinterpret_cast<HGDIOBJ>(0x12345), static_cast<HGDIOBJ>(nullptr),
                      reinterpret_cast<HGDIOBJ>(dc)}) {
    EXPECT_EQ(SelectObject(dc, bad), nullptr);
    EXPECT_FALSE(DeleteObject(bad));
  }
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(Rectangle(reinterpret_cast<HDC>(pen), 0, 0, 4, 4));
  EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(0x999), 0, 0), CLR_INVALID);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(GdiObjects, SelectedObjectsAreNotDeletedStockObjectsNever) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_DASH, 1, kRed);
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  HGDIOBJ stock = GetStockObject(WHITE_BRUSH);
  EXPECT_TRUE(DeleteObject(stock));
  EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_BRUSH));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(stock, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, kWhite);
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  DeleteDC(dc);
}

TEST_F(GdiObjects, ABitmapLivesInOneDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(a, bm);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  EXPECT_FALSE(DeleteObject(bm));
  SelectObject(a, old);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);  // deleting the DC lets the bitmap go
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
}

TEST_F(GdiObjects, MemoryDcStartsMonochromeSoItsBitmapsAre) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP compat = CreateCompatibleBitmap(dc, 8, 8);
  GetObject(compat, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compat);

  // A DIB made for this DC is monochrome: colours become black or white.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } bi{};
  bi.h = {sizeof(BITMAPINFOHEADER), 9, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t rgb[3][28] = {};
  for (int x = 0; x < 9; ++x) rgb[2][3 * x] = rgb[2][3 * x + 1] = rgb[2][3 * x + 2] = x % 2 ? 255 : 0;  // top row
  HBITMAP mono = CreateDIBitmap(dc, &bi.h, CBM_INIT, rgb, reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS);
  ASSERT_NE(mono, nullptr);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Read back at 1 bit: bottom-up rows of 4 bytes, palette black then white.
  bi.h.biBitCount = 1;
  uint8_t bits[3][4];
  memset(bits, 0xAA, sizeof bits);
  ASSERT_EQ(GetDIBits(dc, mono, 0, 3, bits, reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS), 3);
  EXPECT_EQ(bi.colors[0].rgbRed, 0);
  EXPECT_EQ(bi.colors[1].rgbRed, 255);
  EXPECT_EQ(bits[2][0], 0x55);
  EXPECT_EQ(bits[2][1], 0x00);
  EXPECT_EQ(bits[0][0], 0x00);
  DeleteObject(mono);
  DeleteDC(dc);
}

TEST_F(GdiObjects, MonochromeAndColourBlitsUseTheColours) {
  HDC mdc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  SetPixel(mdc, 1, 0, kWhite);  // pixel 0 black (0), pixel 1 white (1)
  Canvas cv(2, 1);
  SetTextColor(cv.dc(), kRed);
  SetBkColor(cv.dc(), kGreen);
  BitBlt(cv.dc(), 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(cv.At(0, 0), kRed);
  EXPECT_EQ(cv.At(1, 0), kGreen);
  // Colour to monochrome: the source's background colour gives white.
  SetBkColor(cv.dc(), kRed);
  BitBlt(mdc, 0, 0, 2, 1, cv.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST_F(GdiObjects, RestoreDcBringsBackObjectsMappingAndColours) {
  Canvas cv(8, 8);
  HDC dc = cv.dc();
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, pen);
  SetBkColor(dc, kBlue);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 5, 5, nullptr);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, kGreen);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkColor(dc), kBlue);
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  POINT o;
  GetWindowOrgEx(dc, &o);
  EXPECT_EQ(o.x, 0);
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_FALSE(RestoreDC(dc, 3));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiObjects, LogicalDevicePointsRoundToNearest) {
  Canvas cv(8, 8);
  HDC dc = cv.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 3, 3, nullptr);
  SetViewportExtEx(dc, 2, -2, nullptr);
  SetViewportOrgEx(dc, 10, 10, nullptr);
  POINT p[] = {{1, 1}, {2, 2}, {3, 3}, {-1, -1}, {-3, 0}};
  ASSERT_TRUE(LPtoDP(dc, p, 5));
  const POINT want[] = {{11, 9}, {11, 9}, {12, 8}, {9, 11}, {8, 10}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p[i].x, want[i].x) << i;
    EXPECT_EQ(p[i].y, want[i].y) << i;
  }
  POINT q{12, 8};
  DPtoLP(dc, &q, 1);
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.y, 3);
  // Isotropic keeps units square: the larger viewport scale shrinks.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 50, 200, nullptr);
  SIZE vp;
  GetViewportExtEx(dc, &vp);
  EXPECT_EQ(vp.cx, 50);
  EXPECT_EQ(vp.cy, 50);
  // Metric modes count y upwards from the device's size.
  SetMapMode(dc, MM_LOMETRIC);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  POINT m{254, -254};  // 25.4 mm = one inch = 96 pixels
  LPtoDP(dc, &m, 1);
  EXPECT_NEAR(m.x, 96, 1);
  EXPECT_NEAR(m.y, 96, 1);
}

TEST_F(GdiObjects, DeviceCapsOfScreenPaletteDisplayAndPrinters) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  ZrTestSetScreen(800, 600, 120, 8, TRUE);
  const struct {
    int index, value;
  } pal[] = {{HORZRES, 800},  {VERTRES, 600},     {LOGPIXELSX, 120},
             {BITSPIXEL, 8},  {SIZEPALETTE, 256}, {NUMRESERVED, 20},
             {NUMCOLORS, 20}, {PLANES, 1},        {TECHNOLOGY, DT_RASDISPLAY}};
  for (const auto &c : pal) EXPECT_EQ(GetDeviceCaps(screen, c.index), c.value) << c.index;
  EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
  DeleteDC(screen);

  ZrTestAddPrinter("Laser", 850, 1100, 100, FALSE);
  ZrTestAddPrinter("Pen Plotter", 3600, 2400, 300, TRUE);
  EXPECT_EQ(CreateDC(nullptr, "Nowhere", nullptr, nullptr), nullptr);
  HDC laser = CreateDC("WINSPOOL", "laser", nullptr, nullptr);
  HDC plot = CreateDC(nullptr, "Pen Plotter", nullptr, nullptr);
  ASSERT_NE(laser, nullptr);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(GetDeviceCaps(laser, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(laser, HORZSIZE), 216);
  EXPECT_EQ(GetDeviceCaps(plot, TECHNOLOGY), DT_PLOTTER);
  EXPECT_EQ(GetDeviceCaps(plot, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(plot, RASTERCAPS), 0);
  // A plotter has no bitmaps: no DC is compatible with it, nor with its
  // information context; a raster printer's compatible DC draws.
  EXPECT_EQ(CreateCompatibleDC(plot), nullptr);
  HDC plotInfo = CreateIC(nullptr, "pen plotter", nullptr, nullptr);
  ASSERT_NE(plotInfo, nullptr);
  EXPECT_EQ(CreateCompatibleDC(plotInfo), nullptr);
  DeleteDC(plotInfo);
  HDC mem = CreateCompatibleDC(laser);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GetDeviceCaps(mem, TECHNOLOGY), DT_RASPRINTER);
  DeleteDC(mem);
  DeleteDC(laser);
  DeleteDC(plot);
}

}  // namespace

namespace {

// A printer DC describes the page it draws on: with landscape settings the
// sides swap, for the DC, its information context and its compatible DCs.
TEST_F(GdiObjects, PrinterCapsFollowTheOrientationOfThePage) {
  ZrTestAddPrinter("Laser", 850, 1100, 100, FALSE);
  DEVMODE landscape{}, portrait{};
  landscape.dmFields = portrait.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  portrait.dmOrientation = DMORIENT_PORTRAIT;
  struct Case {
    const char *what;
    const DEVMODE *mode;
    bool info;
    int width, height, mmWidth, mmHeight;
  } cases[] = {
      {"no settings", nullptr, false, 850, 1100, 216, 279},
      {"portrait", &portrait, false, 850, 1100, 216, 279},
      {"landscape", &landscape, false, 1100, 850, 279, 216},
      {"landscape information context", &landscape, true, 1100, 850, 279, 216},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = c.info ? CreateIC(nullptr, "Laser", nullptr, c.mode) : CreateDC(nullptr, "Laser", nullptr, c.mode);
    ASSERT_NE(dc, nullptr);
    HDC mem = CreateCompatibleDC(dc);
    for (HDC d : {dc, mem}) {
      EXPECT_EQ(GetDeviceCaps(d, HORZRES), c.width);
      EXPECT_EQ(GetDeviceCaps(d, VERTRES), c.height);
      EXPECT_EQ(GetDeviceCaps(d, PHYSICALWIDTH), c.width);
      EXPECT_EQ(GetDeviceCaps(d, PHYSICALHEIGHT), c.height);
      EXPECT_EQ(GetDeviceCaps(d, HORZSIZE), c.mmWidth);
      EXPECT_EQ(GetDeviceCaps(d, VERTSIZE), c.mmHeight);
    }
    if (!c.info) {
      BITMAP bm;
      ASSERT_EQ(GetObject(ZrDcBitmap(dc), sizeof bm, &bm), static_cast<int>(sizeof bm));
      EXPECT_EQ(bm.bmWidth, c.width);
      EXPECT_EQ(bm.bmHeight, c.height);
    }
    DeleteDC(mem);
    DeleteDC(dc);
  }
}

TEST_F(GdiObjects, PrinterPagesAreKeptAsBitmaps) {
  ZrTestAddPrinter("Plotter", 200, 100, 50, TRUE);
  DEVMODE dm{};
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = CreateDC(nullptr, "PLOTTER", nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  DOCINFO di{sizeof(DOCINFO), "test", nullptr, nullptr, 0};
  EXPECT_GT(StartDoc(dc, &di), 0);
  for (int page = 0; page < 2; ++page) {
    EXPECT_GT(StartPage(dc), 0);
    Rectangle(dc, 10 * page, 0, 10 * page + 10, 10);
    EXPECT_GT(EndPage(dc), 0);
  }
  EXPECT_GT(EndDoc(dc), 0);
  ASSERT_EQ(ZrTestPrinterPageCount("plotter"), 2);
  for (int page = 0; page < 2; ++page) {
    HBITMAP b = ZrTestPrinterPage("Plotter", page);
    BITMAP bm;
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 100);  // landscape
    EXPECT_EQ(bm.bmHeight, 200);
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, b);
    EXPECT_EQ(GetPixel(m, 10 * page, 5), kBlack);
    EXPECT_EQ(GetPixel(m, 10 * (1 - page), 5), kWhite);
    SelectObject(m, old);
    DeleteDC(m);
  }
  EXPECT_EQ(ZrTestPrinterPage("Plotter", 2), nullptr);
  DeleteDC(dc);
  HDC ic = CreateIC(nullptr, "Plotter", nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_PLOTTER);
  EXPECT_FALSE(Rectangle(ic, 0, 0, 5, 5));  // an information context does not draw
  DeleteDC(ic);
}

TEST_F(GdiObjects, InjectedFailures) {
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEDC, 1, 1);
  HDC a = CreateCompatibleDC(nullptr);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_GDI_CREATEDC), 3);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_SELECTBITMAP, 0, 1);
  HBITMAP bm = CreateCompatibleBitmap(a, 4, 4);
  EXPECT_EQ(SelectObject(a, bm), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEDIBITMAP, 0, 1);
  EXPECT_EQ(CreateCompatibleBitmap(a, 4, 4), nullptr);
  DeleteObject(bm);
  DeleteDC(a);
  DeleteDC(b);
}

// Each seam fails the calls it names, once asked, and counts them; the
// call after the failures succeeds again.
TEST_F(GdiObjects, EverySeamFailsTheCallsItNames) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t px[4] = {};
  const MAT2 id{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  std::vector<HGDIOBJ> made;
  auto keep = [&](HGDIOBJ o) {
    if (o != nullptr) made.push_back(o);
    return o != nullptr;
  };
  struct Case {
    const char *what;
    int kind;
    std::function<bool()> call;
  } cases[] = {
      {"CreateFontIndirect", ZRTEST_FAIL_GDI_CREATEFONT,
       [&] {
         LOGFONT lf{};
         lf.lfHeight = 12;
         return keep(CreateFontIndirect(&lf));
       }},
      {"CreateDC", ZRTEST_FAIL_GDI_CREATEDC,
       [&] {
         HDC d = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
         return d != nullptr && DeleteDC(d);
       }},
      {"SelectObject of a font", ZRTEST_FAIL_GDI_SELECTFONT, [&] { return SelectObject(dc, font) != nullptr; }},
      {"CreateDIBitmap", ZRTEST_FAIL_GDI_CREATEDIBITMAP,
       [&] { return keep(CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, px, &bi, DIB_RGB_COLORS)); }},
      {"TextOut", ZRTEST_FAIL_GDI_TEXTOUT, [&] { return TextOut(dc, 0, 0, "a", 1) != FALSE; }},
      {"ExtTextOut", ZRTEST_FAIL_GDI_TEXTOUT,
       [&] { return ExtTextOut(dc, 0, 0, 0, nullptr, "a", 1, nullptr) != FALSE; }},
      {"GetOutlineTextMetrics", ZRTEST_FAIL_GDI_OUTLINEMETRICS,
       [&] { return GetOutlineTextMetrics(dc, 0, nullptr) != 0; }},
      {"GetGlyphOutline", ZRTEST_FAIL_GDI_GLYPHOUTLINE,
       [&] {
         GLYPHMETRICS gm;
         return GetGlyphOutline(dc, 'a', GGO_METRICS, &gm, 0, nullptr, &id) != GDI_ERROR;
       }},
      {"CreatePen", ZRTEST_FAIL_GDI_CREATEPEN, [&] { return keep(CreatePen(PS_DOT, 1, 0)); }},
      {"CreatePenIndirect", ZRTEST_FAIL_GDI_CREATEPEN,
       [&] {
         LOGPEN lp{PS_SOLID, {2, 0}, 0};
         return keep(CreatePenIndirect(&lp));
       }},
      {"CreateSolidBrush", ZRTEST_FAIL_GDI_CREATEBRUSH, [&] { return keep(CreateSolidBrush(0)); }},
      {"CreateHatchBrush", ZRTEST_FAIL_GDI_CREATEBRUSH, [&] { return keep(CreateHatchBrush(HS_CROSS, 0)); }},
      {"SaveDC", ZRTEST_FAIL_GDI_SAVEDC,
       [&] {
         int level = SaveDC(dc);
         if (level) RestoreDC(dc, level);
         return level != 0;
       }},
      {"RestoreDC", ZRTEST_FAIL_GDI_RESTOREDC,
       [&] {
         int level = SaveDC(dc);  // a level left by a failed restore goes with the DC
         return RestoreDC(dc, level) != FALSE;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.call());
    int before = ZrTestCallCount(c.kind);
    ZrTestFailCalls(c.kind, 1, 2);
    EXPECT_TRUE(c.call());
    EXPECT_FALSE(c.call());
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(c.call());
    EXPECT_EQ(ZrTestCallCount(c.kind), before + 4);
  }
  SelectObject(dc, oldFont);
  for (HGDIOBJ o : made) DeleteObject(o);
  DeleteObject(font);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST_F(GdiObjects, TheCallTraceRecordsDeviceCallsOnce) {
  Canvas cv(10, 10), src(4, 4);
  HDC m = CreateMetaFile(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  ZrTestTraceGdi(TRUE);
  SelectObject(cv.dc(), pen);
  POINT pts[] = {{0, 0}, {5, 5}, {9, 0}};
  Polygon(cv.dc(), pts, 3);
  BitBlt(cv.dc(), 1, 2, 3, 4, src.dc(), 0, 0, SRCCOPY);
  Rectangle(m, 0, 0, 2, 2);  // metafile DCs are not traced
  INT dx[] = {5, 6};
  ExtTextOut(cv.dc(), 1, 1, 0, nullptr, "ab", 2, dx);
  SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
  ASSERT_EQ(ZrTestGdiCallCount(), 5);
  const ZrGdiCall *c = ZrTestGdiCall(0);
  EXPECT_STREQ(c->name, "SelectObject");
  EXPECT_EQ(c->args[0], reinterpret_cast<LONG_PTR>(pen));
  c = ZrTestGdiCall(1);
  EXPECT_STREQ(c->name, "Polygon");
  EXPECT_EQ(c->pointCount, 3);
  EXPECT_EQ(c->points[1].x, 5);
  c = ZrTestGdiCall(2);
  EXPECT_STREQ(c->name, "BitBlt");
  ASSERT_EQ(c->count, 8);
  EXPECT_EQ(c->args[3], 4);
  EXPECT_EQ(c->args[7], SRCCOPY);
  c = ZrTestGdiCall(3);
  EXPECT_STREQ(c->name, "ExtTextOut");
  EXPECT_STREQ(c->text, "ab");
  EXPECT_EQ(c->points[1].x, 6);
  EXPECT_EQ(ZrTestGdiCall(5), nullptr);
  ZrTestTraceGdi(FALSE);
  DeleteObject(pen);
  DeleteMetaFile(CloseMetaFile(m));
}

}  // namespace

namespace {

// Thousands of objects made and deleted in turn: every live handle keeps
// its record, every deleted one stays dead, and none is given out twice.
TEST_F(GdiObjects, HandlesStayTrueThroughManyCreationsAndDeletions) {
  std::vector<HPEN> live, dead;
  for (int round = 0; round < 4; ++round) {
    std::vector<HPEN> made;
    for (int i = 0; i < 1500; ++i) made.push_back(CreatePen(PS_SOLID, 1, RGB(round, i & 0xFF, i >> 8)));
    for (size_t i = 0; i < made.size(); ++i) {
      if (i % 3 == static_cast<size_t>(round % 3)) {
        ASSERT_TRUE(DeleteObject(made[i]));
        dead.push_back(made[i]);
      } else {
        live.push_back(made[i]);
      }
    }
  }
  std::vector<HPEN> all(live);
  all.insert(all.end(), dead.begin(), dead.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a handle was given out twice";
  for (HPEN h : dead) ASSERT_EQ(GetObjectType(h), 0u);
  for (HPEN h : live) {
    LOGPEN lp{};
    ASSERT_EQ(GetObject(h, sizeof lp, &lp), static_cast<int>(sizeof lp));
    ASSERT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_PEN));
  }
  for (HPEN h : live) ASSERT_TRUE(DeleteObject(h));
  for (HPEN h : live) ASSERT_EQ(GetObjectType(h), 0u);
}

// Handles looked up over and over, deleted between lookups and made anew,
// in a random order, answer as a model of the live set says.
TEST_F(GdiObjects, HandlesAnswerAsTheLiveSetThroughRepeatedLookups) {
  std::vector<HGDIOBJ> live, dead;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 20000; ++step) {
    const uint32_t what = next(10);
    if (what < 2 || live.empty()) {
      live.push_back(what == 0 ? static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 1, kRed))
                               : static_cast<HGDIOBJ>(CreateSolidBrush(kRed)));
    } else if (what < 4) {
      const size_t i = next(static_cast<uint32_t>(live.size()));
      ASSERT_TRUE(DeleteObject(live[i]));
      dead.push_back(live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (what < 8) {
      // The last few made, the ones most often asked for again.
      const size_t i = live.size() - 1 - next(static_cast<uint32_t>(std::min<size_t>(live.size(), 5)));
      ASSERT_NE(GetObjectType(live[i]), 0u) << "step " << step;
    } else if (!dead.empty()) {
      const size_t i = dead.size() - 1 - next(static_cast<uint32_t>(std::min<size_t>(dead.size(), 5)));
      ASSERT_EQ(GetObjectType(dead[i]), 0u) << "step " << step;
    }
  }
  for (HGDIOBJ h : live) ASSERT_TRUE(DeleteObject(h));
}

// The rule that a selected object is not deleted holds for whichever DC
// selected it, among DCs made and deleted around it.
TEST_F(GdiObjects, AnObjectSelectedInAnyLiveDcIsKept) {
  std::vector<HDC> dcs;
  for (int i = 0; i < 40; ++i) dcs.push_back(CreateCompatibleDC(nullptr));
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(dcs[25], pen);
  for (int i = 0; i < 40; i += 2) ASSERT_TRUE(DeleteDC(dcs[i]));
  for (int i = 0; i < 10; ++i) dcs.push_back(CreateCompatibleDC(nullptr));
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(dcs[25], old);
  EXPECT_TRUE(DeleteObject(pen));
  for (size_t i = 1; i < dcs.size(); i += (i < 40 ? 2 : 1)) EXPECT_TRUE(DeleteDC(dcs[i]));
}

struct OneBitCase {
  const char *name;
  bool topDown;
  RGBQUAD colors[2];
  bool colourTarget;  // a DC holding a colour bitmap, else the monochrome memory DC
};

// A one-bit DIB onto a device bitmap takes each pixel's table colour (black
// or white on a monochrome bitmap), and a device bitmap read back at one
// bit gives each pixel the nearer of black and white.
TEST_F(GdiObjects, OneBitDibsToAndFromDeviceBitmaps) {
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0}, dark{30, 200, 40, 0}, light{250, 140, 120, 0};
  const OneBitCase cases[] = {
      {"black, white, bottom-up, mono", false, {black, white}, false},
      {"black, white, top-down, mono", true, {black, white}, false},
      {"white, black, bottom-up, mono", false, {white, black}, false},
      {"colours, bottom-up, mono", false, {dark, light}, false},
      {"colours, top-down, colour", true, {dark, light}, true},
      {"white, black, bottom-up, colour", false, {white, black}, true},
      {"black, a colour, top-down, colour", true, {black, light}, true},
  };
  constexpr int kW = 29, kH = 5;
  auto ink = [](int x, int y) { return (x * 7 + y * 3) % 5 < 2; };
  auto mono = [](RGBQUAD q) { return q.rgbRed + q.rgbGreen + q.rgbBlue >= 384 ? 0xFFFFFFu : 0u; };
  for (const OneBitCase &c : cases) {
    SCOPED_TRACE(c.name);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } bi{};
    bi.h = {sizeof(BITMAPINFOHEADER), kW, c.topDown ? -kH : kH, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    bi.colors[0] = c.colors[0];
    bi.colors[1] = c.colors[1];
    uint8_t bits[kH][4] = {};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (ink(x, y)) bits[c.topDown ? y : kH - 1 - y][x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP held = nullptr;
    HGDIOBJ old = nullptr;
    if (c.colourTarget) {
      HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
      held = CreateCompatibleBitmap(display, 1, 1);
      DeleteDC(display);
      old = SelectObject(dc, held);
    }
    HBITMAP bm = CreateDIBitmap(dc, &bi.h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS);
    ASSERT_NE(bm, nullptr);
    if (old != nullptr) SelectObject(dc, old);
    HGDIOBJ before = SelectObject(dc, bm);
    ASSERT_NE(before, nullptr);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        RGBQUAD q = c.colors[ink(x, y) ? 1 : 0];
        uint32_t want = c.colourTarget ? (uint32_t{q.rgbBlue} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbRed) : mono(q);
        ASSERT_EQ(GetPixel(dc, x, y), want) << x << "," << y;
      }
    SelectObject(dc, before);

    // Back at one bit, three rows from the second, one pixel wider than the
    // bitmap (black beyond it).
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } out{};
    out.h = {sizeof(BITMAPINFOHEADER), kW + 1, c.topDown ? -kH : kH, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    uint8_t back[3][4];
    memset(back, 0xAA, sizeof back);
    ASSERT_EQ(GetDIBits(dc, bm, 1, 3, back, reinterpret_cast<BITMAPINFO *>(&out), DIB_RGB_COLORS), 3);
    for (int k = 0; k < 3; ++k) {
      int y = c.topDown ? 1 + k : kH - 1 - (1 + k);
      uint8_t want[4] = {};
      for (int x = 0; x < kW; ++x) {
        RGBQUAD q = c.colors[ink(x, y) ? 1 : 0];
        bool whiter = c.colourTarget ? (255 - q.rgbRed) * (255 - q.rgbRed) + (255 - q.rgbGreen) * (255 - q.rgbGreen) +
                                               (255 - q.rgbBlue) * (255 - q.rgbBlue) <
                                           q.rgbRed * q.rgbRed + q.rgbGreen * q.rgbGreen + q.rgbBlue * q.rgbBlue
                                     : mono(q) != 0;
        if (whiter) want[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      EXPECT_EQ(memcmp(back[k], want, 4), 0) << "row " << k;
    }
    DeleteObject(bm);
    DeleteDC(dc);
    if (held != nullptr) DeleteObject(held);
  }
}

}  // namespace
