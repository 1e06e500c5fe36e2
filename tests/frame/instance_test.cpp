// Caller instances of the frame: creation, the version report, the handle
// check, destruction and the clean-up at detach, for every kind.

#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kinds.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace zrtest;

namespace {

class Instances : public ::testing::TestWithParam<PluginKind> {
 protected:
  void SetUp() override {
    const PluginKind &k = GetParam();
    ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  }
  template <typename F>
  F Extra(int slot) {
    return reinterpret_cast<F>(lib.table[slot]);
  }
  std::vector<std::string> ClosingReports() {
    std::vector<std::string> out;
    for (const Report &r : host.Texts())
      if (r.text.rfind("Closing ", 0) == 0) out.push_back(r.text.substr(8));
    return out;
  }
  std::string ModulePath() {
    char path[512];
    DWORD n = GetModuleFileName(lib.module, path, sizeof path);
    return std::string(path, n);
  }

  RecordingHost host;
  Bound lib;
};

TEST_P(Instances, CreationReportsTheVersionWithTheModulePath) {
  const PluginKind &k = GetParam();
  CallerInfo info = host.Caller("Host");
  void *inst = lib.Open(info);
  ASSERT_NE(inst, nullptr);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  const Report &r = texts[0];
  EXPECT_EQ(r.flags, ZRMSG_INFO | ZRMSG_TEXT);
  EXPECT_EQ(r.id, 0);
  EXPECT_EQ(r.component, k.component);
  EXPECT_EQ(r.componentClass, k.componentClass);
  char version[16];
  snprintf(version, sizeof version, "9.0%d", static_cast<int>(k.component - 900));
  EXPECT_EQ(r.text, std::string("Version: ") + version + "\r\n" + ModulePath());
  EXPECT_EQ(r.internalName, k.internal);
  EXPECT_EQ(r.sourceModule, k.reportModule);
  EXPECT_EQ(r.module, lib.module);
  EXPECT_TRUE(r.hasHelp);
  EXPECT_EQ(r.helpFile, "ZRTEST.HLP");
  EXPECT_EQ(lib.Close(inst), 1);
}

TEST_P(Instances, TheVersionReportAnswerDoesNotDecideCreation) {
  host.answer = [](const MessageRecord &, int) { return ZRMSG_NO; };
  void *inst = lib.Open(host.Caller());
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(lib.Close(inst), 1);
}

TEST_P(Instances, NamesAreCutAndNullNamesAreEmpty) {
  std::string longName(60, 'a');
  void *a = lib.Open(host.Caller(longName.c_str()));
  CallerInfo bare = host.Caller();
  bare.appName = nullptr;
  bare.profilePath = nullptr;
  void *b = lib.Open(bare);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  host.Clear();
  EXPECT_EQ(lib.Close(b), 1);
  EXPECT_EQ(lib.Close(a), 1);
  EXPECT_EQ(ClosingReports(), (std::vector<std::string>{"", std::string(39, 'a')}));
}

TEST_P(Instances, ProfilePathsAreCutAt255AndNullPathsAreEmpty) {
  auto pathOf = Extra<int(WINAPI *)(void *, char *, DWORD)>(kProfilePath);
  const std::string longPath = "/" + std::string(299, 'p');
  const struct {
    const char *given;
    std::string kept;
  } cases[] = {
      {longPath.c_str(), longPath.substr(0, 255)},
      {"/data/zrhost.ini", "/data/zrhost.ini"},
      {nullptr, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kept.size());
    CallerInfo info = host.Caller();
    info.profilePath = c.given;
    void *inst = lib.Open(info);
    ASSERT_NE(inst, nullptr);
    char kept[400];
    memset(kept, 'x', sizeof kept);
    EXPECT_EQ(pathOf(inst, kept, sizeof kept), static_cast<int>(c.kept.size()));
    EXPECT_EQ(std::string(kept), c.kept);
    EXPECT_EQ(lib.Close(inst), 1);
  }
}

// A module whose path is longer than 255 characters reports the first 255
// of them, terminated, in every kind.
TEST_P(Instances, TheVersionReportCutsALongModulePathAt255) {
  const PluginKind &k = GetParam();
  lib.Unload();
  TempDir root;
  std::string folder = root / (std::string(120, 'd') + "/" + std::string(120, 'e'));
  std::string file = PluginPath(k);
  std::string lower = std::string(k.file).substr(0, strlen(k.file) - 4);
  for (char &ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  std::string copy = root.Write(folder.substr(root.path().size() + 1) + "/" + lower + ".so",
                                ReadFile(std::string(ZRTEST_TESTBIN_DIR) + "/" + lower + ".so"));
  ASSERT_GT(copy.size(), 255u);
  ASSERT_TRUE(lib.Load(folder + "/" + k.file, k.exportName, k.version, k.slots));
  std::string path = ModulePath();
  ASSERT_GT(path.size(), 255u);

  host.Clear();
  void *inst = lib.Open(host.Caller());
  ASSERT_NE(inst, nullptr);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  char version[16];
  snprintf(version, sizeof version, "9.0%d", static_cast<int>(k.component - 900));
  EXPECT_EQ(texts[0].text, std::string("Version: ") + version + "\r\n" + path.substr(0, 255));
  EXPECT_EQ(lib.Close(inst), 1);
  lib.Unload();
}

TEST_P(Instances, RefusedCreationsLeaveNothingBehind) {
  auto total = Extra<DWORD(WINAPI *)()>(kMemoryTotal);
  DWORD before = total();
  EXPECT_EQ(lib.Slot<CreateInstanceProc>(0)(nullptr), nullptr);
  EXPECT_EQ(lib.Open(host.Caller("FailInit")), nullptr);  // the instance hook refuses
  EXPECT_EQ(total(), before);
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  EXPECT_EQ(lib.Open(host.Caller()), nullptr);
  EXPECT_EQ(total(), before);
  EXPECT_EQ(ZrTestMessageBoxCount(), 0);
}

TEST_P(Instances, BadStaleAndForeignHandlesShowOneBoxAndChangeNothing) {
  const PluginKind &k = GetParam();
  void *kept = lib.Open(host.Caller("Kept"));
  void *gone = lib.Open(host.Caller("Gone"));
  ASSERT_EQ(lib.Close(gone), 1);

  // An instance of another library (another kind's test plug-in).
  const PluginKind &other = strcmp(k.internal, kPluginKinds[0].internal) == 0 ? kPluginKinds[1] : kPluginKinds[0];
  Bound otherLib;
  ASSERT_TRUE(otherLib.Load(PluginPath(other), other.exportName, other.version, other.slots));
  void *foreign = otherLib.Open(host.Caller("Foreign"));
  ASSERT_NE(foreign, nullptr);

  // A record that looks like an instance but is none of ours.
  struct {
    WORD magic = 0x4E49;  // an instance's magic
    char rest[400] = {};
  } fake;
  static_assert(sizeof fake > 328);

  for (void *bad : {static_cast<void *>(&fake), gone, foreign, static_cast<void *>(nullptr)}) {
    int boxes = ZrTestMessageBoxCount();
    int beeps = ZrTestBeepCount();
    host.Clear();
    EXPECT_EQ(lib.Close(bad), 0);
    ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 1);
    const ZrMessageBoxRecord *box = ZrTestMessageBox(boxes);
    EXPECT_STREQ(box->text, k.badInstanceText);
    EXPECT_STREQ(box->caption, "Error");
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(box->type, static_cast<UINT>(MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK));
    EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
    EXPECT_EQ(ZrTestBeep(beeps), static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_TRUE(host.reports.empty());  // nothing was closed
  }
  // The bad-instance text falls back to its literal when the string is missing.
  ZrTestHideString(k.file, k.badInstanceId);
  EXPECT_EQ(lib.Close(gone), 0);
  std::string fallback = k.badInstanceText;  // the test string is the literal plus " (test)"
  fallback.resize(fallback.size() - strlen(" (test)"));
  EXPECT_EQ(ZrTestMessageBox(ZrTestMessageBoxCount() - 1)->text, fallback);
  ZrTestShowStrings();

  EXPECT_EQ(otherLib.Close(foreign), 1);  // still good in its own library
  EXPECT_EQ(lib.Close(kept), 1);
}

// Handles are keys that are never given out again: a closed instance's
// handle is refused with the box even when the next instance gets the same
// memory, and the instance that now holds that memory is left alone.
TEST_P(Instances, AClosedHandleNeverNamesALaterInstance) {
  const PluginKind &k = GetParam();
  auto pathOf = Extra<int(WINAPI *)(void *, char *, DWORD)>(kProfilePath);
  std::vector<void *> seen;
  for (int round = 0; round < 20; ++round) {
    CallerInfo caller = host.Caller("Round");
    std::string profile = "/profiles/" + std::to_string(round) + ".ini";
    caller.profilePath = profile.c_str();
    void *now = lib.Open(caller);
    ASSERT_NE(now, nullptr);
    for (void *old : seen) {
      EXPECT_NE(old, now) << "a handle given out twice";
      int boxes = ZrTestMessageBoxCount();
      host.Clear();
      EXPECT_EQ(lib.Close(old), 0);
      EXPECT_EQ(ZrTestMessageBoxCount(), boxes + 1);
      EXPECT_STREQ(ZrTestMessageBox(boxes)->text, k.badInstanceText);
      EXPECT_TRUE(ClosingReports().empty()) << "a stale handle closed another instance";
    }
    char path[64];
    ASSERT_EQ(pathOf(now, path, sizeof path), static_cast<int>(profile.size()));
    EXPECT_EQ(path, profile);
    host.Clear();
    ASSERT_EQ(lib.Close(now), 1);
    EXPECT_EQ(ClosingReports(), std::vector<std::string>{"Round"});
    seen.push_back(now);
  }
  // What a caller holds is no address of the library's.
  for (void *old : seen) EXPECT_EQ(reinterpret_cast<uintptr_t>(old) >> 47, reinterpret_cast<uintptr_t>(seen[0]) >> 47);
}

TEST_P(Instances, DetachClosesOpenInstancesNewestFirst) {
  lib.Open(host.Caller("First"));
  lib.Open(host.Caller("Second"));
  lib.Open(host.Caller("Third"));
  host.Clear();
  lib.Unload();
  EXPECT_EQ(ClosingReports(), (std::vector<std::string>{"Third", "Second", "First"}));
}

TEST_P(Instances, NoCleanUpAtDetachBeforeVersion310) {
  const PluginKind &k = GetParam();
  lib.Unload();
  ZrTestSetVersion(3, 9);
  ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler leftOpen;  // nothing frees it: that is the point
#endif
    lib.Open(host.Caller("Left"));
  }
  host.Clear();
  lib.Unload();
  EXPECT_TRUE(ClosingReports().empty());

  ZrTestSetVersion(3, 10);
  ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  lib.Open(host.Caller("Left"));
  host.Clear();
  lib.Unload();
  EXPECT_EQ(ClosingReports(), std::vector<std::string>{"Left"});
}

TEST_P(Instances, AReloadStartsFromFreshState) {
  const PluginKind &k = GetParam();
  auto created = Extra<int(WINAPI *)()>(kCreatedCount);
  lib.Close(lib.Open(host.Caller()));
  lib.Close(lib.Open(host.Caller()));
  EXPECT_EQ(created(), 2);
  lib.Unload();
  ASSERT_TRUE(lib.Load(PluginPath(k), k.exportName, k.version, k.slots));
  EXPECT_EQ(Extra<int(WINAPI *)()>(kCreatedCount)(), 0);
}

TEST_P(Instances, GaugeClassLivesFromAttachToDetach) {
  const PluginKind &k = GetParam();
  bool registers = k.componentClass != ZR_CLASS_FONTENGINE;
  WNDCLASS wc;
  EXPECT_EQ(GetClassInfo(lib.module, "ZR_Gauge", &wc) != FALSE, registers);
  lib.Close(lib.Open(host.Caller()));  // the last instance closes...
  void *again = lib.Open(host.Caller());
  EXPECT_EQ(GetClassInfo(lib.module, "ZR_Gauge", &wc) != FALSE, registers);  // ...and the class stays
  lib.Close(again);
  HMODULE stale = lib.module;
  lib.Unload();
  EXPECT_FALSE(GetClassInfo(stale, "ZR_Gauge", &wc));
}

// The font engines' last-instance step also follows the clean-up at
// detach; the test plug-in notes each call in WIN.INI, where it outlives
// the module.
TEST_P(Instances, DetachRunsTheLastInstanceStepOfFontEngines) {
  const PluginKind &k = GetParam();
  lib.Open(host.Caller("First"));
  lib.Open(host.Caller("Second"));
  lib.Unload();
  char calls[16];
  GetProfileString("ZrTestPlugin", "LastInstanceCalls", "none", calls, sizeof calls);
  EXPECT_STREQ(calls, k.componentClass == ZR_CLASS_FONTENGINE ? "1" : "none");
}

TEST_P(Instances, LastInstanceHookOfFontEngines) {
  const PluginKind &k = GetParam();
  auto lastCalls = Extra<int(WINAPI *)()>(kLastInstanceCount);
  void *a = lib.Open(host.Caller());
  void *b = lib.Open(host.Caller());
  lib.Close(a);
  EXPECT_EQ(lastCalls(), 0);
  lib.Close(b);
  EXPECT_EQ(lastCalls(), k.componentClass == ZR_CLASS_FONTENGINE ? 1 : 0);
}

// Each load registers the gauge class and each free unregisters it: more
// rounds than there are class atoms all load, and the class is there each
// time.
TEST(InstancesReload, APlugInLoadsAndFreesMoreTimesThanThereAreClassAtoms) {
  const PluginKind &k = kPluginKinds[0];
  int failed = 0;
  for (int round = 0; round < 0x4000 + 64 && failed == 0; ++round) {
    HMODULE m = LoadLibrary(PluginPath(k).c_str());
    WNDCLASS wc;
    if (m == nullptr || !GetClassInfo(m, "ZR_Gauge", &wc)) ++failed;
    if (m) FreeLibrary(m);
  }
  EXPECT_EQ(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Instances, ::testing::ValuesIn(kPluginKinds),
                         [](const auto &info) { return std::string(info.param.internal); });

}  // namespace

namespace {

// What reached the host's callback during the exit, on one line.
int CALLBACK PrintAtExit(MessageRecord *record) {
  if (!(record->flags & ZRMSG_TEXT)) return ZRMSG_WANTTEXT;
  if (strncmp(record->text, "Closing ", 8) == 0 || record->id == 100)
    fprintf(stderr, "[%s %s]", record->internalName, record->text);
  return 0;
}

// Opens an instance of each kind, closes none of them and ends the process.
void LeaveInstancesOpenAndExit() {
  for (const PluginKind &k : kPluginKinds) {
    HMODULE module = LoadLibrary(PluginPath(k).c_str());
    if (module == nullptr) _exit(3);
    auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, k.exportName));
    ModuleInfo mi{};
    mi.versionAsked = k.version;
    std::vector<void *> table(k.slots);
    if (info == nullptr || info(&mi, table.data()) != 1) _exit(4);
    for (const char *name : {"Left", "ById"}) {
      CallerInfo caller{};
      caller.appName = name;
      caller.callback = PrintAtExit;
      if (reinterpret_cast<CreateInstanceProc>(table[0])(&caller) == nullptr) _exit(5);
    }
  }
  exit(0);
}

// Libraries left loaded with instances open are detached at exit while the
// platform still stands and each is still registered: each close hook
// reports, newest library and instance first, the report reaches the
// host's callback, and a report by string id carries its string.
TEST(InstancesAtExit, LeftoverInstancesAreClosedThroughALiveCallback) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  RecordingHost host;
  EXPECT_EXIT(LeaveInstancesOpenAndExit(), ::testing::ExitedWithCode(0),
              "\\[ZFETEST Test message\\]\\[ZFETEST Closing Left\\]\\[WSITEST Test message\\]\\[WSITEST Closing "
              "Left\\]\\[ZROTEST Test message\\]\\[ZROTEST Closing Left\\]\\[ZRITEST Test message\\]\\[ZRITEST Closing "
              "Left\\]");
}

}  // namespace
