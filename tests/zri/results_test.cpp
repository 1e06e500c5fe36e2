// The import results of the graphics-import frame, through the drawing-text
// filter loaded by name: what each path answers, what it sends, what it
// reports, and that the cursor, the owner and the status dialog are back as
// they were on every path.

#include <functional>
#include <string>
#include <vector>

#include "import_fixture.h"

namespace zritest {
namespace {

constexpr WORD kAround = ZRIF_WAITCURSOR | ZRIF_STATUS | ZRIF_DISABLEOWNER;
const std::vector<DWORD> kAll = {ZRI_BEGIN, ZRI_POLYLINE, ZRI_RECTANGLE, ZRI_TEXT, ZRI_END};

HWND StatusDialog() { return FindWindow(nullptr, "Import Status"); }

struct Case {
  const char *what;
  WORD flags;
  // Prepares the run: returns the path to import (the drawing by default).
  std::function<std::string(ImportTest &t)> setUp;
  int result;
  std::vector<DWORD> types;
  std::vector<UINT> heard;
  const char *options = nullptr;
};

class ResultsTest : public ImportTest {
 public:
  std::string Drawing() { return Write("plan.zrt", kDrawing); }
  void ClickCancelOnTheBegin() {
    onRecord = [](const ZRI_RECORD &r) {
      if (r.head.type == ZRI_BEGIN) ZrTestClick(GetDlgItem(StatusDialog(), IDCANCEL));
      return 1;
    };
  }
  void RefuseTheBegin() {
    onRecord = [](const ZRI_RECORD &r) { return r.head.type == ZRI_BEGIN ? 0 : 1; };
  }
};

TEST_F(ResultsTest, EveryPathAnswersAndRestores) {
  const Case cases[] = {
      {"done", ZRIF_IMPORT | kAround, nullptr, ZRIR_DONE, kAll, {}},
      {"no import flag", kAround, nullptr, ZRIR_DONE, {}, {}},
      {"pre-check alone passes", ZRIF_PRECHECK | kAround, nullptr, ZRIR_DONE, {}, {}},
      {"pre-check alone fails",
       ZRIF_PRECHECK | kAround,
       [](ImportTest &t) { return t.Write("other.zrt", "DRAWING 1\nline 0 0 1 1\n"); },
       ZRIR_PRECHECKFAILED,
       {},
       {}},
      {"pre-check, then the import", ZRIF_PRECHECK | ZRIF_IMPORT | kAround, nullptr, ZRIR_DONE, kAll, {}},
      {"pre-check fails: no import",
       ZRIF_PRECHECK | ZRIF_IMPORT | kAround,
       [](ImportTest &t) { return t.Write("empty.zrt", ""); },
       ZRIR_PRECHECKFAILED,
       {},
       {}},
      {"options dialog cancelled", ZRIF_OPTIONS | ZRIF_IMPORT | kAround, nullptr, ZRIR_OPTIONSCANCELLED, {}, {}},
      {"cancel in the status dialog",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         static_cast<ResultsTest &>(t).ClickCancelOnTheBegin();
         return static_cast<ResultsTest &>(t).Drawing();
       },
       ZRIR_USERCANCEL,
       {ZRI_BEGIN},
       {}},
      {"the sink refuses the begin record",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         static_cast<ResultsTest &>(t).RefuseTheBegin();
         return static_cast<ResultsTest &>(t).Drawing();
       },
       ZRIR_SINKSTOP,
       {ZRI_BEGIN},
       {}},
      {"no such file",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) { return t.Write("x", "") + ".missing"; },
       ZRIR_NOFILE,
       {},
       {}},
      {"a folder is no file", ZRIF_IMPORT | kAround, [](ImportTest &t) { return t.dir.path(); }, ZRIR_NOFILE, {}, {}},
      {"a bad line",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) { return t.Write("bad.zrt", "ZRTEXT 1\nline 0 0 1 1\nline 0 0 x 1\n"); },
       ZRIE_FORMAT,
       {ZRI_BEGIN, ZRI_POLYLINE},
       {ZRIE_FORMAT}},
      {"not a drawing, without the pre-check",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) { return t.Write("other.zrt", "DRAWING 1\n"); },
       ZRIE_FORMAT,
       {ZRI_BEGIN},
       {ZRIE_FORMAT}},
      {"a bad option value", ZRIF_IMPORT | kAround, nullptr, ZRIE_OPTIONS, {}, {ZRIE_OPTIONS}, "Scale=wide"},
      {"a missing string of the filter",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         ZrTestHideString("zritxt32", 2000);
         return static_cast<ResultsTest &>(t).Drawing();
       },
       ZRIE_RESOURCE,
       {},
       {ZRIE_RESOURCE}},
      {"the import cannot open the file",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         std::string path = static_cast<ResultsTest &>(t).Drawing();
         // The entry's test opens it; every open after it fails, the
         // profile's (which then gives the defaults) and the import's.
         ZrTestFailCalls(ZRTEST_FAIL_OPEN, 1, 1000);
         return path;
       },
       ZRIE_OPEN,
       {},
       {ZRIE_OPEN}},
      {"no memory for the context",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         std::string path = static_cast<ResultsTest &>(t).Drawing();
         ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
         return path;
       },
       ZRIE_GLOBALMEMORY,
       {},
       {ZRIE_GLOBALMEMORY}},
      {"no status dialog: a warning, and the import goes on",
       ZRIF_IMPORT | kAround,
       [](ImportTest &t) {
         std::string path = static_cast<ResultsTest &>(t).Drawing();
         ZrTestFailCalls(ZRTEST_FAIL_HEAP, 1, 1);  // the context, then the gauge's state
         return path;
       },
       ZRIR_DONE,
       kAll,
       {14106}},
  };
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    records.clear();
    host.Clear();
    onRecord = nullptr;
    SetCursor(arrow);
    int boxes = ZrTestMessageBoxCount();
    std::string path = c.setUp ? c.setUp(*this) : Drawing();
    EXPECT_EQ(Import(c.flags, path, c.options), c.result);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
    ZrTestShowStrings();
    EXPECT_EQ(Types(), c.types);
    EXPECT_EQ(Heard(), c.heard);
    EXPECT_EQ(ZrTestMessageBoxCount(), boxes);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(StatusDialog(), nullptr);
    EXPECT_EQ(OpenHandles(path), 0);
  }
}

TEST_F(ResultsTest, ABadInstanceWarnsOnceAndChangesNothing) {
  std::string path = Drawing();
  int boxes = ZrTestMessageBoxCount();
  ZRI_REQUEST request{ZRIF_IMPORT | kAround, path.c_str(), &table, 0xC0FFEE, nullptr};
  int bogus = 0x4E49;  // the magic alone does not make an instance
  EXPECT_EQ(table.importFile(&bogus, &request), ZRIR_BADINSTANCE);
  EXPECT_EQ(table.importMemory(nullptr, &request, "x", 1), ZRIR_BADINSTANCE);
  ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 2);
  EXPECT_STREQ(ZrTestMessageBox(boxes)->text, "Invalid Import Filter instance handle");
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(Heard().empty());
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// The reports' kinds: a status dialog that cannot be shown is a warning and
// the import goes on; the errors that stop an import are failures.
TEST_F(ResultsTest, AMissingStatusDialogIsOnlyAWarning) {
  std::string path = Drawing();
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 1, 1);  // the context, then the gauge's state
  EXPECT_EQ(Import(ZRIF_IMPORT | ZRIF_STATUS, path), ZRIR_DONE);
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 14106);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_WARNING);
  EXPECT_EQ(texts[0].text, "Can't show import status dialog");
  EXPECT_EQ(Types().size(), 5u);
  host.Clear();
  EXPECT_EQ(table.importFile(instance, nullptr), ZRIE_BADPARAMETER);
  texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_FAILURE);
  EXPECT_EQ(texts[0].text, "Import Filter passed bad parameter");
}

TEST_F(ResultsTest, ANullRequestIsABadParameter) {
  EXPECT_EQ(table.importFile(instance, nullptr), ZRIE_BADPARAMETER);
  EXPECT_EQ(table.importMemory(instance, nullptr, "x", 1), ZRIE_BADPARAMETER);
  ZRI_REQUEST noPath{ZRIF_IMPORT, nullptr, &table, 0, nullptr};
  EXPECT_EQ(table.importFile(instance, &noPath), ZRIE_BADPARAMETER);
  EXPECT_EQ(Heard(), (std::vector<UINT>{ZRIE_BADPARAMETER, ZRIE_BADPARAMETER, ZRIE_BADPARAMETER}));
  EXPECT_TRUE(records.empty());
}

TEST_F(ResultsTest, AFormatErrorNamesTheFileAndTheLine) {
  std::string path = Write("bad.zrt", "ZRTEXT 1\npen 0 0 0\n\nrect 1 2 3\n");
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIE_FORMAT);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_FAILURE);
  EXPECT_EQ(texts[0].text, "Import file is of incorrect format or type\r\n" + path + " Line 4");
  EXPECT_EQ(texts[0].internalName, "ZRITXT");
  EXPECT_EQ(texts[0].helpFile, "ZRITXT.HLP");
}

// A read error part-way through a line is a read error, not a line of the
// wrong format.
TEST_F(ResultsTest, AReadErrorIsNoFormatError) {
  std::string text = "ZRTEXT 1\n";
  while (text.size() < 20000) text += "line 0 0 10 10 20 20 30 30\n";
  std::string path = Write("long.zrt", text);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 1, 1);  // the first block is read, the next read fails
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIE_READ);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  EXPECT_EQ(Heard(), std::vector<UINT>{ZRIE_READ});
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIR_DONE) << "read whole, the file is good";
}

TEST_F(ResultsTest, APathLongerThanTheContextHoldsIsRefused) {
  std::string folder = dir.path();
  while (folder.size() < ZRI_MAX_PATH) folder += "/deeper-folder-name";
  std::string path = dir.Write(folder.substr(dir.path().size() + 1) + "/plan.zrt", kDrawing);
  ASSERT_GT(path.size(), static_cast<size_t>(ZRI_MAX_PATH));
  EXPECT_EQ(Import(ZRIF_IMPORT, path), ZRIE_OPEN);
  EXPECT_EQ(Heard(), std::vector<UINT>{ZRIE_OPEN});
  EXPECT_TRUE(records.empty());
}

}  // namespace
}  // namespace zritest
