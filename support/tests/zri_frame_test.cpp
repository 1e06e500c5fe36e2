// The graphics-import frame in the test program: the context and its
// checks, record delivery, progress, the status dialog, help and the
// defaults of the host's slots.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "gauge/gauge.h"
#include "status/status.h"
#include "zri/zriframe.h"

namespace supporttest {
namespace {

std::vector<DWORD> gTypes;
int gSinkAnswer = 1;
void *gDestroyInSink = nullptr;  // an instance's key

int WINAPI Sink(const ZRI_RECORD *record, ULONG_PTR userValue) {
  EXPECT_EQ(userValue, 77u);
  gTypes.push_back(record->head.type);
  if (gDestroyInSink) DestroyCallerInstance(gDestroyInSink);
  return gSinkAnswer;
}

class ZriFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    gTypes.clear();
    gSinkAnswer = 1;
    gDestroyInSink = nullptr;
    table = kZriTable;
    table.recordSink = Sink;
  }
  void TearDown() override {
    for (ZriImportContext *c : contexts) FreeImportContext(c);
    FrameTest::TearDown();
  }
  ZriImportContext *Context(const char *path = "/drawings/plan.zrt", ZRI_TABLE *t = nullptr) {
    ZRI_REQUEST request{ZRIF_IMPORT, path, t ? t : &table, 77, nullptr};
    int result = 0;
    ZriImportContext *c = NewImportContext(instance, &request, nullptr, 0, &result);
    EXPECT_EQ(result, c ? ZRIR_DONE : result);
    if (c) contexts.push_back(c);
    return c;
  }

  ZRI_TABLE table{};
  std::vector<ZriImportContext *> contexts;
};

TEST_F(ZriFrameTest, TheContextIsFilledFromTheRequestAndTheInstance) {
  HWND owner = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  instance->owner = owner;
  ZriImportContext *c = Context();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LiveImportContext(c), c);
  EXPECT_EQ(c->instance, instance);
  EXPECT_EQ(c->flags, ZRIF_IMPORT);
  EXPECT_EQ(c->table, &table);
  EXPECT_EQ(c->userValue, 77u);
  EXPECT_EQ(c->owner, owner);
  EXPECT_STREQ(c->source.path, "/drawings/plan.zrt");
  EXPECT_EQ(c->source.file, HFILE_ERROR);
  EXPECT_EQ(c->source.size, 0u);
  EXPECT_EQ(c->source.position, 0u);
  EXPECT_EQ(c->statusDialog, nullptr);
  DestroyWindow(owner);
}

TEST_F(ZriFrameTest, OnlyRunningImportsAreReached) {
  ZriImportContext *c = Context();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LiveImportContext(nullptr), nullptr);
  EXPECT_EQ(LiveImportContext(reinterpret_cast<void *>(0x10)), nullptr);
  int local = 0;
  EXPECT_EQ(LiveImportContext(&local), nullptr);
  contexts.clear();
  FreeImportContext(c);
  // The host keeps the value after the import: the slots ignore it.
  EXPECT_EQ(LiveImportContext(c), nullptr);
  EXPECT_EQ(ZRIShowStatus(c), 0);
  EXPECT_EQ(ZRIEnableHost(c, FALSE), FALSE);
  ZRISetStatusText(c, "late");
  ZRIPumpMessages(c, TRUE);
  EXPECT_EQ(FindWindow(nullptr, "Import Status"), nullptr);
}

TEST_F(ZriFrameTest, APathTooLongIsRefusedNotCut) {
  std::string longPath = "/" + std::string(ZRI_MAX_PATH, 'p');
  ZRI_REQUEST request{ZRIF_IMPORT, longPath.c_str(), &table, 0, nullptr};
  int result = 0;
  EXPECT_EQ(NewImportContext(instance, &request, nullptr, 0, &result), nullptr);
  EXPECT_EQ(result, ZRIE_OPEN);
  std::vector<std::string> heard = Heard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].rfind("14107:32769:Can't open import file\r\n/ppp", 0), 0u) << heard[0];
  // The longest path that fits is taken whole.
  std::string fits(ZRI_MAX_PATH, 'q');
  EXPECT_STREQ(Context(fits.c_str())->source.path, fits.c_str());
}

TEST_F(ZriFrameTest, NoMemoryForTheContext) {
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  ZRI_REQUEST request{ZRIF_IMPORT, "/x.zrt", &table, 0, nullptr};
  int result = 0;
  EXPECT_EQ(NewImportContext(instance, &request, nullptr, 0, &result), nullptr);
  EXPECT_EQ(result, ZRIE_GLOBALMEMORY);
  EXPECT_EQ(Heard(), std::vector<std::string>{"14103:32769:Out of global memory"});
}

TEST_F(ZriFrameTest, RecordsCarryThePositionAndTheSinksAnswer) {
  ZriImportContext *c = Context();
  c->source.position = 1234;
  ZRI_RECORD r{};
  r.head.type = ZRI_POLYLINE;
  EXPECT_EQ(SendRecord(*c, r), ZRIR_DONE);
  EXPECT_EQ(r.head.position, 1234u);
  gSinkAnswer = 0;
  EXPECT_EQ(SendRecord(*c, r), ZRIR_SINKSTOP);
  gSinkAnswer = 1;
  c->cancel = 1;
  EXPECT_EQ(SendRecord(*c, r), ZRIR_USERCANCEL);
  c->cancel = 0;
  EXPECT_EQ(SendEndRecord(*c), ZRIR_DONE);
  EXPECT_EQ(gTypes, (std::vector<DWORD>{ZRI_POLYLINE, ZRI_POLYLINE, ZRI_POLYLINE, ZRI_END}));
  // A table without a sink, and no table at all: nothing is called.
  table.recordSink = nullptr;
  EXPECT_EQ(SendRecord(*c, r), ZRIR_DONE);
  c->table = nullptr;
  EXPECT_EQ(SendBeginRecord(*c, nullptr), ZRIR_DONE);
  EXPECT_EQ(gTypes.size(), 4u);
}

TEST_F(ZriFrameTest, TheBeginRecordNamesTheFilterAndTheContext) {
  ZriImportContext *c = Context();
  ImportExtents e{1, 4, 3, 2};
  ZRI_TABLE capture = table;
  static ZRI_RECORD seen;
  capture.recordSink = [](const ZRI_RECORD *record, ULONG_PTR) -> int {
    seen = *record;
    return 1;
  };
  c->table = &capture;
  EXPECT_EQ(SendBeginRecord(*c, &e), ZRIR_DONE);
  EXPECT_EQ(seen.head.type, static_cast<DWORD>(ZRI_BEGIN));
  EXPECT_EQ(seen.head.mask, 0);
  EXPECT_EQ(seen.begin.component, 990);
  EXPECT_EQ(seen.begin.context, c);
  EXPECT_EQ(seen.begin.zero, 0u);
  EXPECT_EQ(seen.begin.hasExtents, 1u);
  EXPECT_EQ(seen.begin.extents.top, 4);
  EXPECT_EQ(SendBeginRecord(*c, nullptr), ZRIR_DONE);
  EXPECT_EQ(seen.begin.hasExtents, 0u);
}

TEST_F(ZriFrameTest, AnInstanceDestroyedByTheSinkEndsTheImport) {
  ZriImportContext *c = Context();
  gDestroyInSink = instance->handle;
  instance = nullptr;  // gone
  ZRI_RECORD r{};
  EXPECT_EQ(SendRecord(*c, r), ZRIR_BADINSTANCE);
  EXPECT_FALSE(InstanceAlive(*c));
  // Reports of that import go nowhere now, and answer as without a host.
  EXPECT_EQ(ZriReport(*c, 1, ZRIE_READ, nullptr, ZRMSG_FAILURE), 0);
  EXPECT_EQ(ZriReport(*c, 1, 0, "note", ZRMSG_WARNING), 1);
}

GaugeState &GaugeOf(HWND dialog) {
  return *reinterpret_cast<GaugeState *>(GetWindowLongPtr(GetDlgItem(dialog, kStatusGauge), 0));
}

TEST_F(ZriFrameTest, ProgressNeverDividesByZeroNorOverflows) {
  ZriImportContext *c = Context();
  UpdateProgress(*c);  // no dialog: nothing
  ASSERT_EQ(ZRIShowStatus(c), 1);
  ASSERT_NE(c->statusDialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(c->statusDialog));
  GaugeState &gauge = GaugeOf(c->statusDialog);
  struct {
    DWORD size, position, percent;
  } steps[] = {
      {1000, 250, 25},
      {0, 0, 25},                      // an empty source: the gauge stays
      {4000000000u, 3000000000u, 75},  // beyond 42.9 MB the product needs more than 32 bits
      {4294967295u, 4294967295u, 100},
      {10, 20, 100},  // a file read beyond its known end
  };
  for (const auto &s : steps) {
    c->source.size = s.size;
    c->source.position = s.position;
    UpdateProgress(*c);
    EXPECT_EQ(gauge.position, s.percent) << s.size << " " << s.position;
  }
  DestroyStatus(*c);
  EXPECT_EQ(c->statusDialog, nullptr);
}

TEST_F(ZriFrameTest, TheStatusTextAndASecondShow) {
  ZriImportContext *c = Context();
  ZRISetStatusText(c, "before");  // no dialog yet: nothing
  ASSERT_EQ(ZRIShowStatus(c), 1);
  HWND dialog = c->statusDialog;
  EXPECT_EQ(ZRIShowStatus(c), 1);
  EXPECT_EQ(c->statusDialog, dialog);
  ZRISetStatusText(c, "Reading layer 2");
  char text[80];
  GetDlgItemText(dialog, kStatusText, text, sizeof text);
  EXPECT_STREQ(text, "Reading layer 2");
  ZRISetStatusText(c, nullptr);
  GetDlgItemText(dialog, kStatusText, text, sizeof text);
  EXPECT_STREQ(text, "");
  DestroyStatus(*c);
}

TEST_F(ZriFrameTest, TheStatusDialogGoesBelowAForeignWindowAboveTheOwner) {
  HWND owner =
      CreateWindowEx(0, "STATIC", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND other =
      CreateWindowEx(0, "STATIC", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetWindow(owner, GW_HWNDPREV), other);
  EnableWindow(owner, FALSE);
  instance->owner = owner;
  ZriImportContext *c = Context();
  ASSERT_EQ(ZRIShowStatus(c), 1);
  EXPECT_EQ(GetWindow(other, GW_HWNDNEXT), c->statusDialog);
  EXPECT_TRUE(IsWindowVisible(c->statusDialog));
  EXPECT_TRUE(IsWindowEnabled(c->statusDialog));
  EXPECT_FALSE(IsWindowEnabled(owner));  // as it was
  DestroyStatus(*c);
  DestroyWindow(other);
  DestroyWindow(owner);
}

TEST_F(ZriFrameTest, TheHostEnablesAndDisablesItsOwner) {
  HWND owner =
      CreateWindowEx(0, "STATIC", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  instance->owner = owner;
  ZriImportContext *c = Context();
  EXPECT_EQ(ZRIEnableHost(c, FALSE), FALSE);  // was enabled
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_TRUE(c->flags & ZRIF_DISABLEOWNER);
  EXPECT_NE(ZRIEnableHost(c, TRUE), FALSE);  // was disabled
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(c->flags & ZRIF_DISABLEOWNER);
  // Disabled by the host for the rest of the import: the end gives it back.
  ZRIEnableHost(c, FALSE);
  RestoreOwner(*c);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // An owner that was disabled before the import stays disabled.
  EnableWindow(owner, FALSE);
  DisableOwner(*c);
  RestoreOwner(*c);
  EXPECT_FALSE(IsWindowEnabled(owner));
  ZRIPumpMessages(c, TRUE);
  EXPECT_TRUE(c->flags & ZRIF_PUMP);
  ZRIPumpMessages(c, FALSE);
  EXPECT_FALSE(c->flags & ZRIF_PUMP);
  DestroyWindow(owner);
}

TEST_F(ZriFrameTest, TheWaitCursorIsRestoredOnce) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(arrow);
  ZriImportContext *c = Context();
  SetWaitCursor(*c);
  SetWaitCursor(*c);  // the first saved cursor stays saved
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
  RestoreCursor(*c);
  EXPECT_EQ(GetCursor(), arrow);
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  RestoreCursor(*c);  // nothing to restore
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
}

TEST_F(ZriFrameTest, TheDefaultLineAndColourDialogsSayTheyAreMissingAndConfirmNothing) {
  LineAttr line{};
  ZriColor color{};
  EXPECT_EQ(ZriDefaultLineAttrDialog(nullptr, &line), 0);
  EXPECT_EQ(ZriDefaultColorDialog(nullptr, &color), 0);
  ASSERT_EQ(ZrTestMessageBoxCount(), 2);
  EXPECT_STREQ(ZrTestMessageBox(0)->text, "Application has no Line Attribute dialog!");
  EXPECT_STREQ(ZrTestMessageBox(1)->text, "Application has no Color dialog!");
  EXPECT_EQ(ZrTestMessageBox(0)->type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(ZrTestBeepCount(), 2);
  // Without the message: nothing shown.
  ZrTestHideString(nullptr, kZriLineAttrMissingId);
  EXPECT_EQ(ZriDefaultLineAttrDialog(nullptr, &line), 0);
  EXPECT_EQ(ZrTestMessageBoxCount(), 2);
  ZrTestShowStrings();
  EXPECT_EQ(ZriDefaultRecordSink(nullptr, 0), 1);
  EXPECT_EQ(ZriDefaultDialogHook(nullptr, nullptr), 1);
  EXPECT_EQ(ZriDefaultLineSample(ZRILS_DRAW, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(ZriFrameTest, TheTableHoldsTheFiltersEntriesAndTheDefaults) {
  EXPECT_EQ(kZriTable.importFile, ZRIImportFile);
  EXPECT_EQ(kZriTable.importMemory, ZRIImportMemory);
  EXPECT_EQ(kZriTable.setStatusText, ZRISetStatusText);
  EXPECT_EQ(kZriTable.showStatus, ZRIShowStatus);
  EXPECT_EQ(kZriTable.enableHost, ZRIEnableHost);
  EXPECT_EQ(kZriTable.pumpMessages, ZRIPumpMessages);
  EXPECT_EQ(kZriTable.lineAttrDialog, ZriDefaultLineAttrDialog);
  for (void *slot : kZriTable.unused) EXPECT_EQ(slot, nullptr);
}

TEST_F(ZriFrameTest, HelpOpensTheFileTheSearchFinds) {
  ShowHelp(nullptr, HELP_CONTENTS);  // not found anywhere: nothing
  EXPECT_EQ(ZrTestHelpCount(), 0);
  zrtest::TempDir dir;
  std::string help = dir.Write("ZRSTEST.HLP", "help");
  host.SetWinIni("Zarnow Software", "ZRSTEST.HLP", help.c_str());
  ShowHelp(nullptr, HELP_CONTENTS);
  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_EQ(ZrTestHelp(0)->command, static_cast<UINT>(HELP_CONTENTS));
  EXPECT_STREQ(ZrTestHelp(0)->file, help.c_str());
}

}  // namespace
}  // namespace supporttest
