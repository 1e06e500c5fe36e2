// The export dialogs through the library's code linked into the test, with
// the templates and strings of the built module: the Save-As filter's
// bytes, what the file dialog is given, the scripted user's choices,
// cancels and failures, Help, and the choice of a processor by a file
// name's extension.

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "imaging.h"
#include "recorder.h"
#include "win/test.h"
#include "zrtest.h"

namespace ima {
// Declared by hand because the tests call the linked-in entry directly. It answers 1 on success
// and fills the caller's table, through which the tests then reach exportDialog and
// exportTypeDialog.
int InitEntry(const CallerInfo *ci, void *tableBuffer);
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Two copies of the library meet here: the code under test is the one linked into this program,
// while the module loaded in SetUp only lends its resources. The globals, the dialog calls and the
// gSeen, gLook and gType records outlive a single test, so each test has to start them afresh.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // The processor names in the profile are DLL names; these entries map them to the shared
    // objects built for the tests, so they must be set before InitEntry runs.
    host.SetWinIni("Zarnow Software", "ZROREC32.DLL", ZRTEST_TESTBIN_DIR "/zrorec32.so");
    host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_TESTBIN_DIR "/zrtscr32.so");
    recorder = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrorec32.so");
    script = LoadLibrary(ZRTEST_TESTBIN_DIR "/zrtscr32.so");
    ASSERT_NE(recorder, nullptr);
    ASSERT_NE(script, nullptr);
    module = LoadLibrary(ZRTEST_BIN_DIR "/zrimag32.so");
    ASSERT_NE(module, nullptr);
    // The linked-in code does not learn of the loaded module by itself, so its globals are reset
    // first and then pointed at the module. In the other order the reset would wipe the handle
    // again.
    ima::G() = ima::Globals{};
    ima::G().module = module;
  }
  void TearDown() override {
    // A test may have put FakeSaveDialog in this process-wide slot; without the restore the next
    // test's scripted dialog would not open.
    ima::ExportFileDialogCalls() = saved;
    // The instance is ended while G() still holds the module handle; the globals are cleared and
    // the libraries freed only after that. A test that has already called ImaTerm, or never
    // opened, skips this.
    if (ima::CurrentInstance()) {
      EXPECT_EQ(ImaTerm(), 1);
    }
    ima::G() = ima::Globals{};
    FreeLibrary(module);
    FreeLibrary(recorder);
    FreeLibrary(script);
  }
  // Opens the library with these processors (the first the native one).
  void Open(const Entries &entries) {
    // The order of the entries matters: a processor's position here, counted from 0, is the index
    // exportTypeDialog answers.
    for (const auto &[key, value] : entries) host.SetProfile("Output Processors", key.c_str(), value.c_str());
    CallerInfo caller = host.Caller();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on without an opened library.
    ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
    // Reports made while opening are dropped, so a test counts only those its own calls cause.
    host.Clear();
    ZrTestScriptClear();
  }
  // The indexes are 0 for WMF, 1 for DXF, and 2 and 3 for the two CGM writers. The last two
  // extensions differ only in letter case, which makes .cgm ambiguous when case is ignored.
  void OpenDefault() {
    Open({{"Windows GDI", "ZROREC32.DLL N WMF"},
          {"AutoCAD DXF", "ZROREC32.DLL F DXF"},
          {"Computer Graphics Metafile", "ZROREC32.DLL F CGM"},
          {"Other CGM", "ZROREC32.DLL F cgm"}});
  }
  std::vector<zrtest::Report> Texts(WORD id) const {
    std::vector<zrtest::Report> out;
    for (const zrtest::Report &r : host.Texts())
      if (r.id == id) out.push_back(r);
    return out;
  }
  // Sizing and writing are two separate passes over the same processors and must agree to the
  // byte. The result is built from pointer and length because the filter is full of NULs.
  static std::string Filter(const ima::ImaInstance *instance) {
    size_t bytes = ima::ExportFilterBytes(instance);
    // Exactly the bytes counted, so that a write past them is caught.
    std::unique_ptr<char[]> block(new char[bytes]);
    size_t written = ima::WriteExportFilter(instance, block.get());
    EXPECT_EQ(written, bytes);
    return std::string(block.get(), written);
  }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  HMODULE module = nullptr, recorder = nullptr, script = nullptr;
  IMA_TABLE table{};
  // Taken when the fixture is constructed, which is before any test body can replace the calls.
  ima::FileDialogCalls saved = ima::ExportFileDialogCalls();
};

// ---- The filter ---------------------------------------------------------------------------------

// The bytes of a literal with its terminating NUL, the filter's last.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's own terminating NUL, so a literal ending in \0 yields the two NULs that
  // close a filter. Building the string from the pointer alone would stop at the first NUL.
  return std::string(text, N);
}

TEST_F(Export, TheFilterListsEveryProcessorBetweenTheTwoCatchAllTypes) {
  struct Case {
    Entries entries;
    std::string bytes;
  } cases[] = {
      {{{"Recorder", "ZROREC32.DLL N DXF"}, {"CGM", "ZROREC32.DLL F CGM"}},
       Bytes("All Recognized Types\0*.DXF;*.CGM\0Recorder (*.DXF)\0*.DXF\0CGM (*.CGM)\0*.CGM\0"
             "All Types (*.*)\0*.*\0")},
      {{{"Plain", "ZROREC32.DLL N"}},
       Bytes("All Recognized Types\0*.?\?\?\0Plain (*.?\?\?)\0*.?\?\?\0All Types (*.*)\0*.*\0")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entries[0].first);
    // The entries of the preceding case have to go, or Recorder and CGM would turn up in the
    // second case's filter as well.
    host.SetProfile("Output Processors", nullptr, nullptr);
    Open(c.entries);
    EXPECT_EQ(Filter(ima::CurrentInstance()), c.bytes);
    ImaTerm();
  }
}

TEST_F(Export, TheFilterIsSizedFromTheNamesAndExtensionsAtTheirLongest) {
  // Twenty processors with names of 39 characters and extensions of 255:
  // 816 bytes each, far beyond a fixed 558 a processor.
  Entries entries;
  const std::string ext(255, 'E');
  for (int i = 0; i < 20; ++i) {
    // 37 letters and two characters that count from A0 to B9 give twenty distinct names of 39
    // characters.
    std::string name = std::string(37, 'N') + static_cast<char>('A' + i / 10) + static_cast<char>('0' + i % 10);
    entries.push_back({name, std::string("ZROREC32.DLL ") + (i == 0 ? "N " : "F ") + ext});
  }
  Open(entries);
  ASSERT_EQ(ima::CurrentInstance()->processorCount, 20);
  std::string bytes = Filter(ima::CurrentInstance());
  // 21 is the first description with its NUL, 20 the last pair (16 + 4), 1 the closing NUL. Per
  // processor, 3 + 255 is its "*.ext" in the joint pattern with a semicolon or NUL; the rest is
  // its own pair, 39 + 255 + 6 for the description and 255 + 3 for the pattern. That makes 42 + 20
  // * 816 = 16362.
  EXPECT_EQ(bytes.size(), 21u + 20 + 1 + 20 * (3 + 255 + 39 + 9 + 2 * 255));
  // The pairs as the file dialog reads them: description, pattern, ..., an empty one last.
  std::vector<std::string> parts;
  for (size_t at = 0; at < bytes.size() && bytes[at];) {
    parts.push_back(bytes.c_str() + at);
    at += parts.back().size() + 1;
  }
  ASSERT_EQ(parts.size(), 2u + 2 * 20 + 2);
  EXPECT_EQ(parts[0], "All Recognized Types");
  // Twenty patterns of 257 characters joined by 19 semicolons: 5140 + 19 = 5159.
  EXPECT_EQ(parts[1].size(), 20 * (3 + 255) - 1u);
  EXPECT_EQ(parts[2], entries[0].first + " (*." + ext + ")");
  EXPECT_EQ(parts[3], "*." + ext);
  EXPECT_EQ(parts[42], "All Types (*.*)");
  EXPECT_EQ(parts[43], "*.*");
}

// ---- The Save-As dialog as the file dialog receives it ----------------------------------------

struct Seen {
  // A shallow copy: its pointers still lead to the library's and the caller's memory, which is why
  // the filter and the name are kept as strings of their own.
  OPENFILENAME ofn;
  std::string filter;
  std::string nameAtCall;
  BOOL answer = TRUE;
  DWORD error = 0;
  const char *chosen = "/tmp/picture.dxf";
} gSeen;

// Stands in for the system's save dialog. It records what it was given before it writes to
// lpstrFile, since that write replaces the name the test wants to see. What it answers is set
// beforehand in gSeen.
BOOL WINAPI FakeSaveDialog(LPOPENFILENAME ofn) {
  gSeen.ofn = *ofn;
  gSeen.nameAtCall = ofn->lpstrFile;
  const char *p = ofn->lpstrFilter;
  while (*p) p += strlen(p) + 1;
  // The loop stops at the empty string that ends the list; p + 1 takes that last NUL into the copy
  // too.
  gSeen.filter.assign(ofn->lpstrFilter, static_cast<size_t>(p + 1 - ofn->lpstrFilter));
  // A failing dialog leaves what it pleases in the buffer.
  snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", gSeen.answer ? gSeen.chosen : "\x10\x01junk");
  return gSeen.answer;
}
DWORD WINAPI FakeError() { return gSeen.error; }

TEST_F(Export, TheFileDialogGetsTheTemplateHookFlagsAndAnEmptiedName) {
  HWND owner =
      CreateWindow("STATIC", "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  host.SetProfile("Output Processors", "Recorder", "ZROREC32.DLL N DXF");
  // This test opens the library itself instead of through Open, because the caller must carry the
  // owner window that is later expected in hwndOwner.
  CallerInfo caller = host.Caller("ZrTest", owner);
  ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
  ima::ExportFileDialogCalls() = {FakeSaveDialog, FakeError};
  gSeen = Seen{};
  ExportFileChoice choice;
  // The choice is filled with junk so that the empty name seen at the call proves the library
  // cleared it. The NUL in the last byte keeps the path a valid string even if it did not.
  memset(&choice, 'x', sizeof choice);
  choice.path[255] = '\0';
  choice.selectedOnly = 1;
  ASSERT_EQ(table.exportDialog("Export the drawing", &choice), 1);
  const OPENFILENAME &o = gSeen.ofn;
  EXPECT_EQ(o.lStructSize, sizeof(OPENFILENAME));
  EXPECT_EQ(o.Flags, 0x876u);
  EXPECT_EQ(o.nFilterIndex, 1u);
  EXPECT_EQ(o.nMaxFile, 256u);
  // The dialog writes straight into the caller's path, with room for 255 characters and the NUL.
  EXPECT_EQ(o.lpstrFile, choice.path);
  EXPECT_EQ(gSeen.nameAtCall, "");
  EXPECT_STREQ(o.lpTemplateName, "IMAEXPORTDLG");
  EXPECT_EQ(o.hInstance, module);
  EXPECT_EQ(o.lpfnHook, &ExportDialogHook);
  EXPECT_EQ(o.hwndOwner, owner);
  EXPECT_EQ(o.lCustData, reinterpret_cast<LPARAM>(&choice));
  EXPECT_STREQ(o.lpstrTitle, "Export the drawing");
  // 21 bytes of description and 6 of pattern, each with its NUL, make the 27 compared.
  EXPECT_EQ(gSeen.filter.substr(0, 27), std::string("All Recognized Types\0*.DXF\0", 27));
  EXPECT_STREQ(choice.path, "/tmp/picture.dxf");
  EXPECT_EQ(choice.selectedOnly, 1u);
  DestroyWindow(owner);
}

TEST_F(Export, ACancelIsQuietAndAFailureReportsItsCodeInHexadecimal) {
  OpenDefault();
  ima::ExportFileDialogCalls() = {FakeSaveDialog, FakeError};
  // An extended error of 0 is how the common dialogs tell a cancel from a failure. Both answer 2
  // to the caller, but only a failure leaves a report.
  struct Case {
    DWORD error;
    const char *text;  // of report 10816, or null
  } cases[] = {{0, nullptr},
               {CDERR_DIALOGFAILURE, "Common Dialog Error: ffff"},
               {FNERR_BUFFERTOOSMALL, "Common Dialog Error: 3003"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    host.Clear();
    gSeen = Seen{};
    gSeen.answer = FALSE;
    gSeen.error = c.error;
    ExportFileChoice choice{};
    EXPECT_EQ(table.exportDialog(nullptr, &choice), 2);
    // The fake left junk in this very buffer, so an empty path shows that the library clears it
    // after the dialog too.
    EXPECT_STREQ(choice.path, "");
    std::vector<zrtest::Report> texts = Texts(10816);
    if (c.text == nullptr) {
      EXPECT_TRUE(host.Texts().empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, c.text);
      EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_STOPWARNING);
    }
  }
}

TEST_F(Export, NullArgumentsAndNoInstanceAreRefused) {
  ExportFileChoice choice{};
  int index = 7;
  EXPECT_EQ(ImaExportDialog("x", &choice), 2);  // no instance
  EXPECT_EQ(ImaExportTypeDialog("x.dxf", &index), 2);
  // Opening clears the reports, so the three counted below come from the three null arguments
  // alone, not from the two calls without an instance.
  OpenDefault();
  EXPECT_EQ(table.exportDialog("x", nullptr), 2);
  EXPECT_EQ(table.exportTypeDialog(nullptr, &index), 2);
  EXPECT_EQ(table.exportTypeDialog("x.dxf", nullptr), 2);
  // Still the value set at the start: none of the refused calls wrote to it.
  EXPECT_EQ(index, 7);
  std::vector<zrtest::Report> texts = Texts(10803);
  EXPECT_EQ(texts.size(), 3u);
  for (const zrtest::Report &r : texts) EXPECT_EQ(r.flags & ~ZRMSG_TEXT, ZRMSG_INTERNALERROR);
  EXPECT_EQ(ZrTestDialogCount(), 0);
}

// ---- The Save-As dialog with the scripted user -----------------------------------------------

struct Look {
  // 99 is neither BST_UNCHECKED nor BST_CHECKED, so a look that did not take place cannot pass for
  // a real state.
  UINT selectedBox = 99;
  std::string caption;
  bool helpShown = false;
};
Look gLook;

// Run by the script while the dialog is open and before any click, so it sees the box as the
// library set it from selectedOnly.
void LookAtExportDialog(HWND dialog, void *) {
  gLook.selectedBox = IsDlgButtonChecked(dialog, 1049);
  char text[256] = "";
  GetWindowText(dialog, text, sizeof text);
  gLook.caption = text;
  gLook.helpShown = IsWindowVisible(GetDlgItem(dialog, pshHelp)) != FALSE;
}

TEST_F(Export, TheUserChoosesAFileOrCancelsWithTheFlagToggled) {
  OpenDefault();
  const std::string target = dir / "picture.dxf";
  struct Case {
    const char *title;
    DWORD flagIn;
    bool toggle;
    bool choose;
    int result;
    DWORD flagOut;
    const char *caption;
  } cases[] = {
      {nullptr, 0, false, true, 1, 0, "Export"},
      {"Export Picture", 1, false, true, 1, 1, "Export Picture"},
      {nullptr, 0, true, false, 2, 1, "Export"},  // cancelled: the toggled flag stays
      {nullptr, 1, true, true, 1, 0, "Export"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.flagIn << c.toggle << c.choose);
    gLook = Look{};
    ZrTestScriptDialog("IMAEXPORTDLG");
    ZrTestScriptCall(LookAtExportDialog, nullptr);
    if (c.toggle) ZrTestScriptClick(1049);
    if (c.choose) ZrTestScriptChooseFile(target.c_str());
    ExportFileChoice choice{};
    // An old name is put in so that the cancelled case shows it being emptied rather than left
    // alone.
    strcpy(choice.path, "/old/name");
    choice.selectedOnly = c.flagIn;
    EXPECT_EQ(table.exportDialog(c.title, &choice), c.result);
    EXPECT_EQ(std::string(choice.path), c.choose ? target : "");
    EXPECT_EQ(choice.selectedOnly, c.flagOut);
    EXPECT_EQ(gLook.selectedBox, c.flagIn ? static_cast<UINT>(BST_CHECKED) : static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(gLook.caption, c.caption);
    EXPECT_TRUE(gLook.helpShown);
    EXPECT_TRUE(Texts(10816).empty());
  }
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

TEST_F(Export, APathTooLongForTheChoiceIsTheBufferTooSmallError) {
  OpenDefault();
  for (size_t length : {255u, 256u, 300u}) {
    SCOPED_TRACE(length);
    host.Clear();
    std::string name = dir.path() + "/";
    // The padding brings the whole path, folder included, to the wanted length. The subtraction is
    // unsigned, so the temporary folder's path must leave room for the extension.
    name += std::string(length - name.size() - 4, 'n') + ".dxf";
    ASSERT_EQ(name.size(), length);
    ZrTestScriptDialog("IMAEXPORTDLG");
    ZrTestScriptChooseFile(name.c_str());
    ExportFileChoice choice{};
    // 255 characters and the NUL just fill the 256 bytes; from 256 characters on, the name no
    // longer fits and the same error 3003 is reported as for a failing dialog.
    if (length < 256) {
      EXPECT_EQ(table.exportDialog(nullptr, &choice), 1);
      EXPECT_EQ(std::string(choice.path), name);
      continue;
    }
    EXPECT_EQ(table.exportDialog(nullptr, &choice), 2);
    EXPECT_STREQ(choice.path, "");
    std::vector<zrtest::Report> texts = Texts(10816);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Common Dialog Error: 3003");
  }
}

TEST_F(Export, HelpOpensTheHelpFileFoundOrSaysItIsMissing) {
  OpenDefault();
  // Not found first: the maker's section names no file and none is in the search.
  ZrTestScriptDialog("IMAEXPORTDLG");
  ZrTestScriptClick(pshHelp);
  ExportFileChoice choice{};
  // Help does not choose a file, so the dialog ends as a cancel here and again below.
  EXPECT_EQ(table.exportDialog(nullptr, &choice), 2);
  EXPECT_EQ(ZrTestHelpCount(), 0);
  std::vector<zrtest::Report> texts = Texts(10805);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Unable to find ZRIMAGE.HLP");

  const std::string help = dir.Write("help/zrimage.hlp", "help");
  // The file's name is in lower case and the key in upper case: the path opened is the entry's
  // value, not one made from the key.
  host.SetWinIni("Zarnow Software", "ZRIMAGE.HLP", help.c_str());
  ZrTestScriptDialog("IMAEXPORTDLG");
  ZrTestScriptClick(pshHelp);
  EXPECT_EQ(table.exportDialog(nullptr, &choice), 2);
  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_EQ(std::string(ZrTestHelp(0)->file), help);
  EXPECT_EQ(ZrTestHelp(0)->command, static_cast<UINT>(HELP_CONTENTS));
}

// ---- The choice of a processor by extension -----------------------------------------------------

TEST_F(Export, AnExtensionOfOneProcessorChoosesItWithoutADialog) {
  OpenDefault();
  struct Case {
    const char *name;
    int index;  // -1: the dialog opens
  } cases[] = {
      {"/tmp/x.dxf", 1},             // letter case is ignored
      {"picture.Wmf", 0},            //
      {"/tmp/a.b/picture.DXF", 1},   // the last dot of the name part
      {"/tmp/x.cgm", -1},            // two processors write .cgm
      {"/tmp/drawing", -1},          // no dot
      {"/tmp/.dxf", -1},             // the only dot is the name's first character
      {"/tmp/dir.dxf/drawing", -1},  // a dot in a folder name is no extension
      {"/tmp/x.xyz", -1},            // no processor writes it
      {"/tmp/x.", -1},               // an empty extension
      {"/tmp/x.dxf.", -1},           //
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The counts run on from case to case, so each case compares with its own start. The old count
    // is also the position of the next beep or dialog.
    const int beeps = ZrTestBeepCount(), dialogs = ZrTestDialogCount();
    int index = 99;
    int result = table.exportTypeDialog(c.name, &index);  // the dialog, unscripted, is cancelled
    if (c.index >= 0) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(ZrTestBeepCount(), beeps);
      EXPECT_EQ(ZrTestDialogCount(), dialogs);
    } else {
      EXPECT_EQ(result, 2);
      // A cancelled chooser leaves the caller's index untouched.
      EXPECT_EQ(index, 99);
      ASSERT_EQ(ZrTestBeepCount(), beeps + 1);
      EXPECT_EQ(ZrTestBeep(beeps), static_cast<UINT>(MB_ICONEXCLAMATION));
      ASSERT_EQ(ZrTestDialogCount(), dialogs + 1);
      EXPECT_STREQ(ZrTestDialog(dialogs)->name, "EXPTYPEDLG");
      EXPECT_STREQ(ZrTestDialog(dialogs)->caption, "Export File Types");
    }
  }
}

struct TypeLook {
  std::string name;
  std::vector<std::string> lines;
  bool open = false;
};
TypeLook gType;

// Control 101 holds the file name and list box 100 the processors. LB_GETTEXT is given no buffer
// size, so the 4096 bytes must be enough for any line.
void LookAtTypeDialog(HWND dialog, void *) {
  std::vector<char> text(4096);
  GetDlgItemText(dialog, 101, text.data(), static_cast<int>(text.size()));
  gType.name = text.data();
  gType.lines.clear();
  LRESULT n = SendDlgItemMessage(dialog, 100, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    SendDlgItemMessage(dialog, 100, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    gType.lines.push_back(text.data());
  }
}
// Scripted after an OK without a selection, to show that the dialog stayed up.
void StillOpen(HWND dialog, void *) { gType.open = IsWindowVisible(dialog) != FALSE; }

TEST_F(Export, TheChooserShowsTheNameAndEveryProcessor) {
  OpenDefault();
  const std::string longName = std::string(600, 'q') + ".xyz";
  // None of these names has an extension that a processor writes, so the chooser opens for each.
  // It shows the name part in capitals, without the folders.
  struct Case {
    std::string path;
    std::string shown;
  } cases[] = {
      {"/tmp/dir.v2/drawing.xyz", "DRAWING.XYZ"},
      {"drawing", "DRAWING"},
      {"/tmp/" + longName, std::string(600, 'Q') + ".XYZ"},  // however long
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown.substr(0, 20));
    gType = TypeLook{};
    ZrTestScriptDialog("EXPTYPEDLG");
    ZrTestScriptCall(LookAtTypeDialog, nullptr);
    ZrTestScriptClick(IDCANCEL);
    int index = 99;
    EXPECT_EQ(table.exportTypeDialog(c.path.c_str(), &index), 2);
    EXPECT_EQ(index, 99);
    EXPECT_EQ(gType.name, c.shown);
    // The lines come in profile order, and an extension keeps its letter case, unlike the file
    // name above.
    EXPECT_EQ(gType.lines, (std::vector<std::string>{"Windows GDI (.WMF)", "AutoCAD DXF (.DXF)",
                                                     "Computer Graphics Metafile (.CGM)", "Other CGM (.cgm)"}));
  }
  EXPECT_EQ(ima::ImaFileNamePart("/a/b/c.d"), "c.d");
  // A path ending in a slash has an empty name part, and so does a null pointer.
  EXPECT_EQ(ima::ImaFileNamePart("/a/b/"), "");
  EXPECT_EQ(ima::ImaFileNamePart(nullptr), "");
}

TEST_F(Export, TheChooserTakesOkOrADoubleClickAndBeepsWithoutASelection) {
  OpenDefault();
  struct Case {
    const char *what;
    int result;
    int index;
  } cases[] = {
      {"ok-empty-then-select", 1, 2},  // index 2 is also IDCANCEL's value: still a choice
      {"double-click", 1, 3},
      {"select-then-cancel", 2, 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gType = TypeLook{};
    const int beeps = ZrTestBeepCount();
    ZrTestScriptDialog("EXPTYPEDLG");
    std::string what = c.what;
    if (what == "ok-empty-then-select") {
      // The first OK finds nothing selected, so it must only beep; the second, after row 2 is
      // selected, closes the dialog with that row as the index.
      ZrTestScriptClick(IDOK);
      ZrTestScriptCall(StillOpen, nullptr);
      ZrTestScriptSelect(100, 2);
      ZrTestScriptClick(IDOK);
    } else if (what == "double-click") {
      ZrTestScriptDoubleClick(100, 3);
    } else {
      // The selected row must not reach the caller after a cancel: index stays 99, not 1.
      ZrTestScriptSelect(100, 1);
      ZrTestScriptClick(IDCANCEL);
    }
    int index = 99;
    EXPECT_EQ(table.exportTypeDialog("/tmp/drawing", &index), c.result);
    EXPECT_EQ(index, c.index);
    if (what == "ok-empty-then-select") {
      EXPECT_TRUE(gType.open);
      ASSERT_EQ(ZrTestBeepCount(), beeps + 2);  // on opening, and for OK without a selection
      EXPECT_EQ(ZrTestBeep(beeps + 1), static_cast<UINT>(MB_ICONEXCLAMATION));
    } else {
      EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
    }
    EXPECT_FALSE(ZrTestDialog(ZrTestDialogCount() - 1)->dry);
  }
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

}  // namespace
