// The two-phase reporter of the frame, driven through a test plug-in.

#include <gtest/gtest.h>
#include <string.h>

#include "kinds.h"

using namespace zrtest;

namespace {

using ReportProc = int(WINAPI *)(void *, UINT, const char *, WORD);
using ReportFileProc = int(WINAPI *)(void *, UINT, const char *, long, WORD);

class Reporter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
    inst = lib.Open(host.Caller());
    ASSERT_NE(inst, nullptr);
    host.Clear();
  }
  void TearDown() override {
    host.answer = nullptr;
    lib.Close(inst);
  }
  int Report(UINT id, const char *text, WORD flags) {
    return reinterpret_cast<ReportProc>(lib.table[kReport])(inst, id, text, flags);
  }
  int ReportFile(UINT id, const char *path, long line, WORD flags) {
    return reinterpret_cast<ReportFileProc>(lib.table[kReportFile])(inst, id, path, line, flags);
  }

  const PluginKind &k = kPluginKinds[0];
  RecordingHost host;
  Bound lib;
  void *inst = nullptr;
};

TEST_F(Reporter, TableOfAnswersFlagsTextsAndHelp) {
  enum TextSource { kGiven, kFromId, kMissingId };
  for (int first : {0, 1, 2, 3}) {
    for (int second : {0, 1, 2, 3}) {
      for (WORD flags : {WORD(ZRMSG_WARNING), WORD(ZRMSG_INFO), WORD(ZRMSG_FAILURE)}) {
        for (TextSource source : {kGiven, kFromId, kMissingId}) {
          for (bool help : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << first << "/" << second << " flags=" << flags << " source=" << source << " help=" << help);
            host.Clear();
            host.answer = [&](const MessageRecord &r, int phase) {
              if (phase == 1) {
                // Only the ids are sent in the first call; the rest is zero.
                EXPECT_EQ(r.module, nullptr);
                EXPECT_EQ(r.internalName, nullptr);
                EXPECT_EQ(r.sourceModule, nullptr);
                EXPECT_EQ(r.line, 0);
                EXPECT_EQ(r.text, nullptr);
                EXPECT_EQ(r.helpFile, nullptr);
              }
              return phase == 1 ? first : second;
            };
            if (!help) ZrTestHideString(k.file, k.helpId);
            UINT id = source == kMissingId ? 555 : 100;
            int result = Report(id, source == kGiven ? "Given text" : nullptr, flags);
            ZrTestShowStrings();

            size_t calls = first == ZRMSG_WANTTEXT ? 2 : 1;
            ASSERT_EQ(host.reports.size(), calls);
            const zrtest::Report &one = host.reports[0];
            EXPECT_EQ(one.flags, flags);
            EXPECT_EQ(one.id, id);
            EXPECT_EQ(one.component, k.component);
            EXPECT_EQ(one.componentClass, k.componentClass);
            int last = calls == 2 ? second : first;
            EXPECT_EQ(result, (last == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1);
            if (calls == 2) {
              const zrtest::Report &two = host.reports[1];
              EXPECT_EQ(two.flags, flags | ZRMSG_TEXT);
              EXPECT_EQ(two.id, id);
              EXPECT_EQ(two.text, source == kGiven ? "Given text" : source == kFromId ? "Test message" : "");
              EXPECT_EQ(two.hasHelp, help);
              if (help) {
                EXPECT_EQ(two.helpFile, "ZRTEST.HLP");
              }
              EXPECT_EQ(two.sourceModule, "testplug");
              EXPECT_EQ(two.line, 42);
              EXPECT_EQ(two.internalName, k.internal);
              EXPECT_EQ(two.module, lib.module);
            }
          }
        }
      }
    }
  }
}

TEST_F(Reporter, WithoutCallbackOnlyTheStopFlagDecides) {
  CallerInfo silent = host.Caller();
  silent.callback = nullptr;
  void *quiet = lib.Open(silent);
  ASSERT_NE(quiet, nullptr);
  auto report = reinterpret_cast<ReportProc>(lib.table[kReport]);
  EXPECT_EQ(report(quiet, 100, nullptr, ZRMSG_WARNING), 1);
  EXPECT_EQ(report(quiet, 100, nullptr, ZRMSG_INFO), 1);
  EXPECT_EQ(report(quiet, 100, nullptr, ZRMSG_FAILURE), 0);
  // A report without an instance is answered the same way.
  EXPECT_EQ(report(nullptr, 100, nullptr, ZRMSG_WARNING), 1);
  EXPECT_EQ(report(nullptr, 100, nullptr, ZRMSG_FAILURE), 0);
  EXPECT_TRUE(host.reports.empty());
  lib.Close(quiet);
}

TEST_F(Reporter, FileErrorsNameThePathAndTheLine) {
  struct Case {
    UINT id;
    long line;
    bool hideLineString;
    const char *expected;
  } cases[] = {
      // The word before the line number is the module's string; without
      // it, the built-in " Line ".
      {100, 12, false, "Test message\r\n/data/plot.dat at line 12"},
      {100, 0, false, "Test message\r\n/data/plot.dat"},
      {555, 3, false, "Unable to load error message string\r\n/data/plot.dat at line 3"},
      {100, 7, true, "Test message\r\n/data/plot.dat Line 7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    host.Clear();
    if (c.hideLineString) ZrTestHideString(k.file, 14012);
    EXPECT_EQ(ReportFile(c.id, "/data/plot.dat", c.line, ZRMSG_FAILURE), 0);
    ZrTestShowStrings();
    auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.expected);
    EXPECT_EQ(texts[0].id, c.id);
  }
}

TEST_F(Reporter, AnOverlongPathIsCutNotOverrun) {
  std::string path = "/" + std::string(5000, 'p');
  EXPECT_EQ(ReportFile(100, path.c_str(), 99, ZRMSG_WARNING), 1);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_LT(texts[0].text.size(), 1000u);
  EXPECT_EQ(texts[0].text.rfind("Test message\r\n/ppp", 0), 0u);
}

TEST_F(Reporter, TheHostMayCallBackIntoTheLibraryFromItsCallback) {
  void *opened = nullptr;
  host.answer = [&](const MessageRecord &r, int phase) {
    if (phase == 1 && r.id == 100 && opened == nullptr) {
      CallerInfo again = host.Caller("Reentered");
      opened = lib.Open(again);
    }
    return phase == 1 ? ZRMSG_WANTTEXT : 0;
  };
  EXPECT_EQ(Report(100, nullptr, ZRMSG_INFO), 1);
  ASSERT_NE(opened, nullptr);
  host.answer = nullptr;
  EXPECT_EQ(lib.Close(opened), 1);
}

// A host may close the reporting instance from inside the first phase: the
// second phase still comes, with what the first one carried, and nothing
// of the closed instance is read (the sanitizer build sees any read).
TEST_F(Reporter, TheHostMayCloseTheReportingInstanceInTheFirstPhase) {
  int closed = -1;
  bool closing = false;
  host.answer = [&](const MessageRecord &r, int phase) {
    if (phase == 1 && r.id == 100 && !closing) {
      closing = true;
      closed = lib.Close(inst);
    }
    return phase == 1 ? ZRMSG_WANTTEXT : 0;
  };
  EXPECT_EQ(Report(100, nullptr, ZRMSG_INFO), 1);
  EXPECT_EQ(closed, 1);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 2u);  // the close hook's note, then the report
  EXPECT_EQ(texts[1].text, "Test message");
  EXPECT_EQ(texts[1].component, k.component);
  EXPECT_EQ(texts[1].componentClass, k.componentClass);
  host.answer = nullptr;
  inst = nullptr;  // closed already
}

}  // namespace
