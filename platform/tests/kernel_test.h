// The fixture of the kernel tests: a fresh stand-in and a Windows directory
// of the test's own, the test modules found along the library path, and
// their log (ZRKMOD_LOG) in that directory.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"
#include "zrtest.h"

// Whether the tests run under AddressSanitizer (GCC says so with
// __SANITIZE_ADDRESS__, clang with the feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_HAS_ASAN 1
#endif
#endif
#ifndef ZR_HAS_ASAN
#define ZR_HAS_ASAN 0
#endif

namespace zrtest {

// Runs `body` in a child process whose address space has room for what it
// holds now and `extra` bytes more; the child's exit code (102 when an exception
// escaped), or -1 and the signal that ended it in `signal`. (Not under AddressSanitizer, whose
// shadow memory needs more room than such a limit leaves.)
inline int ExitUnderMemoryLimit(size_t extra, const std::function<int()> &body, int *signal) {
  *signal = 0;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) _exit(100);
    fclose(statm);
    rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
    struct rlimit limit = {room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(101);
    // An exception that escapes a call must not unwind into the test
    // program's copy in the child.
    int code = 102;
    try {
      code = body();
    } catch (...) {
      fprintf(stderr, "an exception escaped\n");
    }
    _exit(code);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) *signal = WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestReset();
    ZrTestSetWindowsDirectory(windows.path().c_str());
    ZrTestSetLibraryPath(ZRTEST_TESTBIN_DIR);
    setenv("ZRKMOD_LOG", (windows / "kmodules.log").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ZRKMOD_LOG");
    ZrTestSetLibraryPath(nullptr);
    ZrTestReset();
  }

  // The lines of a file in the Windows directory ("" lines kept).
  std::vector<std::string> Lines(const std::string &name) const {
    std::vector<std::string> out;
    std::string text = ReadFile(windows / name);
    size_t i = 0;
    while (i < text.size()) {
      size_t e = text.find('\n', i);
      if (e == std::string::npos) e = text.size();
      out.push_back(text.substr(i, e - i));
      i = e + 1;
    }
    return out;
  }

  TempDir windows;
};

}  // namespace zrtest
