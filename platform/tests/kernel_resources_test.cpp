// Module resources: LoadString's truncation, hidden strings, and the lookup
// of other resources by name or number.

#include <string.h>

#include "kernel_test.h"

namespace zrtest {
namespace {

class ResourcesTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    mod = LoadLibrary("ZRKMOD.DLL");
    mod2 = LoadLibrary("ZRKMOD2.DLL");
    ASSERT_NE(mod, nullptr);
    ASSERT_NE(mod2, nullptr);
  }
  void TearDown() override {
    FreeLibrary(mod);
    FreeLibrary(mod2);
    KernelTest::TearDown();
  }
  // LoadString into a buffer of `size` bytes, with a canary after it.
  std::string Load(HMODULE m, UINT id, int size, int *result) {
    std::string buf(static_cast<size_t>(size) + 1, '#');
    *result = LoadString(m, id, buf.data(), size);
    EXPECT_EQ(buf[static_cast<size_t>(size)], '#') << "wrote past a buffer of " << size;
    return size > 0 ? std::string(buf.c_str()) : buf.substr(0, 0);
  }
  HMODULE mod = nullptr;
  HMODULE mod2 = nullptr;
};

TEST_F(ResourcesTest, LoadStringCopiesAtMostSizeMinusOne) {
  struct Case {
    UINT id;
    int size;
    int result;
    const char *text;
  };
  const Case cases[] = {
      {2, 64, 10, "0123456789"},
      {2, 11, 10, "0123456789"},
      {2, 10, 9, "012345678"},
      {2, 2, 1, "0"},
      {2, 1, 0, ""},
      {40000, 8, 7, "high id"},
      {3, 16, 0, ""},  // missing: empty and 0
  };
  for (const Case &c : cases) {
    int result = -1;
    EXPECT_EQ(Load(mod, c.id, c.size, &result), c.text) << c.id << "/" << c.size;
    EXPECT_EQ(result, c.result) << c.id << "/" << c.size;
  }
  char untouched[4] = "abc";
  EXPECT_EQ(LoadString(mod, 2, untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");
  EXPECT_EQ(LoadString(mod, 2, nullptr, 10), 0);
}

TEST_F(ResourcesTest, EachModuleHasItsOwnTable) {
  int r;
  EXPECT_EQ(Load(mod, 1, 32, &r), "zrkmod");
  EXPECT_EQ(Load(mod2, 1, 32, &r), "zrkmod2");
  // The program registered none; a null instance is the program.
  EXPECT_EQ(Load(nullptr, 1, 32, &r), "");
  EXPECT_EQ(Load(GetModuleHandle(nullptr), 1, 32, &r), "");
}

TEST_F(ResourcesTest, AStaleHandleHasNoStrings) {
  ASSERT_TRUE(FreeLibrary(mod2));
  int r = -1;
  EXPECT_EQ(Load(mod2, 1, 32, &r), "");
  EXPECT_EQ(r, 0);
  mod2 = LoadLibrary("ZRKMOD2.DLL");  // for TearDown
}

TEST_F(ResourcesTest, AHiddenStringIsMissingForItsModuleOnly) {
  const char *names[] = {"ZRKMOD.DLL", "zrkmod", "ZrKmOd.so", "/any/folder/ZRKMOD.DLL"};
  for (const char *name : names) {
    ZrTestHideString(name, 2);
    int r = -1;
    EXPECT_EQ(Load(mod, 2, 32, &r), "") << name;
    EXPECT_EQ(r, 0) << name;
    EXPECT_EQ(Load(mod, 1, 32, &r), "zrkmod") << "other ids stay";
    EXPECT_EQ(Load(mod2, 2, 32, &r), "0123456789") << "other modules keep theirs";
    ZrTestShowStrings();
    EXPECT_EQ(Load(mod, 2, 32, &r), "0123456789") << name;
  }
  ZrTestHideString(nullptr, 2);  // every module
  int r;
  EXPECT_EQ(Load(mod, 2, 32, &r), "");
  EXPECT_EQ(Load(mod2, 2, 32, &r), "");
  ZrTestReset();  // resets show the strings again
  ZrTestSetWindowsDirectory(windows.path().c_str());
  EXPECT_EQ(Load(mod2, 2, 32, &r), "0123456789");
}

TEST_F(ResourcesTest, OtherResourcesByNameOrNumber) {
  const ZrResource *blob = ZrFindResource(mod, "blob", RT_RCDATA);  // names ignore case
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(blob->data), blob->size), "abc");
  const ZrResource *seven = ZrFindResource(mod, MAKEINTRESOURCE(7), RT_RCDATA);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(std::string(static_cast<const char *>(seven->data), seven->size), "seven");
  EXPECT_EQ(ZrFindResource(mod, "BLOB", RT_DIALOG), nullptr);  // another type
  EXPECT_EQ(ZrFindResource(mod, MAKEINTRESOURCE(8), RT_RCDATA), nullptr);
  EXPECT_EQ(ZrFindResource(mod, "seven", RT_RCDATA), nullptr);  // numbered, not named
  EXPECT_EQ(ZrFindResource(mod, nullptr, RT_RCDATA), nullptr);
  EXPECT_EQ(ZrFindResource(LoadLibrary("zrkplain"), "BLOB", RT_RCDATA), nullptr);
  FreeLibrary(GetModuleHandle("zrkplain"));
}

}  // namespace
}  // namespace zrtest
