// The fixture of the kernel tests: a fresh stand-in and a Windows directory
// of the test's own, the test modules found along the library path, and
// their log (ZRKMOD_LOG) in that directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"
#include "zrtest.h"

namespace zrtest {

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
