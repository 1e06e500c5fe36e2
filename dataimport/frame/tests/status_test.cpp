// What an import shows while it runs, through both filters: the status
// dialog and its one-second rule on the virtual clock, the gauge, Cancel,
// the wait cursor, the disabled owner and message pumping.

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

#include "wsitest.h"

using namespace wsitest;

namespace {

// One paint of the gauge as the GDI trace saw it: the percent text it drew
// (twice, over the bar and over the rest) and where its bar part ends.
struct GaugePaint {
  int percent;
  LONG barRight;
  bool operator==(const GaugePaint &) const = default;
};

bool IsPercentText(const char *text) {
  if (strlen(text) != 4 || text[3] != '%') return false;
  for (int i = 0; i < 3; ++i)
    if (text[i] != ' ' && !isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// The gauge's paints in the trace, a repaint of the same picture once.
std::vector<GaugePaint> TracedGaugePaints() {
  std::vector<GaugePaint> paints;
  int texts = 0;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
    const ZrGdiCall &c = *ZrTestGdiCall(i);
    if (strcmp(c.name, "ExtTextOut") != 0 || !IsPercentText(c.text)) continue;
    // Over the bar first (clipped to it), then the same text over the rest.
    if (texts++ % 2) continue;
    GaugePaint paint{atoi(c.text), static_cast<LONG>(c.args[5])};
    if (paints.empty() || !(paints.back() == paint)) paints.push_back(paint);
  }
  return paints;
}

// How far the bar reaches along the gauge's top inner row, in its window's
// pixels: the first column right of the frame that is not the bar's blue.
LONG PaintedBarEnd(HWND gauge) {
  RECT client;
  GetClientRect(gauge, &client);
  HDC dc = GetDC(gauge);
  LONG x = 1;
  while (x < client.right && GetPixel(dc, x, 1) == RGB(0, 0, 255)) ++x;
  ReleaseDC(gauge, dc);
  return x;
}

int gPumped = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) ++gPumped;
  return DefWindowProc(window, message, wParam, lParam);
}

class Status : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(filter.ok());
    ZrTestSetClockAutoAdvance(0);
    owner =
        CreateWindowEx(0, "STATIC", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    filter.owner = owner;
  }
  void TearDown() override { DestroyWindow(owner); }
  HWND Dialog() const { return filter.hookedDialogs.empty() ? nullptr : filter.hookedDialogs[0]; }
  std::string Item(int id) const {
    char text[256];
    GetDlgItemText(Dialog(), id, text, sizeof text);
    return text;
  }

  Filter filter{GetParam()};
  HWND owner = nullptr;
  zrtest::TempDir dir;
};

TEST_P(Status, ShownAfterOneSecondOfWork) {
  const std::string text = "1\n2\n3\n4\n";
  for (DWORD step : {0u, 400u}) {
    SCOPED_TRACE(step);
    std::vector<bool> visible;
    filter.answer = [&](const Cell &cell, size_t) {
      if (cell.kind == WSIC_NUMBER) {
        visible.push_back(IsWindowVisible(Dialog()) != 0);
        ZrTestAdvanceClock(step);
      }
      return 1;
    };
    ASSERT_EQ(filter.ImportMemory(text, WSIF_IMPORT | WSIF_STATUS, "data.txt"), WSIR_DONE);
    ASSERT_EQ(filter.hookedDialogs.size(), 1u);
    EXPECT_EQ(filter.hookedContexts[0], filter.records.front().context);
    EXPECT_FALSE(IsWindow(Dialog())) << "destroyed at the end";
    if (step == 0)
      EXPECT_EQ(visible, std::vector<bool>(4, false)) << "a quick import never shows it";
    else
      EXPECT_EQ(visible, (std::vector<bool>{false, false, false, true}));  // shown at the end of row 2, after 1200 ms
    EXPECT_TRUE(filter.host.Texts().empty());
  }
}

TEST_P(Status, Items) {
  filter.answer = [&](const Cell &cell, size_t) {
    if (cell.kind == WSIC_NUMBER && cell.row == 1) {
      EXPECT_EQ(Item(101), GetParam() == std::string("ZRWTXT32.DLL") ? "ASCII Data" : "Comma Separated Variable");
      EXPECT_EQ(Item(102), "data.txt");
      EXPECT_EQ(Item(103), "Reading Data");
      filter.table.setStatusText(filter.records.front().context, "Row 1");
      EXPECT_EQ(Item(103), "Row 1");
    }
    return 1;
  };
  std::string path = dir.Write("data.txt", "1\n2\n3\n");
  ASSERT_EQ(filter.ImportFile(path, WSIF_IMPORT | WSIF_STATUS), WSIR_DONE);
}

// Positions times 100 of a file above 42.9 MB do not fit 32 bits; the
// percentages the gauge paints stay right, and its bar is full at the end.
TEST_P(Status, GaugeOfALargeFile) {
  const int lines = 45;
  const std::string line(999999, '7');
  std::string path = dir / "large.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i) out << line << '\n';
  }
  ZrTestSetClockAutoAdvance(300);
  LONG innerRight = 0, barAtEnd = 0;
  filter.answer = [&](const Cell &cell, size_t) {
    HWND gauge = GetDlgItem(Dialog(), 100);
    if (cell.kind == WSIC_BEGIN) {
      RECT client;
      GetClientRect(gauge, &client);
      innerRight = client.right - 1;
    }
    if (cell.kind == WSIC_END) barAtEnd = PaintedBarEnd(gauge);
    return 1;
  };
  ZrTestTraceGdi(TRUE);
  ASSERT_EQ(filter.ImportFile(path, WSIF_IMPORT | WSIF_STATUS), WSIR_DONE);
  std::vector<GaugePaint> paints = TracedGaugePaints();
  ZrTestTraceGdi(FALSE);
  EXPECT_EQ(filter.records.front().sourceSize, 45000000u);
  EXPECT_EQ(filter.records.back().position, 45000000u);
  std::vector<int> expected;  // after each line; the end sets 100 again, which paints nothing new
  for (int i = 1; i <= lines; ++i) expected.push_back(i * 100 / lines);
  std::vector<int> painted;
  for (const GaugePaint &p : paints) painted.push_back(p.percent);
  ASSERT_GE(painted.size(), 40u);
  // The first lines may pass before the dialog is a second old.
  std::vector<int> tail(expected.end() - static_cast<long>(painted.size()), expected.end());
  EXPECT_EQ(painted, tail);
  // The bar grows with the percent and ends full, inside the frame.
  ASSERT_GT(innerRight, 100);
  for (size_t i = 1; i < paints.size(); ++i) EXPECT_GT(paints[i].barRight, paints[i - 1].barRight) << i;
  EXPECT_EQ(paints.back().barRight, innerRight);
  EXPECT_EQ(barAtEnd, innerRight);
}

// A click on Cancel reaches the dialog while the caller's other windows
// wait, and the next cell answers the cancellation. Rows of 100 ms: the
// click is taken at the end of its row. Rows of 1 ms that change no percent
// shown (200 rows a percent, the click just after one): within a tenth of
// a second, long before the next percent.
TEST_P(Status, CancelButton) {
  struct Case {
    DWORD msPerRead;
    int rows;
    LONG pressFrom;            // the first row whose cell may click
    size_t recordsAfterClick;  // at most, the cell that clicked among them
    bool exactly;
  } cases[] = {
      {100, 200, 0, 2, true},
      {1, 20000, 1402, 100, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.msPerRead);
    ZrTestSetClockAutoAdvance(c.msPerRead);
    size_t pressedAt = 0;
    filter.answer = [&](const Cell &cell, size_t index) {
      if (cell.kind == WSIC_NUMBER && pressedAt == 0 && cell.row >= c.pressFrom && IsWindowVisible(Dialog())) {
        HWND cancel = GetDlgItem(Dialog(), IDCANCEL);
        EXPECT_TRUE(ZrTestPostMouse(cancel, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON));
        EXPECT_TRUE(ZrTestPostMouse(cancel, WM_LBUTTONUP, 3, 3, 0));
        pressedAt = index;
      }
      return 1;
    };
    std::string text;
    for (int i = 0; i < c.rows; ++i) text += "7\n";
    ASSERT_EQ(filter.ImportMemory(text, WSIF_IMPORT | WSIF_STATUS), WSIR_USERCANCEL);
    ASSERT_GT(pressedAt, 0u);
    if (c.exactly)
      EXPECT_EQ(filter.records.size(), pressedAt + c.recordsAfterClick);
    else
      EXPECT_LE(filter.records.size(), pressedAt + c.recordsAfterClick);
    EXPECT_NE(filter.records.back().kind, static_cast<DWORD>(WSIC_END));
  }
}

// The gauge paints every percent as it is reached, also when a percent
// takes less time than the dialog's messages are left waiting: 2000 rows
// of a millisecond each, 20 rows a percent.
TEST_P(Status, GaugeOfQuickRows) {
  ZrTestSetClockAutoAdvance(1);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "7\n";
  ZrTestTraceGdi(TRUE);
  ASSERT_EQ(filter.ImportMemory(text, WSIF_IMPORT | WSIF_STATUS), WSIR_DONE);
  std::vector<GaugePaint> paints = TracedGaugePaints();
  ZrTestTraceGdi(FALSE);
  std::vector<int> painted;
  for (const GaugePaint &p : paints) painted.push_back(p.percent);
  // Shown after a second, about half way; from there each percent in turn.
  ASSERT_FALSE(painted.empty());
  EXPECT_GE(painted.front(), 40);
  EXPECT_LE(painted.front(), 60);
  std::vector<int> expected;
  for (int p = painted.front(); p <= 100; ++p) expected.push_back(p);
  EXPECT_EQ(painted, expected);
}

TEST_P(Status, DialogThatCannotBeMade) {
  HWND gone = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  filter.owner = gone;
  ASSERT_EQ(filter.ImportMemory("1\n2", WSIF_IMPORT | WSIF_STATUS), WSIR_DONE);
  EXPECT_EQ(filter.Cells().size(), 2u);
  auto texts = filter.host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 13906);
  EXPECT_EQ(texts[0].flags, ZRMSG_WARNING | ZRMSG_TEXT);
  EXPECT_EQ(texts[0].text, "Can't show worksheet status dialog");
}

// The wait cursor and the disabled owner last as long as the call, on every path.
TEST_P(Status, CursorAndOwner) {
  const WORD flags = WSIF_IMPORT | WSIF_WAITCURSOR | WSIF_DISABLEOWNER;
  for (int refuseAt : {-1, 0, 2}) {
    SCOPED_TRACE(refuseAt);
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_ARROW));
    (void)before;
    int cursors = ZrTestCursorCount();
    bool enabledInside = true;
    filter.answer = [&](const Cell &, size_t index) {
      enabledInside = IsWindowEnabled(owner) != 0;
      return static_cast<int>(index) == refuseAt ? 0 : 1;
    };
    int result = filter.ImportMemory("1,2\n3", flags);
    EXPECT_EQ(result, refuseAt < 0 ? WSIR_DONE : WSIR_SINKSTOP);
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_EQ(ZrTestCursorCount(), cursors + 2);
    EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(cursors)), "IDC_WAIT");
    EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(cursors + 1)), "IDC_ARROW");
  }
  // An owner the caller had disabled stays so.
  filter.answer = nullptr;
  EnableWindow(owner, FALSE);
  ASSERT_EQ(filter.ImportMemory("1", flags), WSIR_DONE);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EnableWindow(owner, TRUE);
}

TEST_P(Status, Pumping) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "WsiTestPump";
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, "WsiTestPump", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (WORD pump : {WORD{0}, WORD{WSIF_PUMP}}) {
    SCOPED_TRACE(pump);
    gPumped = 0;
    PostMessage(other, WM_USER + 7, 0, 0);
    std::vector<int> seen;
    filter.answer = [&](const Cell &cell, size_t) {
      if (cell.kind == WSIC_NUMBER) seen.push_back(gPumped);
      return 1;
    };
    ASSERT_EQ(filter.ImportMemory("1\n2\n", WSIF_IMPORT | pump), WSIR_DONE);
    EXPECT_EQ(seen, (pump ? std::vector<int>{0, 1} : std::vector<int>{0, 0}));  // after the first row
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  DestroyWindow(other);
  // The caller's quit message is not the import's to take.
  filter.answer = nullptr;
  PostQuitMessage(3);
  ASSERT_EQ(filter.ImportMemory("1\n2\n", WSIF_IMPORT | WSIF_PUMP), WSIR_DONE);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

INSTANTIATE_TEST_SUITE_P(Filters, Status, ::testing::Values("ZRWTXT32.DLL", "ZRWCSV32.DLL"),
                         [](const auto &info) { return std::string(info.param).substr(0, 6); });

}  // namespace
