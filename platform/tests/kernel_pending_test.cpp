// Files in flight: what is listed is removed at once by one call, from a
// signal handler too; what is taken off the list stays; the safe writer
// lists its own temporary files; held signals wait for the release.

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "kernel_test.h"

namespace zrtest {
namespace {

class PendingTest : public KernelTest {
 protected:
  std::set<std::string> Names(const std::string &folder) {
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
      while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
  bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
};

TEST_F(PendingTest, ListedFilesAndFoldersGoAndOthersStay) {
  TempDir work;
  work.Write("temp.1", "a");
  work.Write("kept.1", "b");
  work.Write("scratch/image.tif", "c");
  work.Write("scratch/.kept.image.tif", "d");
  work.Write("scratch/inner/x", "e");  // a folder inside: its entries are not searched
  work.Write("forgotten", "f");
  ASSERT_EQ(symlink((work / "kept.1").c_str(), (work / "scratch/link").c_str()), 0);
  ZRPENDING file = ZrPendingAdd((work / "temp.1").c_str(), FALSE);
  ZRPENDING folder = ZrPendingAdd((work / "scratch").c_str(), TRUE);
  ZRPENDING forgotten = ZrPendingAdd((work / "forgotten").c_str(), FALSE);
  ASSERT_NE(file, 0);
  ASSERT_NE(folder, 0);
  ASSERT_NE(forgotten, 0);
  ZrPendingForget(forgotten);
  ZrPendingRemoveAll();
  EXPECT_EQ(Names(work.path()), (std::set<std::string>{"kept.1", "forgotten", "scratch"}));
  EXPECT_EQ(Names(work / "scratch"), std::set<std::string>{"inner"}) << "a link is removed, not followed";
  EXPECT_EQ(ReadFile(work / "kept.1"), "b");
  // Removed entries are off the list: a new file of the same name stays.
  work.Write("temp.1", "again");
  ZrPendingRemoveAll();
  EXPECT_TRUE(Exists(work / "temp.1"));
  // An empty folder goes whole.
  ASSERT_EQ(mkdir((work / "empty").c_str(), 0755), 0);
  ASSERT_NE(ZrPendingAdd((work / "empty").c_str(), TRUE), 0);
  ZrPendingRemoveAll();
  EXPECT_FALSE(Exists(work / "empty"));
}

// Folders listed to go only while empty: a chain of them goes whole, the
// deepest first whatever the order they were listed in, and one that holds
// a file stays with it and with the folders above it.
TEST_F(PendingTest, EmptyFoldersGoTheDeepestFirstAndOthersStay) {
  TempDir work;
  for (const char *folder : {"a", "a/b", "a/b/c", "k", "k/l", "k/l/m"})
    ASSERT_EQ(mkdir((work / folder).c_str(), 0755), 0) << folder;
  work.Write("k/l/kept.png", "x");
  for (const char *folder : {"a", "a/b/c", "a/b", "k", "k/l", "k/l/m"})
    ASSERT_NE(ZrPendingAddEmptyFolder((work / folder).c_str()), 0) << folder;
  ZrPendingRemoveAll();
  EXPECT_EQ(Names(work.path()), std::set<std::string>{"k"});
  EXPECT_EQ(Names(work / "k"), std::set<std::string>{"l"});
  EXPECT_EQ(Names(work / "k/l"), std::set<std::string>{"kept.png"});
  // Those that stayed are off the list, and a forgotten one is too.
  ASSERT_EQ(unlink((work / "k/l/kept.png").c_str()), 0);
  ZRPENDING forgotten = ZrPendingAddEmptyFolder((work / "k/l").c_str());
  ZrPendingForget(forgotten);
  ZrPendingRemoveAll();
  EXPECT_EQ(Names(work / "k"), std::set<std::string>{"l"});
}

TEST_F(PendingTest, AFullListAnswersZeroAndTakesEntriesAgainWhenFreed) {
  std::vector<ZRPENDING> entries;
  for (ZRPENDING e; (e = ZrPendingAdd("/nonexistent/x", FALSE)) != 0;) entries.push_back(e);
  EXPECT_GE(entries.size(), 64u);
  EXPECT_EQ(std::set<ZRPENDING>(entries.begin(), entries.end()).size(), entries.size()) << "entries are distinct";
  EXPECT_EQ(ZrPendingAdd(std::string(5000, 'x').c_str(), FALSE), 0) << "a path too long";
  EXPECT_EQ(ZrPendingAdd(nullptr, FALSE), 0);
  ZrPendingForget(entries.back());
  EXPECT_NE(ZrPendingAdd("/nonexistent/y", FALSE), 0);
  ZrPendingRemoveAll();  // takes every entry off
  ZRPENDING again = ZrPendingAdd("/nonexistent/z", FALSE);
  EXPECT_NE(again, 0);
  ZrPendingForget(again);
  ZrPendingForget(0);  // no entry: nothing happens
  ZrPendingForget(100000);
}

// The safe writer's temporary is listed while it is open; after the
// removal its commit fails and the old file stays.
TEST_F(PendingTest, TheSafeWritersTemporaryIsListed) {
  TempDir work;
  work.Write("out.txt", "old");
  ZRSAFEFILE f = ZrSafeFileCreate((work / "out.txt").c_str());
  ASSERT_NE(f, 0u);
  ASSERT_TRUE(ZrSafeFileWrite(f, "new", 3));
  EXPECT_EQ(Names(work.path()).size(), 2u) << "the temporary beside the target";
  ZrPendingRemoveAll();
  EXPECT_EQ(Names(work.path()), std::set<std::string>{"out.txt"});
  EXPECT_FALSE(ZrSafeFileCommit(f));
  EXPECT_EQ(ReadFile(work / "out.txt"), "old");
  // A committed file is off the list.
  ASSERT_TRUE(ZrWriteFileSafely((work / "out.txt").c_str(), "newer", 5));
  ZrPendingRemoveAll();
  EXPECT_EQ(ReadFile(work / "out.txt"), "newer");
}

// From a signal handler, in a child: the handler empties the list and
// ends the child; a signal that comes while the signals are held waits
// until the last release.
TEST_F(PendingTest, ASignalHandlerRemovesThemAndHeldSignalsWait) {
  TempDir work;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(sig);
    work.Write("temp", "t");
    work.Write("scratch/a", "a");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct sigaction action = {};
      action.sa_handler = [](int) {
        ZrPendingRemoveAll();
        _exit(7);
      };
      sigaction(sig, &action, nullptr);
      ZrPendingAdd((work / "temp").c_str(), FALSE);
      ZrPendingAdd((work / "scratch").c_str(), TRUE);
      ZrHoldExitSignals();
      ZrHoldExitSignals();
      raise(sig);
      ZrReleaseExitSignals();
      // Still held: the handler has not run.
      if (access((work / "temp").c_str(), F_OK) != 0) _exit(3);
      ZrReleaseExitSignals();
      _exit(4);  // the handler never ran
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_FALSE(Exists(work / "temp"));
    EXPECT_FALSE(Exists(work / "scratch"));
  }
}

}  // namespace
}  // namespace zrtest
