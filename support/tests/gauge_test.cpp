// The gauge control: its layout, its pixels, the calls a paint makes, and
// its messages.

#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include <string>
#include <vector>

#include "fixture.h"
#include "gauge/gauge.h"
#include "pictures.h"

namespace supporttest {
namespace {

// Checks a progress bar control at two levels: layout arithmetic called directly with a hand-built
// state, then a real child window driven by messages. The window tests share one gauge, painted
// once during set-up, so paint counts and traces afterwards hold what the test itself caused. A
// message changes the state stored with the window, and the result is read back as pixels, as a
// list of drawing calls or as a paint count. Pixel and call checks both use position 50, so their
// rectangles can be compared. The state reference dies with the window.
GaugeState State(DWORD range, DWORD position, DWORD flags = 0) {
  return GaugeState{flags, range, position, nullptr, RGB(0, 0, 255), RGB(255, 255, 255)};
}

// The split and the bar's right edge are separate because the split may pass the inner edge: a
// full gauge 102 wide splits at 102, while its bar is cut off at 101.
struct LayoutCase {
  const char *what;
  LONG width;  // of the client area, 20 high
  DWORD range, position, flags;
  const char *text;
  LONG split;     // the split column
  LONG barRight;  // the bar runs from 1 to here, the rest from here to the inner right edge
};

// The inner rectangle of a client 102 wide is 1..101.
const LayoutCase kLayouts[] = {
    {"empty", 102, 100, 0, 0, "  0%", 1, 1},
    {"a quarter", 102, 100, 25, 0, " 25%", 26, 26},  // 101 x 25 / 100 = 25.25
    {"50 of 200 is a quarter", 102, 200, 50, 0, " 25%", 26, 26},
    {"half, rounded up", 102, 100, 50, 0, " 50%", 52, 52},  // 50.5
    {"full: the bar stops at the frame", 102, 100, 100, 0, "100%", 102, 101},
    {"beyond the range draws full", 102, 100, 150, 0, "100%", 102, 101},
    {"range 0 draws as range 1", 102, 0, 0, 0, "  0%", 1, 1},
    {"range 0, position 5", 102, 0, 5, 0, "100%", 102, 101},
    {"no text", 102, 100, 25, kGaugeNoText, "", 26, 26},
    {"32-bit range and position", 102, 4000000000u, 3000000000u, 0, " 75%", 77, 77},  // 75.75
    {"too narrow for an inside", 2, 100, 50, 0, " 50%", 2, 1},
};

// The split is the inner left edge plus the rounded share of the inner width plus one: 75% of 101
// is 75.75, rounded to 76, which gives column 77.
TEST(GaugeLayout, SplitTextAndParts) {
  for (const LayoutCase &c : kLayouts) {
    SCOPED_TRACE(c.what);
    RECT client{0, 0, c.width, 20};
    GaugeLayout g = LayOutGauge(client, State(c.range, c.position, c.flags));
    EXPECT_STREQ(g.text, c.text);
    EXPECT_EQ(g.split, c.split);
    EXPECT_EQ(g.bar.left, g.inner.left);
    EXPECT_EQ(g.bar.right, c.barRight);
    // Bar and rest meet at the same column, so no inner column is left unpainted or painted twice.
    EXPECT_EQ(g.rest.left, c.barRight);
    // With a client 2 wide the inner rectangle has no width, and the rest must come out empty
    // rather than reversed.
    EXPECT_EQ(g.rest.right, std::max(g.inner.left, g.inner.right));
    EXPECT_EQ(g.bar.top, 1);
    EXPECT_EQ(g.bar.bottom, 19);
  }
}

// A gauge 102 x 20 in a plain popup, drawn into its backing bitmap.
class GaugeWindowTest : public FrameTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because creating the gauge needs the frame's module.
    FrameTest::SetUp();
    parent = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    gauge = CreateWindowEx(0, "ZR_Gauge", "", WS_CHILD | WS_VISIBLE, 10, 10, 102, 20, parent, nullptr, Frame().module,
                           nullptr);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_NE(gauge, nullptr);
    // Paints at once, so that no update left over from creation is counted in a test.
    UpdateWindow(gauge);
  }
  void TearDown() override {
    // Destroying the parent takes the gauge with it, and this happens before the base class takes
    // down the frame.
    DestroyWindow(parent);
    FrameTest::TearDown();
  }
  GaugeState &StateOf() { return *reinterpret_cast<GaugeState *>(GetWindowLongPtr(gauge, 0)); }
  Picture Shot(const char *name) { return SaveAndRead(gauge, dir / name); }

  zrtest::TempDir dir;
  HWND parent = nullptr, gauge = nullptr;
};

TEST_F(GaugeWindowTest, StartsAtZeroOfOneHundredInBlueOnWhite) {
  GaugeState &s = StateOf();
  EXPECT_EQ(s.range, 100u);
  EXPECT_EQ(s.position, 0u);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.font, nullptr);
  EXPECT_EQ(s.bar, RGB(0, 0, 255));
  EXPECT_EQ(s.background, RGB(255, 255, 255));
}

TEST_F(GaugeWindowTest, PaintsTheFrameTheBarAndThePercentInverted) {
  // Half of 101 is 50.5, which rounds to 51; added to the left edge 1 this gives 52.
  SendMessage(gauge, kGaugeSetPosition, 50, 0);  // split at 52: through the middle of the text
  Picture p = Shot("half.png");
  ASSERT_EQ(p.width, 102);
  ASSERT_EQ(p.height, 20);
  for (int x = 0; x < 102; ++x) {
    EXPECT_EQ(p.At(x, 0), kBlack) << x;
    EXPECT_EQ(p.At(x, 19), kBlack) << x;
  }
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(p.At(0, y), kBlack) << y;
    EXPECT_EQ(p.At(101, y), kBlack) << y;
  }
  // The 51 bar columns, 49 rest columns and 2 frame columns add up to the width of 102.
  RECT bar{1, 1, 52, 19}, rest{52, 1, 101, 19};
  int barArea = 51 * 18, restArea = 49 * 18;
  // Only the two colours inside; the text shows white on the bar, blue on the rest.
  EXPECT_EQ(p.Count(bar, kBlue) + p.Count(bar, kWhite), barArea);
  EXPECT_EQ(p.Count(rest, kBlue) + p.Count(rest, kWhite), restArea);
  EXPECT_GT(p.Count(bar, kWhite), 0);
  EXPECT_GT(p.Count(rest, kBlue), 0);
  // The fill colour must cover more than half of its side, so swapped text and background colours
  // would fail here.
  EXPECT_GT(p.Count(bar, kBlue), barArea / 2);
  EXPECT_GT(p.Count(rest, kWhite), restArea / 2);
  // Columns clear of the text are all one colour.
  EXPECT_EQ(p.Count(RECT{1, 1, 4, 19}, kBlue), 3 * 18);
  EXPECT_EQ(p.Count(RECT{97, 1, 101, 19}, kWhite), 4 * 18);
}

// The calls of one paint, as the stand-in traces them.
std::vector<ZrGdiCall> Traced(const std::function<void()> &run) {
  ZrTestTraceGdi(TRUE);
  // The paint has to happen inside this call; one left pending would fall outside the trace.
  run();
  std::vector<ZrGdiCall> calls;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i) calls.push_back(*ZrTestGdiCall(i));
  ZrTestTraceGdi(FALSE);  // which drops the trace
  return calls;
}

// Joining the names into one string lets a single comparison check both the number and the order
// of the calls.
std::string Names(const std::vector<ZrGdiCall> &calls) {
  std::string out;
  for (const ZrGdiCall &c : calls) out += std::string(out.empty() ? "" : " ") + c.name;
  return out;
}

TEST_F(GaugeWindowTest, APaintFramesAndDrawsTheTextTwiceWithTheColoursInverted) {
  std::vector<ZrGdiCall> calls = Traced([&] { SendMessage(gauge, kGaugeSetPosition, 50, 0); });
  // This must be fatal, because the checks below index seven calls.
  ASSERT_EQ(Names(calls), "FrameRect SetBkColor SetTextColor ExtTextOut SetBkColor SetTextColor ExtTextOut");
  EXPECT_EQ(calls[0].count, 5);
  EXPECT_EQ((std::vector<LONG_PTR>(calls[0].args, calls[0].args + 4)), (std::vector<LONG_PTR>{0, 0, 102, 20}));
  EXPECT_EQ(calls[0].args[4], reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
  // The text centred in the inner rectangle by its extent.
  HDC dc = GetDC(gauge);
  // The gauge has no font set, so a fresh device context measures the text in the same default
  // font.
  SIZE extent;
  GetTextExtentPoint(dc, " 50%", 4, &extent);
  ReleaseDC(gauge, dc);
  struct {
    COLORREF back, text;
    LONG_PTR left, right;
  } halves[] = {{RGB(0, 0, 255), RGB(255, 255, 255), 1, 52}, {RGB(255, 255, 255), RGB(0, 0, 255), 52, 101}};
  // Each half takes three calls after the frame: calls 1 to 3 draw the bar side, 4 to 6 the rest.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[1 + 3 * i].args[0], static_cast<LONG_PTR>(halves[i].back));
    EXPECT_EQ(calls[2 + 3 * i].args[0], static_cast<LONG_PTR>(halves[i].text));
    const ZrGdiCall &t = calls[3 + 3 * i];
    // Both halves draw the text from the same origin and differ in their clip rectangle, so a
    // character cut by the split joins up without a shift.
    EXPECT_EQ(t.args[0], 1 + (100 - extent.cx) / 2);
    EXPECT_EQ(t.args[1], 1 + (18 - extent.cy) / 2);
    // The opaque flag makes the text call fill its rectangle too, which is why the trace holds no
    // separate fill.
    EXPECT_EQ(t.args[2], ETO_CLIPPED | ETO_OPAQUE);
    EXPECT_EQ((std::vector<LONG_PTR>(t.args + 3, t.args + 7)),
              (std::vector<LONG_PTR>{halves[i].left, 1, halves[i].right, 19}));
    EXPECT_EQ(t.args[7], 4);
    EXPECT_STREQ(t.text, " 50%");
  }
  // No change, no call.
  EXPECT_TRUE(Traced([&] { SendMessage(gauge, kGaugeSetPosition, 50, 0); }).empty());
}

TEST_F(GaugeWindowTest, AFullBarLeavesTheFrameAndNoTextShowsNoText) {
  SendMessage(gauge, kGaugeSetFlags, kGaugeNoText, 0);
  SendMessage(gauge, kGaugeSetPosition, 100, 0);
  Picture p = Shot("full.png");
  ASSERT_EQ(p.width, 102);
  EXPECT_EQ(p.Count(RECT{1, 1, 101, 19}, kBlue), 100 * 18);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(p.At(101, y), kBlack) << y;

  SendMessage(gauge, kGaugeSetPosition, 0, 0);
  p = Shot("empty.png");
  EXPECT_EQ(p.Count(RECT{1, 1, 101, 19}, kWhite), 100 * 18);
}

TEST_F(GaugeWindowTest, RepaintsOnlyOnChange) {
  // Set-up has already painted, so the steps are counted from here.
  int paints = ZrTestPaintCount(gauge);
  struct Step {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int repaints;
  } steps[] = {
      {kGaugeSetPosition, 10, 0, 1},
      {kGaugeSetPosition, 10, 0, 0},
      {kGaugeSetRange, 100, 0, 0},
      {kGaugeSetRange, 200, 0, 1},
      {kGaugeStep, 0, 0, 0},
      {kGaugeStep, 5, 0, 1},
      {kGaugeSetFlags, 0, 0, 0},
      {kGaugeSetFlags, 1, 0, 1},
      {kGaugeSetColor, 0, RGB(0, 255, 0), 0},
      {kGaugeSetColor, 1, RGB(0, 0, 0), 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.message - WM_USER);
    SendMessage(gauge, s.message, s.wParam, s.lParam);
    // The expected count accumulates, so an extra or missing paint shows at the step that caused
    // it.
    paints += s.repaints;
    EXPECT_EQ(ZrTestPaintCount(gauge), paints);
  }
  // Position 10 plus the step of 5; the step of 0 changed nothing.
  EXPECT_EQ(StateOf().position, 15u);
  EXPECT_EQ(StateOf().range, 200u);
  EXPECT_EQ(StateOf().bar, RGB(0, 255, 0));
  EXPECT_EQ(StateOf().background, RGB(0, 0, 0));
  // The colours show at the next paint.
  EXPECT_FALSE(GetUpdateRect(gauge, nullptr, FALSE));
}

TEST_F(GaugeWindowTest, KeepsItsFontAndRepaintsLater) {
  HFONT font = CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  ASSERT_NE(font, nullptr);
  int paints = ZrTestPaintCount(gauge);
  SendMessage(gauge, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(gauge, WM_GETFONT, 0, 0)), font);
  // Even with the redraw flag TRUE, a new font merely marks the window for painting; the count
  // rises at UpdateWindow.
  EXPECT_EQ(ZrTestPaintCount(gauge), paints);
  EXPECT_TRUE(GetUpdateRect(gauge, nullptr, FALSE));
  UpdateWindow(gauge);
  EXPECT_EQ(ZrTestPaintCount(gauge), paints + 1);
  // The font belongs to the caller and must outlast the window using it, so the window goes first.
  DestroyWindow(gauge);
  EXPECT_TRUE(DeleteObject(font));  // the gauge kept it selected nowhere
}

TEST_F(GaugeWindowTest, ABlackBarOnATwoColourDisplay) {
  // The default bar colour is chosen when the window is created, so the display has to change
  // before that.
  ZrTestSetScreen(1024, 768, 96, 1, FALSE);
  HWND mono = CreateWindowEx(0, "ZR_Gauge", "", WS_CHILD, 0, 0, 50, 10, parent, nullptr, Frame().module, nullptr);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(reinterpret_cast<GaugeState *>(GetWindowLongPtr(mono, 0))->bar, RGB(0, 0, 0));
  // Restores the colour display for windows created later.
  ZrTestSetScreen(1024, 768, 96, 24, FALSE);
}

TEST_F(GaugeWindowTest, TheStateLivesAndDiesWithItsWindow) {
  DWORD withGauge = FrameMemTotal();
  DestroyWindow(gauge);
  DWORD without = FrameMemTotal();
  EXPECT_LT(without, withGauge);
  // Makes one heap allocation fail, so the window cannot get its state: creation must return null
  // and leave the memory total where it was.
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  HWND none = CreateWindowEx(0, "ZR_Gauge", "", WS_CHILD, 0, 0, 50, 10, parent, nullptr, Frame().module, nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(FrameMemTotal(), without);
}

}  // namespace
}  // namespace supporttest
