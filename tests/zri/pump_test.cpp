// An import that pumps the host's messages: the host's window procedures
// run inside it and may call the filter's slots for the running import.

#include <string>
#include <vector>

#include "import_fixture.h"

namespace zritest {
namespace {

constexpr UINT kDuring = WM_USER + 10;  // handled by the host window during the import
constexpr UINT kLater = WM_USER + 11;   // posted by that handler; left for the host's own loop

struct HostWindow {
  ImportTest *test = nullptr;
  std::function<void()> during;
  int duringCalls = 0;
  int laterCalls = 0;
};
HostWindow gHost;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDuring) {
    ++gHost.duringCalls;
    if (gHost.during) gHost.during();
    return 0;
  }
  if (message == kLater) {
    ++gHost.laterCalls;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class PumpTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "ZriTestHost";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "ZriTestHost", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandle(nullptr),
                            nullptr);
    gHost = HostWindow{};
    gHost.test = this;
    path = Write("plan.zrt", kDrawing);
  }
  void TearDown() override {
    DestroyWindow(window);
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
    ImportTest::TearDown();
  }
  // Posts kDuring once the import has begun (from the begin record).
  void PostAtBegin() {
    onRecord = [this](const ZRI_RECORD &r) {
      if (r.head.type == ZRI_BEGIN) PostMessage(window, kDuring, 0, 0);
      return 1;
    };
  }

  HWND window = nullptr;
  std::string path;
};

TEST_F(PumpTest, TheHostEnablesItsOwnerAndStopsThePumpFromInside) {
  PostAtBegin();
  bool enabledInside = false;
  gHost.during = [&] {
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_NE(table.enableHost(context, TRUE), FALSE);  // it was disabled
    enabledInside = IsWindowEnabled(owner);
    table.pumpMessages(context, FALSE);
    PostMessage(window, kLater, 0, 0);
    table.setStatusText(context, "from the host");
  };
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_PUMP | ZRIF_DISABLEOWNER | ZRIF_STATUS, path), ZRIR_DONE);
  EXPECT_EQ(gHost.duringCalls, 1);
  EXPECT_TRUE(enabledInside);
  EXPECT_EQ(gHost.laterCalls, 0);  // pumping was off for the rest of the import
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(Types().size(), 5u);
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, window, kLater, kLater, PM_REMOVE));
}

TEST_F(PumpTest, TheHostDisablesItsOwnerFromInsideAndGetsItBackAtTheEnd) {
  PostAtBegin();
  gHost.during = [&] {
    EXPECT_EQ(table.enableHost(context, FALSE), FALSE);  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(owner));
  };
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_PUMP, path), ZRIR_DONE);
  EXPECT_EQ(gHost.duringCalls, 1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(PumpTest, WithoutThePumpFlagNothingIsDispatched) {
  PostAtBegin();
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE);
  EXPECT_EQ(gHost.duringCalls, 0);
  // Switched on by the host for the running import (from its sink).
  records.clear();
  onRecord = [this](const ZRI_RECORD &r) {
    if (r.head.type == ZRI_BEGIN) {
      table.pumpMessages(r.begin.context, TRUE);
      PostMessage(window, kDuring, 0, 0);
    }
    return 1;
  };
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE);
  EXPECT_EQ(gHost.duringCalls, 2);  // the one left over, and the new one
}

TEST_F(PumpTest, AQuitMessageIsLeftForTheHost) {
  PostQuitMessage(3);
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_PUMP, path), ZRIR_DONE);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(PumpTest, AnInstanceDestroyedFromInsideEndsTheImportCleanly) {
  PostAtBegin();
  gHost.during = [&] {
    EXPECT_EQ(lib.Close(instance), 1);  // outside the contract, and noticed
    instance = nullptr;
  };
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_PUMP | ZRIF_STATUS | ZRIF_WAITCURSOR | ZRIF_DISABLEOWNER, path),
            ZRIR_BADINSTANCE);
  EXPECT_EQ(Types(), std::vector<DWORD>{ZRI_BEGIN});  // stopped at the next pump: no end record
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
  EXPECT_EQ(OpenHandles(path), 0);
}

TEST_F(PumpTest, TheContextIsDeadOnceTheImportReturned) {
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE);
  ASSERT_NE(context, nullptr);
  // The host kept the value: every slot ignores it (the sanitizer build
  // sees no access to the freed context).
  table.setStatusText(context, "late");
  EXPECT_EQ(table.showStatus(context), 0);
  EXPECT_EQ(table.enableHost(context, FALSE), FALSE);
  table.pumpMessages(context, TRUE);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
}

}  // namespace
}  // namespace zritest

namespace zritest {
namespace {

// The user presses Escape in the status dialog while the import runs: the
// key reaches the dialog only through the pump, and the import ends with
// the user's cancel at the next record, without an end record.
TEST_F(PumpTest, EscapeInTheStatusDialogCancelsAPumpedImport) {
  struct Case {
    const char *what;
    WORD flags;
    int result;
    std::vector<DWORD> types;
  } cases[] = {
      {"pumped", ZRIF_IMPORT | ZRIF_STATUS | ZRIF_PUMP, ZRIR_USERCANCEL, {ZRI_BEGIN, ZRI_POLYLINE}},
      {"not pumped: the key waits",
       ZRIF_IMPORT | ZRIF_STATUS,
       ZRIR_DONE,
       {ZRI_BEGIN, ZRI_POLYLINE, ZRI_RECTANGLE, ZRI_TEXT, ZRI_END}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    records.clear();
    onRecord = [](const ZRI_RECORD &r) {
      if (r.head.type == ZRI_BEGIN) {
        EXPECT_TRUE(ZrTestPostKey(FindWindow(nullptr, "Import Status"), VK_ESCAPE, 0));
      }
      return 1;
    };
    EXPECT_EQ(Import(c.flags, path), c.result);
    EXPECT_EQ(Types(), c.types);
    EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace
}  // namespace zritest
