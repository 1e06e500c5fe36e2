// The import-filter loader: the filter list of the profile, the choice of a
// filter by extension or by the user, binding the scripted test filter and
// its broken variants, the open dialog's file types, and the reports.

#include <string.h>

#include <string>
#include <vector>

#include "loading/wsiload.h"
#include "tests/unit.h"
#include "win/comdlg.h"

namespace {

// Runs the import-filter loader against a simulated host: a test writes filter lines into the
// profile where it needs them, calls the loader, and checks the answer, the path or table filled
// in and the reports the host collected. The fixture maps the DLL names in those lines to test
// libraries on disk, so a search ends at a real file. Dialogs are modal, so their steps are queued
// with the ZrTestScript calls before the loader call that opens them. The functions that choose a
// filter or a file answer 1 for a choice and 2 for none.
const char kSection[] = "ZR Worksheet Import Filters";

// Uses the loader that the base fixture's document already has, so the base SetUp must run first.
// Script steps left over from one test would be played into the dialogs of the next, hence the
// clearing at both ends.
class Loader : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    loader = static_cast<WsiLoader *>(doc->instance->loader);
    ASSERT_NE(loader, nullptr);
    // The companion search looks for the upper-case DLL name: WSISCR32.DLL leads to wsiscr32.so in
    // the test directory.
    for (const char *name : {"wsiscr32", "wsiold32", "wsibig32", "wsinul32", "wsinoi32"}) {
      std::string upper = name;
      for (char &c : upper) c = static_cast<char>(toupper(c));
      host.SetWinIni("Zarnow Software", (upper + ".DLL").c_str(),
                     (std::string(ZRTEST_TESTBIN_DIR) + "/" + name + ".so").c_str());
    }
    ZrTestScriptClear();
  }
  void TearDown() override {
    ZrTestScriptClear();
    UnitSheet::TearDown();
  }
  void AddFilter(const char *name, const char *value) { host.SetProfile(kSection, name, value); }
  // ReadFilterList is not told how much room there is, so the vector starts at kMaxFilters entries
  // and is cut to the count returned. A failed read counts as 0.
  std::vector<WsiFilterEntry> List() {
    std::vector<WsiFilterEntry> list(kMaxFilters);
    list.resize(static_cast<size_t>(ReadFilterList(loader, kIdFilterSection, list.data())));
    return list;
  }
  std::vector<WORD> ReportIds() const {
    std::vector<WORD> ids;
    for (const zrtest::Report &r : host.Texts()) ids.push_back(r.id);
    return ids;
  }
  // GetModuleHandle neither loads the library nor adds a reference, so asking does not keep it
  // alive.
  static bool Loaded(const char *name) {
    return GetModuleHandle((std::string(ZRTEST_TESTBIN_DIR) + "/" + name + ".so").c_str()) != nullptr;
  }
  WsiLoader *loader = nullptr;
};

TEST_F(Loader, ProfileValuesBecomeEntries) {
  struct Case {
    const char *key, *value;
    const char *name, *library, *extension, *formats;
  } cases[] = {
      {"Text", "zrwtxt32.dll;TXT;Text", "Text", "zrwtxt32.dll", "TXT", "Text"},
      {"Skipped", "lib;;Text", "Skipped", "lib", "Text", ""},  // an empty field lets the next move up
      {"Alone", "lib", "Alone", "lib", "", ""},
      {"Empty", "", "Empty", "", "", ""},
      {"Long fields", "abcdefghijklmnopq.dll;EXTENSION;Text", "Long fields", "abcdefghijkl", "EXTE", "Text"},
      {"A name longer than the forty characters of its field", "l;x", "A name longer than the forty characters", "l",
       "x", ""},
  };
  // The long values show the limits: library has 13 bytes and keeps 12 characters, extension has 5
  // and keeps 4, name has 40 and keeps 39. The cut name still has its value because the profile is
  // asked with the whole key.
  for (const Case &c : cases) AddFilter(c.key, c.value);
  std::vector<WsiFilterEntry> list = List();
  ASSERT_EQ(list.size(), std::size(cases));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    EXPECT_STREQ(list[i].name, cases[i].name);
    EXPECT_STREQ(list[i].library, cases[i].library);
    EXPECT_STREQ(list[i].extension, cases[i].extension);
    EXPECT_STREQ(list[i].clipFormats, cases[i].formats);
  }
}

TEST_F(Loader, FiftyFiltersAreReadAndNoMoreThroughAGrowingKeyBuffer) {
  // With their NULs the sixty names take 2030 bytes, so the key buffer grows from 1000 through
  // 2000 to 3000 before it holds them.
  for (int i = 0; i < 60; ++i) {
    // Long names: the key list outgrows its first 1000 bytes.
    std::string key = "Filter number " + std::to_string(i) + " with a long name";
    AddFilter(key.c_str(), "lib.dll;x;Text");
  }
  std::vector<WsiFilterEntry> list = List();
  ASSERT_EQ(list.size(), 50u);
  EXPECT_STREQ(list[49].name, "Filter number 49 with a long name");
}

TEST_F(Loader, NoListIsReported) {
  char path[kLibraryPathMax] = "";
  EXPECT_EQ(FindFilterForFile(loader, kIdFilterSection, "/d/DATA.TXT", path), 2);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdNoFilters});
  // The profile has a filter now, but the key buffer cannot be allocated. That failure must not be
  // reported again as an empty list, so a single id is expected.
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1);
  AddFilter("Script", "wsiscr32.dll;TXT");
  host.Clear();
  EXPECT_EQ(FindFilterForFile(loader, kIdFilterSection, "/d/DATA.TXT", path), 2);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdLoaderNoGlobal});
}

TEST_F(Loader, ExactlyOneMatchingExtensionLoadsWithoutAQuestion) {
  AddFilter("Script", "wsiscr32.dll;TXT;Text");
  AddFilter("Comma", "wsiold32.dll;CSV;Csv");
  AddFilter("Nothing", "wsinul32.dll;???;Text");
  int dialogs = ZrTestDialogCount();
  char path[kLibraryPathMax] = "";
  // The lower-case txt meets TXT without regard to case, and the dot in some.folder does not count
  // because only the name after the last slash is examined.
  ASSERT_EQ(FindFilterForFile(loader, kIdFilterSection, "/some.folder/DATA.txt", path), 1);
  EXPECT_EQ(std::string(path), std::string(ZRTEST_TESTBIN_DIR) + "/wsiscr32.so");
  EXPECT_EQ(ZrTestDialogCount(), dialogs);
  EXPECT_TRUE(host.Texts().empty());
}

// One run of the filter-type dialog; lines holds the list box rows and then the file name shown,
// as ReadTypeList collects them.
struct TypeDialogCase {
  const char *file;
  std::vector<const char *> filters;  // name=value
  int choose;                         // list index; -1 cancels
  std::vector<std::string> lines;     // what the dialog lists
  int answer;
};

// Runs as a script step while the dialog is open, since its controls are gone once the loader call
// returns. 101 and 102 are the loader's kTypeList and kTypeFileName.
void ReadTypeList(HWND dialog, void *data) {
  auto *out = static_cast<std::vector<std::string> *>(data);
  HWND list = GetDlgItem(dialog, 101);
  LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char line[128];
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    out->push_back(line);
  }
  char name[64];
  GetDlgItemText(dialog, 102, name, sizeof name);
  out->push_back(std::string("file ") + name);
}

TEST_F(Loader, NoneOrSeveralMatchesAskTheUser) {
  const TypeDialogCase cases[] = {
      {"/d/DATA", {"Script=wsiscr32.dll;TXT"}, 0, {"Script (.TXT)", "file DATA"}, 1},
      {"/d/.TXT", {"Script=wsiscr32.dll;TXT"}, 0, {"Script (.TXT)", "file .TXT"}, 1},
      {"/d/x.dat", {"One=wsiold32.dll;DAT", "Two=wsiscr32.dll;dat"}, 1, {"One (.DAT)", "Two (.dat)", "file x.dat"}, 1},
      {"/d/x.csv",
       {"Script=wsiscr32.dll;TXT", "Any=wsiscr32.dll;???"},
       -1,
       {"Script (.TXT)", "Any (.\?\?\?)", "file x.csv"},
       2},
      // "???" never matches an extension, even "???".
      {"/d/x.???", {"Any=wsiscr32.dll;???"}, 0, {"Any (.\?\?\?)", "file x.???"}, 1},
  };
  for (const TypeDialogCase &c : cases) {
    SCOPED_TRACE(c.file);
    // A null key deletes the whole section, so no case sees the filters of the one before.
    WritePrivateProfileString(kSection, nullptr, nullptr, host.profile().c_str());
    for (const char *f : c.filters) {
      std::string s = f;
      AddFilter(s.substr(0, s.find('=')).c_str(), s.substr(s.find('=') + 1).c_str());
    }
    std::vector<std::string> lines;
    ZrTestScriptDialog("WSITYPEDLG");
    ZrTestScriptCall(ReadTypeList, &lines);
    if (c.choose >= 0) {
      // The row number is also the entry's index: in the x.dat case row 1 picks Two and so
      // wsiscr32, where row 0 would give wsiold32.
      ZrTestScriptSelect(101, c.choose);
      ZrTestScriptClick(IDOK);
    } else {
      ZrTestScriptClick(IDCANCEL);
    }
    int beeps = ZrTestBeepCount();
    char path[kLibraryPathMax] = "";
    EXPECT_EQ(FindFilterForFile(loader, kIdFilterSection, c.file, path), c.answer);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
    if (c.answer == 1) {
      EXPECT_EQ(std::string(path), std::string(ZRTEST_TESTBIN_DIR) + "/wsiscr32.so");
    }
  }
}

TEST_F(Loader, OkWithoutASelectionBeepsAndKeepsTheDialog) {
  AddFilter("Script", "wsiscr32.dll;TXT");
  ZrTestScriptDialog("WSITYPEDLG");
  // OK finds no selected row and leaves the dialog open, so the script can go on to double-click
  // row 0, which is accepted as OK would be.
  ZrTestScriptClick(IDOK);
  ZrTestScriptDoubleClick(101, 0);
  int beeps = ZrTestBeepCount();
  char path[kLibraryPathMax] = "";
  EXPECT_EQ(AskFilterType(loader, kIdFilterSection, "/d/x", path), 1);
  EXPECT_EQ(ZrTestBeepCount(), beeps + 2);  // the question's, then OK's
}

TEST_F(Loader, BindsTheFilterAndFreesItAgain) {
  WSI_TABLE table{};
  void *instance = LoadImportFilter(loader, ZRTEST_TESTBIN_DIR "/wsiscr32.so", &table);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(table.importFile, nullptr);
  EXPECT_EQ(loader->filterInstance, instance);
  // This handle has no reference of its own, so neither it nor the function taken from it may be
  // used after the unload.
  HMODULE module = GetModuleHandle(ZRTEST_TESTBIN_DIR "/wsiscr32.so");
  ASSERT_NE(module, nullptr);
  auto instances = reinterpret_cast<int (*)()>(GetProcAddress(module, "WsiScriptInstances"));
  ASSERT_NE(instances, nullptr);
  EXPECT_EQ(instances(), 1);
  UnloadImportFilter(loader, &table);
  EXPECT_FALSE(Loaded("wsiscr32"));
  EXPECT_EQ(loader->filterModule, nullptr);
}

TEST_F(Loader, EveryFailureIsReportedOnceAndLeavesNoLibrary) {
  struct Case {
    const char *library;
    UINT id;
  } cases[] = {
      {ZRTEST_TESTBIN_DIR "/missing32.so", kIdFilterNoLoad},
      {ZRTEST_TESTBIN_DIR "/wsinoi32.so", kIdFilterNoInfo},
      {ZRTEST_TESTBIN_DIR "/wsiold32.so", kIdFilterIncompatible},
      {ZRTEST_TESTBIN_DIR "/wsibig32.so", kIdFilterIncompatible},  // a table larger than the copy
      {ZRTEST_TESTBIN_DIR "/wsinul32.so", kIdFilterNoInstance},
  };
  // The cases follow the steps of LoadImportFilter: loading, the WSI_INFO export, its acceptance
  // and table size, then the instance. Each later failure has to free the library loaded before
  // it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.library);
    host.Clear();
    WSI_TABLE table{};
    EXPECT_EQ(LoadImportFilter(loader, c.library, &table), nullptr);
    EXPECT_EQ(ReportIds(), std::vector<WORD>{static_cast<WORD>(c.id)});
    EXPECT_EQ(GetModuleHandle(c.library), nullptr);
    EXPECT_EQ(loader->filterModule, nullptr);
  }
  host.Clear();
  // The extension matches, but ghost32.dll has no entry for the companion search, so the failure
  // comes after the match.
  AddFilter("Ghost", "ghost32.dll;GHO");
  char path[kLibraryPathMax] = "";
  EXPECT_EQ(FindFilterForFile(loader, kIdFilterSection, "/d/x.gho", path), 2);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdFilterNotFound});
}

TEST_F(Loader, ReportsNameTheLoader) {
  // Answering 1 in the first phase makes the loader call again with the text. Two reports
  // therefore leave four records: 0 and 1 for the first, 2 and 3 for the second.
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : 0; };
  // The host's final answer is 0 both times; the flags make the difference, as a failure stops and
  // a warning goes on.
  EXPECT_EQ(LoaderReport(loader, "wsiload", 42, kIdFilterNoLoad, nullptr, ZRMSG_FAILURE), 0);
  EXPECT_EQ(LoaderReport(loader, "wsiload", 43, kIdCommDlgError, "given", ZRMSG_WARNING), 1);
  ASSERT_EQ(host.reports.size(), 4u);
  const zrtest::Report &first = host.reports[0];
  EXPECT_EQ(first.component, ZR_COMP_WSILOADER);
  EXPECT_EQ(first.componentClass, ZR_CLASS_LOADER);
  const zrtest::Report &r = host.reports[1];
  EXPECT_EQ(r.flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  EXPECT_EQ(r.text, "Can't load Worksheet Import Filter DLL");
  EXPECT_EQ(r.sourceModule, "wsiload");
  EXPECT_EQ(r.line, 42);
  EXPECT_EQ(r.internalName, "UnitHost");
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(r.module), kKey);  // the host's key, not a module
  EXPECT_EQ(r.helpFile, "WSILOAD.HLP");
  EXPECT_EQ(host.reports[3].text, "given");
}

TEST_F(Loader, FilterStringBytes) {
  WsiFilterEntry list[3] = {{"Text", "t.dll", "TXT", ""}, {"CSV", "c.dll", "CSV", ""}, {"Sylk", "s.dll", "???", ""}};
  std::string s = BuildFilterString(list, 3);
  const char expected[] =
      "All Recognized Types\0*.TXT;*.CSV\0Text (*.TXT)\0*.TXT\0CSV (*.CSV)\0*.CSV\0All Types (*.*)\0*.*\0";
  // The length is passed because a string built from the bare literal would end at the first
  // embedded NUL.
  EXPECT_EQ(s, std::string(expected, sizeof expected));  // ends in two NULs with the string's own
  WsiFilterEntry none[1] = {{"Sylk", "s.dll", "???", ""}};
  const char onlyAll[] = "All Recognized Types\0All Types (*.*)\0*.*\0";
  EXPECT_EQ(BuildFilterString(none, 1), std::string(onlyAll, sizeof onlyAll));
}

TEST_F(Loader, OpenDialogAnswers) {
  zrtest::TempDir dir;
  dir.Write("one.txt", "x");
  dir.Write("two words.txt", "x");
  AddFilter("Script", "wsiscr32.dll;TXT");
  char buffer[512];
  memset(buffer, '?', sizeof buffer);  // so a missing terminator shows

  // Cancelled: 2 and no report.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(OpenOneDataFile(loader, nullptr, kIdFilterSection, "Open Data", buffer, sizeof buffer), 2);
  EXPECT_TRUE(host.Texts().empty());

  // A name typed without extension takes the first type's.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile((dir / "one").c_str());
  ASSERT_EQ(OpenOneDataFile(loader, nullptr, kIdFilterSection, "Open Data", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, (dir / "one.txt").c_str());

  // Several names, blanks in them, come NUL-separated.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(dir.path().c_str());  // into the folder first
  ZrTestScriptChooseFile("\"one.txt\" \"two words.txt\"");
  ASSERT_EQ(OpenManyDataFiles(loader, nullptr, kIdFilterSection, "Open Data", buffer, sizeof buffer), 1);
  // The 24 bytes are a NUL, 7 for one.txt, a NUL, 13 for two words.txt and the two closing NULs.
  std::string expected = dir.path() + std::string("\0one.txt\0two words.txt\0\0", 24);
  EXPECT_EQ(std::string(buffer, expected.size()), expected);

  // The dialog failing is reported with its code.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile((dir / "one.txt").c_str());
  // Four bytes cannot hold the path, so the dialog itself fails after the choice. The answer is 2
  // as for a cancel, but with a warning reported.
  char tiny[4];
  EXPECT_EQ(OpenOneDataFile(loader, nullptr, kIdFilterSection, "Open Data", tiny, sizeof tiny), 2);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Common Dialog Error: 3003");
  EXPECT_EQ(host.Texts()[0].flags, ZRMSG_WARNING | ZRMSG_TEXT);
}

TEST_F(Loader, HelpButtonOpensTheHelpFileWhenItIsFound) {
  AddFilter("Script", "wsiscr32.dll;TXT");
  char buffer[256];
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    zrtest::TempDir dir;
    if (present) host.SetWinIni("Zarnow Software", "WSILOAD.HLP", dir.Write("WSILOAD.HLP", "help").c_str());
    int helps = ZrTestHelpCount();
    ZrTestScriptDialog(nullptr);
    ZrTestScriptClick(1038);
    ZrTestScriptClick(IDCANCEL);
    // Help leaves the dialog open, so the script still has to cancel it and both rounds answer 2.
    EXPECT_EQ(OpenOneDataFile(loader, nullptr, kIdFilterSection, "Open Data", buffer, sizeof buffer), 2);
    EXPECT_EQ(ZrTestHelpCount(), helps + (present ? 1 : 0));
    // The folder goes away at the end of the round, so its path must not stay in the settings.
    host.SetWinIni("Zarnow Software", "WSILOAD.HLP", nullptr);
  }
}

}  // namespace
