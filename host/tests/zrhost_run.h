// zrhost run to its end by a test, with the setup's profile in a Windows
// directory of the test's own, its two streams kept apart.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zrtest.h"

namespace zrtest {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A Windows directory holding the profile the setup writes for this tree.
class ProfiledWindir {
 public:
  ProfiledWindir() {
    std::string said;
    EXPECT_EQ(WriteProfile(dir_.path(), &said), 0) << said;
  }
  const std::string &path() const { return dir_.path(); }
  std::string operator/(const std::string &name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

// zrhost with `args` (a shell command line), started in `folder`.
inline Outcome RunJob(const std::string &args, const ProfiledWindir &windir, const std::string &folder = "/") {
  TempDir scratch;
  const std::string errors = scratch / "stderr.txt";
  Outcome r;
  r.status = RunCommand("(cd '" + folder + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() +
                            "' " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')",
                        &r.out);
  r.err = ReadFile(errors);
  return r;
}

}  // namespace zrtest
