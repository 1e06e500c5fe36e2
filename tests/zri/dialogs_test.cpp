// The dialogs of an import: the status dialog while the import runs, the
// options dialog with its Help button and About box, and the host's dialog
// hook for each.

#include <string>
#include <vector>

#include "import_fixture.h"

namespace zritest {
namespace {

std::vector<std::string> gHooked;  // captions of the dialogs the hook saw
std::vector<void *> gHookContexts;

int WINAPI Hook(HWND dialog, void *context) {
  char caption[200];
  GetWindowText(dialog, caption, sizeof caption);
  gHooked.push_back(caption);
  gHookContexts.push_back(context);
  return 1;
}

std::string ItemText(HWND dialog, int id) {
  char text[300] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class DialogsTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    gHooked.clear();
    gHookContexts.clear();
    table.dialogHook = Hook;
    path = Write("Site Plan.zrt", kDrawing);
  }
  std::string path;
};

TEST_F(DialogsTest, TheStatusDialogShowsTheImportAndItsProgress) {
  struct Seen {
    std::string filter, file, line;
    bool visible = false;
    DWORD gauge = 0;
  } atEnd;
  onRecord = [&](const ZRI_RECORD &r) {
    if (r.head.type != ZRI_END) return 1;
    HWND dialog = FindWindow(nullptr, "Import Status");
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return 1;
    atEnd.filter = ItemText(dialog, 101);
    atEnd.file = ItemText(dialog, 102);
    atEnd.line = ItemText(dialog, 103);
    atEnd.visible = IsWindowVisible(dialog);
    atEnd.gauge = static_cast<DWORD>(*reinterpret_cast<const DWORD *>(
        reinterpret_cast<const char *>(GetWindowLongPtr(GetDlgItem(dialog, 100), 0)) + 2 * sizeof(DWORD)));
    return 1;
  };
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_STATUS, path), ZRIR_DONE);
  EXPECT_EQ(atEnd.filter, "Drawing Text");
  EXPECT_EQ(atEnd.file, "Site Plan.zrt");
  EXPECT_EQ(atEnd.line, "Drawing the frame");  // the drawing's status command
  EXPECT_TRUE(atEnd.visible);
  EXPECT_EQ(atEnd.gauge, 100u);  // the gauge's position: the whole source read
  ASSERT_EQ(gHooked.size(), 1u);
  EXPECT_EQ(gHooked[0], "Import Status");
  EXPECT_EQ(gHookContexts[0], context);
}

TEST_F(DialogsTest, TheStatusDialogStillWorksAfterTheLastInstanceClosed) {
  EXPECT_EQ(lib.Close(instance), 1);
  instance = lib.Open(host.Caller("Again", owner));
  ASSERT_NE(instance, nullptr);
  host.Clear();
  bool shown = false;
  onRecord = [&](const ZRI_RECORD &) {
    shown = shown || FindWindow(nullptr, "Import Status") != nullptr;
    return 1;
  };
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_STATUS, path), ZRIR_DONE);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Heard().empty());  // no "Can't show import status dialog"
}

TEST_F(DialogsTest, TheOptionsDialogTakesANewScaleAndKeepsIt) {
  ZrTestScriptDialog("ZRTOPTIONSDLG");
  ZrTestScriptSetText(100, "3");
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Import(ZRIF_OPTIONS | ZRIF_IMPORT, path, "Scale=2"), ZRIR_DONE);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2].points, (std::vector<double>{3, 27, 27, 3}));
  ASSERT_EQ(gHooked.size(), 1u);
  EXPECT_EQ(gHooked[0], "Drawing Text Import Options - Site Plan.zrt");
  EXPECT_EQ(gHookContexts[0], context);
  char kept[40];
  GetPrivateProfileString("Options,ZRITXT", "Scale", "", kept, sizeof kept, host.profile().c_str());
  EXPECT_STREQ(kept, "3.000000");
  // Not kept with ForgetOptions.
  ZrTestScriptDialog("ZRTOPTIONSDLG");
  ZrTestScriptSetText(100, "4");
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Import(ZRIF_OPTIONS, path, "ForgetOptions=1"), ZRIR_DONE);
  GetPrivateProfileString("Options,ZRITXT", "Scale", "", kept, sizeof kept, host.profile().c_str());
  EXPECT_STREQ(kept, "3.000000");
}

TEST_F(DialogsTest, TheOptionsDialogRefusesAScaleThatIsNoNumber) {
  ZrTestScriptDialog("ZRTOPTIONSDLG");
  ZrTestScriptSetText(100, "wide");
  ZrTestScriptClick(IDOK);  // beeps and stays; the script then runs dry: cancelled
  EXPECT_EQ(Import(ZRIF_OPTIONS | ZRIF_IMPORT, path), ZRIR_OPTIONSCANCELLED);
  EXPECT_GE(ZrTestBeepCount(), 1);
  EXPECT_TRUE(records.empty());
}

void OpenAbout(HWND dialog, void *data) {
  char item[40] = {};
  GetMenuString(GetSystemMenu(dialog, FALSE), 600, item, sizeof item, MF_BYCOMMAND);
  *static_cast<std::string *>(data) = item;
  SendMessage(dialog, WM_SYSCOMMAND, 600, 0);
}

TEST_F(DialogsTest, AboutFromTheSystemMenuAndHelpFromItsButton) {
  zrtest::TempDir helpDir;
  std::string help = helpDir.Write("ZRITXT.HLP", "help");
  host.SetWinIni("Zarnow Software", "ZRITXT.HLP", help.c_str());
  std::string menuItem;
  ZrTestScriptDialog("ZRTOPTIONSDLG");
  ZrTestScriptCall(OpenAbout, &menuItem);
  ZrTestScriptClick(500);
  ZrTestScriptClick(IDCANCEL);
  ZrTestScriptDialog("ZRIABOUTDLG");
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Import(ZRIF_OPTIONS | ZRIF_IMPORT, path), ZRIR_OPTIONSCANCELLED);
  EXPECT_EQ(menuItem, "&About...");
  ASSERT_EQ(ZrTestDialogCount(), 2);
  EXPECT_STREQ(ZrTestDialog(0)->name, "ZRIABOUTDLG");
  EXPECT_EQ(ZrTestDialog(0)->result, 1);
  EXPECT_STREQ(ZrTestDialog(1)->name, "ZRTOPTIONSDLG");
  EXPECT_EQ(ZrTestDialog(1)->result, 0);
  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_EQ(ZrTestHelp(0)->command, static_cast<UINT>(HELP_CONTENTS));
  EXPECT_STREQ(ZrTestHelp(0)->file, help.c_str());
  // The hook saw both dialogs of the import, with its context.
  ASSERT_EQ(gHooked.size(), 2u);
  EXPECT_EQ(gHooked[1], "About Import Filter");
  EXPECT_EQ(gHookContexts[0], gHookContexts[1]);
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

TEST_F(DialogsTest, TheFiltersOwnLineAndColourSlotsConfirmNothing) {
  LineAttr line{};
  ZriColor color{};
  ZRI_TABLE own;
  memcpy(&own, lib.table.data(), sizeof own);
  int boxes = ZrTestMessageBoxCount();
  EXPECT_EQ(own.lineAttrDialog(owner, &line), 0);
  EXPECT_EQ(own.colorDialog(owner, &color), 0);
  ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 2);
  EXPECT_EQ(ZrTestMessageBox(boxes)->owner, owner);
  EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Application has no Line Attribute dialog!");
  EXPECT_STREQ(ZrTestMessageBox(boxes + 1)->text, "Application has no Color dialog!");
  EXPECT_EQ(own.recordSink(nullptr, 0), 1);
  EXPECT_EQ(own.dialogHook(nullptr, nullptr), 1);
  EXPECT_EQ(own.lineSample(ZRILS_BEGIN, nullptr, nullptr, nullptr, nullptr), 1);
  for (void *slot : own.unused) EXPECT_EQ(slot, nullptr);
}

}  // namespace
}  // namespace zritest
