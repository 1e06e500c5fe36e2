// Profile writes that lose nothing: a file that cannot be read whole is
// left alone, writers in several processes take turns, links are written
// through with the file's mode kept, and what would not read back as
// written is refused.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include "kernel_test.h"
#include "win/writecause.h"

namespace zrtest {
namespace {

class ProfileSafetyTest : public KernelTest {
 protected:
  std::string Get(const char *section, const char *key, const char *file) {
    char buf[256];
    DWORD n = GetPrivateProfileString(section, key, "DEF", buf, sizeof buf, file);
    return std::string(buf, n);
  }
  // A profile of 50 sections of 360 bytes each, about 18 KB.
  std::string BigProfile() {
    std::string text;
    for (int s = 0; s < 50; ++s) {
      text += "[Section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 12; ++k) text += "Key" + std::to_string(k) + "=value of the key, kept as it is\r\n";
    }
    return text;
  }
  // The names in the Windows directory: a write leaves neither a temporary
  // file nor its lock file behind.
  std::set<std::string> Names() {
    std::set<std::string> names;
    std::string out;
    RunCommand("ls -A '" + windows.path() + "'", &out);
    size_t i = 0;
    while (i < out.size()) {
      size_t e = out.find('\n', i);
      std::string name = out.substr(i, e - i);
      if (!name.empty()) names.insert(name);
      i = e == std::string::npos ? out.size() : e + 1;
    }
    return names;
  }
};

TEST_F(ProfileSafetyTest, AFileThatCannotBeReadWholeIsLeftAsItWas) {
  const std::string big = BigProfile();
  ASSERT_GT(big.size(), 3 * 4096u);
  struct Case {
    const char *what;
    int kind, skip;
    DWORD error;
  };
  const Case cases[] = {
      {"a read error after the first 4,096 bytes", ZRTEST_FAIL_READ, 1, ERROR_READ_FAULT},
      {"a read error near the end", ZRTEST_FAIL_READ, 4, ERROR_READ_FAULT},
      {"a read error at once", ZRTEST_FAIL_READ, 0, ERROR_READ_FAULT},
      {"an open that fails", ZRTEST_FAIL_OPEN, 0, ERROR_ACCESS_DENIED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    windows.Write("big.ini", big);
    ZrTestFailCalls(c.kind, c.skip, 1);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("Section3", "Key0", "changed", "big.ini"));
    EXPECT_EQ(GetLastError(), c.error);
    ZrTestFailCalls(c.kind, 0, 0);
    EXPECT_TRUE(ReadFile(windows / "big.ini") == big) << "the file changed";
    EXPECT_EQ(Names(), std::set<std::string>{"big.ini"}) << "no temporary file is left";
  }
  // Deleting a key or a section is a change of the file too.
  ZrTestFailCalls(ZRTEST_FAIL_READ, 1, 1);
  EXPECT_FALSE(WritePrivateProfileString("Section3", nullptr, nullptr, "big.ini"));
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  EXPECT_TRUE(ReadFile(windows / "big.ini") == big) << "the file changed";
  // Read whole, the same write goes through.
  EXPECT_TRUE(WritePrivateProfileString("Section3", "Key0", "changed", "big.ini"));
  EXPECT_EQ(Get("Section3", "Key0", "big.ini"), "changed");
  EXPECT_EQ(Get("Section49", "Key11", "big.ini"), "value of the key, kept as it is");
}

TEST_F(ProfileSafetyTest, WhatIsNoRegularFileIsNeitherReadNorReplaced) {
  ASSERT_EQ(mkfifo((windows / "pipe.ini").c_str(), 0600), 0);
  mkdir((windows / "folder.ini").c_str(), 0700);
  alarm(20);  // a read that blocks on the pipe ends the test program
  for (const char *name : {"pipe.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Get("S", "k", name), "DEF");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", name));
  }
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat((windows / "pipe.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat((windows / "folder.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ProfileSafetyTest, WritersInSeveralProcessesLoseNothing) {
  windows.Write("shared.ini", "[Keep]\r\nuntouched=still here\r\n");
  constexpr int kWriters = 4, kKeys = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
        std::string section = "Writer" + std::to_string(k % 3);
        if (!WritePrivateProfileString(section.c_str(), key.c_str(), key.c_str(), "shared.ini")) ++failed;
      }
      _exit(failed > 255 ? 255 : failed);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed";
  }
  int missing = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
      std::string section = "Writer" + std::to_string(k % 3);
      if (Get(section.c_str(), key.c_str(), "shared.ini") != key) ++missing;
    }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(Get("Keep", "untouched", "shared.ini"), "still here");
  EXPECT_EQ(Names(), std::set<std::string>{"shared.ini"}) << "no temporary file is left";
}

// A process ended by a signal at any moment of a commit of its held writes
// to a large profile (the lock made, the file read, the new one written and
// renamed, the lock removed), its handler emptying the files in flight as
// zrhost's does: the profile is the old one or a new one whole, and neither
// the lock file nor a temporary file stays. The child commits again and
// again, so every signal lands in or between commits.
TEST_F(ProfileSafetyTest, ASignalDuringACommitLeavesTheProfileWholeAndNoLock) {
  std::string base;
  for (int s = 0; s < 100; ++s) {
    base += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 200; ++k) base += "Key" + std::to_string(k) + "=value of the key, kept as it is\r\n";
  }
  const std::string path = windows.Write("big.ini", base + "[Run]\r\nn=0\r\n");
  // The file as a commit leaves it: the base and one value of n.
  auto whole = [&](const std::string &text) {
    const std::string head = base + "[Run]\r\nn=";
    if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + 3) return false;
    std::string n = text.substr(head.size(), text.size() - head.size() - 2);
    return n.find_first_not_of("0123456789") == std::string::npos && text.compare(text.size() - 2, 2, "\r\n") == 0;
  };
  // The signals come at random moments within two commits' time.
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(ZrProfileHoldWrites("big.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Run", "n", "0", "big.ini"));
  ASSERT_TRUE(ZrProfileCommitWrites("big.ini")) << ZrSafeFileError();
  ZrProfileDropWrites("big.ini");
  const auto commit = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const unsigned span = static_cast<unsigned>(std::max<long long>(2 * commit.count(), 1000));
  std::mt19937 random(4242);
  for (int round = 0; round < 50; ++round) {
    const int sig = round % 2 ? SIGINT : SIGTERM;
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      struct sigaction action = {};
      action.sa_handler = [](int signal) {
        ZrPendingRemoveAll();
        ::signal(signal, SIG_DFL);
        raise(signal);
      };
      sigemptyset(&action.sa_mask);
      sigaction(SIGINT, &action, nullptr);
      sigaction(SIGTERM, &action, nullptr);
      if (!ZrProfileHoldWrites("big.ini")) _exit(2);
      (void)!write(ready[1], "x", 1);
      for (int n = 1;; ++n) {
        if (!WritePrivateProfileString("Run", "n", std::to_string(n).c_str(), "big.ini")) _exit(3);
        if (!ZrProfileCommitWrites("big.ini")) _exit(4);
      }
    }
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(random() % span));
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(Names(), std::set<std::string>{"big.ini"}) << "a lock or temporary file stayed";
    const std::string text = ReadFile(path);
    EXPECT_TRUE(whole(text)) << "the profile is neither old nor whole-new (" << text.size() << " bytes)";
    // The next round starts from what this one left, and with nothing else.
    std::string out;
    RunCommand("rm -f '" + windows.path() + "'/big.ini.* '" + windows.path() + "'/.big.ini.*", &out);
  }
}

TEST_F(ProfileSafetyTest, LinksAreWrittenThroughAndTheModeIsKept) {
  std::string target = windows.Write("real/settings.ini", "[S]\r\nold=1\r\n");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real/settings.ini", (windows / "link.ini").c_str()), 0);
  EXPECT_TRUE(WritePrivateProfileString("S", "new", "2", "link.ini"));
  struct stat st;
  ASSERT_EQ(lstat((windows / "link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(target), "[S]\r\nold=1\r\nnew=2\r\n");

  // Names planted beside the profile are not followed: the temporary name
  // of old and the lock file.
  std::string victim = windows.Write("victim.txt", "mine");
  windows.Write("plain.ini", "[S]\r\na=1\r\n");
  ASSERT_EQ(symlink(victim.c_str(), (windows / "plain.ini.zrtmp").c_str()), 0);
  EXPECT_TRUE(WritePrivateProfileString("S", "b", "2", "plain.ini"));
  EXPECT_EQ(ReadFile(victim), "mine");
  EXPECT_EQ(ReadFile(windows / "plain.ini"), "[S]\r\na=1\r\nb=2\r\n");
  ASSERT_EQ(symlink(victim.c_str(), (windows / "locked.ini.lock").c_str()), 0);
  EXPECT_FALSE(WritePrivateProfileString("S", "b", "2", "locked.ini"));
  EXPECT_EQ(ReadFile(victim), "mine");
}

TEST_F(ProfileSafetyTest, WhatWouldNotReadBackAsWrittenIsRefused) {
  const std::string before = "[S]\r\nk=v\r\n";
  struct Case {
    const char *section, *key, *value;
  };
  const Case refused[] = {
      {"S", "k", "line\r\n[Injected]\r\nevil=1"},
      {"S", "k", "two\nlines"},
      {"S", "k", "carriage\rreturn"},
      {"S", "a=b", "v"},
      {"S", "[Section", "v"},
      {"S", ";comment", "v"},
      {"S", "new\nkey", "v"},
      {"S", "new\rkey", nullptr},
      {"S]x", "k", "v"},
      {"S\n[T", "k", "v"},
      {"S\r\n", nullptr, nullptr},
  };
  windows.Write("guarded.ini", before);
  for (const Case &c : refused) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << (c.key ? c.key : "(null)"));
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "guarded.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ReadFile(windows / "guarded.ini"), before);
  }
  // Those characters within a value are kept and read back.
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "a=b;[c]", "guarded.ini"));
  EXPECT_EQ(Get("S", "k", "guarded.ini"), "a=b;[c]");
}

// Out of memory the calls answer as failed ones; nothing is thrown.
TEST_F(ProfileSafetyTest, OutOfMemoryTheCallsFail) {
#if defined(__SANITIZE_ADDRESS__) || ZR_HAS_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#else
  std::string huge(96u << 20, 'x');
  std::string text = "[S]\r\nk=v\r\nfill=" + huge + "\r\n";
  huge.clear();
  huge.shrink_to_fit();
  windows.Write("huge.ini", text);
  text.clear();
  text.shrink_to_fit();
  // The system profile is the same file, through a link.
  ASSERT_EQ(symlink("huge.ini", (windows / "WIN.INI").c_str()), 0);
  // Room for what the process has and 32 MB more: reading the file whole fails.
  int signal = 0;
  int code = ExitUnderMemoryLimit(
      32u << 20,
      [] {
        char buf[16] = "#";
        int failed = 0;
        if (WritePrivateProfileString("S", "k", "new", "huge.ini")) failed |= 1;
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) failed |= 2;
        if (GetPrivateProfileString("S", "k", "DEF", buf, sizeof buf, "huge.ini") != 0 || buf[0] != '\0') failed |= 4;
        if (GetPrivateProfileInt("S", "k", 7, "huge.ini") != 7) failed |= 8;
        SetLastError(0);
        strcpy(buf, "#");
        if (GetPrivateProfileSection("S", buf, sizeof buf, "huge.ini") != 0 || buf[0] != '\0') failed |= 16;
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) failed |= 32;
        SetLastError(0);
        strcpy(buf, "#");
        if (GetProfileSection("S", buf, sizeof buf) != 0 || buf[0] != '\0') failed |= 64;
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) failed |= 128;
        return failed;
      },
      &signal);
  EXPECT_EQ(signal, 0) << "the child died of a signal";
  EXPECT_EQ(code, 0);
  struct stat st;
  ASSERT_EQ(stat((windows / "huge.ini").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 96 << 20) << "the file is untouched";
#endif
}

}  // namespace
}  // namespace zrtest
