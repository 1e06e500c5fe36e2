// System facts: the version, the virtual clock, the process id, MulDiv's
// rounding, the last error, and what a reset brings back.

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "kernel_test.h"

namespace zrtest {
namespace {

using SystemTest = KernelTest;

TEST_F(SystemTest, VersionIsFourZeroUntilSet) {
  EXPECT_EQ(GetVersion(), 0x0004u);
  ZrTestSetVersion(3, 10);
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(v), 3);  // the major version in the low byte
  EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
  EXPECT_EQ(HIWORD(v), 0);
  ZrTestReset();
  EXPECT_EQ(GetVersion(), 0x0004u);
}

TEST_F(SystemTest, LocalTimeIsTheMachinesUntilFixed) {
  time_t before = time(nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(now.wYear, local.tm_year + 1900);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_LE(now.wHour, 23);

  SYSTEMTIME fixed{2031, 2, 0, 9, 23, 5, 7, 0};
  ZrTestSetLocalTime(&fixed);
  SYSTEMTIME read{};
  GetLocalTime(&read);
  EXPECT_EQ(memcmp(&read, &fixed, sizeof fixed), 0);
  GetLocalTime(nullptr);  // refused, no crash
  ZrTestReset();          // the machine's again
  GetLocalTime(&read);
  EXPECT_GE(read.wYear, local.tm_year + 1900);
  EXPECT_NE(read.wYear, 2031);
}

TEST_F(SystemTest, TheClockAdvancesOnEachReadOrWhenStepped) {
  EXPECT_EQ(GetTickCount(), 0u);  // a reset starts it at 0
  EXPECT_EQ(GetTickCount(), 1u);
  EXPECT_EQ(GetTickCount(), 2u);
  Sleep(100);  // returns at once, the clock moved
  EXPECT_EQ(GetTickCount(), 103u);

  ZrTestSetClockAutoAdvance(0);  // frozen
  EXPECT_EQ(GetTickCount(), 104u);
  EXPECT_EQ(GetTickCount(), 104u);
  ZrTestAdvanceClock(250);
  EXPECT_EQ(GetTickCount(), 354u);

  ZrTestSetClockAutoAdvance(5);
  ZrTestSetClock(0xFFFFFFFEu);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFEu);
  EXPECT_EQ(GetTickCount(), 3u);  // wraps as a 32-bit count does
}

TEST_F(SystemTest, ABusyWaitEnds) {
  DWORD start = GetTickCount();
  int reads = 0;
  while (GetTickCount() - start < 1000) ++reads;
  EXPECT_EQ(reads, 999);
}

TEST_F(SystemTest, ProcessIdIsTheRealOneUntilSet) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  ZrTestSetProcessId(4242);
  EXPECT_EQ(GetCurrentProcessId(), 4242u);
  ZrTestReset();
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndAnswersMinusOneOnOverflow) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {1, 1, 2, 1},    // 0.5
      {-1, 1, 2, -1},  // -0.5
      {1, -1, 2, -1},
      {1, 1, -2, -1},
      {-1, -1, 2, 1},
      {3, 1, 2, 2},  // 1.5
      {-3, 1, 2, -2},
      {5, 1, 4, 1},  // 1.25
      {7, 1, 4, 2},  // 1.75
      {-7, 1, 4, -2},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {-2, 1, 3, -1},
      {0, 5, 7, 0},
      {300, 96, 72, 400},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 64 bits
      {INT_MAX, 2, 2, INT_MAX},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, 2, 2, INT_MIN},
      {INT_MAX, 2, 1, -1},  // too big for 32 bits
      {INT_MIN, -1, 1, -1},
      {INT_MIN, 1, -1, -1},
      {7, 1, 0, -1},  // no denominator
  };
  for (const Case &c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST_F(SystemTest, LastErrorIsKeptUntilSetOrReset) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ZrTestReset();
  EXPECT_EQ(GetLastError(), 0u);
}

TEST_F(SystemTest, AResetBringsBackTheStartUpWindowsDirectory) {
  TempDir config;
  const char *old = getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // The user's own choice of directory would come first.
  const char *oldWindir = getenv("ZRWIN_WINDIR");
  std::string savedWindir = oldWindir ? oldWindir : "";
  unsetenv("ZRWIN_WINDIR");
  ZrTestReset();
  char buf[PATH_MAX];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  // ZRWIN_WINDIR counts as the process started (the test runner sets one);
  // without it, the configuration folder's.
  std::string expected = oldWindir ? savedWindir : config.path() + "/zarnow/windows";
  EXPECT_EQ(std::string(buf, n), expected);
  struct stat st;
  EXPECT_EQ(stat(expected.c_str(), &st), 0) << "made on first use";
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // NULL goes back to it as well; the profile follows the directory.
  ZrTestSetWindowsDirectory(windows.path().c_str());
  WriteProfileString("S", "where", "test");
  ZrTestSetWindowsDirectory(nullptr);
  EXPECT_EQ(GetProfileInt("S", "where", -1), static_cast<UINT>(-1));
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (oldWindir) setenv("ZRWIN_WINDIR", savedWindir.c_str(), 1);
}

}  // namespace
}  // namespace zrtest
