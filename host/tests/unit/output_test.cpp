// The guard on a job's output, with the platform's safe writer writing
// through it: a job that fails, or a signal, takes back what was written;
// a kept file stays. Each case leaves no second name of an old file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "host.h"
#include "output.h"
#include "win/kernel.h"
#include "zrtest.h"

namespace {

using zrtest::ReadFile;
using zrtest::TempDir;

const char kOld[] = "the old bytes\n", kNew[] = "the new bytes\n";

std::set<std::string> NamesIn(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

bool Exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string LinkText(const std::string &path) {
  char text[256];
  ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

// What stands at the output's name "k.png" before the job: made by `make`
// in the folder; `file` is where the safe writer writes (k.png or the
// file its link names), holding `before` ("" for no file).
struct Start {
  const char *what;
  std::function<void(const TempDir &)> make;
  const char *file;
  const char *before;
  std::set<std::string> names;  // the folder's names before and after
};

std::vector<Start> Starts() {
  return {
      {"nothing", [](const TempDir &) {}, "k.png", "", {}},
      {"an old file", [](const TempDir &d) { d.Write("k.png", kOld); }, "k.png", kOld, {"k.png"}},
      {"a link to an old file",
       [](const TempDir &d) {
         d.Write("old.png", kOld);
         ASSERT_EQ(symlink("old.png", (d / "k.png").c_str()), 0);
       },
       "old.png",
       kOld,
       {"k.png", "old.png"}},
      {"a link to no file yet",
       [](const TempDir &d) { ASSERT_EQ(symlink("made.png", (d / "k.png").c_str()), 0); },
       "made.png",
       "",
       {"k.png"}},
  };
}

// How the job ends with the guard live, in a child process that exits 0
// when it got that far, or dies by the signal zrhost's handler raised.
enum class End { kFails, kSignalled, kKept, kSignalAfterKept, kHandledSignal };

void EndJob(const Start &s, End end) {
  const char *ends[] = {"the job fails", "a signal", "the file kept", "a SIGPIPE just after the file is kept",
                        "a SIGTERM through zrhost's handler"};
  SCOPED_TRACE(std::string(s.what) + ", " + ends[static_cast<int>(end)]);
  TempDir d;
  s.make(d);
  const std::string out = d / "k.png", link = LinkText(out);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      zrhost::OutputGuard guard(out);
      if (!ZrWriteFileSafely(out.c_str(), kNew, sizeof kNew - 1)) _exit(2);
      if (ReadFile(d / s.file) != kNew) _exit(3);
      if (end == End::kSignalled) {
        // As the handler does it: the process then dies, the guard never goes.
        zrhost::UndoOutputsOnSignal();
        _exit(0);
      }
      if (end == End::kSignalAfterKept || end == End::kHandledSignal) zrhost::CatchExitSignals();
      if (end == End::kHandledSignal) raise(SIGTERM);
      if (end == End::kKept || end == End::kSignalAfterKept) guard.Keep();
      // As a job's first line of output to a pipe nobody reads, once its
      // file is kept: the second name of the old file goes with the process.
      if (end == End::kSignalAfterKept) raise(SIGPIPE);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (end == End::kSignalAfterKept || end == End::kHandledSignal)
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (end == End::kHandledSignal ? SIGTERM : SIGPIPE)) << status;
  else
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const bool kept = end == End::kKept || end == End::kSignalAfterKept;
  std::set<std::string> names = s.names;
  if (kept) names.insert(s.file);
  EXPECT_EQ(NamesIn(d.path()), names);
  EXPECT_EQ(LinkText(out), link);
  if (kept)
    EXPECT_EQ(ReadFile(d / s.file), kNew);
  else if (*s.before == '\0')
    EXPECT_FALSE(Exists(d / s.file));
  else
    EXPECT_EQ(ReadFile(d / s.file), s.before);
}

TEST(OutputGuard, TakesBackWhatTheSafeWriterWroteUnlessKept) {
  for (const Start &s : Starts())
    for (End end : {End::kFails, End::kSignalled, End::kKept, End::kSignalAfterKept, End::kHandledSignal})
      EndJob(s, end);
}

// The folders a job makes: those it made go when it fails, the deepest
// first and only while empty, and so they do when a signal ends it; a
// folder that was there stays, and so do those a job keeps.
TEST(MadeFolders, TheFoldersMadeGoUnlessKeptAndOnlyWhileEmpty) {
  enum class How { kFails, kFailsWithAFile, kKept, kSignalled, kCannotMake };
  const struct {
    const char *what;
    How how;
    std::set<std::string> left;  // below the folder "there"
  } cases[] = {
      {"the job fails", How::kFails, {}},
      {"the job fails, a file written", How::kFailsWithAFile, {"a", "a/b", "a/b/c", "a/b/c/bitmap-1.png"}},
      {"the job keeps them", How::kKept, {"a", "a/b", "a/b/c"}},
      {"a signal ends the job", How::kSignalled, {}},
      {"a folder of the way cannot be made", How::kCannotMake, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    ASSERT_EQ(mkdir((d / "there").c_str(), 0755), 0);
    // A name longer than a folder's name may be, after one that is made.
    const std::string folder =
        c.how == How::kCannotMake ? d / ("there/a/" + std::string(300, 'n') + "/c") : d / "there/a/b/c";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.how == How::kSignalled) zrhost::CatchExitSignals();
      {
        zrhost::MadeFolders made;
        bool ok = made.Make("test", folder);
        if (ok != (c.how != How::kCannotMake)) _exit(2);
        if (c.how == How::kFailsWithAFile) {
          FILE *f = fopen((folder + "/bitmap-1.png").c_str(), "w");
          if (f == nullptr || fputs("png", f) < 0 || fclose(f) != 0) _exit(4);
        }
        if (c.how == How::kSignalled) raise(SIGTERM);
        if (c.how == How::kKept) made.Keep();
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.how == How::kSignalled)
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    else
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::set<std::string> left;
    for (const auto &e : std::filesystem::recursive_directory_iterator(d / "there"))
      left.insert(e.path().string().substr((d / "there/").size()));
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
