// The delimited-text filter's options dialog, answered by the scripted
// user: the delimiter it sets, the profile written back, its caption, Help
// and the About box of its system menu with its credits.

#include <gtest/gtest.h>
#include <string.h>

#include "wsitest.h"

using namespace wsitest;

namespace {

constexpr WORD kImportWithOptions = WSIF_IMPORT | WSIF_OPTIONS;

class TxtOptions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(filter.ok()); }
  std::string Setting(const char *key) {
    char value[80];
    GetPrivateProfileString("Options,ZRWTXT", key, "", value, sizeof value, filter.host.profile().c_str());
    return value;
  }
  void Set(const char *key, const char *value) { filter.host.SetProfile("Options,ZRWTXT", key, value); }

  Filter filter{"ZRWTXT32.DLL"};
  zrtest::TempDir dir;
};

TEST_F(TxtOptions, CancelEndsTheImport) {
  ZrTestScriptDialog("TXTOPTIONSDLG");
  ZrTestScriptCheck(103, 1);
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(filter.ImportMemory("1,2", kImportWithOptions), WSIR_OPTIONSCANCELLED);
  EXPECT_TRUE(filter.records.empty());
  EXPECT_EQ(Setting("Delimiter"), "");
  ASSERT_EQ(ZrTestDialogCount(), 1);
  EXPECT_EQ(ZrTestDialog(0)->result, 0);
  EXPECT_TRUE(ZrTestDialog(0)->scripted);
  // A user who never answers cancels too.
  EXPECT_EQ(filter.ImportMemory("1,2", kImportWithOptions), WSIR_OPTIONSCANCELLED);
}

TEST_F(TxtOptions, OkSetsTheDelimiterAndWritesItBack) {
  Set("Flags", "5");
  ZrTestScriptDialog("TXTOPTIONSDLG");
  ZrTestScriptCheck(103, 1);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(filter.ImportMemory("1,2", kImportWithOptions), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 2)}));
  EXPECT_EQ(Setting("Delimiter"), "44");
  EXPECT_EQ(Setting("Flags"), "5");
  // The next import without the dialog keeps the delimiter.
  ASSERT_EQ(filter.ImportMemory("3,4"), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 3), Num(0, 1, 4)}));
}

TEST_F(TxtOptions, ForgetOptions) {
  struct Row {
    const char *forget;
    bool written;
  };
  for (Row row : {Row{"1", false}, Row{"65536", true}, Row{"0", true}}) {
    SCOPED_TRACE(row.forget);
    Set("Delimiter", nullptr);
    Set("ForgetOptions", row.forget);
    ZrTestScriptDialog("TXTOPTIONSDLG");
    ZrTestScriptCheck(102, 1);
    ZrTestScriptClick(IDOK);
    ASSERT_EQ(filter.ImportMemory("1 2", kImportWithOptions), WSIR_DONE);
    EXPECT_EQ(filter.Cells().size(), 2u) << "the choice holds for this import";
    EXPECT_EQ(Setting("Delimiter"), row.written ? "32" : "");
  }
}

// The button checked at the start is the one for the delimiter in force,
// Tab for any other; OK confirms what is checked.
TEST_F(TxtOptions, WhatIsCheckedIsConfirmed) {
  struct Row {
    const char *stored;
    int button;
    const char *confirmed;
  };
  for (Row row : {Row{"32", 102, "32"}, Row{"44", 103, "44"}, Row{"9", 100, "9"}, Row{"59", 100, "9"}}) {
    SCOPED_TRACE(row.stored);
    Set("Delimiter", row.stored);
    static int checked;
    ZrTestScriptDialog("TXTOPTIONSDLG");
    ZrTestScriptCall(
        [](HWND dialog, void *) {
          checked = 0;
          for (int id : {100, 102, 103})
            if (IsDlgButtonChecked(dialog, id)) checked = checked ? -1 : id;
        },
        nullptr);
    ZrTestScriptClick(IDOK);
    ASSERT_EQ(filter.ImportMemory("1", kImportWithOptions), WSIR_DONE);
    EXPECT_EQ(checked, row.button);
    EXPECT_EQ(Setting("Delimiter"), row.confirmed);
  }
}

TEST_F(TxtOptions, CaptionNamesTheFile) {
  std::string path = dir.Write("data.txt", "1\t2\n");
  ZrTestScriptDialog("TXTOPTIONSDLG");
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(filter.ImportFile(path, kImportWithOptions), WSIR_DONE);
  ZrTestScriptDialog("TXTOPTIONSDLG");
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(filter.ImportMemory("1", kImportWithOptions, "Clipboard"), WSIR_DONE);
  ASSERT_EQ(ZrTestDialogCount(), 2);
  EXPECT_STREQ(ZrTestDialog(0)->caption, "Text Import Options - data.txt");
  EXPECT_STREQ(ZrTestDialog(1)->caption, "Text Import Options");
  EXPECT_EQ(filter.hookedDialogs.size(), 1u) << "the caller's hook sees the dialog";
}

TEST_F(TxtOptions, HelpAndAbout) {
  std::string help = dir.Write("ZRWTXT.HLP", "help");
  filter.host.SetWinIni("Zarnow Software", "ZRWTXT.HLP", help.c_str());
  static std::string about, title, version;
  static int scrollSteps;
  static bool creditsDrawn, keyTaken;
  scrollSteps = 0;
  creditsDrawn = keyTaken = false;
  ZrTestScriptDialog("TXTOPTIONSDLG");
  ZrTestScriptClick(500);
  ZrTestScriptCall(
      [](HWND dialog, void *) {
        char text[80] = "";
        GetMenuString(GetSystemMenu(dialog, FALSE), 600, text, sizeof text, MF_BYCOMMAND);
        about = text;
        SendMessage(dialog, WM_SYSCOMMAND, 600, 0);  // as the system menu sends it
      },
      nullptr);
  ZrTestScriptClick(IDOK);
  ZrTestScriptDialog("WSIABOUTDLG");
  ZrTestScriptCall(
      [](HWND dialog, void *) {
        char text[80];
        GetDlgItemText(dialog, 100, text, sizeof text);
        title = text;
        GetDlgItemText(dialog, 101, text, sizeof text);
        version = text;
      },
      nullptr);
  // Credits renders the filter's credits text to roll it through the box;
  // a key the user pressed meanwhile stops the roll before its first step.
  ZrTestScriptCall(
      [](HWND dialog, void *) {
        ZrTestPostKey(dialog, VK_SPACE, 0);
        ZrTestTraceGdi(TRUE);
        ZrTestClick(GetDlgItem(dialog, 103));
        MSG msg;
        keyTaken = !PeekMessage(&msg, dialog, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
        for (int i = 0; i < ZrTestGdiCallCount(); ++i) {
          const ZrGdiCall &c = *ZrTestGdiCall(i);
          if (strcmp(c.name, "DrawText") == 0 && !(c.args[4] & DT_CALCRECT) &&
              strcmp(c.text, "ASCII Data import filter for the Zarnow Software worksheet.") == 0)
            creditsDrawn = true;
          if (strcmp(c.name, "ScrollDC") == 0) ++scrollSteps;
        }
        ZrTestTraceGdi(FALSE);
      },
      nullptr);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(filter.ImportMemory("1", kImportWithOptions), WSIR_DONE);

  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_STREQ(ZrTestHelp(0)->file, help.c_str());
  EXPECT_EQ(ZrTestHelp(0)->command, 3u);
  EXPECT_EQ(about, "&About...");
  ASSERT_EQ(ZrTestDialogCount(), 2);
  EXPECT_STREQ(ZrTestDialog(0)->name, "WSIABOUTDLG");
  EXPECT_STREQ(ZrTestDialog(0)->caption, "About Worksheet Import Filter");
  EXPECT_EQ(ZrTestDialog(0)->result, 1);
  EXPECT_EQ(title, "ASCII Data");
  EXPECT_EQ(version, "Version 1.10");
  EXPECT_TRUE(creditsDrawn);
  EXPECT_TRUE(keyTaken);
  EXPECT_EQ(scrollSteps, 0);
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

}  // namespace
