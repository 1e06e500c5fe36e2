// Files written safely (a complete file renamed over the target, links
// written through, the mode kept), opens for reading that take only
// regular files, and a Windows directory that is absolute and the user's.

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel_test.h"
#include "win/writecause.h"

namespace zrtest {
namespace {

class SafeFilesTest : public KernelTest {
 protected:
  // How many names the folder holds.
  int Entries(const std::string &folder) {
    std::string out;
    RunCommand("ls -A '" + folder + "' | wc -l", &out);
    return atoi(out.c_str());
  }
  TempDir dir;
};

TEST_F(SafeFilesTest, AWriteThatFailsLeavesTheOldFile) {
  std::string path = dir.Write("keep.dat", "the old bytes");
  const std::string big(100000, 'n');
  struct Case {
    const char *what;
    int kind, skip;
    DWORD error;
  };
  const Case cases[] = {
      {"the disk full at the first write", ZRTEST_FAIL_WRITE, 0, ERROR_DISK_FULL},
      {"the disk full at the flush", ZRTEST_FAIL_WRITE, 1, ERROR_DISK_FULL},
      {"the temporary file cannot be made", ZRTEST_FAIL_OPEN, 0, ERROR_ACCESS_DENIED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ZrTestFailCalls(c.kind, c.skip, 1);
    SetLastError(0);
    EXPECT_FALSE(ZrWriteFileSafely(path.c_str(), big.data(), big.size()));
    EXPECT_EQ(GetLastError(), c.error);
    ZrTestFailCalls(c.kind, 0, 0);
    EXPECT_EQ(ReadFile(path), "the old bytes");
    EXPECT_EQ(Entries(dir.path()), 1) << "no temporary file is left";
  }
  // In pieces: one failed write fails the commit, and a discard keeps the old file too.
  ZRSAFEFILE f = ZrSafeFileCreate(path.c_str());
  ASSERT_NE(f, 0u);
  EXPECT_TRUE(ZrSafeFileWrite(f, "new ", 4));
  ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 1);
  EXPECT_FALSE(ZrSafeFileWrite(f, "bytes", 5));
  EXPECT_FALSE(ZrSafeFileWrite(f, "more", 4));
  EXPECT_FALSE(ZrSafeFileCommit(f));
  EXPECT_FALSE(ZrSafeFileWrite(f, "x", 1)) << "the handle ended with the commit";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  f = ZrSafeFileCreate(path.c_str());
  EXPECT_TRUE(ZrSafeFileWrite(f, "abandoned", 9));
  ZrSafeFileDiscard(f);
  EXPECT_EQ(ReadFile(path), "the old bytes");
  EXPECT_EQ(Entries(dir.path()), 1);
  // Complete, it replaces the file; the name is found whatever its case.
  f = ZrSafeFileCreate((dir / "KEEP.DAT").c_str());
  EXPECT_TRUE(ZrSafeFileWrite(f, "new ", 4));
  EXPECT_TRUE(ZrSafeFileWrite(f, "bytes", 5));
  EXPECT_TRUE(ZrSafeFileCommit(f));
  EXPECT_EQ(ReadFile(path), "new bytes");
  EXPECT_EQ(Entries(dir.path()), 1);
}

// A file of several megabytes goes to the disk a block at a time: whole
// when every block is written, the old file kept when a later block or the
// flush fails.
TEST_F(SafeFilesTest, ALargeFileIsWrittenWholeOrNotAtAll) {
  std::string path = dir.Write("large.dat", "the old bytes");
  std::string large((size_t(9) << 20) + 3, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = char((i * 2654435761u) >> 13);
  struct Case {
    const char *what;
    int skip;  // the write seam's calls before the one that fails, or -1
  };
  const Case cases[] = {{"the second block", 1}, {"the last, short block", 2}, {"the flush", 3}, {"nothing", -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.skip >= 0) ZrTestFailCalls(ZRTEST_FAIL_WRITE, c.skip, 1);
    BOOL written = ZrWriteFileSafely(path.c_str(), large.data(), large.size());
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 0);
    EXPECT_EQ(written != FALSE, c.skip < 0);
    EXPECT_TRUE(ReadFile(path) == (c.skip < 0 ? large : "the old bytes"));
    EXPECT_EQ(Entries(dir.path()), 1) << "no temporary file is left";
  }
}

TEST_F(SafeFilesTest, LinksAreWrittenThroughAndModesKept) {
  std::string target = dir.Write("real/target.dat", "old");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real/target.dat", (dir / "link.dat").c_str()), 0);
  ASSERT_EQ(symlink("link.dat", (dir / "link2.dat").c_str()), 0);  // a link to a link
  EXPECT_TRUE(ZrWriteFileSafely((dir / "link2.dat").c_str(), "new", 3));
  struct stat st;
  ASSERT_EQ(lstat((dir / "link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((dir / "link2.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(target), "new");
  // The file a write goes to, named as the writer finds it.
  const struct {
    std::string path, target;
  } targets[] = {
      {dir / "link2.dat", dir / "real/target.dat"},
      {dir / "REAL/Target.DAT", dir / "real/target.dat"},
      {dir / "Real/new.dat", dir / "real/new.dat"},
      {dir / "none/new.dat", ""},
  };
  for (const auto &t : targets) {
    char out[PATH_MAX] = "";
    EXPECT_EQ(ZrSafeFileTarget(t.path.c_str(), out, sizeof out), t.target.size()) << t.path;
    EXPECT_EQ(out, t.target) << t.path;
  }
  // A loop of links names no file: refused with the system's words, the
  // links left as they were, whether written whole or in pieces.
  ASSERT_EQ(symlink("loop-b.dat", (dir / "loop-a.dat").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.dat", (dir / "loop-b.dat").c_str()), 0);
  EXPECT_FALSE(ZrWriteFileSafely((dir / "loop-a.dat").c_str(), "new", 3));
  EXPECT_STREQ(ZrSafeFileError(), "Too many levels of symbolic links");
  EXPECT_EQ(ZrSafeFileCreate((dir / "loop-b.dat").c_str()), 0u);
  EXPECT_STREQ(ZrSafeFileError(), "Too many levels of symbolic links");
  for (const char *name : {"loop-a.dat", "loop-b.dat"}) {
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  // A new file gets the mode the umask leaves.
  mode_t mask = umask(022);
  EXPECT_TRUE(ZrWriteFileSafely((dir / "fresh.dat").c_str(), "x", 1));
  umask(mask);
  ASSERT_EQ(stat((dir / "fresh.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeFilesTest, WhatIsNoRegularFileIsNeitherOpenedNorReplaced) {
  std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  mkdir((dir / "folder").c_str(), 0700);
  alarm(20);  // an open or read that blocks ends the test program
  for (std::string path : {fifo, dir / "folder", std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(_lopen(path.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(zr_fopen(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(zr_fopen(path.c_str(), "r+"), nullptr);
    EXPECT_EQ(GetMetaFile(path.c_str()), nullptr);
    if (path.compare(0, 5, "/dev/") != 0) {
      EXPECT_EQ(_lcreat(path.c_str(), 0), HFILE_ERROR);
      EXPECT_FALSE(ZrWriteFileSafely(path.c_str(), "x", 1));
    }
  }
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SafeFilesTest, ReadsFailWhereTheSeamSaysAsAFailingDiskWould) {
  std::string path = dir.Write("data.bin", std::string(10000, 'd'));
  // Unbuffered reads.
  HFILE f = _lopen(path.c_str(), OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[4096];
  ZrTestFailCalls(ZRTEST_FAIL_READ, 1, 1);
  EXPECT_EQ(_lread(f, buf, sizeof buf), sizeof buf);
  EXPECT_EQ(_lread(f, buf, sizeof buf), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lread(f, buf, sizeof buf), sizeof buf);
  _lclose(f);
  // A stream opened while the seam is set.
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 1);
  FILE *s = zr_fopen(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(fread(buf, 1, sizeof buf, s), 0u);
  EXPECT_TRUE(ferror(s));
  fclose(s);
  // Writes.
  f = _lcreat((dir / "out.bin").c_str(), 0);
  ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 1);
  EXPECT_EQ(_lwrite(f, "abc", 3), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  _lclose(f);
}

// Run as a child (ZRTEST_PRINT_WINDIR set), the test program prints its
// Windows directory after moving to another directory, and ends.
const bool gPrintsWindowsDirectory = [] {
  if (getenv("ZRTEST_PRINT_WINDIR") == nullptr) return false;
  if (chdir("/") != 0) _exit(2);
  char buf[PATH_MAX];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  printf("%.*s\n", static_cast<int>(n < sizeof buf ? n : 0), buf);
  fflush(stdout);
  _exit(0);
}();

// The Windows directory of a child started in `cwd` with the environment changed.
std::string ChildWindowsDirectory(const std::string &cwd, const std::string &env) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  std::string out;
  RunCommand(
      "cd '" + cwd + "' && env -u XDG_CONFIG_HOME -u ZRWIN_WINDIR " + env + " ZRTEST_PRINT_WINDIR=1 '" + self + "'",
      &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(SafeFilesTest, TheWindowsDirectoryIsAbsoluteAndTheUsers) {
  TempDir home;
  // A relative ZRWIN_WINDIR is the start-up directory's, whatever the
  // process does later.
  EXPECT_EQ(ChildWindowsDirectory(dir.path(), "ZRWIN_WINDIR=win/dir"), dir.path() + "/win/dir");
  EXPECT_EQ(ChildWindowsDirectory(dir.path(), "HOME='" + home.path() + "'"), home.path() + "/.config/zarnow/windows");
  // Without HOME, the password database names the home folder; never a
  // shared folder.
  struct passwd *pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  std::string expected = std::string(pw->pw_dir) + "/.config/zarnow/windows";
  EXPECT_EQ(ChildWindowsDirectory(dir.path(), "-u HOME"), expected);
  EXPECT_EQ(ChildWindowsDirectory(dir.path(), "HOME=relative"), expected);
  struct stat st;
  ASSERT_EQ(stat((home.path() + "/.config/zarnow/windows").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "the folders made are the user's alone";
  // Set by a test, a relative folder is made absolute too.
  ZrTestSetWindowsDirectory("relative/win");
  char buf[PATH_MAX], cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), std::string(cwd) + "/relative/win");
  ZrTestSetWindowsDirectory(windows.path().c_str());
  rmdir((std::string(cwd) + "/relative/win").c_str());
  rmdir((std::string(cwd) + "/relative").c_str());
}

}  // namespace
}  // namespace zrtest
