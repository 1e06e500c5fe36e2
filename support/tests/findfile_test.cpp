// The companion-file search on fixture folders: a WIN.INI entry, the
// asking library's folder, the maker's directory key, the library path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "findfile/findfile.h"
#include "zrtest.h"

namespace supporttest {
namespace {

constexpr UINT kSection = 14000, kKey = 14001;

class FindFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(lib);
    std::filesystem::copy_file(std::string(ZRTEST_TESTBIN_DIR) + "/zrcompanion32.so", lib + "/zrcompanion32.so");
    module = LoadLibrary((lib + "/zrcompanion32.so").c_str());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
    ZrTestSetLibraryPath(nullptr);
  }
  std::string Find(const char *name, UINT section = kSection, UINT key = kKey, DWORD size = 512) {
    char buffer[512] = "unchanged";
    if (!FindSystemFile(module, name, buffer, size, section, key)) return "";
    return buffer;
  }
  std::string Put(const std::string &folder, const char *name) { return root.Write(folder + "/" + name, "x"); }

  zrtest::RecordingHost host;  // its own Windows directory, so its own WIN.INI
  zrtest::TempDir root;
  std::string lib = root / "lib";
  HMODULE module = nullptr;
};

TEST_F(FindFileTest, EachPlaceInTurn) {
  std::string inIni = Put("ini", "zrhelp.hlp"), beside = Put("lib", "zrhelp.hlp"), inMaker = Put("maker", "zrhelp.hlp"),
              onPath = Put("path", "zrhelp.hlp");
  host.SetWinIni("Zarnow Software", "zrhelp.hlp", inIni.c_str());
  host.SetWinIni("Zarnow Software", "ZRDirectory", (root / "maker").c_str());
  ZrTestSetLibraryPath((root / "path").c_str());
  const std::string order[] = {inIni, beside, inMaker, onPath};
  for (const std::string &expected : order) {
    EXPECT_EQ(Find("zrhelp.hlp"), expected);
    std::filesystem::remove(expected);  // the WIN.INI entry stays, naming a missing file
  }
  EXPECT_EQ(Find("zrhelp.hlp"), "");
}

TEST_F(FindFileTest, NamesAreFoundWhateverTheirCase) {
  Put("maker", "zrhelp.hlp");
  Put("path", "zrplug32.so");
  host.SetWinIni("Zarnow Software", "ZRDirectory", (root / "maker/").c_str());
  ZrTestSetLibraryPath((root / "path").c_str());
  // The result keeps the name as asked; no letter case of the path changes.
  EXPECT_EQ(Find("ZRHELP.HLP"), root / "maker/ZRHELP.HLP");
  EXPECT_EQ(Find("ZrHelp.Hlp"), root / "maker/ZrHelp.Hlp");
  // A ".DLL" name finds the module the loader would load.
  EXPECT_EQ(Find("ZRPLUG32.DLL"), root / "path/ZRPLUG32.DLL");
  EXPECT_EQ(Find("zrplug32.dll"), root / "path/zrplug32.dll");
  // The WIN.INI key is the file's name in any case.
  std::string inIni = Put("ini", "Other.HLP");
  host.SetWinIni("Zarnow Software", "OTHER.hlp", inIni.c_str());
  EXPECT_EQ(Find("other.hlp"), inIni);
}

TEST_F(FindFileTest, DirectoryKeyWithOrWithoutTrailingSlash) {
  Put("maker", "zrhelp.hlp");
  for (std::string folder : {root / "maker", root / "maker/"}) {
    host.SetWinIni("Zarnow Software", "ZRDirectory", folder.c_str());
    EXPECT_EQ(Find("zrhelp.hlp"), root / "maker/zrhelp.hlp") << folder;
  }
}

TEST_F(FindFileTest, TheCurrentDirectoryIsNeverSearched) {
  Put("cwd", "zrplant.hlp");
  Put("cwd", "zrplant.so");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((root / "cwd").c_str()), 0);
  // Not through relative WIN.INI values, a relative directory key or a
  // relative folder of the library path.
  host.SetWinIni("Zarnow Software", "zrplant.hlp", "zrplant.hlp");
  host.SetWinIni("Zarnow Software", "ZRDirectory", ".");
  ZrTestSetLibraryPath(".:cwd");
  EXPECT_EQ(Find("zrplant.hlp"), "");
  EXPECT_EQ(Find("ZRPLANT.DLL"), "");
  // Named as an absolute folder, it is an ordinary place.
  ZrTestSetLibraryPath((root / "cwd").c_str());
  EXPECT_EQ(Find("zrplant.hlp"), root / "cwd/zrplant.hlp");
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(FindFileTest, RefusalsEndTheSearchWithNothing) {
  std::string beside = Put("lib", "zrhelp.hlp");
  Put("maker", "zrmaker.hlp");
  host.SetWinIni("Zarnow Software", "ZRDirectory", (root / "maker").c_str());
  EXPECT_EQ(Find("zrhelp.hlp", 9999), "");            // no section string
  EXPECT_EQ(Find("zrhelp.hlp", 2000, 2001), beside);  // no key string, found before it is needed
  EXPECT_EQ(Find("zrmaker.hlp", 2000, 2001), "");
  EXPECT_EQ(Find("zrmaker.hlp", 1000, 1001), root / "maker/zrmaker.hlp");  // the output processors' ids
  // Only bare names.
  for (const char *name : {"", ".", "..", "../lib/zrhelp.hlp", "lib/zrhelp.hlp"}) EXPECT_EQ(Find(name), "") << name;
  // A path that does not fit is refused, not cut.
  char small[8] = "x";
  EXPECT_EQ(FindSystemFile(module, "zrhelp.hlp", small, sizeof small, kSection, kKey), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(Find("zrhelp.hlp", kSection, kKey, static_cast<DWORD>(beside.size())), "");
  EXPECT_EQ(Find("zrhelp.hlp", kSection, kKey, static_cast<DWORD>(beside.size() + 1)), beside);
  // A WIN.INI value too long for any path is passed over.
  host.SetWinIni("Zarnow Software", "zrhelp.hlp", ("/" + std::string(5000, 'a')).c_str());
  EXPECT_EQ(Find("zrhelp.hlp"), beside);
}

TEST_F(FindFileTest, FindProfileFileSkipsTheLibrarysFolder) {
  Put("lib", "zrhelp.hlp");
  std::string onPath = Put("path", "zrhelp.hlp");
  ZrTestSetLibraryPath((root / "path").c_str());
  char buffer[512];
  ASSERT_EQ(FindProfileFile(module, kSection, kKey, "zrhelp.hlp", buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), onPath);
}

}  // namespace
}  // namespace supporttest
