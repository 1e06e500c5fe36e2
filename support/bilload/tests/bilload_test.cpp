// The image-library loader, in a program with the loader's strings: every
// way of failing to bind is reported in the loader's own name and leaves
// nothing loaded and the table empty; the search order of the library's
// file; one binding at a time; the error map and the progress position.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bilload/bilload.h"
#include "zrtest.h"

namespace {

const ZrStringResource kStrings[] = {ZR_BILLOAD_STRINGS};
const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

ZR_MODULE_RESOURCES(kResources)

const std::string kTestBin = ZRTEST_TESTBIN_DIR;
constexpr const char *kMaker = "Zarnow Software";

class BilLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestShowStrings();
    ci = host.Caller("Loader");
    ci.callerValue = 0x5150;
  }
  void TearDown() override {
    while (FreeImageLibrary()) {
    }
    ZrTestShowStrings();
  }
  static bool Empty(const ImageLibTable &t) {
    const void *const *slots = reinterpret_cast<const void *const *>(&t);
    for (int i = 0; i < ACCUISR5_SLOTS; ++i)
      if (slots[i]) return false;
    return true;
  }
  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  CallerInfo ci{};
};

TEST_F(BilLoad, EachFailureIsTheLoadersReportWithNothingLeftLoaded) {
  std::string text = dir.Write("text.so", "not a library");
  struct Case {
    const char *what;
    std::string file;  // WIN.INI's ACCUISR5.DLL
    int setup;         // 1 the file name hidden, 2 the search's section (nothing is found)
    WORD id;
    std::string text;
    std::string module;  // held across the attempt: the loader gives its own load back
  } cases[] = {
      {"its file name is missing", kTestBin + "/zrimgfake.so", 1, 16700, "Can't load string resource", ""},
      {"not findable", kTestBin + "/zrimgfake.so", 2, 16701, "Can't locate Bitmap Image Library: ACCUISR5.DLL", ""},
      {"not a library", text, 0, 16702, "Can't load Bitmap Image Library: ACCUISR5.DLL", ""},
      {"lacks IMG_octree_color", kTestBin + "/accunooctree.so", 0, 16703, "GetProcAddress failure\nIMG_octree_color",
       kTestBin + "/accunooctree.so"},
  };
  for (const Case &c : cases) {
    host.Clear();
    ZrTestShowStrings();
    if (c.setup == 1) ZrTestHideString(nullptr, 16600);
    if (c.setup == 2) ZrTestHideString(nullptr, 16601);
    host.SetWinIni(kMaker, "ACCUISR5.DLL", c.file.empty() ? nullptr : c.file.c_str());
    HMODULE held = c.module.empty() ? nullptr : LoadLibrary(c.module.c_str());
    ImageLibTable table;
    memset(&table, 0xAB, sizeof table);
    EXPECT_EQ(LoadImageLibrary(GetModuleHandle(nullptr), &ci, &table), 0) << c.what;
    EXPECT_TRUE(Empty(table)) << c.what;
    EXPECT_FALSE(ImageLibraryHeld()) << c.what;
    std::vector<zrtest::Report> texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u) << c.what;
    const zrtest::Report &r = texts[0];
    EXPECT_EQ(r.id, c.id) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.flags, ZRMSG_FAILURE | ZRMSG_TEXT) << c.what;
    EXPECT_EQ(r.component, 55) << c.what;
    EXPECT_EQ(r.componentClass, 8) << c.what;
    EXPECT_EQ(r.sourceModule, "bilload") << c.what;
    EXPECT_EQ(r.internalName, "Loader") << c.what;
    EXPECT_EQ(r.module, reinterpret_cast<HINSTANCE>(ci.callerValue)) << c.what;
    EXPECT_EQ(r.helpFile, "BILLOAD.HLP") << c.what;
    if (held) {
      FreeLibrary(held);
      EXPECT_EQ(GetModuleHandle(c.module.c_str()), nullptr) << c.what;
    }
  }
}

TEST_F(BilLoad, EveryNameIsBoundInItsSlotAndTheLibraryGoesAtTheFree) {
  std::string file = kTestBin + "/zrimgfake.so";
  host.SetWinIni(kMaker, "ACCUISR5.DLL", file.c_str());
  ImageLibTable table{};
  ASSERT_EQ(LoadImageLibrary(GetModuleHandle(nullptr), &ci, &table), 1)
      << (host.Texts().empty() ? "" : host.Texts()[0].text);
  EXPECT_TRUE(host.Texts().empty());
  HMODULE module = GetModuleHandle(file.c_str());
  ASSERT_NE(module, nullptr);
  const char *const names[] = {
#define NAME(slot, name) #name,
      ACCUISR5_NAMES(NAME)
#undef NAME
  };
  void *const *slots = reinterpret_cast<void *const *>(&table);
  for (int i = 0; i < ACCUISR5_SLOTS; ++i)
    EXPECT_EQ(slots[i], reinterpret_cast<void *>(GetProcAddress(module, names[i]))) << names[i];
  // An uncalled name answers that it is not supported.
  EXPECT_EQ(table.uncalled52[34](), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(ImageLibraryHeld());
  EXPECT_EQ(FreeImageLibrary(), 1);
  EXPECT_EQ(GetModuleHandle(file.c_str()), nullptr);
  EXPECT_FALSE(ImageLibraryHeld());
  EXPECT_EQ(FreeImageLibrary(), 0);
}

// A second binding while the first holds the library (a save started from
// a message the first pumps) is refused as busy; the first keeps it.
TEST_F(BilLoad, OneBindingAtATime) {
  std::string file = kTestBin + "/zrimgfake.so";
  host.SetWinIni(kMaker, "ACCUISR5.DLL", file.c_str());
  ImageLibTable first{}, second{};
  ASSERT_EQ(LoadImageLibrary(GetModuleHandle(nullptr), &ci, &first), 1);
  memset(&second, 0xAB, sizeof second);
  EXPECT_EQ(LoadImageLibrary(GetModuleHandle(nullptr), &ci, &second), 0);
  EXPECT_TRUE(Empty(second));
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 16702);
  EXPECT_EQ(texts[0].text,
            "Can't load Bitmap Image Library: ACCUISR5.DLL\nThe library is busy with another operation.");
  EXPECT_TRUE(ImageLibraryHeld());
  ASSERT_NE(GetModuleHandle(file.c_str()), nullptr);
  EXPECT_EQ(first.setStatusbar(nullptr, nullptr, 0), 0);  // still bound
  EXPECT_EQ(FreeImageLibrary(), 1);
  EXPECT_EQ(GetModuleHandle(file.c_str()), nullptr);
}

// The file: an existing path that WIN.INI names wins over a copy in the
// maker's folder; a named path that does not exist is passed over.
TEST_F(BilLoad, WinIniNamesTheLibraryWhenTheFileExists) {
  std::filesystem::copy_file(kTestBin + "/zrimgfake.so", dir / "accuisr5.so");
  host.SetWinIni(kMaker, "ZRDirectory", dir.path().c_str());
  struct Case {
    std::string named;
    std::string bound;
  } cases[] = {
      {kTestBin + "/zrimgfake.so", kTestBin + "/zrimgfake.so"},
      {dir / "missing/accuisr5.so", dir / "accuisr5.so"},
  };
  for (const Case &c : cases) {
    host.SetWinIni(kMaker, "ACCUISR5.DLL", c.named.c_str());
    ImageLibTable table{};
    ASSERT_EQ(LoadImageLibrary(GetModuleHandle(nullptr), &ci, &table), 1) << c.named;
    HMODULE module = GetModuleHandle(c.bound.c_str());
    ASSERT_NE(module, nullptr) << c.named;
    EXPECT_EQ(reinterpret_cast<void *>(table.bitmapInfo),
              reinterpret_cast<void *>(GetProcAddress(module, "IMG_bitmap_info")))
        << c.named;
    FreeImageLibrary();
  }
}

TEST(BilErrors, EveryCodeHasItsMessage) {
  struct Case {
    int code;
    UINT id;
  } cases[] = {{-1, 16720},  {-2, 16721},  {-3, 16722},  {-4, 16723},  {-5, 16724},  {-6, 16725},
               {-7, 16726},  {-9, 16728},  {-13, 16732}, {-18, 16737}, {-19, 16738}, {-21, 16740},
               {-23, 16742}, {-24, 16724}, {0, 16724},   {7, 16724},   {1, 16724},   {-2147483647 - 1, 16724}};
  for (const Case &c : cases) EXPECT_EQ(ImageLibErrorMessage(c.code), c.id) << c.code;
}

// The texts of the messages: the string, else (also for the empty one of
// -19) the number.
TEST_F(BilLoad, AMessageWithoutTextFallsBackToItsNumber) {
  BilLoader loader{GetModuleHandle(nullptr), ci.callerValue, "Loader", ci.callback};
  struct Case {
    UINT id;
    const char *text;
  } cases[] = {{16726, "File format unsupported"},
               {16738, "BILLOAD: Error #16738"},
               {16737, "User cancelled"},
               {16999, "BILLOAD: Error #16999"}};
  for (const Case &c : cases) {
    host.Clear();
    EXPECT_EQ(ReportImageLibError(loader, "zrobit", 7, c.id, nullptr, ZRMSG_FAILURE), 0);
    auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_EQ(texts[0].sourceModule, "zrobit");
    EXPECT_EQ(texts[0].line, 7);
  }
  // A warning goes on unless the host answers 3.
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : 3; };
  EXPECT_EQ(ReportImageLibError(loader, "zrobit", 1, 16726, nullptr, ZRMSG_WARNING), 0);
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : 0; };
  EXPECT_EQ(ReportImageLibError(loader, "zrobit", 1, 16726, nullptr, ZRMSG_WARNING), 1);
}

TEST(BilProgress, PositionIsRoundedPercentOfAPositiveTotal) {
  struct Case {
    long long count, total;
    int position;
  } cases[] = {{1, 3, 33},
               {2, 3, 67},
               {3, 3, 100},
               {4, 3, 100},
               {0, 0, 0},
               {5, 0, 0},
               {5, -4, 0},
               {1, 200, 1},
               {1, 201, 0},
               {1LL << 40, 1LL << 41, 50},
               {2147483647, 2147483647, 100}};
  for (const Case &c : cases)
    EXPECT_EQ(ImageProgressPosition(c.count, c.total), c.position) << c.count << "/" << c.total;
}

}  // namespace
