// zrhost and the profile it shares with every other process of the user:
// a run's settings are its own, nothing another writer puts in the file
// is lost, --keep-options writes the keys the run changed, and a write of
// the profile that fails is said.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "smalldisk.h"
#include "zrhost_child.h"
#include "zrtest.h"

namespace zrtest {
namespace {

const std::string kPages = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif";
// The bitmap record of the first page of pages.tif, and of its third.
const char kFirstPage[] = "bitmap @0 size=23x17";
const char kThirdPage[] = "bitmap @0 size=31x9";

class SharedProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(WriteProfile(windir.path(), &out), 0) << out;
    profile = windir / "zrhost.ini";
    original = ReadFile(profile);
    ASSERT_NE(original, "");
  }
  // zrhost run to its end; its wait status.
  int Run(const std::vector<std::string> &args, const std::string &errFile = "") {
    return WaitForChild(StartZrhost(args, windir.path(), {-1, -1, "", errFile}));
  }
  TempDir windir, work;
  std::string profile, original;
};

// Whether the child waits in a read of a pipe (its standard input).
bool ReadingAPipe(pid_t pid) {
  std::string call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  unsigned long number = 0, fd = 0;
  if (sscanf(call.c_str(), "%lu 0x%lx", &number, &fd) != 2 || number != 0 /* read */) return false;
  char target[256];
  std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 && std::string(target, static_cast<size_t>(n)).rfind("pipe:", 0) == 0;
}

// A section written through the profile calls and one added by hand while
// a job runs are there when it has ended.
TEST_F(SharedProfile, WhatOthersWriteWhileAJobRunsOutlivesIt) {
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  pid_t job = StartZrhost({"sheet"}, windir.path(), {input[0], -1, work / "out.txt", work / "err.txt"});
  close(input[0]);
  ASSERT_TRUE(WaitWhileRunning(job, [&] { return ReadingAPipe(job); })) << "the job does not wait on its input";
  ASSERT_TRUE(WritePrivateProfileString("Written Meanwhile", "key", "value", profile.c_str()));
  { std::ofstream(profile, std::ios::app) << "[Added By Hand]\r\nmine=1\r\n"; }
  const std::string during = ReadFile(profile);
  ASSERT_EQ(write(input[1], "A1=1\n", 5), 5);
  close(input[1]);
  int status = WaitForChild(job);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status) << ReadFile(work / "err.txt");
  EXPECT_TRUE(SameText(ReadFile(profile), during));
  EXPECT_NE(ReadFile(profile).find("[Added By Hand]\r\nmine=1\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(profile).find("[Written Meanwhile]\r\nkey=value\r\n"), std::string::npos);
}

// One run with its options stopped in the middle, others with other
// options and a plain run while it waits, and one that keeps its options:
// the file ends as the kept run alone leaves it, and each run saw its own
// options alone.
TEST_F(SharedProfile, RunsSideBySideLeaveOnlyTheKeptRunsKeys) {
  const std::vector<std::string> kept = {"--keep-options", "dxf", "--options", "AllTextToLines=0", work / "kept.dxf"};
  // What the kept run alone makes of the profile.
  ASSERT_EQ(Run(kept), 0);
  const std::string expected = ReadFile(profile);
  ASSERT_NE(expected, original);
  work.Write("profile.ini", original);
  ASSERT_EQ(rename((work / "profile.ini").c_str(), profile.c_str()), 0);

  const std::string script = WriteLongDrawScript(work);
  auto start = [&] {
    return StartZrhost({"draw", script, "--export", work / "binary.dxf", "--options", "FormatASCII=0"}, windir.path(),
                       {-1, -1, "", work / "binary.err"});
  };
  auto missed = [&](int status) { EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status); };
  pid_t binary = StopInFlight(start, work.path(), "binary.dxf.", missed);
  ASSERT_GT(binary, 0) << "no export was caught in flight";
  EXPECT_EQ(Run({"import", "--options", "TIFImageNum=3", kPages}), 0);
  EXPECT_EQ(Run({"dxf", work / "plain.dxf"}), 0);
  EXPECT_EQ(Run(kept), 0);
  EXPECT_EQ(Run({"import", "--options", "TIFImageNum=2", kPages}), 0);
  ASSERT_EQ(kill(binary, SIGCONT), 0);
  int status = WaitForChild(binary);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status) << ReadFile(work / "binary.err");

  const std::string binaryMark = "AutoCAD Binary DXF";
  EXPECT_EQ(ReadFile(work / "binary.dxf").rfind(binaryMark, 0), 0u) << "the run saw its own options";
  EXPECT_EQ(ReadFile(work / "plain.dxf").rfind(binaryMark, 0), std::string::npos) << "a plain run saw another's";
  EXPECT_EQ(ReadFile(work / "kept.dxf").rfind(binaryMark, 0), std::string::npos) << "the kept run saw another's";
  EXPECT_TRUE(SameText(ReadFile(profile), expected));
}

// Plain imports of a multi-page TIFF started among imports of its third
// page: every plain one gives the first page.
TEST_F(SharedProfile, PlainRunsBesideOptionRunsSeeNoOtherRunsOptions) {
  constexpr int kRuns = 32;
  std::vector<pid_t> jobs;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<std::string> args = {"import"};
    if (i % 2 == 0) args.insert(args.end(), {"--options", "TIFImageNum=3"});
    args.push_back(kPages);
    jobs.push_back(StartZrhost(args, windir.path(), {-1, -1, work / ("out" + std::to_string(i)), ""}));
  }
  int wrong = 0;
  for (int i = 0; i < kRuns; ++i) {
    int status = WaitForChild(jobs[static_cast<size_t>(i)]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status);
    std::string out = ReadFile(work / ("out" + std::to_string(i)));
    if (out.find(i % 2 == 0 ? kThirdPage : kFirstPage) == std::string::npos) {
      ++wrong;
      ADD_FAILURE() << "run " << i << (i % 2 == 0 ? " (page 3)" : " (plain)") << " printed:\n" << out;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(SameText(ReadFile(profile), original));
}

// --keep-options when the profile cannot be written: one line on standard
// error naming the profile and why, and the exit status 1.
TEST_F(SharedProfile, KeptOptionsThatCannotBeWrittenAreSaid) {
  const std::string lock = profile + ".lock";
  struct Case {
    const char *what;
    std::function<void()> plant;
    std::string says;
  };
  const Case cases[] = {
      {"a symbolic link planted as the lock", [&] { ASSERT_EQ(symlink("elsewhere", lock.c_str()), 0); },
       lock + " is a symbolic link"},
      {"a folder planted as the lock", [&] { ASSERT_EQ(mkdir(lock.c_str(), 0755), 0); }, lock + ": Is a directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    RunCommand("rm -rf '" + lock + "'", &out);
    c.plant();
    std::string err = work / "err.txt";
    int status = Run({"--keep-options", "dxf", "--options", "FormatASCII=0", work / "out.dxf"}, err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << StatusText(status);
    EXPECT_EQ(ReadFile(err), "zrhost: the profile " + profile + " was not written: " + c.says + "\n");
    EXPECT_TRUE(SameText(ReadFile(profile), original));
  }
  std::string out;
  RunCommand("rm -rf '" + lock + "'", &out);
}

// A run ended by a signal while it writes its kept options into a large
// profile (the lock file is there): the profile is the old one or the new
// one whole, and neither the lock file nor a temporary file stays. Only
// rounds whose signal came while the lock stood give a verdict; a commit
// too quick to be caught is run to its end.
TEST_F(SharedProfile, ASignalWhileKeptOptionsAreWrittenLeavesNoLock) {
  std::string big = "[Big]\r\n";
  for (int k = 0; k < 100000; ++k) big += "Key" + std::to_string(k) + "=value of the key, kept as it is\r\n";
  work.Write("big.ini", original + big);
  ASSERT_EQ(rename((work / "big.ini").c_str(), profile.c_str()), 0);
  const std::string before = ReadFile(profile);
  const std::vector<std::string> kept = {"--keep-options", "dxf", "--options", "AllTextToLines=0", work / "kept.dxf"};
  ASSERT_EQ(Run(kept), 0);
  const std::string after = ReadFile(profile);
  ASSERT_NE(after, before);
  const std::string lock = "zrhost.ini.lock";
  int signalled = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    work.Write("big.ini", before);
    ASSERT_EQ(rename((work / "big.ini").c_str(), profile.c_str()), 0);
    const int sig = round % 2 ? SIGINT : SIGTERM;
    pid_t job = StartZrhost(kept, windir.path());
    if (!WaitWhileRunning(job, [&] { return NameAppeared(windir.path(), lock); })) {
      WaitForChild(job);
      continue;
    }
    ASSERT_EQ(kill(job, sig), 0);
    int status = WaitForChild(job);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;  // it ended first
    ++signalled;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << StatusText(status);
    EXPECT_EQ(NamesIn(windir.path()).count(lock), 0u) << "the lock file stayed";
    for (const std::string &name : NamesIn(windir.path()))
      EXPECT_EQ(name.find("zrhost.ini."), std::string::npos) << name << " stayed";
    const std::string now = ReadFile(profile);
    EXPECT_TRUE(now == before || now == after) << "the profile is neither old nor whole-new";
  }
  RecordProperty("signalled", signalled);
}

TEST_F(SharedProfile, KeptOptionsOnAReadOnlyOrFullDiskAreSaid) {
  SmallDisk disk(256 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
  std::string out;
  ASSERT_EQ(WriteProfile(disk.path(), &out), 0) << out;
  const std::string diskProfile = disk / "zrhost.ini";
  const std::string before = ReadFile(diskProfile);
  auto check = [&](const char *cause) {
    SCOPED_TRACE(cause);
    std::string err = work / "err.txt";
    int status = WaitForChild(StartZrhost({"--keep-options", "dxf", "--options", "FormatASCII=0", work / "out.dxf"},
                                          disk.path(), {-1, -1, "", err}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << StatusText(status);
    std::string said = ReadFile(err);
    EXPECT_EQ(said.rfind("zrhost: the profile " + diskProfile + " was not written: ", 0), 0u) << said;
    EXPECT_NE(said.find(cause), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(SameText(ReadFile(diskProfile), before));
  };
  disk.Fill();
  check("No space left on device");
  ASSERT_TRUE(disk.MakeReadOnly());
  check("Read-only file system");
}

}  // namespace
}  // namespace zrtest
