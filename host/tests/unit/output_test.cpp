// The guard on a job's output, with the platform's safe writer writing
// through it: a job that fails, or a signal, takes back what was written;
// a kept file stays. Each case leaves no second name of an old file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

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
// when it got that far.
enum class End { kFails, kSignalled, kKept };

void EndJob(const Start &s, End end) {
  const char *ends[] = {"the job fails", "a signal", "the file kept"};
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
      if (end == End::kKept) guard.Keep();
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::set<std::string> names = s.names;
  if (end == End::kKept) names.insert(s.file);
  EXPECT_EQ(NamesIn(d.path()), names);
  EXPECT_EQ(LinkText(out), link);
  if (end == End::kKept)
    EXPECT_EQ(ReadFile(d / s.file), kNew);
  else if (*s.before == '\0')
    EXPECT_FALSE(Exists(d / s.file));
  else
    EXPECT_EQ(ReadFile(d / s.file), s.before);
}

TEST(OutputGuard, TakesBackWhatTheSafeWriterWroteUnlessKept) {
  for (const Start &s : Starts())
    for (End end : {End::kFails, End::kSignalled, End::kKept}) EndJob(s, end);
}

}  // namespace
