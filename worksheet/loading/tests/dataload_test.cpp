// Loading data files through the import filters, with the library loaded by
// name: the real comma-separated and text filters on small fixtures, and
// the scripted test filter for the records no real filter sends.

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/wkshost.h"
#include "win/test.h"

namespace {

const char kFilters[] = "ZR Worksheet Import Filters";

class Loading : public ::testing::Test {
 public:
  void SetUp() override {
    ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
    ZrTestScriptClear();
    host_.SetWinIni("Zarnow Software", "WSISCR32.DLL", ZRTEST_TESTBIN_DIR "/wsiscr32.so");
    host_.SetProfile(kFilters, "Script", "WSISCR32.DLL;SCR;Text");
    host_.SetProfile(kFilters, "ASCII Data", "ZRWTXT32.DLL;TXT;Text");
    host_.SetProfile(kFilters, "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv");
    frame_ = std::make_unique<HostFrame>();
    ws_ = std::make_unique<Worksheet>(host_, 1, "ZRWKS32.DLL", frame_->frame, frame_->client);
    ASSERT_TRUE(ws_->opened);
    t = &ws_->table;
    host_.Clear();
  }
  void TearDown() override {
    ZrTestScriptClear();
    ws_.reset();
    frame_.reset();
  }
  HWKS Load(const std::string &path, UINT flags = 0) { return t->wksLoadFile(1, frame_->frame, path.c_str(), flags); }
  int Locks(HWKS doc) {
    int n = t->wksLock(doc);
    if (n < 0) return -1;
    t->wksUnlock(doc);
    return n - 1;
  }
  // "n:1.5", "t:abc", "e" (empty) or "x" (the call failed).
  std::string Cell(HWKS doc, LONG row, LONG column) {
    char buffer[512] = "";
    int kind = t->wksGetCell(doc, row, column, buffer, sizeof buffer);
    if (kind == WKS_NUMBER) {
      float f;
      memcpy(&f, buffer, sizeof f);
      char text[32];
      snprintf(text, sizeof text, "n:%.9g", f);
      return text;
    }
    if (kind == WKS_TEXT) return std::string("t:") + buffer;
    return kind == WKS_EMPTY ? "e" : "x";
  }
  std::string Path(HWKS doc) {
    char buffer[300] = "";
    t->wksGetFileName(doc, buffer, sizeof buffer);
    return buffer;
  }
  std::vector<WORD> ReportIds() const {
    std::vector<WORD> ids;
    for (const zrtest::Report &r : host_.Texts()) ids.push_back(r.id);
    return ids;
  }
  std::string ProfileType() {
    char value[16] = "";
    GetPrivateProfileString("Worksheet", "DataFileType", "-", value, sizeof value, host_.profile().c_str());
    return value;
  }
  // The document of a fresh window, shown in the frame.
  HWND Window(HWKS doc) { return t->wksCreateWindow(doc, nullptr, 0); }

  zrtest::RecordingHost host_;
  zrtest::TempDir dir_;
  std::unique_ptr<HostFrame> frame_;
  std::unique_ptr<Worksheet> ws_;
  WKS_TABLE *t = nullptr;
};

TEST_F(Loading, RealFiltersFillADocumentWithOneLockAndItsFullPath) {
  struct Case {
    const char *name, *bytes;
    std::vector<std::pair<std::pair<LONG, LONG>, std::string>> cells;
    const char *type;
  } cases[] = {
      {"data.csv",
       "1,2.5\r\n\"a,b\",-3e2\r\n",
       {{{0, 0}, "n:1"}, {{0, 1}, "n:2.5"}, {{1, 0}, "t:a,b"}, {{1, 1}, "n:-300"}},
       "65"},
      {"data.txt", "1\t2\n3\t4\n", {{{0, 0}, "n:1"}, {{0, 1}, "n:2"}, {{1, 1}, "n:4"}}, "69"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WritePrivateProfileString("Worksheet", "DataFileType", nullptr, host_.profile().c_str());
    std::string path = dir_.Write(c.name, c.bytes);
    HWKS doc = Load(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Locks(doc), 1);
    EXPECT_EQ(Path(doc), path);
    EXPECT_EQ(t->wksIsDirty(doc), 0);
    for (const auto &[at, value] : c.cells) EXPECT_EQ(Cell(doc, at.first, at.second), value);
    EXPECT_EQ(ProfileType(), c.type);
    t->wksDestroy(doc);
  }
  // A relative name is expanded; the letters stay as they are.
  std::string path = dir_.Write("Sub/Mixed.CSV", "7\n");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  HWKS doc = Load("./Sub/../Sub/Mixed.CSV");
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Path(doc), path);
}

// Through the real filters: numbers beyond the cells' 32-bit floats (also
// one beyond the doubles, which the filter sends as an infinity) are the
// text "OVERFLOW", reported once for the file after the filter's own
// warnings; a number field cut to its first 79 characters is their text;
// the text of a field ends at a zero byte; cells past IV are dropped and
// the clipping reported.
TEST_F(Loading, RealFiltersNumbersBeyondTheCellsAndCutFieldsAreReported) {
  const std::string cut = "1" + std::string(400, '0') + "e-400";
  for (const char *name : {"odd.csv", "odd.txt"}) {
    SCOPED_TRACE(name);
    const std::string d = strstr(name, "csv") ? "," : "\t";
    std::string wide;
    for (int column = 0; column < 300; ++column) wide += (column ? d : "") + std::to_string(column);
    const std::string bytes = "1e999999999" + d + "-1e999999999" + d + "1e39" + d + "3e38" + d + cut + "\n" + "a" + d +
                              std::string("b\0c", 3) + "\n" + wide + "\n";
    host_.Clear();
    HWKS doc = Load(dir_.Write(name, bytes));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Cell(doc, 0, 0), "t:OVERFLOW");
    EXPECT_EQ(Cell(doc, 0, 1), "t:OVERFLOW");
    EXPECT_EQ(Cell(doc, 0, 2), "t:OVERFLOW");
    EXPECT_EQ(Cell(doc, 0, 3), "n:3.00000001e+38");
    EXPECT_EQ(Cell(doc, 0, 4), "t:" + cut.substr(0, 79));
    EXPECT_EQ(Cell(doc, 1, 1), "t:b");
    EXPECT_EQ(Cell(doc, 2, 255), "n:255");
    // The filter's warnings (after its version, the information of its
    // loading), then the worksheet's reports.
    std::vector<WORD> ids = ReportIds();
    std::erase(ids, WORD{0});
    EXPECT_EQ(ids, (std::vector<WORD>{13909, 13909, 10017, 10016}));
    t->wksDestroy(doc);
  }
}

TEST_F(Loading, RecordsBecomeCells) {
  std::string script =
      "begin 1\n"
      "num 0 0 1.5\n"
      "num 0 1 nan\n"
      "num 0 2 1e39\n"
      "num 0 3 -3.4028234663852886e38\n"
      "text 1 0 hello; world\n"
      "long 1 1 y 400\n"
      "num 2 0 5\n"
      "empty 2 0\n"
      "end\n";
  HWKS doc = Load(dir_.Write("a.scr", script));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Cell(doc, 0, 0), "n:1.5");
  EXPECT_EQ(Cell(doc, 0, 1), "t:OVERFLOW");
  EXPECT_EQ(Cell(doc, 0, 2), "t:OVERFLOW");
  EXPECT_EQ(Cell(doc, 0, 3), "n:-3.40282347e+38");
  EXPECT_EQ(Cell(doc, 1, 0), "t:hello; world");
  EXPECT_EQ(Cell(doc, 1, 1), "t:" + std::string(299, 'y'));
  EXPECT_EQ(Cell(doc, 2, 0), "e");
  EXPECT_EQ(ReportIds(), std::vector<WORD>{10016});  // once for the file
}

TEST_F(Loading, TheFirstImportGivesTheDocumentItsType) {
  struct Case {
    int code;
    const char *profile;  // "-" when nothing is written
  } cases[] = {{1, "65"}, {2, "69"}, {3, "66"}, {4, "66"}, {5, "67"}, {6, "67"}, {7, "68"}, {9, "68"}, {99, "-"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    WritePrivateProfileString("Worksheet", "DataFileType", nullptr, host_.profile().c_str());
    HWKS doc = Load(dir_.Write("t.scr", "begin " + std::to_string(c.code) + "\nnum 0 0 1\nend\n"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ProfileType(), c.profile);
    t->wksDestroy(doc);
  }
}

TEST_F(Loading, CellsBeyondTheSheetAreDroppedAndReported) {
  std::string script =
      "begin 1\n"
      "num 1073741823 0 1\n"
      "num 1073741824 0 2\n"
      "num 2147483647 0 3\n"
      "num 0 255 4\n"
      "num 0 256 5\n"
      "end\n";
  HWKS doc = Load(dir_.Write("c.scr", script));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Cell(doc, WKS_LASTROW, 0), "n:1");  // never overwritten by a later row
  EXPECT_EQ(Cell(doc, 0, 255), "n:4");
  EXPECT_EQ(ReportIds(), std::vector<WORD>{10017});
}

TEST_F(Loading, FailedReadsLeaveNoDocument) {
  struct Case {
    const char *what;
    std::string path;
    std::vector<WORD> reports;
  } cases[] = {
      {"missing", dir_ / "missing.scr", {10008}},
      {"cancelled", dir_.Write("x.scr", "begin 1\nnum 0 0 1\nresult 3\n"), {}},
      {"a cell the store refuses", dir_.Write("y.scr", "begin 1\nnum -5 0 1\nnum 1 1 1\n"), {10054}},
      {"longer than any path", std::string(300, 'a'), {10054}},
      // Relative to the current folder, the full path grows too long.
      {"too long once expanded", std::string(250, 'b') + ".scr", {10009}},
  };
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host_.Clear();
    EXPECT_EQ(Load(c.path), nullptr);
    EXPECT_EQ(ReportIds(), c.reports);
  }
  ASSERT_EQ(chdir(cwd), 0);
  // Nothing was left: the instance closes without outstanding documents.
  host_.Clear();
  EXPECT_EQ(t->wksDone(1), 1);
  ws_->opened = false;
}

TEST_F(Loading, ReuseRaisesTheLockOrAsks) {
  std::string path = dir_.Write("r.scr", "begin 1\nnum 0 0 1\nend\n");
  HWKS doc = Load(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Load(path, 0x02), doc);
  EXPECT_EQ(Locks(doc), 2);
  dir_.Write("r.scr", "begin 1\nnum 0 0 2\nend\n");
  ZrTestScriptMessageBox(IDNO);
  EXPECT_EQ(Load(path, 0x0A), doc);
  EXPECT_EQ(Cell(doc, 0, 0), "n:1");
  EXPECT_EQ(Locks(doc), 3);
  ZrTestScriptMessageBox(IDCANCEL);
  EXPECT_EQ(Load(path, 0x0A), nullptr);
  EXPECT_EQ(Locks(doc), 3);
  ZrTestScriptMessageBox(IDYES);
  EXPECT_EQ(Load(path, 0x0A), doc);
  EXPECT_EQ(Cell(doc, 0, 0), "n:2");
  EXPECT_EQ(Locks(doc), 4);
  ASSERT_GE(ZrTestMessageBoxCount(), 3);
  EXPECT_NE(std::string(ZrTestMessageBox(ZrTestMessageBoxCount() - 1)->text)
                .find("Replace worksheet document '" + path + "' with file contents?"),
            std::string::npos);
  // A failed reload gives back the lock it took.
  remove(path.c_str());
  ZrTestScriptMessageBox(IDYES);
  EXPECT_EQ(Load(path, 0x0A), nullptr);
  EXPECT_EQ(Locks(doc), 4);
}

TEST_F(Loading, ARefusedPreCheckLetsTheUserChooseAnotherFilter) {
  std::string path = dir_.Write("p.scr", "reject\n1\t2\n");
  ZrTestScriptDialog("WSITYPEDLG");
  ZrTestScriptSelect(101, 1);  // "ASCII Data", the second key of the section
  ZrTestScriptClick(IDOK);
  HWKS doc = Load(path);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Cell(doc, 0, 0), "t:reject");
  EXPECT_EQ(Cell(doc, 1, 1), "n:2");
  // Cancelled: nothing is read.
  ZrTestScriptDialog("WSITYPEDLG");
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(Load(path), nullptr);
}

TEST_F(Loading, SeveralFilesStackBelowEachOther) {
  dir_.Write("a.scr", "begin 1\nnum 0 0 1\nnum 9 0 10\nend\n");
  dir_.Write("b b.scr", "begin 1\nnum 0 1 11\nnum 4 1 15\nend\n");
  dir_.Write("c.scr", "begin 1\nnum 0 0 16\nend\n");
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(dir_.path().c_str());
  ZrTestScriptChooseFile("\"a.scr\" \"b b.scr\" \"c.scr\"");
  HWKS doc = t->wksQueryLoadFile(1, frame_->frame, 0x04);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Cell(doc, 9, 0), "n:10");
  EXPECT_EQ(Cell(doc, 10, 1), "n:11");
  EXPECT_EQ(Cell(doc, 14, 1), "n:15");
  EXPECT_EQ(Cell(doc, 15, 0), "n:16");
  EXPECT_EQ(Path(doc), "");
  EXPECT_EQ(t->wksIsDirty(doc), 1);
  EXPECT_EQ(Locks(doc), 1);
  // Cancelled: no document.
  ZrTestScriptDialog(nullptr);
  ZrTestScriptClick(IDCANCEL);
  EXPECT_EQ(t->wksQueryLoadFile(1, frame_->frame, 0), nullptr);
}

TEST_F(Loading, OpenAndMergeInAWindow) {
  std::string path = dir_.Write("m.scr", "begin 1\nnum 0 0 1\nnum 1 1 2\nend\n");
  HWKS doc = t->wksCreate(1);
  HWND window = Window(doc);
  ASSERT_NE(window, nullptr);
  float seven = 7;
  t->wksSetCell(doc, 5, 5, &seven, WKS_NUMBER);
  // Merge at the active cell, moved to B3.
  HWND grid = GetDlgItem(window, 3080);
  ZrTestPostKey(grid, VK_DOWN, 0);
  ZrTestPostKey(grid, VK_DOWN, 0);
  ZrTestPostKey(grid, VK_RIGHT, 0);
  Pump();
  ZrTestScriptMessageBox(IDNO);  // the document is modified: not saved
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(path.c_str());
  HostFrame::Messages().clear();
  SendMessage(window, WM_COMMAND, 10123, 0);
  EXPECT_EQ(Cell(doc, 2, 1), "n:1");
  EXPECT_EQ(Cell(doc, 3, 2), "n:2");
  EXPECT_EQ(Cell(doc, 5, 5), "n:7");
  EXPECT_EQ(t->wksIsDirty(doc), 1);
  EXPECT_EQ(Path(doc), "");
  EXPECT_FALSE(HostFrame::Of(WKSM_CELLSCHANGED).empty());

  // Open: the document is emptied, named after the file and unmodified.
  ZrTestScriptMessageBox(IDNO);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(path.c_str());
  SendMessage(window, WM_COMMAND, 10122, 0);
  EXPECT_EQ(Cell(doc, 0, 0), "n:1");
  EXPECT_EQ(Cell(doc, 5, 5), "e");
  EXPECT_EQ(Path(doc), path);
  EXPECT_EQ(t->wksIsDirty(doc), 0);

  // Open of a file another document holds: No shows that one in the window.
  HWKS other = t->wksCreate(1);
  HWND second = Window(other);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(path.c_str());
  ZrTestScriptMessageBox(IDNO);
  HostFrame::Messages().clear();
  SendMessage(second, WM_COMMAND, 10122, 0);
  auto switched = HostFrame::Of(WKSM_DOCSWITCHED);
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].wParam, reinterpret_cast<WPARAM>(other));
  EXPECT_EQ(switched[0].lParam, reinterpret_cast<LPARAM>(second));
  HWND windows[4] = {};
  EXPECT_EQ(t->wksGetWindows(doc, windows, 4), 2);
  EXPECT_EQ(Cell(other, 0, 0), "e");
  t->wksDestroy(other);
}

TEST_F(Loading, ACancelledReadInAWindowIsReported) {
  std::string path = dir_.Write("k.scr", "begin 1\nnum 0 0 1\nresult 3\n");
  HWKS doc = t->wksCreate(1);
  HWND window = Window(doc);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptChooseFile(path.c_str());
  SendMessage(window, WM_COMMAND, 10122, 0);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{10015});
  EXPECT_EQ(Cell(doc, 0, 0), "n:1");  // partial results stay
  EXPECT_EQ(Path(doc), "");
}

}  // namespace
