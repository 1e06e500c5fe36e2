// How a zrhost job ends when it cannot finish: ended by a signal in the
// middle of an export, or by a write that fails, it leaves the profile,
// the old file and the folder as they were, and says how it ended.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "zrhost_child.h"
#include "zrtest.h"

namespace zrtest {
namespace {

const char kOld[] = "the old bytes\n";

class JobEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    ASSERT_EQ(WriteProfile(windir.path(), &text), 0) << text;
    profile = ReadFile(windir / "zrhost.ini");
    ASSERT_NE(profile, "");
  }
  TempDir windir, scripts;
  std::string profile;
};

// Signalled while its temporary file (the DXF processor's) or scratch folder
// (the raster processor's) is there, the job removes it, leaves the old file
// and the profile as they were, and dies by the signal. The job is stopped
// in flight before the signal is sent: a raster file's scratch folder lives
// only while the image is coded, and a loaded machine may run the job past
// it between a look and a signal.
TEST_F(JobEnding, ASignalInTheMiddleOfAnExportLeavesEverythingAsItWas) {
  const std::string script = WriteLongDrawScript(scripts);
  struct Export {
    const char *file;
    std::vector<std::string> more;
    const char *inFlight;  // how the name in flight begins
  };
  // The raster processor saves the screen's size whatever --size says, so
  // its scratch folder lives only while the image library writes the file:
  // an EPS file, whose pixels it writes as hexadecimal text, keeps it there
  // longest (about 100 ms against 40 for a TIFF file).
  const Export exports[] = {
      {"k.dxf", {"--options", "FormatASCII=0"}, "k.dxf."},
      {"k.eps", {}, ".zrobit."},
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const Export &e : exports) {
      SCOPED_TRACE(std::string(e.file) + " and signal " + std::to_string(sig));
      TempDir out;
      std::vector<std::string> args = {"draw", script, "--export", out / e.file};
      args.insert(args.end(), e.more.begin(), e.more.end());
      auto start = [&] {
        out.Write(e.file, kOld);
        return StartZrhost(args, windir.path(), {-1, -1, "", scripts / "err.txt"});
      };
      // A job that got away finished its export.
      auto missed = [&](int status) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << StatusText(status) << ReadFile(scripts / "err.txt");
      };
      pid_t job = StopInFlight(start, out.path(), e.inFlight, missed);
      ASSERT_GT(job, 0) << "no job was caught in flight";
      ASSERT_EQ(kill(job, sig), 0);
      ASSERT_EQ(kill(job, SIGCONT), 0);
      int status = WaitForChild(job);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << StatusText(status);
      EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{e.file});
      EXPECT_EQ(ReadFile(out / e.file), kOld);
      EXPECT_TRUE(SameText(ReadFile(windir / "zrhost.ini"), profile));
    }
  }
}

// A signal that zrhost's starter ignores (nohup's SIGHUP, a background
// job's SIGINT and SIGQUIT) stays ignored: the job runs on to its end.
TEST_F(JobEnding, ASignalIgnoredAtTheStartStaysIgnored) {
  const std::string script = WriteLongDrawScript(scripts);
  TempDir out;
  const std::vector<int> ignored = {SIGHUP, SIGINT, SIGQUIT};
  auto start = [&] {
    out.Write("k.dxf", kOld);
    return StartZrhost({"draw", script, "--export", out / "k.dxf", "--options", "FormatASCII=0"}, windir.path(),
                       {-1, -1, "", scripts / "err.txt"}, ignored);
  };
  auto missed = [&](int status) { EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status); };
  pid_t job = StopInFlight(start, out.path(), "k.dxf.", missed);
  ASSERT_GT(job, 0) << "no job was caught in flight";
  for (int sig : ignored) ASSERT_EQ(kill(job, sig), 0);
  ASSERT_EQ(kill(job, SIGCONT), 0);
  int status = WaitForChild(job);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << StatusText(status) << ReadFile(scripts / "err.txt");
  EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{"k.dxf"});
  EXPECT_NE(ReadFile(out / "k.dxf"), kOld);
  EXPECT_TRUE(SameText(ReadFile(windir / "zrhost.ini"), profile));
}

// A job whose standard output is a pipe nobody reads dies by SIGPIPE at its
// first line, and the options it was given are gone with it.
TEST_F(JobEnding, ABrokenPipeLeavesTheProfileAsItWas) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  close(output[0]);
  pid_t job = StartZrhost(
      {"import", "--options", "TIFImageNum=3", ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif"},
      windir.path(), {-1, output[1], "", ""});
  close(output[1]);
  int status = WaitForChild(job);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << StatusText(status);
  EXPECT_TRUE(SameText(ReadFile(windir / "zrhost.ini"), profile));
  // And as a shell pipeline runs it.
  std::string said;
  EXPECT_EQ(RunCommand("cd '" + scripts.path() + "' && ZRWIN_WINDIR='" + windir.path() +
                           "' " ZRTEST_BIN_DIR "/zrhost import --options TIFImageNum=3 " ZRTEST_SOURCE_DIR
                           "/graphimport/bitmap/tests/fixtures/pages.tif | head -1",
                       &said),
            0)
      << said;
  EXPECT_TRUE(SameText(ReadFile(windir / "zrhost.ini"), profile));
}

// The folders --bitmaps makes (DIR and every missing folder above it) are
// taken away again when the job fails, or is ended by a signal (here a
// SIGPIPE at its first line of output, before any bitmap): only the
// folders it made, and only while empty. A job that succeeds keeps them,
// also empty, and one that failed after its bitmaps were written keeps the
// folders that hold them.
TEST_F(JobEnding, TheFoldersBitmapsMadeGoWhenTheJobFails) {
  const std::string wmf = ZRTEST_SOURCE_DIR "/graphimport/metafile/tests/fixtures/libreoffice/lo-shapes.wmf",
                    tif = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif";
  enum End { kFails, kBrokenPipe, kSucceeds };
  const struct {
    const char *what;
    std::vector<std::string> args;  // DIR for the folder asked for
    End end;
    std::set<std::string> left;  // below the work folder, when it ends
  } cases[] = {
      {"the filter does not load", {"import", "--filter", "nothing.dll", "--bitmaps", "DIR", wmf}, kFails, {"there"}},
      {"the import fails", {"import", "--bitmaps", "DIR", ZRTEST_SOURCE_DIR "/README.md"}, kFails, {"there"}},
      {"a broken pipe", {"import", "--bitmaps", "DIR", wmf}, kBrokenPipe, {"there"}},
      {"no bitmaps, and done",
       {"import", "--bitmaps", "DIR", wmf},
       kSucceeds,
       {"there", "there/a", "there/a/b", "there/a/b/c"}},
      {"bitmaps written, then the job fails (no DXF draws a bitmap)",
       {"import", "--bitmaps", "DIR", "--export", "OUT.dxf", tif},
       kFails,
       {"there", "there/a", "there/a/b", "there/a/b/c", "there/a/b/c/bitmap-1.png"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work;
    ASSERT_EQ(mkdir((work / "there").c_str(), 0755), 0);
    std::vector<std::string> args = c.args;
    for (std::string &a : args)
      if (a == "DIR" || a == "OUT.dxf") a = a == "DIR" ? work / "there/a/b/c" : scripts / a;
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    if (c.end == kBrokenPipe) close(output[0]);
    pid_t job = StartZrhost(args, windir.path(), {-1, output[1], "", scripts / "err.txt"});
    close(output[1]);
    if (c.end != kBrokenPipe) {
      char buffer[4096];
      while (read(output[0], buffer, sizeof buffer) > 0) {
      }
      close(output[0]);
    }
    int status = WaitForChild(job);
    if (c.end == kBrokenPipe)
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << StatusText(status);
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.end == kFails ? 1 : 0))
          << StatusText(status) << ReadFile(scripts / "err.txt");
    std::set<std::string> left;
    for (const std::string &top : NamesIn(work.path())) {
      left.insert(top);
      for (std::string at = top;;) {
        std::set<std::string> inside = NamesIn(work / at);
        if (inside.empty()) break;
        for (const std::string &n : inside) left.insert(at + "/" + n);
        at += "/" + *inside.begin();
      }
    }
    EXPECT_EQ(left, c.left);
  }
}

// An export that fails as its file grows past the size limit keeps the old
// file, leaves no second name of it, and says why.
TEST_F(JobEnding, AFailedExportLeavesTheOldFileAndNoSecondName) {
  std::string text;
  const std::string picture = scripts / "in.wmf";
  ASSERT_EQ(RunCommand("ZRWIN_WINDIR='" + windir.path() +
                           "' " ZRTEST_BIN_DIR "/zrhost draw shapes --kind metafile "
                           "--export '" +
                           picture + "'",
                       &text),
            0)
      << text;
  struct Case {
    const char *job;  // OUT stands for the file written, IN for the picture read
    const char *file;
  };
  const Case cases[] = {
      {"draw shapes --export OUT", "k.tif"}, {"draw shapes --export OUT", "k.bmp"},
      {"draw shapes --export OUT", "k.jpg"}, {"draw shapes --export OUT", "k.dxf"},
      {"draw shapes --export OUT", "k.cgm"}, {"import IN --export OUT", "k.dxf"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.file);
    TempDir out;
    out.Write(c.file, kOld);
    // Both words in one pass: the temporary path put for OUT may itself
    // hold the letters IN.
    const std::string file = out / c.file;
    const std::string job = Substituted(c.job, {{"IN", "'" + picture + "'"}, {"OUT", "'" + file + "'"}});
    std::string said;
    int status =
        RunCommand("ZRWIN_WINDIR='" + windir.path() +
                       "' bash -c \"trap '' XFSZ; ulimit -f 4; " ZRTEST_BIN_DIR "/zrhost " + job + " >/dev/null\"",
                   &said);
    EXPECT_NE(status, 0);
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(NamesIn(out.path()), std::set<std::string>{c.file});
    EXPECT_EQ(ReadFile(out / c.file), kOld);
    EXPECT_TRUE(SameText(ReadFile(windir / "zrhost.ini"), profile));
  }
}

}  // namespace
}  // namespace zrtest
