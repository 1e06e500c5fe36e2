// The open and save file dialogs: scripted choices, their checks and
// prompts, custom templates and hooks called for real.

#include <string.h>

#include <string>
#include <vector>

#include "user_support.h"
#include "zrtest.h"

using namespace usertest;

namespace {

enum { kBackup = 104 };

const ZrDialogItem kSaveItems[] = {
    {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, WS_VISIBLE | WS_BORDER | LBS_SORT | LBS_NOTIFY, 0, 6, 32, 90, 60},
    {"LISTBOX", "", lst2, WS_VISIBLE | WS_BORDER | LBS_SORT | LBS_NOTIFY, 0, 110, 32, 90, 60},
    {"STATIC", "", stc1, WS_VISIBLE, 0, 110, 18, 90, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 6, 100, 90, 40},
    {"COMBOBOX", "", cmb2, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 110, 100, 90, 40},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, WS_VISIBLE | WS_TABSTOP, 0, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, WS_VISIBLE | BS_AUTOCHECKBOX, 0, 208, 68, 50, 12},
    {"BUTTON", "&Backup File", kBackup, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 208, 86, 50, 12},
};
const ZrDialogTemplate kSaveTemplate = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME,   0, 0, 0, 264, 134, "Save As", nullptr, nullptr, 0, kSaveItems,
    sizeof kSaveItems / sizeof kSaveItems[0]};

const char kFilter[] = "ASCII Files (*.DAT)\0*.DAT\0SYLK Files (*.SLK)\0*.SLK\0";

struct HookSeen {
  LPARAM custData = 0;
  int typeChanges = 0;
  bool backupOnOk = false;
  bool helpHidden = false;
  bool readOnlyHidden = false;
  std::string nameAfterTypeChange;
  bool rejectOnce = false;
};
HookSeen gHook;

UINT_PTR CALLBACK SaveHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static UINT fileOk = RegisterWindowMessage(FILEOKSTRING);
  if (message == WM_INITDIALOG) {
    gHook.custData = reinterpret_cast<const OPENFILENAME *>(lParam)->lCustData;
    gHook.helpHidden = !IsWindowVisible(GetDlgItem(dialog, pshHelp));
    gHook.readOnlyHidden = !IsWindowVisible(GetDlgItem(dialog, chx1));
    CheckDlgButton(dialog, kBackup, BST_UNCHECKED);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) {
    ++gHook.typeChanges;
    SetDlgItemText(dialog, edt1, "chosen.slk");
    return TRUE;  // the default handling does not run
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) gHook.backupOnOk = IsDlgButtonChecked(dialog, kBackup) != 0;
  if (message == fileOk && gHook.rejectOnce) {
    gHook.rejectOnce = false;
    return TRUE;
  }
  return 0;
}

class FileDialogs : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    gHook = HookSeen{};
    memset(file_, 0, sizeof file_);
    memset(title_, 0, sizeof title_);
    ofn_ = OPENFILENAME{};
    ofn_.lStructSize = sizeof ofn_;
    ofn_.lpstrFilter = kFilter;
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    ofn_.lpstrFileTitle = title_;
    ofn_.nMaxFileTitle = sizeof title_;
    ofn_.lpstrInitialDir = dir_.path().c_str();
  }
  void UseHookAndTemplate() {
    ofn_.Flags |= OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | OFN_HIDEREADONLY;
    ofn_.lpfnHook = SaveHook;
    ofn_.hInstance = reinterpret_cast<HINSTANCE>(const_cast<ZrDialogTemplate *>(&kSaveTemplate));
    ofn_.lCustData = 0xBEEF;
  }
  zrtest::TempDir dir_;
  char file_[MAX_PATH];
  char title_[64];
  OPENFILENAME ofn_;
};

TEST_F(FileDialogs, ACustomTemplateAndHookAreCalledForReal) {
  UseHookAndTemplate();
  ofn_.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  ZrTestScriptDialog("Save As");
  ZrTestScriptSelect(cmb1, 1);
  ZrTestScriptCheck(kBackup, BST_CHECKED);
  ZrTestScriptClick(IDOK);
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  EXPECT_EQ(gHook.custData, 0xBEEF);
  EXPECT_TRUE(gHook.helpHidden);  // no OFN_SHOWHELP
  EXPECT_TRUE(gHook.readOnlyHidden);
  EXPECT_EQ(gHook.typeChanges, 1);
  EXPECT_TRUE(gHook.backupOnOk);
  EXPECT_EQ(std::string(file_), dir_ / "chosen.slk");
  EXPECT_STREQ(title_, "chosen.slk");
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_STREQ(file_ + ofn_.nFileOffset, "chosen.slk");
  EXPECT_STREQ(file_ + ofn_.nFileExtension, "slk");
  ASSERT_EQ(ZrTestDialogCount(), 1);
  EXPECT_STREQ(ZrTestDialog(0)->caption, "Save As");
}

TEST_F(FileDialogs, TheCaptionIsTheTitleElseTheCallersTemplatesElseTheDialogsOwn) {
  static const ZrDialogTemplate kNamed = [] {
    ZrDialogTemplate t = kSaveTemplate;
    t.caption = "Export";
    return t;
  }();
  static const ZrDialogTemplate kUnnamed = [] {
    ZrDialogTemplate t = kSaveTemplate;
    t.caption = nullptr;
    return t;
  }();
  struct Case {
    const ZrDialogTemplate *custom;
    const char *title;
    bool save;
    const char *caption;
  } cases[] = {
      {&kNamed, nullptr, true, "Export"},     {&kNamed, "Put", true, "Put"},
      {&kUnnamed, nullptr, true, "Save As"},  {nullptr, nullptr, true, "Save As"},
      {nullptr, nullptr, false, "Open"},      {nullptr, "Take", false, "Take"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.caption);
    OPENFILENAME o = ofn_;
    o.lpstrTitle = c.title;
    if (c.custom) {
      o.Flags |= OFN_ENABLETEMPLATEHANDLE;
      o.hInstance = reinterpret_cast<HINSTANCE>(const_cast<ZrDialogTemplate *>(c.custom));
    }
    int before = ZrTestDialogCount();
    EXPECT_FALSE(c.save ? GetSaveFileName(&o) : GetOpenFileName(&o));  // no script: cancelled
    ASSERT_EQ(ZrTestDialogCount(), before + 1);
    EXPECT_STREQ(ZrTestDialog(before)->caption, c.caption);
  }
}

TEST_F(FileDialogs, ReplacingAFileIsAskedFirst) {
  dir_.Write("old.dat", "x");
  ofn_.Flags = OFN_OVERWRITEPROMPT;
  ofn_.lpstrDefExt = "DAT";
  ZrTestScriptMessageBox(IDNO);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("OLD");  // the extension is added and the case found
  EXPECT_FALSE(GetSaveFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled when the script ran out
  ASSERT_EQ(ZrTestMessageBoxCount(), 1);
  EXPECT_NE(std::string(ZrTestMessageBox(0)->text).find("already exists"), std::string::npos);
  EXPECT_TRUE(ZrTestDialog(0)->dry);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("OLD");
  ASSERT_TRUE(GetSaveFileName(&ofn_));  // the box's default answer is Yes
  EXPECT_EQ(std::string(file_), dir_ / "old.dat");
  EXPECT_FALSE(ofn_.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(FileDialogs, OpeningNeedsAnExistingFile) {
  dir_.Write("Data.Dat", "1");
  dir_.Write("other.slk", "2");
  ofn_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  static int listed;
  ZrTestScriptDialog("Open");
  ZrTestScriptChooseFile("missing.dat");
  ZrTestScriptCall([](HWND d, void *) { listed = static_cast<int>(SendDlgItemMessage(d, lst1, LB_GETCOUNT, 0, 0)); },
                   nullptr);
  ZrTestScriptSelect(lst1, 0);  // the only file matching *.DAT
  ZrTestScriptClick(IDOK);
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(ZrTestMessageBoxCount(), 1);
  EXPECT_NE(std::string(ZrTestMessageBox(0)->text).find("File not found"), std::string::npos);
  EXPECT_EQ(std::string(file_), dir_ / "Data.Dat");
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("nofolder/x.dat");
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_NE(std::string(ZrTestMessageBox(1)->text).find("Path does not exist"), std::string::npos);
}

TEST_F(FileDialogs, FailuresAreReportedWithTheirCodes) {
  ofn_.nMaxFile = 8;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("a-long-name.dat");
  EXPECT_FALSE(GetSaveFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD need;
  memcpy(&need, file_, sizeof need);
  EXPECT_EQ(need, (dir_ / "a-long-name.dat").size() + 1);

  OPENFILENAME bad = ofn_;
  bad.lStructSize = 10;
  EXPECT_FALSE(GetOpenFileName(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  bad = ofn_;
  bad.Flags = OFN_ENABLETEMPLATE;
  bad.hInstance = Module();
  bad.lpTemplateName = "NOSUCHTEMPLATE";
  EXPECT_FALSE(GetOpenFileName(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
  bad = ofn_;
  bad.Flags = OFN_ENABLEHOOK;
  EXPECT_FALSE(GetOpenFileName(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));
  EXPECT_FALSE(GetOpenFileName(nullptr));
}

TEST_F(FileDialogs, TheHookMayKeepTheDialogOpenAndManyFilesCanBeChosen) {
  UseHookAndTemplate();
  gHook.rejectOnce = true;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("first.dat");
  ZrTestScriptChooseFile("second.dat");
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  EXPECT_EQ(std::string(file_), dir_ / "second.dat");

  dir_.Write("a.dat", "");
  dir_.Write("b.dat", "");
  OPENFILENAME multi = ofn_;
  multi.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("a.dat b.dat");
  ASSERT_TRUE(GetOpenFileName(&multi));
  EXPECT_EQ(std::string(file_), dir_.path() + " a.dat b.dat");
  char title[8];
  EXPECT_EQ(GetFileTitle("/x/y/name.txt", title, sizeof title), 9);  // too small: the size needed
  char big[16];
  EXPECT_EQ(GetFileTitle("/x/y/name.txt", big, sizeof big), 0);
  EXPECT_STREQ(big, "name.txt");
  EXPECT_EQ(GetFileTitle("/x/", big, sizeof big), -1);
}

// Many names chosen at once make a text longer than any path: each of
// them counts, the last one too.
TEST_F(FileDialogs, ManyNamesLongerThanAPathAreAllTaken) {
  std::string names;
  for (int i = 0; i < 500; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%04d.dat", i);
    dir_.Write(name, "");
    names += (i ? " " : "") + std::string(name);
  }
  ASSERT_GT(names.size(), 4096u);
  std::vector<char> result(names.size() + dir_.path().size() + 16, '\0');
  OPENFILENAME multi = ofn_;
  multi.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  multi.lpstrFile = result.data();
  multi.nMaxFile = static_cast<DWORD>(result.size());
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(names.c_str());
  ASSERT_TRUE(GetOpenFileName(&multi));
  EXPECT_EQ(std::string(result.data()), dir_.path() + " " + names);
  EXPECT_EQ(ZrTestMessageBoxCount(), 0);  // no name was taken for a missing file
}

// The explorer form: names in double quotes may hold blanks, and the answer
// is the folder and each name ended by a NUL, the list by a second NUL; a
// single name is its full path and two NULs.
TEST_F(FileDialogs, ExplorerFormAnswersNulSeparatedNames) {
  dir_.Write("a b.dat", "");
  dir_.Write("c.dat", "");
  char result[512];
  OPENFILENAME multi = ofn_;
  multi.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  multi.lpstrFile = result;
  multi.nMaxFile = sizeof result;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("\"a b.dat\" \"c.dat\"");
  ASSERT_TRUE(GetOpenFileName(&multi));
  std::string expected = dir_.path() + std::string("\0a b.dat\0c.dat\0\0", 15);
  EXPECT_EQ(std::string(result, expected.size()), expected);
  EXPECT_EQ(multi.nFileOffset, dir_.path().size() + 1);

  result[0] = '\0';
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile("a b.dat");
  ASSERT_TRUE(GetOpenFileName(&multi));
  expected = dir_ / "a b.dat";
  EXPECT_EQ(std::string(result, expected.size() + 2), expected + std::string("\0\0", 2));
  EXPECT_EQ(std::string(result + multi.nFileOffset), "a b.dat");
}

}  // namespace
