// The module loader: names, load counts, attach and detach, fresh state on
// reload, exports, module file names, and detach at process exit.

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel_test.h"

namespace zrtest {
namespace {

using AttachCountProc = int (*)(void);
using NameProc = const char *(*)(void);
using SetCallbackProc = void (*)(void (*)(void));

const std::string kModPath = std::string(ZRTEST_TESTBIN_DIR) + "/zrkmod.so";

std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// True while the file is mapped into the process, whoever loaded it.
bool Mapped(const std::string &path) {
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (dl) dlclose(dl);
  return dl != nullptr;
}

template <typename T>
T Proc(HMODULE module, const char *name) {
  return reinterpret_cast<T>(GetProcAddress(module, name));
}

class LoaderTest : public KernelTest {
 protected:
  std::vector<std::string> Log() const { return Lines("kmodules.log"); }
};

// Every spelling of the module's name finds the same file.
class LoaderNameTest : public LoaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LoaderNameTest, FindsTheModuleFile) {
  std::string name = GetParam();
  if (name == "<ALIAS>") {  // another name of the same file, through a link
    ASSERT_EQ(symlink(kModPath.c_str(), (windows / "alias.so").c_str()), 0);
    name = windows / "ALIAS.DLL";
  }
  HMODULE m = LoadLibrary(name.c_str());
  ASSERT_NE(m, nullptr) << name;
  EXPECT_EQ(GetModuleHandle("zrkmod.so"), m);
  char path[PATH_MAX];
  ASSERT_GT(GetModuleFileName(m, path, sizeof path), 0u);
  char real[PATH_MAX];
  ASSERT_NE(realpath(kModPath.c_str(), real), nullptr);
  EXPECT_STREQ(path, real);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandle("zrkmod.so"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Spellings, LoaderNameTest,
                         ::testing::Values("ZRKMOD.DLL", "zrkmod.dll", "ZrKmOd.So", "zrkmod.so", "ZRKMOD",
                                           Upper(std::string(ZRTEST_TESTBIN_DIR)) + "/ZRKMOD.DLL",
                                           std::string(ZRTEST_TESTBIN_DIR) + "/zrkmod.so", "<ALIAS>"));

TEST_F(LoaderTest, OneLoadCountPerFileWhateverTheName) {
  ASSERT_EQ(symlink(kModPath.c_str(), (windows / "alias.so").c_str()), 0);
  const std::vector<std::string> names = {"ZRKMOD.DLL", kModPath, "zrkmod", windows / "Alias.so"};
  std::vector<HMODULE> handles;
  for (const std::string &n : names) handles.push_back(LoadLibrary(n.c_str()));
  for (HMODULE h : handles) EXPECT_EQ(h, handles[0]);
  ASSERT_NE(handles[0], nullptr);
  EXPECT_EQ(Proc<AttachCountProc>(handles[0], "KmAttachCount")(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"zrkmod attach 1 zrkmod"}));

  for (size_t i = 1; i < handles.size(); ++i) EXPECT_TRUE(FreeLibrary(handles[i]));
  EXPECT_EQ(Log().size(), 1u) << "detached before the last FreeLibrary";
  EXPECT_TRUE(Mapped(kModPath));
  EXPECT_TRUE(FreeLibrary(handles[0]));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"zrkmod attach 1 zrkmod", "zrkmod detach", "zrkmod static data destroyed"}));
  EXPECT_FALSE(Mapped(kModPath));
  EXPECT_FALSE(FreeLibrary(handles[0]));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(LoaderTest, ReloadAfterTheLastFreeStartsFromFreshState) {
  for (int round = 0; round < 3; ++round) {
    HMODULE m = LoadLibrary("ZRKMOD.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Proc<AttachCountProc>(m, "KmAttachCount")(), 1) << "static data kept from an earlier load";
    ASSERT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(Mapped(kModPath));
  }
  std::vector<std::string> once = {"zrkmod attach 1 zrkmod", "zrkmod detach", "zrkmod static data destroyed"};
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round) expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(Log(), expected);
}

TEST_F(LoaderTest, AModuleThatStaysMappedKeepsItsResourcesOnReload) {
  const std::string path = std::string(ZRTEST_TESTBIN_DIR) + "/zrknodel.so";
  for (int round = 1; round <= 2; ++round) {
    HMODULE m = LoadLibrary("ZRKNODEL.DLL");
    ASSERT_NE(m, nullptr) << "round " << round;
    // Its static data was not built again, so the count goes on...
    EXPECT_EQ(Proc<AttachCountProc>(m, "KmAttachCount")(), round);
    // ... but its strings are there for DllMain all the same.
    EXPECT_STREQ(Proc<NameProc>(m, "KmLoadedName")(), "zrknodel");
    ASSERT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(Mapped(path));
  }
}

TEST_F(LoaderTest, ResourcesAreThereWhenDllMainRuns) {
  HMODULE m = LoadLibrary("ZRKMOD.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(Proc<NameProc>(m, "KmLoadedName")(), "zrkmod");  // loaded by its attach call
  EXPECT_EQ(Proc<HMODULE (*)(void)>(m, "KmModule")(), m);       // the handle DllMain was given
  FreeLibrary(m);
}

TEST_F(LoaderTest, RefusedAttachUnloadsTheModule) {
  ZrTestHideString("ZRKMOD.DLL", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibrary("ZRKMOD.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(Log(), (std::vector<std::string>{"zrkmod attach 1 (no name)", "zrkmod detach (no name)",
                                             "zrkmod static data destroyed"}));
  EXPECT_FALSE(Mapped(kModPath));
  EXPECT_EQ(GetModuleHandle("zrkmod"), nullptr);

  // Once the string is back the module loads, from fresh state.
  ZrTestShowStrings();
  HMODULE m = LoadLibrary("zrkmod.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Proc<AttachCountProc>(m, "KmAttachCount")(), 1);
  FreeLibrary(m);
}

TEST_F(LoaderTest, ModulesAreKeptApart) {
  HMODULE a = LoadLibrary("ZRKMOD.DLL");
  HMODULE b = LoadLibrary("ZRKMOD2.DLL");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(GetModuleHandle("ZRKMOD2.DLL"), b);
  EXPECT_STREQ(Proc<NameProc>(b, "KmLoadedName")(), "zrkmod2");
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandle("zrkmod"), nullptr);
  EXPECT_EQ(GetModuleHandle("zrkmod2"), b);
  EXPECT_EQ(Proc<AttachCountProc>(b, "KmAttachCount")(), 1);
  EXPECT_TRUE(FreeLibrary(b));
}

TEST_F(LoaderTest, ModuleWithoutDllMainOrResources) {
  HMODULE m = LoadLibrary("ZRKPLAIN.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Proc<int (*)(void)>(m, "KpValue")(), 42);
  char buf[8] = "x";
  EXPECT_EQ(LoadString(m, 1, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(LoaderTest, BareNamesAreNeverLookedForInTheCurrentDirectory) {
  ZrTestSetLibraryPath(nullptr);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(ZRTEST_TESTBIN_DIR), 0);
  HMODULE bare = LoadLibrary("ZRKMOD.DLL");
  DWORD error = GetLastError();
  HMODULE named = LoadLibrary("./ZRKMOD.DLL");  // a folder named by the caller is used
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(bare, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  ASSERT_NE(named, nullptr);
  FreeLibrary(named);
}

// Relative folders of the configured library path would be the current
// directory's: they are passed over, by the loader and by SearchPath.
TEST_F(LoaderTest, RelativeFoldersOfTheLibraryPathAreNeverSearched) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string parent = std::string(ZRTEST_TESTBIN_DIR).substr(0, std::string(ZRTEST_TESTBIN_DIR).rfind('/'));
  std::string testbin = std::string(ZRTEST_TESTBIN_DIR).substr(parent.size() + 1);
  ASSERT_EQ(chdir(parent.c_str()), 0);
  struct Result {
    HMODULE module;
    DWORD searched;
  };
  auto attempt = [](const char *libraryPath) {
    ZrTestSetLibraryPath(libraryPath);
    char buf[PATH_MAX];
    return Result{LoadLibrary("ZRKMOD.DLL"), SearchPath(nullptr, "zrkmod.so", nullptr, sizeof buf, buf, nullptr)};
  };
  Result relative[] = {attempt(testbin.c_str()), attempt(("./" + testbin).c_str()),
                       attempt((":" + testbin + ":").c_str())};
  std::string absolute = "relative:" + std::string(ZRTEST_TESTBIN_DIR);
  Result found = attempt(absolute.c_str());
  ASSERT_EQ(chdir(cwd), 0);
  for (const Result &r : relative) {
    EXPECT_EQ(r.module, nullptr);
    EXPECT_EQ(r.searched, 0u);
  }
  EXPECT_NE(found.module, nullptr);
  EXPECT_GT(found.searched, 0u);
  if (found.module) FreeLibrary(found.module);
}

TEST_F(LoaderTest, WhatIsNoModule) {
  windows.Write("junk.so", "not a shared object");
  mkdir((windows / "folder.so").c_str(), 0755);
  struct Case {
    std::string name;
    DWORD error;
  };
  const Case cases[] = {
      {"", ERROR_INVALID_PARAMETER},
      {"NOSUCH.DLL", ERROR_MOD_NOT_FOUND},
      {windows / "JUNK.DLL", ERROR_BAD_FORMAT},
      {windows / "folder.so", ERROR_MOD_NOT_FOUND},
      {windows / "FOLDER.DLL", ERROR_MOD_NOT_FOUND},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(c.name.c_str()), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  int notAModule = 0;
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&notAModule)));
  EXPECT_FALSE(FreeLibrary(GetModuleHandle(nullptr)));
}

// Another path to a loaded file (a hard link here; a bind mount is the same
// to the loader) is the same module, as dlopen sees it: its count is
// raised and its attach does not run again.
TEST_F(LoaderTest, AHardLinkToALoadedFileIsTheSameModule) {
  const std::string first = windows.Write("one/zrkmod.so", ReadFile(kModPath));
  mkdir((windows / "two").c_str(), 0755);
  const std::string second = windows / "two/zrkmod.so";
  ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
  HMODULE a = LoadLibrary(first.c_str());
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibrary(second.c_str());
  EXPECT_EQ(b, a);
  EXPECT_EQ(GetModuleHandle(second.c_str()), a);
  EXPECT_EQ(Proc<AttachCountProc>(a, "KmAttachCount")(), 1);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(Log(), (std::vector<std::string>{"zrkmod attach 1 zrkmod"})) << "the live image was detached";
  // A file replaced under the loaded one's path is still the loaded module,
  // as dlopen answers it.
  const std::string fresh = windows.Write("fresh.so", ReadFile(kModPath));
  ASSERT_EQ(rename(fresh.c_str(), first.c_str()), 0);
  HMODULE c = LoadLibrary(first.c_str());
  EXPECT_EQ(c, a);
  EXPECT_EQ(Proc<AttachCountProc>(a, "KmAttachCount")(), 1);
  EXPECT_TRUE(FreeLibrary(c));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"zrkmod attach 1 zrkmod", "zrkmod detach", "zrkmod static data destroyed"}));
}

// Files that are no whole module are refused before dlopen sees them: a
// FIFO (dlopen would wait for a writer for ever) and a shared object cut
// short of what its headers claim (its pages past the end would kill the
// process with SIGBUS when touched).
TEST_F(LoaderTest, FilesThatAreNoWholeModuleAreRefusedBeforeTheyAreOpened) {
  const std::string whole = ReadFile(kModPath);
  ASSERT_GT(whole.size(), 4096u);
  ASSERT_EQ(mkfifo((windows / "fifo.so").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string bytes;  // the file's, unless it is the FIFO
    DWORD error;
  };
  const Case cases[] = {
      {"fifo.so", "", ERROR_MOD_NOT_FOUND},
      {"half.so", whole.substr(0, whole.size() / 2), ERROR_BAD_FORMAT},
      {"short.so", whole.substr(0, whole.size() - 1), ERROR_BAD_FORMAT},
      {"headers.so", whole.substr(0, 64), ERROR_BAD_FORMAT},
      {"ident.so", whole.substr(0, 16), ERROR_BAD_FORMAT},
      {"empty.so", "", ERROR_BAD_FORMAT},
  };
  alarm(60);  // a hang fails the test instead of stopping the run
  for (const Case &c : cases) {
    if (c.name != "fifo.so") windows.Write(c.name, c.bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibrary((windows / c.name).c_str()), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  alarm(0);
}

TEST_F(LoaderTest, GetProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE m = LoadLibrary("ZRKMOD.DLL");
  ASSERT_NE(m, nullptr);
  struct Case {
    const char *name;
    bool found;
  };
  const Case cases[] = {
      {"DllMain", true},
      {"KmAttachCount", true},
      {"KmSetDetachCallback", true},
      {"kmattachcount", false},  // export names keep their case
      {"KmHidden", false},       // not in the version script
      {"LoadLibrary", false},    // the stand-in's, which the module uses
      {"printf", false},         // the C library's
      {"", false},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, c.name) != nullptr, c.found) << c.name;
    if (!c.found) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.name;
    }
  }
  EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(GetProcAddress(GetModuleHandle(nullptr), "LoadLibrary"), nullptr);
  FreeLibrary(m);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(m, "DllMain"), nullptr);  // a stale handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(LoaderTest, GetModuleFileNameCutsToTheBuffer) {
  HMODULE m = LoadLibrary("ZRKMOD.DLL");
  ASSERT_NE(m, nullptr);
  char real[PATH_MAX];
  ASSERT_NE(realpath(kModPath.c_str(), real), nullptr);
  const std::string full = real;
  const DWORD n = static_cast<DWORD>(full.size());
  struct Case {
    DWORD size;
    DWORD result;
    std::string text;
    bool insufficient;
  };
  const Case cases[] = {
      {n + 10, n, full, false},
      {n + 1, n, full, false},
      {n, n, full.substr(0, n - 1), true},
      {n - 5, n - 5, full.substr(0, n - 6), true},
      {1, 1, "", true},
  };
  for (const Case &c : cases) {
    std::string buf(n + 16, '#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileName(m, buf.data(), c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buf.c_str()), c.text) << c.size;
    EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer of " << c.size;
    EXPECT_EQ(GetLastError() == ERROR_INSUFFICIENT_BUFFER, c.insufficient) << c.size;
  }
  char none[4] = "abc";
  EXPECT_EQ(GetModuleFileName(m, none, 0), 0u);
  EXPECT_STREQ(none, "abc");

  // The program itself, by NULL or its handle.
  char self[PATH_MAX] = {};
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  char program[PATH_MAX];
  EXPECT_EQ(GetModuleFileName(nullptr, program, sizeof program), static_cast<DWORD>(len));
  EXPECT_STREQ(program, self);
  EXPECT_EQ(GetModuleFileName(GetModuleHandle(nullptr), program, sizeof program), static_cast<DWORD>(len));

  FreeLibrary(m);
  SetLastError(0);
  EXPECT_EQ(GetModuleFileName(m, program, sizeof program), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LoaderTest, GetModuleHandleTakesTheNamesLoadLibraryTakes) {
  HMODULE m = LoadLibrary("ZRKMOD.DLL");
  ASSERT_NE(m, nullptr);
  const std::string names[] = {"zrkmod.so", "ZRKMOD.DLL", "ZrKmOd", kModPath,
                               Upper(std::string(ZRTEST_TESTBIN_DIR)) + "/ZRKMOD.DLL"};
  for (const std::string &n : names) EXPECT_EQ(GetModuleHandle(n.c_str()), m) << n;
  const std::string others[] = {"zrkmod2.so", "zrkmo", "zrkmod.s", windows / "zrkmod.so"};
  for (const std::string &n : others) EXPECT_EQ(GetModuleHandle(n.c_str()), nullptr) << n;
  EXPECT_NE(GetModuleHandle(nullptr), nullptr);
  // No load count is taken.
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(Mapped(kModPath));
}

// ---- Exit: modules still loaded are detached before static data goes ----
// Each detach runs while its module is still registered: the module's own
// check of its strings, file name and handle adds nothing to its line.

void AppendExitLog(const char *line) {
  if (FILE *f = fopen(getenv("ZRKMOD_LOG"), "a")) {
    fprintf(f, "%s\n", line);
    fclose(f);
  }
}

void ProgramCallback() { AppendExitLog("program callback"); }

struct Witness {
  ~Witness() { AppendExitLog("program static data destroyed"); }
};

[[noreturn]] void LoadTwoAndExit() {
  static Witness witness;  // built before the loads, as a host's own data is
  HMODULE a = LoadLibrary("ZRKMOD.DLL");
  HMODULE b = LoadLibrary("ZRKMOD2.DLL");
  if (a == nullptr || b == nullptr) _exit(3);
  Proc<SetCallbackProc>(a, "KmSetDetachCallback")(ProgramCallback);
  exit(0);
}

using LoaderDeathTest = LoaderTest;

TEST_F(LoaderDeathTest, ModulesLeftLoadedAreDetachedAtExitBeforeStaticData) {
  EXPECT_EXIT(LoadTwoAndExit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "zrkmod attach 1 zrkmod",
                       "zrkmod2 attach 1 zrkmod2",
                       "zrkmod2 detach at exit",  // newest first
                       "zrkmod detach at exit",
                       "program callback",  // the host's code is still there to call
                       "zrkmod2 static data destroyed",
                       "zrkmod static data destroyed",
                       "program static data destroyed",
                   }));
}

}  // namespace
}  // namespace zrtest
