// Saving: the SYLK and ASCII bytes, the numbers and texts as written, the
// extension rules, the Save As dialog and its options, and a save that
// never loses the old file.

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "commands/progress.h"
#include "documents/doccommands.h"
#include "documents/savefile.h"
#include "documents/sheetwrite.h"
#include "msgids.h"
#include "seams.h"
#include "tests/sheetwindow.h"
#include "tests/unit.h"
#include "win/comdlg.h"

namespace {

class StringSink : public ByteSink {
 public:
  bool Put(const char *bytes, size_t size) override {
    text.append(bytes, size);
    return true;
  }
  std::string text;
};

class Saving : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    ZrTestScriptClear();
  }
  void TearDown() override {
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 0);
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
    WksFailBackups(0);
    ZrTestScriptClear();
    UnitSheet::TearDown();
  }
  std::string Sylk() {
    StringSink sink;
    bool cancelled = true;
    EXPECT_TRUE(WriteSylk(doc, sink, &cancelled));
    EXPECT_FALSE(cancelled);
    return sink.text;
  }
  std::string Ascii(WORD options) {
    StringSink sink;
    EXPECT_TRUE(WriteAscii(doc, options, sink, nullptr));
    return sink.text;
  }
  // The files of a folder with their bytes.
  static std::map<std::string, std::string> Files(const std::string &folder) {
    std::map<std::string, std::string> files;
    DIR *d = opendir(folder.c_str());
    while (dirent *e = d ? readdir(d) : nullptr) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      std::string path = folder + "/" + name;
      stat(path.c_str(), &st);
      files[name] = S_ISDIR(st.st_mode) ? "<folder>" : zrtest::ReadFile(path);
    }
    if (d) closedir(d);
    return files;
  }
  std::string Profile() {
    char value[16] = "";
    GetPrivateProfileString("Worksheet", "DataFileType", "-", value, sizeof value, host.profile().c_str());
    return value;
  }
};

// The fixture of the independent readers' check.
void FillReadersFixture(Saving &s) {
  s.Column(0).format = 0x8002;
  s.Column(3).format = 0x4602;
  s.Column(1).width = 12;
  s.Set(0, 0, 1.5f);
  s.SetText(0, 1, "abc");
  s.Set(1, 0, 1234568.0f);
  s.SetText(1, 1, "a;b");
  s.Set(1, 3, 0.05f);
  s.SetText(2, 2, "He said \"hi\"");
  s.Set(2, 3, -1.234568e9f);
}

TEST_F(Saving, SylkBytes) {
  FillReadersFixture(*this);
  EXPECT_EQ(Sylk(),
            "ID;PWKS\r\n"
            "B;D0 0 2 3\r\n"
            "F;W1 1 9\r\n"
            "F;W2 2 12\r\n"
            "F;W3 4 9\r\n"
            "F;FF2G;C1\r\n"
            "F;FG7G;C2\r\n"
            "F;FG7G;C3\r\n"
            "F;K;FE2R;C4\r\n"
            "C;Y1;X1;K1.5\r\n"
            "C;X2;K\"abc\"\r\n"
            "C;Y2;X1;K1234568\r\n"
            "C;X2;K\"a;;b\"\r\n"
            "C;X4;K0.05\r\n"
            "C;Y3;X3;K\"He said \"hi\"\"\r\n"
            "C;X4;K-1.234568E+9\r\n"
            "E\r\n");
}

TEST_F(Saving, EmptySheets) {
  EXPECT_EQ(Sylk(), "ID;PWKS\r\nB;D0 0 0 0\r\nE\r\n");
  EXPECT_EQ(Ascii(9), "");
  EXPECT_EQ(Ascii(0), "");
}

TEST_F(Saving, SylkWidthsAndFormats) {
  Column(0).width = WKS_WIDTH_HIDDEN | 12;
  Column(0).format = 0x2007;
  Column(1).format = 0x1103;  // Percent, centre
  Column(2).format = 0x0A7F;  // Currency, right; digits beyond 9 are 9
  Set(0, 0, 1);
  Set(0, 2, 2);
  std::string s = Sylk();
  EXPECT_NE(s.find("F;W1 1 12\r\nF;W2 3 9\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("F;FG7G;C1\r\nF;F%3C;C2\r\nF;F$9R;C3\r\n"), std::string::npos) << s;
}

TEST_F(Saving, AsciiBytes) {
  struct Case {
    const char *what;
    std::vector<std::tuple<LONG, LONG, const char *>> cells;  // row, column, number text or "\"text"
    WORD options;
    std::string bytes;
  } cases[] = {
      {"data from C3, commas", {{2, 2, "5"}}, 9, "\r\n\r\n,,5\r\n"},
      {"A and D, commas", {{0, 0, "1"}, {0, 3, "2"}}, 1, "1,,,2\r\n"},
      {"A and D, spaces", {{0, 0, "1"}, {0, 3, "2"}}, 2, "1 2\r\n"},
      {"leading empty column, commas", {{0, 1, "1"}, {1, 2, "2"}}, 1, ",1\r\n,,2\r\n"},
      {"quotes doubled", {{0, 0, "\"a\"b"}, {0, 1, "\"c,d"}}, 9, "\"a\"\"b\",\"c,d\"\r\n"},
      {"texts raw", {{0, 0, "\"a\"b"}, {0, 1, "3"}}, 1, "a\"b,3\r\n"},
      {"an empty row between", {{0, 0, "1"}, {2, 0, "2"}}, 9, "1\r\n\r\n2\r\n"},
      {"numbers whatever the format", {{0, 4, "0.1"}}, 9, ",,,,0.1\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClearDoc(doc);
    Column(4).format = 0x8002;
    for (const auto &[row, column, value] : c.cells) {
      if (value[0] == '"')
        SetText(row, column, value + 1);
      else
        Set(row, column, strtof(value, nullptr));
    }
    EXPECT_EQ(Ascii(c.options), c.bytes);
  }
}

TEST_F(Saving, NumbersReadBackAsTheStoredFloats) {
  struct Case {
    float value;
    const char *text;
  } cases[] = {
      {16777215.0f, "16777215"},
      {3.14159265f, "3.1415927"},
      {0.05f, "0.05"},
      {1e-8f, "1E-8"},
      {1234568.0f, "1234568"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {1.0f / 3, "0.33333334"},
      {3.4028235e38f, "3.4028235E+38"},
      {1.17549435e-38f, "1.1754944E-38"},
  };
  for (const Case &c : cases) {
    std::string text = SheetNumberText(c.value);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(strtof(text.c_str(), nullptr), c.value) << text;
  }
}

TEST_F(Saving, TextsAreEscapedInSylk) {
  struct Case {
    const char *text, *escaped;
  } cases[] = {
      {"a;b", "a;;b"},    {"x\r\ny", "x\x1B =\x1B :y"}, {"E\nC;X1", "E\x1B :C;;X1"},
      {"\x1B", "\x1B!;"}, {"\"q\"", "\"q\""},
  };
  for (const Case &c : cases) EXPECT_EQ(SylkEscape(c.text), c.escaped) << c.text;
  std::string long_(1000, 'x');  // no fixed buffer cuts a text
  SetText(0, 0, long_.c_str());
  EXPECT_NE(Sylk().find("K\"" + long_ + "\"\r\n"), std::string::npos);
}

TEST_F(Saving, ExtensionRules) {
  struct Case {
    const char *path, *extension;
    int mode;
    const char *result;
  } cases[] = {
      {"DATA", ".slk", 0, "DATA.slk"},
      {"/d/DATA.SLK", ".slk", 0, "/d/DATA.SLK"},
      {"/d/run.2023.slk", ".bak", 1, "/d/run.2023.bak"},
      {"/a.b/c", ".dat", 0, "/a.b/c.dat"},
      {"/a.b/c", ".dat", 1, "/a.b/c.dat"},
      {"/d/.profile", ".dat", 1, "/d/.profile.dat"},
      {"/D/X.CSV", ".dat", 1, "/D/X.dat"},
      {"Sheet3", ".dat", 0, "Sheet3.dat"},
  };
  for (const Case &c : cases) EXPECT_EQ(ReplaceExtension(c.path, c.extension, c.mode), c.result) << c.path;
}

TEST_F(Saving, SaveOfASylkDocumentWithoutExtensionWritesTheDefaultOne) {
  zrtest::TempDir dir;
  Set(0, 0, 1);
  doc->fileType = 'B';
  snprintf(doc->path, sizeof doc->path, "%s", (dir / "DATA").c_str());
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 1);
  EXPECT_EQ(zrtest::ReadFile(dir / "DATA.slk"), Sylk());
  EXPECT_EQ(std::string(doc->path), dir / "DATA.slk");
  EXPECT_FALSE(Modified());
  EXPECT_EQ(Profile(), "66");
  EXPECT_EQ(ZrTestDialogCount(), 0);
}

TEST_F(Saving, OtherTypesAlwaysAskAndCancelWritesNothing) {
  zrtest::TempDir dir;
  Set(0, 0, 1);
  for (DWORD type : {DWORD{'E'}, DWORD{0}, DWORD{'C'}}) {
    doc->fileType = type;
    snprintf(doc->path, sizeof doc->path, "%s", (dir / "x.dat").c_str());
    int dialogs = ZrTestDialogCount();
    ZrTestScriptDialog(nullptr);
    ZrTestScriptClick(IDCANCEL);
    EXPECT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 0);
    EXPECT_EQ(ZrTestDialogCount(), dialogs + 1);
  }
  EXPECT_TRUE(Files(dir.path()).empty());
}

struct HookView {
  std::string name;
  BOOL optionsEnabled = -1;
};

void ViewHook(HWND dialog, void *data) {
  auto *view = static_cast<HookView *>(data);
  char name[256];
  GetDlgItemText(dialog, 1152, name, sizeof name);
  view->name = name;
  view->optionsEnabled = IsWindowEnabled(GetDlgItem(dialog, 127));
}

TEST_F(Saving, SaveAsTakesTheTypeAndOptionsOfTheDialog) {
  zrtest::TempDir dir;
  Set(0, 0, 1);
  SetText(0, 2, "t");
  snprintf(doc->path, sizeof doc->path, "%s", (dir / "in.csv").c_str());
  doc->fileType = 'A';
  doc->instance->saveOptions = 0xF009;  // comma, quote; bits 4-15 pass through
  HookView ascii, sylk;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptCall(ViewHook, &ascii);
  ZrTestScriptSelect(1136, 1);
  ZrTestScriptCall(ViewHook, &sylk);
  ZrTestScriptSelect(1136, 0);
  ZrTestScriptClick(128);  // space
  ZrTestScriptCheck(129, BST_UNCHECKED);
  ZrTestScriptSelect(1136, 1);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10125, nullptr), 1);
  EXPECT_EQ(ascii.name, "in.dat");
  EXPECT_TRUE(ascii.optionsEnabled);
  EXPECT_EQ(sylk.name, "in.slk");
  EXPECT_FALSE(sylk.optionsEnabled);
  EXPECT_EQ(std::string(doc->path), dir / "in.slk");
  EXPECT_EQ(doc->fileType, DWORD{'B'});
  EXPECT_EQ(doc->instance->saveOptions, 0xF002);
  EXPECT_EQ(zrtest::ReadFile(dir / "in.slk"), Sylk());
  // The type chosen is the default of new saves now.
  EXPECT_EQ(Profile(), "66");

  // ASCII with spaces, as chosen before.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptSelect(1136, 0);
  ZrTestScriptClick(IDOK);
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10125, nullptr), 1);
  EXPECT_EQ(zrtest::ReadFile(dir / "in.dat"), "1 t\r\n");
  EXPECT_EQ(doc->fileType, DWORD{'A'});
}

TEST_F(Saving, TheBackupKeepsTheOldBytes) {
  zrtest::TempDir dir;
  std::string path = dir.Write("x.dat", "old\r\n");
  dir.Write("x.bak", "older\r\n");
  Set(0, 0, 1);
  doc->fileType = 'A';
  snprintf(doc->path, sizeof doc->path, "%s", path.c_str());
  doc->instance->saveOptions = 9 | kSaveBackup;
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 1);
  EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"x.dat", "1\r\n"}, {"x.bak", "old\r\n"}}));
  // A file whose backup would be itself is not backed up.
  std::string bak = dir / "x.bak";
  snprintf(doc->path, sizeof doc->path, "%s", bak.c_str());
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 1);
  EXPECT_EQ(Files(dir.path()), (std::map<std::string, std::string>{{"x.dat", "1\r\n"}, {"x.bak", "1\r\n"}}));
}

// Saved through a symbolic link, the link stays and the file it names gets
// the new bytes; the backup beside the link is a file of the old bytes.
TEST_F(Saving, TheBackupOfALinkIsTheFileItNamed) {
  zrtest::TempDir dir;
  std::string target = dir.Write("real/x.dat", "old\r\n");
  std::string link = dir / "link.dat";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  Set(0, 0, 1);
  doc->fileType = 'A';
  snprintf(doc->path, sizeof doc->path, "%s", link.c_str());
  doc->instance->saveOptions = 9 | kSaveBackup;
  ASSERT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 1);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(zrtest::ReadFile(target), "1\r\n");
  ASSERT_EQ(lstat((dir / "link.bak").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the backup is a file, not a second name of the link";
  EXPECT_EQ(zrtest::ReadFile(dir / "link.bak"), "old\r\n");
}

// Posted before the save: when the writer pumps, the user presses Cancel.
LRESULT CALLBACK CancelProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == (WM_USER + 100)) {
    auto *instance = reinterpret_cast<WksInstance *>(lParam);
    if (instance->statusDialog) ZrTestClick(GetDlgItem(instance->statusDialog, IDCANCEL));
    return 0;
  }
  return DefWindowProc(w, message, wParam, lParam);
}

TEST_F(Saving, AFailedSaveLeavesTheOldFileAndBackupAsTheyWere) {
  // Enough rows for the status dialog and several chunks of bytes.
  for (LONG r = 0; r < 20000; ++r) Set(r, 0, static_cast<float>(r) + 0.5f);
  WNDCLASS wc{};
  wc.lpfnWndProc = CancelProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "WksCancelUser";
  RegisterClass(&wc);
  HWND user = CreateWindow("WksCancelUser", "", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  struct Case {
    const char *what;
    std::function<void(zrtest::TempDir &)> arrange;
    std::vector<WORD> reports;
  } cases[] = {
      {"a write fails at its third chunk",
       [](zrtest::TempDir &) { ZrTestFailCalls(ZRTEST_FAIL_WRITE, 2, 1); },
       {kIdWriteFailed}},
      {"the file does not open", [](zrtest::TempDir &) { ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 1); }, {kIdUnableToOpen}},
      {"the backup fails", [](zrtest::TempDir &) { WksFailBackups(1); }, {kIdBackupRename}},
      {"the old backup is a folder", [](zrtest::TempDir &d) { mkdir((d / "x.bak").c_str(), 0755); }, {kIdBackupDelete}},
      {"the user cancels",
       [&](zrtest::TempDir &) { PostMessage(user, (WM_USER + 100), 0, reinterpret_cast<LPARAM>(doc->instance)); },
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zrtest::TempDir dir;
    std::string path = dir.Write("x.dat", "old\r\n");
    dir.Write("keep.bak", "unrelated");
    c.arrange(dir);
    if (!Files(dir.path()).count("x.bak")) dir.Write("x.bak", "older\r\n");
    auto before = Files(dir.path());
    doc->fileType = 'A';
    snprintf(doc->path, sizeof doc->path, "%s", path.c_str());
    doc->flags |= kDocModified;
    doc->instance->saveOptions = 9 | kSaveBackup;
    host.Clear();
    EXPECT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 0);
    EXPECT_EQ(Files(dir.path()), before);  // no partial or temporary file either
    EXPECT_EQ(std::string(doc->path), path);
    EXPECT_EQ(doc->fileType, DWORD{'A'});
    EXPECT_TRUE(Modified());
    std::vector<WORD> ids;
    for (const zrtest::Report &r : host.Texts()) ids.push_back(r.id);
    EXPECT_EQ(ids, c.reports);
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 0);
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
    WksFailBackups(0);
  }
  DestroyWindow(user);
}

// One failed call of the system during a save with its backup.
struct Fault {
  int platformKind = 0;              // a ZRTEST_FAIL_ kind of the safe writer, or 0
  SaveCall call = SaveCall::kCount;  // else one of the save's own calls
  int skip = 0;
  int error = EIO;  // the save's own calls
};

void Arm(const Fault &f) {
  if (f.platformKind != 0)
    ZrTestFailCalls(f.platformKind, f.skip, 1);
  else
    WksFailSaveCall(f.call, f.skip, f.error);
}

void Disarm() {
  for (int kind : {ZRTEST_FAIL_OPEN, ZRTEST_FAIL_WRITE, ZRTEST_FAIL_CLOSE, ZRTEST_FAIL_RENAME})
    ZrTestFailCalls(kind, 0, 0);
  for (SaveCall c : {SaveCall::kLink, SaveCall::kCopyWrite, SaveCall::kCopyClose, SaveCall::kRename, SaveCall::kUnlink})
    WksFailSaveCall(c, 0, 0);
}

const char kOldBytes[] = "old\r\n", kOlderBytes[] = "older\r\n", kNewBytes[] = "1\r\n";

// A save of x.dat, with its backup, over the old x.dat and an older
// x.bak with the faults armed: the answer and the reports, after a check
// that nothing is lost whatever failed. The old bytes keep a name (the
// file, its backup, or a name a report gives), the new bytes are the
// file's or nowhere, the older backup stays unless the backup took its
// place, no name is left that no report gives, and the answer is 1 only
// when the file and its backup are both in place, else a report says why.
class SaveWithFaults {
 public:
  SaveWithFaults(Saving &s, const std::vector<Fault> &faults) {
    path = dir.Write("x.dat", kOldBytes);
    dir.Write("x.bak", kOlderBytes);
    dir.Write("keep.bak", "unrelated");
    s.host.Clear();
    for (const Fault &f : faults) Arm(f);
    result = WriteDataFile(nullptr, s.doc, 'A', 9, path, true);
    for (int c = 0; c < static_cast<int>(SaveCall::kCount); ++c)
      ownCalls[c] = WksSaveCallCount(static_cast<SaveCall>(c));
    Disarm();
    for (const zrtest::Report &r : s.host.Texts()) {
      ids.push_back(r.id);
      said += r.text + "\n";
    }
    files = Saving::Files(dir.path());
  }
  void CheckNothingLost() const {
    auto at = [&](const char *name) { return files.count(name) ? files.at(name) : std::string("<none>"); };
    bool oldNamed = false;
    for (const auto &[name, bytes] : files) {
      const bool given = said.find(dir / name) != std::string::npos;
      if (name != "x.dat" && name != "x.bak" && name != "keep.bak") {
        EXPECT_TRUE(given) << name << " is left, and no report gives it: " << said;
      }
      if (bytes == kOldBytes && (name == "x.dat" || name == "x.bak" || given)) oldNamed = true;
      if (bytes == kNewBytes) {
        EXPECT_EQ(name, "x.dat") << "the new bytes under another name";
      }
    }
    EXPECT_TRUE(oldNamed) << "the old bytes lost: " << said;
    if (at("x.bak") != kOldBytes) {
      EXPECT_EQ(at("x.bak"), kOlderBytes) << "the older backup lost";
    }
    EXPECT_EQ(at("keep.bak"), "unrelated");
    const bool done = at("x.dat") == kNewBytes && at("x.bak") == kOldBytes && files.size() == 3;
    EXPECT_EQ(result == 1, done) << "the answer " << result << " does not say what was done: " << said;
    if (result == 1) {
      EXPECT_EQ(said, "");
    }
    if (result != 1) {
      EXPECT_FALSE(ids.empty()) << "a failure without a report";
    }
    if (result == 0) {
      EXPECT_EQ(at("x.dat"), kOldBytes) << "not written, but the file was replaced";
    }
  }
  zrtest::TempDir dir;
  std::string path, said;
  int result = -1;
  std::vector<WORD> ids;
  std::map<std::string, std::string> files;
  int ownCalls[static_cast<int>(SaveCall::kCount)] = {};  // the save's own calls of each kind
};

// Every call of the system that a save with its backup makes fails in turn
// (each the first time, and each later call of its kind too).
TEST_F(Saving, AFaultAtEachCallOfASaveLosesNothing) {
  Set(0, 0, 1);
  doc->fileType = 'A';
  // How many calls of each kind a save makes: the safe writer's, and the
  // save's own, also where no link can be made and the old file is copied.
  struct Kind {
    const char *what;
    int platformKind;
    SaveCall call;
    std::vector<Fault> with;  // the faults that lead there
  };
  const Fault noLinks{0, SaveCall::kLink, 0, EPERM}, commitFails{ZRTEST_FAIL_RENAME, SaveCall::kCount, 0};
  const Kind kinds[] = {
      {"the safe writer's create", ZRTEST_FAIL_OPEN, SaveCall::kCount, {}},
      {"a write or the flush", ZRTEST_FAIL_WRITE, SaveCall::kCount, {}},
      {"the close", ZRTEST_FAIL_CLOSE, SaveCall::kCount, {}},
      {"the commit's rename", ZRTEST_FAIL_RENAME, SaveCall::kCount, {}},
      {"the link", 0, SaveCall::kLink, {}},
      {"the rename to the backup", 0, SaveCall::kRename, {}},
      {"the rename to the backup of a copy", 0, SaveCall::kRename, {noLinks}},
      {"a write of the copy", 0, SaveCall::kCopyWrite, {noLinks}},
      {"the close of the copy", 0, SaveCall::kCopyClose, {noLinks}},
      {"the removal of the second name", 0, SaveCall::kUnlink, {commitFails}},
      {"the removal of the copy", 0, SaveCall::kUnlink, {noLinks, commitFails}},
  };
  int faults = 0;
  for (const Kind &k : kinds) {
    int calls;
    {
      const int before = k.platformKind ? ZrTestCallCount(k.platformKind) : 0;
      SaveWithFaults counted(*this, k.with);
      calls = k.platformKind ? ZrTestCallCount(k.platformKind) - before : counted.ownCalls[static_cast<int>(k.call)];
    }
    ASSERT_GT(calls, 0) << k.what << ": no such call";
    for (int skip = 0; skip < calls; ++skip) {
      for (int error : {EIO, ENOSPC}) {
        if (k.platformKind && error != EIO) continue;  // the platform's seams choose their own
        SCOPED_TRACE(std::string(k.what) + ", call " + std::to_string(skip + 1) + " of " + std::to_string(calls) +
                     ", " + strerror(error));
        std::vector<Fault> armed = k.with;
        armed.push_back(Fault{k.platformKind, k.call, skip, error});
        SaveWithFaults s(*this, armed);
        s.CheckNothingLost();
        ++faults;
      }
    }
  }
  EXPECT_GE(faults, 11);
}

// What each fault does, and what the report says: the cause in the
// system's words, and where the old bytes are.
TEST_F(Saving, AFaultInASaveIsReportedWithItsCauseAndWhereTheOldBytesAre) {
  Set(0, 0, 1);
  doc->fileType = 'A';
  const Fault noLinks{0, SaveCall::kLink, 0, EPERM};
  struct Case {
    const char *what;
    std::vector<Fault> faults;
    int result;
    std::vector<WORD> ids;
    std::map<std::string, std::string> files;  // but keep.bak; "STAGED" for the old file's second name
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"the rename to the backup fails",
       {{0, SaveCall::kRename, 0, ENOSPC}},
       kWrittenWithoutBackup,
       {kIdBackupRename},
       {{"x.dat", kNewBytes}, {"x.bak", kOlderBytes}, {"STAGED", kOldBytes}},
       {"x.dat: No space left on device", "is written, and the file it replaced is kept as "}},
      {"no hard links: the backup is a copy", {noLinks}, 1, {}, {{"x.dat", kNewBytes}, {"x.bak", kOldBytes}}, {}},
      {"the link fails as on a full disk, and the copy is made",
       {{0, SaveCall::kLink, 0, ENOSPC}},
       1,
       {},
       {{"x.dat", kNewBytes}, {"x.bak", kOldBytes}},
       {}},
      {"the copy cannot be written",
       {noLinks, {0, SaveCall::kCopyWrite, 0, ENOSPC}},
       0,
       {kIdBackupRename},
       {{"x.dat", kOldBytes}, {"x.bak", kOlderBytes}},
       {"x.dat: No space left on device; ", "x.dat is as it was"}},
      {"the commit fails",
       {{ZRTEST_FAIL_RENAME, SaveCall::kCount, 0}},
       0,
       {kIdWriteFailed},
       {{"x.dat", kOldBytes}, {"x.bak", kOlderBytes}},
       {"x.dat: Input/output error"}},
      {"the commit fails, and so does the removal of the second name",
       {{ZRTEST_FAIL_CLOSE, SaveCall::kCount, 0}, {0, SaveCall::kUnlink, 0, EIO}},
       0,
       {kIdWriteFailed},
       {{"x.dat", kOldBytes}, {"x.bak", kOlderBytes}, {"STAGED", kOldBytes}},
       {"x.dat: Input/output error; a second name of the old file stays: "}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SaveWithFaults s(*this, c.faults);
    s.CheckNothingLost();
    EXPECT_EQ(s.result, c.result);
    EXPECT_EQ(s.ids, c.ids);
    std::map<std::string, std::string> files = s.files;
    files.erase("keep.bak");
    for (auto it = files.begin(); it != files.end();)
      if (it->first.rfind("x.bak.~", 0) == 0) {
        EXPECT_NE(s.said.find(s.dir / it->first), std::string::npos) << s.said;
        files["STAGED"] = it->second;
        it = files.erase(it);
      } else {
        ++it;
      }
    EXPECT_EQ(files, c.files);
    for (const std::string &words : c.says) EXPECT_NE(s.said.find(words), std::string::npos) << words << ": " << s.said;
  }
}

// The save as the command makes it: a file written whose backup could not
// be made is the document's file, and the save answers that it failed.
TEST_F(Saving, ASaveWhoseBackupCannotBeMadeFailsAndTheFileIsTheDocuments) {
  zrtest::TempDir dir;
  const std::string path = dir.Write("x.dat", kOldBytes);
  Set(0, 0, 1);
  doc->fileType = 'A';
  snprintf(doc->path, sizeof doc->path, "%s", path.c_str());
  doc->flags |= kDocModified;
  doc->instance->saveOptions = 9 | kSaveBackup;
  WksFailSaveCall(SaveCall::kRename, 0, ENOSPC);
  EXPECT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 0);
  WksFailSaveCall(SaveCall::kRename, 0, 0);
  EXPECT_EQ(zrtest::ReadFile(path), kNewBytes);
  EXPECT_FALSE(Modified()) << "the file written is the document's";
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].id, kIdBackupRename);
}

TEST_F(Saving, ForeignFilesAreSavedOnlyWhenTheUserAgrees) {
  zrtest::TempDir dir;
  Set(0, 0, 1);
  doc->fileType = 'B';
  doc->flags |= kDocFromOtherApp;
  snprintf(doc->path, sizeof doc->path, "%s", (dir / "f.slk").c_str());
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : ZRMSG_NO; };
  EXPECT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 0);
  EXPECT_TRUE(doc->flags & kDocFromOtherApp);
  EXPECT_TRUE(Files(dir.path()).empty());
  host.answer = nullptr;
  EXPECT_EQ(SaveDataFile(nullptr, doc, 10124, nullptr), 1);
  EXPECT_FALSE(doc->flags & kDocFromOtherApp);
  ASSERT_FALSE(host.Texts().empty());
  EXPECT_EQ(host.Texts()[0].id, kIdForeignFile);
}

// Around the Save As dialog the host hears WM_USER+3007 at the frame of the
// document's instance: the dialog's id before it opens, 0 once it has
// closed and before anything is written; a save that asks nothing sends
// neither.
class SavingInAWindow : public SheetWindow {
 public:
  struct HelpNotice {
    WPARAM id;
    int dialogsRun;  // ZrTestDialogCount() when it came
    bool written;    // the file was there
    bool operator==(const HelpNotice &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const HelpNotice &n) {
      return os << "(" << n.id << " after " << n.dialogsRun << " dialogs" << (n.written ? ", written" : "") << ")";
    }
  };
  static std::vector<HelpNotice> &HelpNotices() {
    static std::vector<HelpNotice> notices;
    return notices;
  }
  static std::string &Target() {
    static std::string target;
    return target;
  }
  static WNDPROC &FrameDefault() {
    static WNDPROC proc = nullptr;
    return proc;
  }
  static LRESULT CALLBACK HearingFrame(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WKSM_HELPCONTEXT) {
      struct stat st;
      HelpNotices().push_back({wParam, ZrTestDialogCount(), stat(Target().c_str(), &st) == 0});
    }
    return CallWindowProc(FrameDefault(), w, message, wParam, lParam);
  }
  void SetUp() override {
    SheetWindow::SetUp();
    FrameDefault() =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HearingFrame)));
    HelpNotices().clear();
  }
};

TEST_F(SavingInAWindow, TheHostHearsOfTheSaveAsDialog) {
  struct Case {
    const char *what;
    UINT command;
    DWORD fileType;
    int button;  // that closes the dialog; 0 for no dialog
    int result;
  } cases[] = {
      {"Save As, OK", kCmdSaveAs, 'A', IDOK, 1},
      {"Save As, Cancel", kCmdSaveAs, 'A', IDCANCEL, 0},
      {"Save of a document of another type, OK", kCmdSave, 'E', IDOK, 1},
      {"Save of an ASCII document", kCmdSave, 'A', 0, 1},
  };
  Set(0, 0, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zrtest::TempDir dir;
    Target() = dir / "in.dat";
    snprintf(doc->path, sizeof doc->path, "%s", Target().c_str());
    doc->fileType = c.fileType;
    doc->instance->saveOptions = 0x0002;  // commas, no backup
    HelpNotices().clear();
    ZrTestScriptClear();
    if (c.button) {
      ZrTestScriptDialog(nullptr);
      ZrTestScriptClick(c.button);
    }
    const int before = ZrTestDialogCount();
    EXPECT_EQ(SaveDataFile(frame, doc, c.command, nullptr), c.result);
    std::vector<HelpNotice> expected;
    if (c.button) expected = {{10171, before, false}, {0, before + 1, false}};
    EXPECT_EQ(HelpNotices(), expected);
    struct stat st;
    EXPECT_EQ(stat(Target().c_str(), &st) == 0, c.result == 1);
  }
}

}  // namespace
