// The glyph cache library: every way of failing to load or bind it keeps
// the instance from opening, with the loader's report and nothing left
// loaded. (A cache library that cannot be found at all is shown by the
// trying host, run from a folder without one.)

#include <fstream>

#include "typemgr.h"

using namespace typemgrtest;
using zrtest::Report;

namespace {

TEST_F(TypeMgr, EachCacheLibraryFailureIsReportedByTheLoader) {
  std::string text = host.Path("text.so");
  std::ofstream(text) << "not a library";
  struct Case {
    const char *what;
    std::string file;  // WIN.INI's ZRCACH32.DLL, or empty
    bool hideName;
    WORD id;
    std::string text;
    const char *module;  // loaded by the attempt, gone after it
  } cases[] = {
      {"its file name is missing", "", true, 16502, "Can't load string resource", "zrcach32.so"},
      {"not a library", text, false, 16504, "Can't load Caching DLL", "text.so"},
      {"no ZRC_INFO", kTestBin + "/zrcnoinfo.so", false, 16505,
       "GetProcAddress failure for ZRC_INFO\n" + kTestBin + "/zrcnoinfo.so", "zrcnoinfo.so"},
      {"refuses version 1", kTestBin + "/zrcrefuse.so", false, 16506, "Incompatible Caching DLL", "zrcrefuse.so"},
      {"lacks the cache slots", kTestBin + "/zrcnoslots.so", false, 16506, "Incompatible Caching DLL", "zrcnoslots.so"},
      {"opens no instance", kTestBin + "/zrcnoinst.so", false, 16507, "Can't establish Caching DLL caller instance",
       "zrcnoinst.so"},
  };
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  for (const Case &c : cases) {
    host.Clear();
    ZrTestShowStrings();
    if (c.hideName) ZrTestHideString("zrtype32.so", 16400);
    host.SetWinIni(kMaker, "ZRCACH32.DLL", c.file.empty() ? nullptr : c.file.c_str());
    CallerInfo ci = host.Caller("Loader");
    EXPECT_EQ(t.createInstance(&ci), nullptr) << c.what;
    std::vector<Report> texts = host.Texts();
    ASSERT_EQ(texts.size(), 2u) << c.what;  // the version report, then the loader's
    const Report &r = texts[1];
    EXPECT_EQ(r.id, c.id) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.flags, ZRMSG_FAILURE | ZRMSG_TEXT) << c.what;
    EXPECT_EQ(r.component, 54) << c.what;
    EXPECT_EQ(r.componentClass, 8) << c.what;
    EXPECT_EQ(r.sourceModule, "zrcload") << c.what;
    EXPECT_EQ(r.helpFile, "ZRCLOAD.HLP") << c.what;
    EXPECT_EQ(r.internalName, "Loader") << c.what;
    EXPECT_EQ(r.module, reinterpret_cast<HINSTANCE>(ci.callerValue)) << c.what;
    EXPECT_FALSE(Loaded(c.module)) << c.what;
    EXPECT_FALSE(Loaded("zfetesta.so")) << c.what;
  }
  // With the real library the instance opens.
  ZrTestShowStrings();
  host.SetWinIni(kMaker, "ZRCACH32.DLL", nullptr);
  Open();
  EXPECT_TRUE(Loaded("zrcach32.so"));
  Close();
  EXPECT_FALSE(Loaded("zrcach32.so"));
}

// The library binds and opens an instance, but the bitmap cache cannot be
// made: the vector cache made is deleted, the library's instance closed and
// the library released, before any engine is loaded.
TEST_F(TypeMgr, ACacheThatCannotBeMadeUndoesTheCacheLibrary) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  std::string broken = kTestBin + "/zrcnobitmaps.so";
  host.SetWinIni(kMaker, "ZRCACH32.DLL", broken.c_str());
  HMODULE held = LoadLibrary(broken.c_str());  // keeps its counters past the attempt
  ASSERT_NE(held, nullptr);
  auto calls = reinterpret_cast<int (*)(int)>(GetProcAddress(held, "ZrcTestCalls"));
  ASSERT_NE(calls, nullptr);
  CallerInfo ci = host.Caller();
  EXPECT_EQ(t.createInstance(&ci), nullptr);
  EXPECT_EQ(calls(0), 1);  // instances opened
  EXPECT_EQ(calls(1), 1);  // ... and closed
  EXPECT_EQ(calls(2), 1);  // the vector cache made
  EXPECT_EQ(calls(3), 1);  // ... and deleted
  EXPECT_FALSE(Loaded("zfetesta.so"));
  FreeLibrary(held);
  EXPECT_FALSE(Loaded("zrcnobitmaps.so"));  // the manager released its own load too
}

TEST_F(TypeMgr, AMissingLoaderMessageFallsBackToItsNumber) {
  host.SetWinIni(kMaker, "ZRCACH32.DLL", (kTestBin + "/zrcrefuse.so").c_str());
  ZrTestHideString("zrtype32.so", 16506);
  CallerInfo ci = host.Caller();
  EXPECT_EQ(t.createInstance(&ci), nullptr);
  auto r = Heard(16506);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].text, "ZRCLOAD: Error #16506");
}

TEST_F(TypeMgr, EachInstanceHasCachesOfItsOwn) {
  Engine("First", "ZFETESTA.DLL", "zfetesta.so");
  Open();
  CallerInfo second = host.Caller("Second");
  void *other = t.createInstance(&second);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(List().size(), 2u);
  FontRequest rq{};
  void *mine = t.openFontContext(inst, &rq);
  void *theirs = t.openFontContext(other, &rq);
  std::vector<BYTE> buffer(1024);
  ASSERT_NE(t.getGlyphOutline(mine, 'k', buffer.data()), 0u);
  ASSERT_NE(t.getGlyphOutline(theirs, 'k', buffer.data()), 0u);
  EXPECT_EQ(Calls("zfetesta.so", kCallOutlineData), 2);
  t.closeFontContext(mine);
  t.closeFontContext(theirs);
  // One instance closing leaves the other's cache library and glyphs.
  EXPECT_EQ(t.destroyInstance(other), 1);
  void *again = t.openFontContext(inst, &rq);
  ASSERT_NE(t.getGlyphOutline(again, 'k', buffer.data()), 0u);
  EXPECT_EQ(Calls("zfetesta.so", kCallOutlineData), 2);
  t.closeFontContext(again);
}

}  // namespace
