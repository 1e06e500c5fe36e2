// The import status dialog, the About box and the credits scroller, on the
// graphics-import kind of the test program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "gauge/gauge.h"
#include "pictures.h"
#include "status/status.h"
#include "zri/zriframe.h"

namespace supporttest {
namespace {

struct HookCall {
  HWND dialog;
  void *context;
};
std::vector<HookCall> gHookCalls;
int gHookAnswer = 1;

int WINAPI RecordingHook(HWND dialog, void *context) {
  gHookCalls.push_back({dialog, context});
  return gHookAnswer;
}

std::string ItemText(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// An import context of the program's own kind, with a table whose dialog
// hook records its calls, and an owner window.
class StatusTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    gHookCalls.clear();
    gHookAnswer = 1;
    owner =
        CreateWindowEx(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    instance->owner = owner;
    table = kZriTable;
    table.dialogHook = RecordingHook;
    ZRI_REQUEST request{ZRIF_IMPORT, "/data/drawings/Plan.ZRT", &table, 7, nullptr};
    int result;
    context = NewImportContext(instance, &request, nullptr, 0, &result);
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override {
    FreeImportContext(context);
    DestroyWindow(owner);
    FrameTest::TearDown();
  }

  HWND owner = nullptr;
  ZRI_TABLE table{};
  ZriImportContext *context = nullptr;
};

TEST_F(StatusTest, InitShowsFilterAndFileNameClearsTheFlagAndCallsTheHook) {
  context->cancel = 1;
  HWND dialog = CreateStatusDialog(owner, context);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowVisible(dialog));  // its import shows it
  EXPECT_EQ(ItemText(dialog, kStatusFilter), "Support Test");
  EXPECT_EQ(ItemText(dialog, kStatusFileName), "Plan.ZRT");
  EXPECT_EQ(ItemText(dialog, kStatusText), "Importing File");
  EXPECT_EQ(context->cancel, 0u);
  ASSERT_EQ(gHookCalls.size(), 1u);
  EXPECT_EQ(gHookCalls[0].dialog, dialog);
  EXPECT_EQ(gHookCalls[0].context, context);
  EXPECT_EQ(GetParent(dialog), owner);
  char cls[32];
  GetClassName(GetDlgItem(dialog, kStatusGauge), cls, sizeof cls);
  EXPECT_STREQ(cls, "ZR_Gauge");
  // Centred over the owner: x on a multiple of 8.
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left % 8, 0);
  EXPECT_NEAR(r.left + (r.right - r.left) / 2, 320, 8);
  EXPECT_NEAR(r.top + (r.bottom - r.top) / 2, 240, 1);
  DestroyWindow(dialog);
}

TEST_F(StatusTest, TheHookDecidesTheInitAnswer) {
  HWND dialog = CreateStatusDialog(owner, context);
  ASSERT_NE(dialog, nullptr);
  for (int answer : {1, 0}) {
    gHookAnswer = answer;
    EXPECT_EQ(StatusDlgProc(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context)), answer ? TRUE : FALSE);
  }
  // No hook in the host's table: the dialog goes on.
  table.dialogHook = nullptr;
  EXPECT_EQ(StatusDlgProc(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context)), TRUE);
  DestroyWindow(dialog);
}

TEST_F(StatusTest, UnknownFilterWhenTheNameIsMissing) {
  ZrTestHideString(nullptr, kZriDisplayNameId);
  HWND dialog = CreateStatusDialog(owner, context);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, kStatusFilter), "Unknown Filter");
  DestroyWindow(dialog);
  ZrTestShowStrings();
}

TEST_F(StatusTest, OkAndCancelSetTheCancelFlag) {
  HWND dialog = CreateStatusDialog(owner, context);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOWNORMAL);
  EXPECT_TRUE(ZrTestClick(GetDlgItem(dialog, IDCANCEL)));
  EXPECT_EQ(context->cancel, 1u);
  context->cancel = 0;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(context->cancel, 1u);
  // The dialog stays; its import ends it.
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
}

TEST_F(StatusTest, AStaleContextIsNeverTouched) {
  HWND dialog = CreateStatusDialog(owner, context);
  ASSERT_NE(dialog, nullptr);
  FreeImportContext(context);
  context = nullptr;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // the sanitizer build sees no write
  DestroyWindow(dialog);
  // A dialog made for a value that is no import shows what it can.
  dialog = CreateStatusDialog(owner, reinterpret_cast<void *>(0x1234));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, kStatusFileName), "");
  EXPECT_TRUE(gHookCalls.size() == 1u);  // only the first dialog's
  DestroyWindow(dialog);
}

TEST_F(StatusTest, NoGaugeNoDialog) {
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);  // the gauge's state
  EXPECT_EQ(CreateStatusDialog(owner, context), nullptr);
  EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
}

// ---- About box ------------------------------------------------------------------

struct AboutSeen {
  std::string title, version, note;
  bool noteEmptiedByRightButton = false;
};

void LookAtAbout(HWND dialog, void *data) {
  auto *seen = static_cast<AboutSeen *>(data);
  seen->title = ItemText(dialog, kAboutTitle);
  seen->version = ItemText(dialog, kAboutVersion);
  seen->note = ItemText(dialog, kAboutNote);
  SetDlgItemText(dialog, kAboutNote, "x");
  SendMessage(dialog, WM_RBUTTONUP, 0, 0);
  seen->noteEmptiedByRightButton = ItemText(dialog, kAboutNote).empty();
}

TEST_F(StatusTest, AboutShowsTitleAndVersionAndAnswersOkWithOne) {
  AboutSeen seen;
  ZrTestScriptDialog("ZRIABOUTDLG");
  ZrTestScriptCall(LookAtAbout, &seen);
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(ShowAboutBox(owner, context), 1);
  EXPECT_EQ(seen.title, "Support Test");
  EXPECT_EQ(seen.version, "Version 9.90");
  EXPECT_EQ(seen.note, "");
  EXPECT_TRUE(seen.noteEmptiedByRightButton);
  ASSERT_EQ(gHookCalls.size(), 1u);
  EXPECT_EQ(gHookCalls[0].context, context);
}

TEST_F(StatusTest, AboutFallbacksAndCancelGivesZero) {
  ZrTestHideString(nullptr, kZriDisplayNameId);
  ZrTestHideString(nullptr, kZriVersionWordId);
  ZrTestHideString(nullptr, kZriVersionTextId);
  AboutSeen seen;
  ZrTestScriptDialog("ZRIABOUTDLG");
  ZrTestScriptCall(LookAtAbout, &seen);
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(ShowAboutBox(owner, context), 0);
  EXPECT_EQ(seen.title, "Unknown Title");
  EXPECT_EQ(seen.version, "Unknown Version???");
  ZrTestShowStrings();
  // Without a script the box is cancelled when its queue runs dry.
  EXPECT_EQ(ShowAboutBox(owner, context), 0);
  ASSERT_EQ(ZrTestDialogCount(), 2);
  EXPECT_STREQ(ZrTestDialog(1)->name, "ZRIABOUTDLG");
  EXPECT_TRUE(ZrTestDialog(1)->dry);
}

// The user presses a key while the credits roll: the key is queued, then
// Credits is clicked.
void CreditsWithAKeyQueued(HWND dialog, void *) {
  ZrTestPostKey(dialog, VK_SPACE, 0);
  ZrTestClick(GetDlgItem(dialog, kAboutCredits));
}

TEST_F(StatusTest, CreditsButtonScrollsUntilAKeyIsPressed) {
  ZrTestSetClockAutoAdvance(0);
  ZrTestScriptDialog("ZRIABOUTDLG");
  ZrTestScriptCall(CreditsWithAKeyQueued, nullptr);
  ZrTestScriptClick(IDOK);
  DWORD start = GetTickCount();
  EXPECT_EQ(ShowAboutBox(owner, context), 1);
  EXPECT_LT(GetTickCount() - start, kCreditsStepMs);  // stopped before the first step
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

// ---- Credits ----------------------------------------------------------------------

class CreditsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 160, 60, nullptr, nullptr, nullptr, nullptr);
    UpdateWindow(window);
    ZrTestSetClockAutoAdvance(0);
  }
  void TearDown() override {
    DestroyWindow(window);
    FrameTest::TearDown();
  }
  // Rows of the text as ScrollCredits measures it.
  int TextHeight(const char *text) {
    HDC dc = GetDC(window);
    RECT r{0, 0, 160, 0};
    DrawText(dc, text, -1, &r, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    ReleaseDC(window, dc);
    return r.bottom - r.top + 1;
  }

  zrtest::TempDir dir;
  HWND window = nullptr;
};

TEST_F(CreditsTest, AQueuedKeyStopsTheScrollAtOnce) {
  for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN}) {
    SCOPED_TRACE(message);
    PostMessage(window, message, VK_SPACE, 0);
    DWORD start = GetTickCount();
    EXPECT_EQ(ScrollCredits(window, "Written by the support tests", 25), 1);
    EXPECT_EQ(GetTickCount(), start);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, window, message, message, PM_NOREMOVE));  // taken
    RECT update;
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));  // repaints normally
    EXPECT_EQ(update.right - update.left, 160);
    EXPECT_EQ(update.bottom - update.top, 60);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), window);
    ValidateRect(window, nullptr);
  }
}

TEST_F(CreditsTest, StepsOnTheClockUntilTheTextHasPassed) {
  const char *text = "Written by the support tests of the import frame";
  int h = TextHeight(text);
  ASSERT_GT(h, 1);
  DWORD start = GetTickCount();
  ZrTestTraceGdi(TRUE);
  EXPECT_EQ(ScrollCredits(window, text, 25), 1);
  EXPECT_EQ(GetTickCount() - start, static_cast<DWORD>(25 * (60 + h)));
  // Each step moves the client area up a row; the first h steps copy row
  // i of the rendered text into the bottom row, centred.
  int scrolls = 0, rows = 0, fills = 0;
  bool rendered = false;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
    const ZrGdiCall &c = *ZrTestGdiCall(i);
    std::string name = c.name;
    if (name == "FillRect") ++fills;
    if (name == "DrawText" && std::string(c.text) == text && !(c.args[4] & DT_CALCRECT)) rendered = true;
    if (name == "ScrollDC") {
      EXPECT_EQ(c.args[0], 0);
      EXPECT_EQ(c.args[1], -1);
      ++scrolls;
    }
    if (name == "BitBlt") {
      EXPECT_EQ(c.args[1], 59);  // the bottom row
      EXPECT_EQ(c.args[3], 1);
      EXPECT_EQ(c.args[0], (160 - c.args[2]) / 2);
      EXPECT_EQ(c.args[6], rows);  // source row
      EXPECT_EQ(c.args[7], static_cast<LONG_PTR>(SRCCOPY));
      ++rows;
    }
  }
  ZrTestTraceGdi(FALSE);
  EXPECT_EQ(fills, 1);  // the black ground
  EXPECT_TRUE(rendered);
  EXPECT_EQ(scrolls, 60 + h);
  EXPECT_EQ(rows, h);
  // The text went up and out at the top: black is left.
  Picture p = SaveAndRead(window, dir / "credits.png");
  ASSERT_EQ(p.width, 160);
  EXPECT_EQ(p.Count(RECT{0, 0, 160, 60}, kBlack), 160 * 60);
}

}  // namespace
}  // namespace supporttest

namespace supporttest {
namespace {

TEST_F(CreditsTest, DrawingResourcesThatCannotBeMadeShowNothing) {
  struct {
    const char *what;
    int kind;
  } cases[] = {
      {"no memory DC", ZRTEST_FAIL_GDI_CREATEDC},
      {"no bitmap", ZRTEST_FAIL_GDI_CREATEDIBITMAP},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ValidateRect(window, nullptr);
    ZrTestFailCalls(c.kind, 0, 1);
    DWORD start = GetTickCount();
    EXPECT_EQ(ScrollCredits(window, "Written by the support tests", 25), 0);
    ZrTestFailCalls(c.kind, 0, 0);
    EXPECT_EQ(GetTickCount(), start);  // no step was waited for
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));  // repaints normally
  }
  // Not a window.
  EXPECT_EQ(ScrollCredits(reinterpret_cast<HWND>(0x1234), "x", 25), 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace supporttest
