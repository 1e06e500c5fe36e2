#include "sweep.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "win/test.h"

namespace zrtest {

namespace {

constexpr int kKinds[] = {ZRTEST_FAIL_HEAP, ZRTEST_FAIL_GLOBAL, ZRTEST_FAIL_LOCAL, ZRTEST_FAIL_OPEN};

int OpenDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

void StopFailing() {
  for (int kind : kKinds) ZrTestFailCalls(kind, 0, 0);
}

}  // namespace

Holdings Held() {
  return {ZrTestLiveBlocks(ZRTEST_FAIL_HEAP), ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL), ZrTestLiveBlocks(ZRTEST_FAIL_LOCAL),
          OpenDescriptors()};
}

std::string Describe(const Holdings &h) {
  return "heap " + std::to_string(h.heap) + ", global " + std::to_string(h.global) + ", local " +
         std::to_string(h.local) + ", descriptors " + std::to_string(h.descriptors);
}

std::string Describe(const FailedCall &failed) {
  const char *kind = failed.kind == ZRTEST_FAIL_HEAP     ? "heap allocation"
                     : failed.kind == ZRTEST_FAIL_GLOBAL ? "global allocation"
                     : failed.kind == ZRTEST_FAIL_LOCAL  ? "local allocation"
                                                         : "open";
  return std::string(kind) + " " + std::to_string(failed.index);
}

int SweepFailures(const std::function<std::string()> &operation,
                  const std::function<void(const std::string &seen, const FailedCall *failed)> &check) {
  StopFailing();
  // A first run makes what stays for the process (classes, caches); the
  // second counts the calls to fail.
  operation();
  int calls[4];
  for (int k = 0; k < 4; ++k) calls[k] = ZrTestCallCount(kKinds[k]);
  Holdings before = Held();
  std::string seen = operation();
  EXPECT_EQ(Describe(Held()), Describe(before)) << "a run without failures leaves nothing behind";
  check(seen, nullptr);
  for (int k = 0; k < 4; ++k) calls[k] = ZrTestCallCount(kKinds[k]) - calls[k];

  int runs = 0;
  // In the test's XML record: what the sweep reaches.
  ::testing::Test::RecordProperty("calls", std::to_string(calls[0]) + " heap, " + std::to_string(calls[1]) +
                                               " global, " + std::to_string(calls[2]) + " local, " +
                                               std::to_string(calls[3]) + " opens");
  for (int k = 0; k < 4; ++k) {
    for (int index = 0; index < calls[k]; ++index) {
      FailedCall failed{kKinds[k], index};
      SCOPED_TRACE("failing the " + Describe(failed));
      before = Held();
      ZrTestFailCalls(failed.kind, index, 1);
      seen = operation();
      StopFailing();
      EXPECT_EQ(Describe(Held()), Describe(before)) << "nothing is left behind";
      check(seen, &failed);
      ++runs;
      // The next call works as if nothing had failed.
      before = Held();
      seen = operation();
      EXPECT_EQ(Describe(Held()), Describe(before)) << "nothing is left behind";
      check(seen, nullptr);
    }
  }
  return runs;
}

}  // namespace zrtest
