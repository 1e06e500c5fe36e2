// The worksheet-import frame as both filters carry it: the handshake, the
// entry checks and results, the records around the cells, and calls back
// into the filter from the caller's sink.

#include <gtest/gtest.h>

#include <random>

#include "wsitest.h"

using namespace wsitest;

namespace {

class Frame : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override { ASSERT_TRUE(filter.ok()); }
  Filter filter{GetParam()};
  zrtest::TempDir dir;
};

TEST_P(Frame, Handshake) {
  auto info = filter.table.info;
  ModuleInfo mi{};
  mi.versionAsked = 3;
  EXPECT_EQ(info(&mi, nullptr), 0);
  EXPECT_EQ(mi.versionGiven, WSI_VERSION);
  mi.versionAsked = WSI_VERSION;
  EXPECT_EQ(info(&mi, nullptr), 1);
  EXPECT_EQ(mi.kind, 3);
  EXPECT_EQ(mi.componentClass, ZR_CLASS_DATAIMPORT);
  EXPECT_EQ(mi.tableSize, sizeof(WSI_TABLE));
  const WSI_TABLE &t = *reinterpret_cast<const WSI_TABLE *>(filter.lib.table.data());
  EXPECT_NE(t.importFile, nullptr);
  EXPECT_NE(t.importMemory, nullptr);
  EXPECT_NE(t.setStatusText, nullptr);
  for (void *unused : t.unused) EXPECT_EQ(unused, nullptr);
  // The filter's own sink and dialog hook go on.
  WSI_CELLREC record{};
  EXPECT_EQ(t.cellSink(&record, 0), 1);
  EXPECT_EQ(t.dialogHook(nullptr, nullptr), 1);
}

TEST_P(Frame, BadInstance) {
  WSI_REQUEST request{WSIF_IMPORT, nullptr, "x", &filter.table, 0};
  int bogus = 0x4E49;
  for (void *instance : {static_cast<void *>(&bogus), static_cast<void *>(nullptr)}) {
    int before = ZrTestMessageBoxCount();
    EXPECT_EQ(filter.table.importFile(instance, &request), WSIR_BADINSTANCE);
    EXPECT_EQ(filter.table.importMemory(instance, &request, "1", 1), WSIR_BADINSTANCE);
    ASSERT_EQ(ZrTestMessageBoxCount(), before + 2);
    EXPECT_STREQ(ZrTestMessageBox(before)->text, "Invalid Worksheet Import Filter instance handle");
  }
  // A closed instance is no instance.
  filter.lib.Close(filter.instance);
  void *closed = filter.instance;
  filter.instance = nullptr;
  EXPECT_EQ(filter.table.importMemory(closed, &request, "1", 1), WSIR_BADINSTANCE);
}

TEST_P(Frame, NullRequest) {
  EXPECT_EQ(filter.table.importFile(filter.instance, nullptr), WSIE_BADPARAMETER);
  EXPECT_EQ(filter.table.importMemory(filter.instance, nullptr, "1", 1), WSIE_BADPARAMETER);
  auto texts = filter.host.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].id, WSIE_BADPARAMETER);
  EXPECT_EQ(texts[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
  EXPECT_EQ(texts[0].text, "Worksheet Import Filter passed bad parameter");
  EXPECT_EQ(texts[0].sourceModule, "wsicom");
}

// One table of (flags, file, sink) and what the import answers with the
// records it sends.
TEST_P(Frame, ResultsAndRecords) {
  enum FileState { kExists, kMissing, kFailsAfterProbe };
  enum SinkAnswer { kAlways, kRefuseBegin, kRefuseSecondCell, kRefuseEnd };
  struct Row {
    WORD flags;
    FileState file;
    SinkAnswer sink;
    int result;
    std::vector<DWORD> kinds;
    UINT reported;  // 0: nothing
  };
  const DWORD B = WSIC_BEGIN, E = WSIC_END, N = WSIC_NUMBER;
  const Row rows[] = {
      {WSIF_IMPORT, kExists, kAlways, WSIR_DONE, {B, N, N, N, E}, 0},
      {WSIF_PRECHECK | WSIF_IMPORT, kExists, kAlways, WSIR_DONE, {B, N, N, N, E}, 0},
      {WSIF_PRECHECK, kExists, kAlways, WSIR_DONE, {}, 0},
      {0, kExists, kAlways, WSIR_DONE, {}, 0},
      {WSIF_IMPORT, kMissing, kAlways, WSIR_NOFILE, {}, 0},
      {WSIF_PRECHECK | WSIF_IMPORT | WSIF_STATUS | WSIF_OPTIONS, kMissing, kAlways, WSIR_NOFILE, {}, 0},
      {WSIF_PRECHECK | WSIF_IMPORT, kFailsAfterProbe, kAlways, WSIR_PRECHECKFAILED, {}, 0},
      {WSIF_IMPORT, kFailsAfterProbe, kAlways, WSIE_OPEN, {}, WSIE_OPEN},
      {WSIF_IMPORT, kExists, kRefuseBegin, WSIR_SINKSTOP, {B}, 0},
      {WSIF_IMPORT, kExists, kRefuseSecondCell, WSIR_SINKSTOP, {B, N, N}, 0},
      {WSIF_IMPORT, kExists, kRefuseEnd, WSIR_SINKSTOP, {B, N, N, N, E}, 0},
  };
  std::string path = dir.Write("three.txt", "1\n2\n3\n");
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << "flags " << row.flags << " file " << row.file << " sink " << row.sink);
    filter.answer = [&](const Cell &cell, size_t index) {
      if (row.sink == kRefuseBegin) return index == 0 ? 0 : 1;
      if (row.sink == kRefuseSecondCell) return index == 2 ? 0 : 1;
      if (row.sink == kRefuseEnd) return cell.kind == WSIC_END ? 0 : 1;
      return 1;
    };
    int descriptors = OpenDescriptors();
    // After the probe every open fails: the profile's and the import's.
    if (row.file == kFailsAfterProbe) ZrTestFailCalls(ZRTEST_FAIL_OPEN, 1, 1000);
    int result = filter.ImportFile(row.file == kMissing ? dir / "missing.txt" : path, row.flags);
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(filter.Kinds(), row.kinds);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the source is closed on every path";
    auto texts = filter.host.Texts();
    if (row.reported) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].id, row.reported);
      EXPECT_EQ(texts[0].text, "Can't open worksheet file\r\n" + path);
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}

TEST_P(Frame, OutOfMemory) {
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  EXPECT_EQ(filter.ImportMemory("1"), WSIE_GLOBALMEMORY);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  EXPECT_EQ(filter.ImportMemory("1"), WSIE_LOCALMEMORY);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  auto texts = filter.host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Out of local memory");
  EXPECT_TRUE(filter.records.empty());
  EXPECT_EQ(filter.ImportMemory("1"), WSIR_DONE);
}

// A memory import reads its text and never the file it names; without a
// text it reads that file.
TEST_P(Frame, MemoryAndFile) {
  std::string path = dir.Write("file.txt", "7\n");
  ASSERT_EQ(filter.ImportMemory("5", WSIF_PRECHECK | WSIF_IMPORT, (dir / "missing.txt").c_str()), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 5)}));
  ASSERT_EQ(filter.ImportMemory("5", WSIF_IMPORT, path.c_str()), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 5)}));
  ASSERT_EQ(filter.ImportMemoryBlock(nullptr, 0, path.c_str()), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 7)}));
  EXPECT_EQ(filter.records.front().sourceSize, 2u);
  EXPECT_EQ(filter.records.back().position, 2u);
  // Without a text and without the file, the pass reports that it cannot open it.
  EXPECT_EQ(filter.ImportMemoryBlock(nullptr, 0, (dir / "missing.txt").c_str()), WSIE_OPEN);
  // A path longer than the context holds is never cut into another file's
  // name; a memory text's name is only shown, and may be cut.
  std::string longPath = dir.path() + "/" + std::string(300, 'a');
  EXPECT_EQ(filter.ImportFile(longPath), WSIR_NOFILE);
  EXPECT_EQ(filter.ImportMemory("5", WSIF_IMPORT, longPath.c_str()), WSIR_DONE);
  EXPECT_EQ(filter.Cells().size(), 1u);
}

// The caller may call back into the filter from its sink: another import,
// the status text with the context of the begin record, and even closing
// the instance the import runs for.
TEST_P(Frame, CallsFromTheSink) {
  std::vector<std::string> inner;
  void *context = nullptr;
  bool nested = false;
  filter.answer = [&](const Cell &cell, size_t index) {
    if (nested) return 1;
    if (index == 0) context = cell.context;
    if (index == 1) {
      nested = true;
      filter.table.setStatusText(context, "inside");
      std::vector<Cell> outer = std::move(filter.records);
      WSI_REQUEST request{WSIF_IMPORT, nullptr, "", &filter.table, 7};
      filter.records.clear();
      EXPECT_EQ(filter.table.importMemory(filter.instance, &request, "9", 1), WSIR_DONE);
      inner.push_back(Describe(filter.Cells()));
      EXPECT_NE(filter.records.front().context, context);
      filter.records = std::move(outer);
      nested = false;
    }
    return 1;
  };
  ASSERT_EQ(filter.ImportMemory("1\n2\n"), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(1, 0, 2)}));
  EXPECT_EQ(inner, std::vector<std::string>{Describe({Num(0, 0, 9)})});
  // Once the import is over its context is nothing to the filter.
  filter.table.setStatusText(context, "after");
  filter.table.setStatusText(&filter, "never one");

  filter.answer = [&](const Cell &, size_t index) {
    if (index == 1) {
      filter.lib.Close(filter.instance);
      filter.instance = nullptr;
    }
    return 1;
  };
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
  EXPECT_EQ(filter.ImportMemory("1\n2\n3"), WSIR_DONE);
  EXPECT_EQ(filter.Kinds().size(), 5u);
}

// Lines may end in LF, CR LF or a lone CR: random texts of fields, quotes,
// blanks, delimiters and empty lines give the same cells with each, and
// every import ends at the end of its text.
TEST_P(Frame, EveryKindOfLineEndReadsAlike) {
  const char alphabet[] = "a1.-e$ \t,\"'\n\n";
  std::mt19937 rnd(7);
  for (int i = 0; i < 400; ++i) {
    std::string lf;
    size_t length = rnd() % 120;
    for (size_t k = 0; k < length; ++k) lf += alphabet[rnd() % (sizeof alphabet - 1)];
    std::string crlf, cr;
    for (char c : lf) {
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      cr += c == '\n' ? '\r' : c;
    }
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(lf));
    ASSERT_EQ(filter.ImportMemory(lf), WSIR_DONE);
    const std::string want = Describe(filter.Cells());
    EXPECT_EQ(filter.records.back().position, lf.size());
    for (const std::string &text : {crlf, cr}) {
      ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
      EXPECT_EQ(Describe(filter.Cells()), want);
      EXPECT_EQ(filter.records.back().position, text.size());
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, Frame, ::testing::Values("ZRWTXT32.DLL", "ZRWCSV32.DLL"),
                         [](const auto &info) { return std::string(info.param).substr(0, 6); });

}  // namespace
