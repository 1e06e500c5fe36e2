// Opening and closing the imaging system, the processor list from the
// profile, the typeface manager's loading and the reporter.

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>

#include <string>

#include "imafixture.h"
#include "win/test.h"
#include "win/win.h"

namespace imatest {
namespace {

using zrtest::Report;

TEST_F(Imaging, GetInfoWritesFourWhateverIsAsked) {
  for (WORD asked : {4, 3}) {
    ModuleInfo info{};
    memset(&info, 0x5A, sizeof info);
    info.versionAsked = asked;
    EXPECT_EQ(getInfo(&info, nullptr), asked == 4 ? 1 : 0);
    EXPECT_EQ(info.versionGiven, 4);
    EXPECT_EQ(info.flags, 0x5A5A);  // nothing else touched
  }
}

TEST_F(Imaging, OpensAndClosesWithTheNativeProcessorAndTheTypefaceManager) {
  ASSERT_EQ(Open(), 1);
  EXPECT_NE(ima.term, nullptr);
  EXPECT_NE(ima.getClipRect, nullptr);
  for (ImaProc p : ima.unused129) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(ima.getOPCount(), 1);
  EXPECT_EQ(rec->liveInstances, 1);  // processor 0 stays attached
  EXPECT_EQ(tm->liveInstances, 1);
  // The test device context: a window one on the screen, made and closed.
  ASSERT_EQ(Calls(3).size(), 1u);
  EXPECT_EQ(Calls(3)[0].args[1], 0);
  EXPECT_EQ(Calls(10).size(), 1u);
  EXPECT_EQ(rec->liveOdcs, 0);
  // The version report comes first, id 0 with flags 0x8004.
  std::vector<Report> texts = host.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].id, 0);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_STOPINFO);
  EXPECT_EQ(texts[0].text.rfind("Version: 1.27\r\n", 0), 0u) << texts[0].text;
  EXPECT_NE(texts[0].text.find("zrimag32.so"), std::string::npos);
  EXPECT_EQ(texts[0].internalName, "ZRIMAGE");
  EXPECT_EQ(texts[0].component, ZR_COMP_IMAGING);
  Close();
  EXPECT_EQ(rec->liveInstances, 0);
  EXPECT_EQ(tm->liveInstances, 0);
  EXPECT_EQ(ima.getOPCount(), 0);  // no instance
}

TEST_F(Imaging, ASecondOpenInOneProcessFailsAndKeepsTheFirst) {
  ASSERT_EQ(Open(), 1);
  IMA_TABLE second{};
  auto init = reinterpret_cast<int(WINAPI *)(const CallerInfo *, void *)>(GetProcAddress(imaging, "ImaInit"));
  CallerInfo caller = host.Caller();
  host.Clear();
  EXPECT_EQ(init(&caller, &second), 0);
  EXPECT_EQ(CountReports(10803), 1);
  EXPECT_EQ(ima.getOPCount(), 1);
}

TEST_F(Imaging, TenInstancesOneAProcessAndNoEleventh) {
  for (DWORD pid = 1001; pid <= 1010; ++pid) {
    ZrTestSetProcessId(pid);
    ASSERT_EQ(Open(), 1) << pid;
  }
  ZrTestSetProcessId(1011);
  host.Clear();
  EXPECT_EQ(Open(), 0);
  ASSERT_EQ(CountReports(10800), 1);
  EXPECT_EQ(Texts(10800)[0].text, "Instance table full");
  EXPECT_EQ(ima.getOPCount(), 0);
  // Each process finds its own instance.
  for (DWORD pid = 1001; pid <= 1010; ++pid) {
    ZrTestSetProcessId(pid);
    EXPECT_EQ(ima.getOPCount(), 1);
    EXPECT_EQ(ima.term(), 1);
  }
  open = false;
}

// ---- The processor list --------------------------------------------------------------------

TEST_F(Imaging, TheNativeEntryIsSwappedToIndexZero) {
  Processors({{"First", "ZROREC32.DLL F one"}, {"Second", "ZROREC32.DLL;F;two"}, {"Native", "ZROREC32.DLL n"}});
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(ima.getOPCount(), 3);
  const char *expected[3][2] = {{"Native", "???"}, {"Second", "two"}, {"First", "one"}};
  int infoCalls = rec->infoCalls;
  int instances = rec->liveInstances;
  for (int i = 0; i < 3; ++i) {
    OpInfo info{};
    info.module.versionAsked = ZRO_VERSION;
    EXPECT_EQ(ima.getOPInfo(i, &info), 1);
    EXPECT_STREQ(info.descriptor.displayName, expected[i][0]);
    EXPECT_STREQ(info.descriptor.formatKey, expected[i][1]);
    EXPECT_STREQ(info.descriptor.libraryFile, "ZROREC32.DLL");
  }
  // Processor 0 was held already; the other two were loaded for the call.
  EXPECT_EQ(rec->infoCalls, infoCalls + 2);
  EXPECT_EQ(rec->liveInstances, instances);
  OpInfo info{};
  EXPECT_EQ(ima.getOPInfo(3, &info), 0);
  EXPECT_EQ(ima.getOPInfo(-1, &info), 0);
}

TEST_F(Imaging, NativeRulesAsATable) {
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> entries;
    int result;
    std::vector<WORD> reports;
  } cases[] = {
      {"one native", {{"A", "ZROREC32.DLL N"}}, 1, {}},
      {"none: entry 0 becomes native", {{"A", "ZROREC32.DLL"}}, 1, {10811}},
      {"two: the first stays", {{"A", "ZROREC32.DLL N"}, {"B", "ZROREC32.DLL N"}}, 1, {10812}},
      {"empty section", {}, 0, {10811}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Processors(c.entries);
    host.Clear();
    EXPECT_EQ(Open(), c.result);
    for (WORD id : {10811, 10812}) {
      int want = 0;
      for (WORD r : c.reports) want += r == id;
      EXPECT_EQ(CountReports(id), want) << id;
    }
    Close();
  }
}

TEST_F(Imaging, MoreThanTwentyProcessorsKeepsTwenty) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 22; ++i) entries.push_back({"P" + std::to_string(i), i == 0 ? "ZROREC32.DLL N" : "X.DLL"});
  Processors(entries);
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(ima.getOPCount(), 20);
  ASSERT_EQ(CountReports(10820), 1);
  EXPECT_EQ(Texts(10820)[0].text, "More than 20 Output Processors");
  EXPECT_EQ(Texts(10820)[0].flags & ~ZRMSG_TEXT, ZRMSG_STOPWARNING);
}

TEST_F(Imaging, ABadEntryFailsTheOpenNamingProfileAndIndex) {
  const std::string longName(256, 'x');
  struct Case {
    const char *name;
    std::string key, value;
  } cases[] = {
      {"no file", "Bad", ""},
      {"blanks only", "Bad", " ; ;"},
      {"a kind letter other than N and F", "Bad", "X.DLL Q"},
      {"a kind word", "Bad", "X.DLL Native"},
      {"a file name over 255", "Bad", longName + " F"},
      {"an extension over 255", "Bad", "X.DLL F " + longName},
      {"a value over 335", "Bad", "X.DLL F " + std::string(330, 'e')},
      {"a key over 39", std::string(40, 'k'), "X.DLL F"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Processors({{"Native", "ZROREC32.DLL N"}, {c.key, c.value}});
    host.Clear();
    EXPECT_EQ(Open(), 0);
    ASSERT_EQ(CountReports(10813), 1);
    Report r = Texts(10813)[0];
    EXPECT_EQ(r.text, "Bad OP entry in " + host.profile() + ": index 1");
    EXPECT_EQ(r.flags & ~ZRMSG_TEXT, ZRMSG_FAILURE);
    EXPECT_EQ(ima.getOPCount(), 0);
  }
}

TEST_F(Imaging, TheLongestGoodTokensAreKeptWhole) {
  const std::string ext(255, 'e');
  const std::string key(39, 'k');
  Processors({{key, "ZROREC32.DLL;N;" + ext}});
  ASSERT_EQ(Open(), 1);
  OpInfo info{};
  info.module.versionAsked = ZRO_VERSION;
  ASSERT_EQ(ima.getOPInfo(0, &info), 1);
  EXPECT_EQ(info.descriptor.displayName, key);
  EXPECT_EQ(info.descriptor.formatKey, ext);
}

// ---- The typeface manager and the native processor -----------------------------------------

TEST_F(Imaging, TypefaceManagerFailuresLeaveNothingBehind) {
  const std::string notModule = host.Path("zrtype32.dll");
  zrtest::TempDir dir;
  struct Case {
    const char *name;
    std::function<void()> arrange;
    WORD id;
    std::string text;
  } cases[] = {
      {"not found", [] { ZrTestHideString("zrimag32.so", 1000); }, 10805, "Unable to find ZRTYPE32.DLL"},
      {"not loadable",
       [&] {
         FILE *f = fopen(notModule.c_str(), "w");
         fputs("not a library", f);
         fclose(f);
         host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", notModule.c_str());
       },
       10806, "Unable to load " + notModule},
      {"incompatible", [&] { tm->failInfo = 1; }, 10808, "Incompatible version of ZRTYPE32.DLL"},
      {"no caller instance", [&] { tm->failCreate = 1; }, 10807, "Unable to initialize ZRTYPE32.DLL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    host.Clear();
    EXPECT_EQ(Open(), 0);
    std::vector<Report> texts = host.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].id, c.id);
    EXPECT_EQ(texts[texts.size() - 2].text, c.text);
    EXPECT_EQ(texts.back().id, 10807);
    EXPECT_EQ(texts.back().text, "Unable to initialize Type Manager");
    EXPECT_EQ(texts.back().flags & ~ZRMSG_TEXT, ZRMSG_STOPWARNING);
    EXPECT_EQ(tm->liveInstances, 0);
    EXPECT_EQ(rec->liveInstances, 0);
    EXPECT_EQ(rec->infoCalls, 0);  // the processor was never loaded
    ZrTestShowStrings();
    tm->failInfo = tm->failCreate = 0;
    host.SetWinIni("Zarnow Software", "ZRTYPE32.DLL", ZRTEST_TESTBIN_DIR "/zrtscr32.so");
  }
}

TEST_F(Imaging, ATypefaceManagerWithoutFacesIsRefused) {
  tm->faceCount = 0;
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(CountReports(10814), 1);
  EXPECT_EQ(rec->liveOdcs, 0);
}

TEST_F(Imaging, NativeProcessorFailuresCloseWhatWasOpened) {
  struct Case {
    const char *name;
    std::function<void()> arrange;
    WORD id;
  } cases[] = {
      {"not native", [&] { rec->kind = ZRO_KIND_FILE; }, 10810},
      {"no caller instance", [&] { rec->failing = 1ull << 0; }, 10807},
      {"no test device context", [&] { rec->failing = 1ull << 3; }, 0},
      {"no window creator", [&] { rec->absent = 1ull << 3; }, 10819},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    host.Clear();
    EXPECT_EQ(Open(), 0);
    if (c.id) {
      EXPECT_EQ(CountReports(c.id), 1);
    }
    EXPECT_EQ(CountReports(10803), 0);  // nothing undone that was not done
    EXPECT_EQ(rec->liveInstances, 0);
    EXPECT_EQ(tm->liveInstances, 0);
    EXPECT_EQ(ima.getOPCount(), 0);
    rec->kind = ZRO_KIND_NATIVE;
    rec->failing = rec->absent = 0;
  }
}

// ---- The reporter ----------------------------------------------------------------------------

TEST_F(Imaging, ReporterPhasesAnswersAndTexts) {
  ASSERT_EQ(Open(), 1);
  IMA_ZDC zdc = ima.createWindowZDC(nullptr, 0, 0);
  ASSERT_NE(zdc, nullptr);
  // Answer 0 in phase 1: no text is sent.
  host.Clear();
  host.answer = [](const MessageRecord &, int) { return 0; };
  EXPECT_EQ(ima.popZDC(zdc), 0);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0].id, 10803);
  EXPECT_EQ(host.reports[0].flags, ZRMSG_INTERNALERROR);
  EXPECT_EQ(host.reports[0].component, ZR_COMP_IMAGING);
  EXPECT_EQ(host.reports[0].componentClass, ZR_CLASS_LIBRARY);
  // Answer 1: the text, the help file and the source.
  host.Clear();
  host.answer = nullptr;
  EXPECT_EQ(ima.popZDC(zdc), 0);
  ASSERT_EQ(host.reports.size(), 2u);
  Report r = host.reports[1];
  EXPECT_EQ(r.flags, ZRMSG_INTERNALERROR | ZRMSG_TEXT);
  EXPECT_EQ(r.text, "Internal Error");
  EXPECT_EQ(r.helpFile, "ZRIMAGE.HLP");
  EXPECT_EQ(r.internalName, "ZRIMAGE");
  EXPECT_FALSE(r.sourceModule.empty());
  EXPECT_GT(r.line, 0);
  // A missing string and a missing help file.
  ZrTestHideString("zrimag32.so", 10803);
  ZrTestHideString("zrimag32.so", 1004);
  host.Clear();
  EXPECT_EQ(ima.popZDC(zdc), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Unable to load error message");
  EXPECT_FALSE(host.Texts()[0].hasHelp);
  ZrTestShowStrings();
  // The device context is still usable after the refused pop.
  EXPECT_EQ(ima.getZDCKind(zdc), 1);
  EXPECT_EQ(ima.destroyZDC(zdc), 0x4D46);
}

TEST_F(Imaging, APointTransformReportsOnceACall) {
  ASSERT_EQ(Open(), 1);
  float m[16];
  ima.identity3D(m);
  ASSERT_EQ(ima.perspective(m, 1), 1);  // W is z, 0 for every 2D point
  const float points[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int32_t out[8];
  host.Clear();
  EXPECT_EQ(ima.matrixTransform(m, points, out, 4, 5), 1);
  EXPECT_EQ(CountReports(10803), 1);
  EXPECT_EQ(out[6], INT32_MAX);  // every point still written
  const float nan[4] = {NAN, 1, NAN, 2};
  ima.identity3D(m);
  host.Clear();
  EXPECT_EQ(ima.matrixTransform(m, nan, out, 2, 5), 1);
  EXPECT_EQ(CountReports(10803), 1);
  host.Clear();
  EXPECT_EQ(ima.matrixTransform(m, points, out, 4, 7), 0);
  EXPECT_EQ(CountReports(10803), 1);
}

TEST_F(Imaging, WithoutACallbackNothingIsReported) {
  CallerInfo caller = host.Caller();
  caller.callback = nullptr;
  ASSERT_EQ(Open(caller), 1);
  IMA_ZDC zdc = ima.createWindowZDC(nullptr, 0, 0);
  EXPECT_EQ(ima.popZDC(zdc), 0);
  EXPECT_TRUE(host.reports.empty());
  ima.destroyZDC(zdc);
}

TEST_F(Imaging, AFailedOpenForgetsTheHostsCallback) {
  Processors({{"Bad", "X.DLL Q"}});
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(CountReports(10813), 1);
  // Without an instance a report has nowhere to go, not to the callback
  // of an open that failed.
  host.Clear();
  OpInfo info{};
  EXPECT_EQ(ima.getOPInfo(0, &info), 0);
  EXPECT_EQ(ima.term(), 0);
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Imaging, ReportTextsAreCutAt199Characters) {
  // A profile path of about 250 characters in a bad entry's report.
  std::string folder = host.windowsDirectory();
  while (folder.size() < 230) {
    folder += "/" + std::string(20, 'd');
    mkdir(folder.c_str(), 0700);
  }
  std::string profile = folder + "/long.ini";
  WritePrivateProfileString("Output Processors", "Bad", "X.DLL Q", profile.c_str());
  CallerInfo caller = host.Caller();
  caller.profilePath = profile.c_str();
  EXPECT_EQ(Open(caller), 0);
  ASSERT_EQ(CountReports(10813), 1);
  std::string text = Texts(10813)[0].text;
  EXPECT_EQ(text.size(), 199u);
  EXPECT_EQ(text, ("Bad OP entry in " + profile + ": index 0").substr(0, 199));
}

}  // namespace
}  // namespace imatest

namespace imatest {
namespace {

// Every allocation of an open, a drawing session and a close failed in
// turn: each failure is reported or refused, nothing stays behind, and the
// next open works.
TEST_F(Imaging, EveryFailedAllocationIsReportedAndTheNextOpenWorks) {
  // Whatever fails is reported: no open, device context or push is
  // refused in silence.
  auto session = [&]() {
    if (Open() != 1) {
      EXPECT_GE(CountReports(10801) + CountReports(10802), 1);
      return;
    }
    IMA_ZDC a = ima.createWindowZDC(nullptr, 0, 8);
    IMA_ZDC b = ima.createMetafileZDC(0, 0);
    if (a) {
      ima.setUserWord(a, 2, 7);
      if (ima.pushZDC(a)) {
        ima.popZDC(a);
      } else {
        EXPECT_EQ(CountReports(10801), 1);
      }
      ima.pushZDC(a);  // left for the destroy to pop
      ima.destroyZDC(a);
    }
    if (b) ima.pushMatrix(b);  // left for ImaTerm
    Close();
  };
  for (int kind : {ZRTEST_FAIL_LOCAL, ZRTEST_FAIL_HEAP}) {
    for (int skip = 0; skip < 200; ++skip) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " call " << skip);
      host.Clear();
      ZrTestFailCalls(kind, skip, 1);
      int before = ZrTestCallCount(kind);
      session();
      bool reached = ZrTestCallCount(kind) - before > skip;
      ZrTestFailCalls(kind, 0, 0);
      EXPECT_EQ(rec->liveInstances, 0);
      EXPECT_EQ(rec->liveOdcs, 0);
      EXPECT_EQ(tm->liveInstances, 0);
      EXPECT_EQ(tm->openContexts, 0);
      // The next open works and closes.
      ASSERT_EQ(Open(), 1);
      Close();
      if (!reached) break;
    }
  }
}

}  // namespace
}  // namespace imatest
