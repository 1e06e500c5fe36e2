// Files and paths: lookup ignoring letter case, the search path, the
// directories, temporary names, unbuffered and stream opens, and the
// failure injection of opens.

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel_test.h"

namespace zrtest {
namespace {

class FilesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    dir.Write("Data/Sub/File.TXT", "0123456789");
  }
  TempDir dir;
};

TEST_F(FilesTest, NamesAreFoundWhateverTheirLetterCase) {
  struct Case {
    std::string path;
    DWORD attributes;
    std::string resolved;  // "" when nothing matches
  };
  const std::string d = dir.path();
  const Case cases[] = {
      {d + "/Data/Sub/File.TXT", FILE_ATTRIBUTE_NORMAL, d + "/Data/Sub/File.TXT"},
      {d + "/data/SUB/file.txt", FILE_ATTRIBUTE_NORMAL, d + "/Data/Sub/File.TXT"},
      {d + "/DATA/sub", FILE_ATTRIBUTE_DIRECTORY, d + "/Data/Sub"},
      {d + "/DATA/sub/", FILE_ATTRIBUTE_DIRECTORY, d + "/Data/Sub/"},
      {d + "/data/./SUB/../sub/FILE.txt", FILE_ATTRIBUTE_NORMAL, d + "/Data/./Sub/../Sub/File.TXT"},
      {d + "/data/sub/file.tx", INVALID_FILE_ATTRIBUTES, ""},
      {d + "/nodir/file.txt", INVALID_FILE_ATTRIBUTES, ""},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetFileAttributes(c.path.c_str()), c.attributes) << c.path;
    if (c.attributes == INVALID_FILE_ATTRIBUTES) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    char out[PATH_MAX];
    size_t n = ZrResolvePath(c.path.c_str(), out, sizeof out, FALSE);
    EXPECT_EQ(std::string(out, n), c.resolved) << c.path;
  }
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, ResolvingForCreateAllowsOnlyTheLastNameMissing) {
  const std::string d = dir.path();
  char out[PATH_MAX];
  size_t n = ZrResolvePath((d + "/DATA/New.txt").c_str(), out, sizeof out, TRUE);
  EXPECT_EQ(std::string(out, n), d + "/Data/New.txt");
  EXPECT_EQ(ZrResolvePath((d + "/DATA/nodir/New.txt").c_str(), out, sizeof out, TRUE), 0u);
  // A result that does not fit gives 0.
  std::string full = d + "/Data/Sub/File.TXT";
  EXPECT_EQ(ZrResolvePath(full.c_str(), out, full.size(), FALSE), 0u);
  EXPECT_EQ(ZrResolvePath(full.c_str(), out, full.size() + 1, FALSE), full.size());
}

TEST_F(FilesTest, AnExactSpellingWinsThenTheFirstInByteOrder) {
  dir.Write("Twins/name.txt", "lower");
  dir.Write("Twins/NAME.TXT", "upper");
  dir.Write("Twins/Name.txt", "mixed");
  const std::string d = dir.path() + "/Twins/";
  char out[PATH_MAX];
  struct Case {
    const char *asked;
    const char *found;
  };
  const Case cases[] = {{"name.txt", "name.txt"}, {"Name.txt", "Name.txt"}, {"nAME.txt", "NAME.TXT"}};
  for (const Case &c : cases) {
    size_t n = ZrResolvePath((d + c.asked).c_str(), out, sizeof out, FALSE);
    EXPECT_EQ(std::string(out, n), d + c.found) << c.asked;
  }
}

TEST_F(FilesTest, SearchPathLooksOnlyWhereItIsTold) {
  TempDir first, second;
  second.Write("Companion.DAT", "x");
  second.Write("plain", "x");
  first.Write("both.dat", "1");
  second.Write("both.dat", "2");
  mkdir((first / "folder.dat").c_str(), 0755);
  windows.Write("InWindows.dat", "w");
  std::string folders = first.path() + ":" + second.path();
  struct Case {
    const char *path;  // nullptr: the default search; "<list>": the two folders
    const char *name;
    const char *extension;
    std::string found;  // "" when not found
  };
  const Case cases[] = {
      {"<list>", "companion.dat", nullptr, second / "Companion.DAT"},
      {"<list>", "COMPANION", ".dat", second / "Companion.DAT"},  // the extension is added
      {"<list>", "plain", ".dat", ""},                            // ... only to a name without one
      {"<list>", "both.dat", nullptr, first / "both.dat"},        // the first folder first
      {"<list>", "folder.dat", nullptr, ""},                      // folders are not files
      {nullptr, "INWINDOWS.DAT", nullptr, windows / "InWindows.dat"},
      {nullptr, "zrkmod", ".so", std::string(ZRTEST_TESTBIN_DIR) + "/zrkmod.so"},       // the library path
      {nullptr, "libzrwin.so", nullptr, std::string(ZRTEST_BIN_DIR) + "/libzrwin.so"},  // the system directory
  };
  for (const Case &c : cases) {
    const char *path = c.path == nullptr ? nullptr : folders.c_str();
    char buf[PATH_MAX];
    LPSTR part = nullptr;
    DWORD n = SearchPath(path, c.name, c.extension, sizeof buf, buf, &part);
    EXPECT_EQ(n, c.found.size()) << c.name;
    if (!c.found.empty() && n == c.found.size()) {
      char real[PATH_MAX], got[PATH_MAX];
      ASSERT_NE(realpath(c.found.c_str(), real), nullptr);
      ASSERT_NE(realpath(buf, got), nullptr);
      EXPECT_STREQ(got, real) << c.name;
      EXPECT_STREQ(part, buf + std::string(buf).rfind('/') + 1);
    }
  }
}

TEST_F(FilesTest, SearchPathNeverLooksInTheCurrentDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  dir.Write("Here.txt", "x");
  char buf[PATH_MAX];
  DWORD bare = SearchPath(nullptr, "here.txt", nullptr, sizeof buf, buf, nullptr);
  DWORD named = SearchPath(nullptr, "./HERE.TXT", nullptr, sizeof buf, buf, nullptr);  // taken as it stands
  DWORD listed = SearchPath(".", "here.txt", nullptr, sizeof buf, buf, nullptr);
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(bare, 0u);
  EXPECT_EQ(named, strlen("./Here.txt"));
  EXPECT_EQ(listed, strlen("./Here.txt"));
}

TEST_F(FilesTest, QueriesAnswerTheSizeNeededWhenTheBufferIsSmall) {
  std::string found = dir.path() + "/Data/Sub/File.TXT";
  std::string folder = dir.path() + "/Data/Sub";
  char buf[PATH_MAX] = "untouched";
  DWORD n = static_cast<DWORD>(found.size());
  EXPECT_EQ(SearchPath(folder.c_str(), "file.txt", nullptr, n, buf, nullptr), n + 1);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(SearchPath(folder.c_str(), "file.txt", nullptr, n + 1, buf, nullptr), n);
  EXPECT_EQ(buf, found);

  struct Query {
    const char *what;
    DWORD (*call)(DWORD size, LPSTR buffer);
    std::string expected;
  };
  char cwd[PATH_MAX], bin[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_NE(realpath(ZRTEST_BIN_DIR, bin), nullptr);  // the folder of libzrwin.so
  const Query queries[] = {
      {"windows", [](DWORD s, LPSTR b) -> DWORD { return GetWindowsDirectory(b, s); }, windows.path()},
      {"system", [](DWORD s, LPSTR b) -> DWORD { return GetSystemDirectory(b, s); }, bin},
      {"current", [](DWORD s, LPSTR b) { return GetCurrentDirectory(s, b); }, cwd},
  };
  for (const Query &q : queries) {
    const std::string &expected = q.expected;
    DWORD len = static_cast<DWORD>(expected.size());
    char out[PATH_MAX] = "untouched";
    EXPECT_EQ(q.call(len, out), len + 1) << q.what;
    EXPECT_STREQ(out, "untouched") << q.what;
    EXPECT_EQ(q.call(len + 1, out), len) << q.what;
    EXPECT_EQ(out, expected) << q.what;
  }
  char temp[PATH_MAX];
  DWORD t = GetTempPath(sizeof temp, temp);
  ASSERT_GT(t, 0u);
  EXPECT_EQ(temp[t - 1], '/');
}

TEST_F(FilesTest, TempFileNamesAreNewFilesOrTheNumberGiven) {
  // "<folder>/ABC" + 1 to 4 upper-case hex digits + ".TMP"
  auto made = [&](const std::string &name) {
    std::string head = dir.path() + "/ABC";
    if (name.size() < head.size() + 5 || name.compare(0, head.size(), head) != 0) return false;
    std::string number = name.substr(head.size(), name.size() - head.size() - 4);
    return number.size() <= 4 && number.find_first_not_of("0123456789ABCDEF") == std::string::npos &&
           name.compare(name.size() - 4, 4, ".TMP") == 0;
  };
  char a[MAX_PATH], b[MAX_PATH];
  DWORD before = GetTickCount();
  UINT na = GetTempFileName(dir.path().c_str(), "ABCDEF", 0, a);
  UINT nb = GetTempFileName(dir.path().c_str(), "ABCDEF", 0, b);
  EXPECT_EQ(GetTickCount() - before, 1u) << "the virtual clock moved";
  ASSERT_NE(na, 0u);
  ASSERT_NE(nb, 0u);
  EXPECT_NE(na, nb);
  EXPECT_TRUE(made(a)) << a;
  EXPECT_TRUE(made(b)) << b;
  char hex[16];
  snprintf(hex, sizeof hex, "%X.TMP", na);
  EXPECT_EQ(std::string(a).substr(strlen(a) - strlen(hex)), hex);
  struct stat st;
  ASSERT_EQ(stat(a, &st), 0);
  EXPECT_EQ(st.st_size, 0);

  // A given number: the name only, nothing created, the folder found ignoring case.
  char c[MAX_PATH];
  std::string upper = dir.path() + "/DATA";
  EXPECT_EQ(GetTempFileName(upper.c_str(), "zr", 0x1A2B, c), 0x1A2Bu);
  EXPECT_EQ(std::string(c), dir.path() + "/Data/zr1A2B.TMP");
  EXPECT_NE(stat(c, &st), 0);
  EXPECT_EQ(GetTempFileName((dir.path() + "/nodir").c_str(), "zr", 0, c), 0u);
}

TEST_F(FilesTest, UnbufferedFilesReadWriteAndSeek) {
  std::string path = dir.path() + "/Data/New.bin";
  HFILE f = _lcreat((dir.path() + "/DATA/New.bin").c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "hello world", 11), 11u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(ReadFile(path), "hello world");

  f = _lopen((dir.path() + "/data/NEW.BIN").c_str(), OF_READ | OF_SHARE_DENY_NONE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, FILE_END), 11);
  EXPECT_EQ(_llseek(f, 6, FILE_BEGIN), 6);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, sizeof buf), 5u);  // fewer at the end
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(_llseek(f, -5, FILE_CURRENT), 6);
  EXPECT_EQ(_llseek(f, -100, FILE_CURRENT), HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
  EXPECT_EQ(_lclose(f), 0);

  f = _lopen(path.c_str(), OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "J", 1), 1u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(ReadFile(path), "Jello world");

  // _lcreat empties an existing file.
  f = _lcreat(path.c_str(), 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lread(f, buf, sizeof buf), 0u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lread(HFILE_ERROR, buf, 1), static_cast<UINT>(HFILE_ERROR));
}

TEST_F(FilesTest, OpensRefuseFoldersAndMissingFiles) {
  const std::string d = dir.path();
  struct Case {
    std::string path;
    int mode;
    DWORD error;
  };
  const Case cases[] = {
      {d + "/data", OF_READ, ERROR_ACCESS_DENIED},
      {d + "/Data/SUB", OF_READWRITE, ERROR_ACCESS_DENIED},
      {d + "/Data/none.txt", OF_READ, ERROR_FILE_NOT_FOUND},
      {d + "/Data/none.txt", OF_WRITE, ERROR_FILE_NOT_FOUND},  // _lopen never creates
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(_lopen(c.path.c_str(), c.mode), HFILE_ERROR) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_EQ(_lcreat((d + "/DATA/sub").c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(_lcreat((d + "/nodir/x.txt").c_str(), 0), HFILE_ERROR);
  EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
  struct stat st;
  EXPECT_NE(stat((d + "/Data/none.txt").c_str(), &st), 0);
}

TEST_F(FilesTest, StreamOpensFindNamesAndRefuseFolders) {
  const std::string d = dir.path();
  struct Case {
    std::string path;
    const char *mode;
    bool opens;
    int error;
  };
  const Case cases[] = {
      {d + "/DATA/sub/FILE.txt", "rb", true, 0},   {d + "/DATA/sub/FILE.txt", "r+", true, 0},
      {d + "/data/sub", "rb", false, EISDIR},      {d + "/data/sub", "wb", false, EISDIR},
      {d + "/data/sub", "a", false, EISDIR},       {d + "/data/none.txt", "rb", false, ENOENT},
      {d + "/nodir/new.txt", "wb", false, ENOENT},
  };
  for (const Case &c : cases) {
    errno = 0;
    FILE *f = zr_fopen(c.path.c_str(), c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.path << " " << c.mode;
    if (f) {
      char buf[4] = {};
      EXPECT_EQ(fread(buf, 1, 3, f), 3u);
      EXPECT_STREQ(buf, "012");
      fclose(f);
    } else {
      EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }
  }
  // A new file gets the name as written, in the folder found.
  FILE *f = zr_fopen((d + "/DATA/New.Txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("new", f);
  fclose(f);
  EXPECT_EQ(ReadFile(d + "/Data/New.Txt"), "new");
}

TEST_F(FilesTest, FailureInjectionFailsTheChosenOpens) {
  const std::string file = dir.path() + "/Data/Sub/File.TXT";
  const std::string created = dir.path() + "/Data/created.txt";
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 1, 3);  // the second to the fourth open fail
  HFILE ok = _lopen(file.c_str(), OF_READ);
  HFILE failed1 = _lopen(file.c_str(), OF_READ);
  HFILE failed2 = _lcreat(created.c_str(), 0);
  FILE *failed3 = zr_fopen(file.c_str(), "rb");
  FILE *ok2 = zr_fopen(file.c_str(), "rb");
  EXPECT_NE(ok, HFILE_ERROR);
  EXPECT_EQ(failed1, HFILE_ERROR);
  EXPECT_EQ(failed2, HFILE_ERROR);
  EXPECT_EQ(failed3, nullptr);
  EXPECT_NE(ok2, nullptr);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_OPEN), 5);
  struct stat st;
  EXPECT_NE(stat(created.c_str(), &st), 0) << "a failed create made the file";
  if (ok != HFILE_ERROR) _lclose(ok);
  if (ok2) fclose(ok2);
  ZrTestReset();
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_OPEN), 0);
  // Allocations are another kind: they are not failed by open injection.
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 1);
  HGLOBAL g = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_NE(g, nullptr);
  GlobalFree(g);
}

TEST_F(FilesTest, DeleteAndMoveFindNamesAndRefuseFolders) {
  const std::string d = dir.path();
  dir.Write("Data/Old.txt", "old");
  dir.Write("Data/Taken.txt", "taken");
  EXPECT_FALSE(MoveFile((d + "/data/old.TXT").c_str(), (d + "/DATA/taken.txt").c_str()));  // no replacing
  EXPECT_TRUE(MoveFile((d + "/data/old.TXT").c_str(), (d + "/DATA/Moved.txt").c_str()));
  EXPECT_EQ(ReadFile(d + "/Data/Moved.txt"), "old");
  EXPECT_FALSE(DeleteFile((d + "/data/sub").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFile((d + "/DATA/MOVED.TXT").c_str()));
  EXPECT_FALSE(DeleteFile((d + "/DATA/MOVED.TXT").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace zrtest
