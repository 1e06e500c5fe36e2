// zrmath32's information export, instances, contexts, tab stops and
// process detach.

#include <math.h>
#include <string.h>

#include "mtxfixture.h"

namespace zrtest {
namespace {

using Lifecycle = MtxTest;

TEST_F(Lifecycle, InfoWritesTheVersionGivenAndTheNameOnlyForVersionTwo) {
  MTX_INFOREC info{};
  info.versionAsked = 2;
  info.flags = MTX_INFO_NAME;
  EXPECT_EQ(api.info(&info), 1);
  EXPECT_EQ(info.versionGiven, 2);
  EXPECT_STREQ(info.name, "ZR Math Text");
  MTX_INFOREC three{};
  three.versionAsked = 3;
  three.flags = MTX_INFO_NAME;
  EXPECT_EQ(api.info(&three), 0);
  EXPECT_EQ(three.versionGiven, 2);
  EXPECT_STREQ(three.name, "");
  EXPECT_EQ(api.info(nullptr), 0);
}

TEST_F(Lifecycle, HandlesStartAtOneWithAVersionReportAndAreNeverReused) {
  MTX_HANDLE a = Open();
  EXPECT_EQ(a, 1u);
  auto texts = host->Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags, 4 | ZRMSG_TEXT);
  EXPECT_EQ(texts[0].id, 0);
  EXPECT_EQ(texts[0].sourceModule, "mtxcom");
  EXPECT_EQ(texts[0].internalName, "ZRMATH");
  EXPECT_EQ(texts[0].helpFile, "ZRMATH.HLP");
  EXPECT_EQ(texts[0].text.rfind("Version: 1.08\r\n", 0), 0u) << texts[0].text;
  EXPECT_NE(texts[0].text.find("zrmath32.so"), std::string::npos);

  MTX_HANDLE b = Open();
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(api.done(b), 1);
  EXPECT_EQ(api.done(b), 0) << "closed";
  MTX_HANDLE c = Open();
  EXPECT_EQ(LOWORD(c), 2) << "the entry is taken again";
  EXPECT_NE(c, b) << "under a new handle";
  EXPECT_EQ(api.done(b), 0);
  EXPECT_EQ(api.done(0), 0);
  EXPECT_EQ(api.done(999), 0);
  EXPECT_EQ(api.done(c), 1);
  EXPECT_EQ(api.done(a), 1);
}

TEST_F(Lifecycle, TheLastDoneFreesTheTablesUntilTheLibraryIsLoadedAgain) {
  MTX_HANDLE a = Open();
  float size[2];
  EXPECT_EQ(api.done(a), 1);
  EXPECT_EQ(Open(), 0u);
  EXPECT_EQ(api.done(a), 0);
  EXPECT_EQ(api.extent(a, ima->Zdc(), "x", size), 0);
  EXPECT_EQ(api.closeContext(a, ima->Zdc()), 0);
  EXPECT_EQ(api.setTabStops(a, ima->Zdc(), 2, nullptr), 0);
  FreeLibrary(module);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Open(), 1u);
}

TEST_F(Lifecycle, DoneClosesOpenContextsWithANoteEach) {
  MTX_HANDLE a = Open();
  MTX_HANDLE b = Open();
  float size[2];
  ASSERT_EQ(api.extent(a, ima->Zdc(0), "ab", size), 1);
  ASSERT_EQ(api.extent(a, ima->Zdc(1), "ab", size), 1);
  ASSERT_EQ(api.extent(b, ima->Zdc(2), "ab", size), 1);
  host->Clear();
  EXPECT_EQ(api.done(a), 0);
  auto texts = host->Texts();
  ASSERT_EQ(texts.size(), 2u);
  for (const Report &r : texts) {
    EXPECT_EQ(r.id, 11205);
    EXPECT_EQ(r.flags, 4 | ZRMSG_TEXT);
    EXPECT_EQ(r.text, "Math Text context not properly closed");
  }
  EXPECT_EQ(api.closeContext(b, ima->Zdc(0)), 0) << "closed with its instance";
  EXPECT_EQ(api.closeContext(a, ima->Zdc(2)), 1) << "found by its device context, whatever the handle";
  EXPECT_EQ(api.closeContext(a, ima->Zdc(2)), 0);
  EXPECT_EQ(api.done(b), 1);
}

TEST_F(Lifecycle, DetachClosesLeftoverContextsWithNotes) {
  MTX_HANDLE a = Open();
  float size[2];
  ASSERT_EQ(api.extent(a, ima->Zdc(0), "ab", size), 1);
  host->Clear();
  EXPECT_EQ(api.wep(0), 1);
  auto texts = host->Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 11205);
  EXPECT_EQ(api.done(a), 0) << "the tables are gone";
}

TEST_F(Lifecycle, AFailedAllocationAtAttachFailsTheLoad) {
  FreeLibrary(module);
  module = nullptr;
  for (int skip = 0; skip < 2; ++skip) {
    int live = ZrTestLiveBlocks(ZRTEST_FAIL_HEAP);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, skip, 1);
    EXPECT_FALSE(Load()) << "allocation " << skip + 1;
    EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_HEAP), live) << "nothing left behind";
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
  }
  ZrTestHideString("zrmath32", 1120);
  EXPECT_FALSE(Load()) << "a missing keyword";
  ZrTestShowStrings();
  EXPECT_TRUE(Load());
}

TEST_F(Lifecycle, ContextsGrowPastTwentyAndStopAtTheirCap) {
  MTX_HANDLE a = Open();
  float size[2];
  for (int i = 0; i < 210; ++i) ASSERT_EQ(api.extent(a, ima->Zdc(i), "ab", size), 1) << i;
  for (int i = 0; i < 210; i += 20) EXPECT_EQ(api.setTabStops(a, ima->Zdc(i), 2, nullptr), 1) << "still found " << i;
  host->Clear();
  EXPECT_EQ(api.extent(a, ima->Zdc(210), "ab", size), 0);
  auto texts = host->Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 11203);
  EXPECT_EQ(texts[0].flags, 0x8001 | ZRMSG_TEXT);
  EXPECT_EQ(api.closeContext(a, ima->Zdc(5)), 1);
  EXPECT_EQ(api.extent(a, ima->Zdc(210), "ab", size), 1) << "a freed entry is taken";
}

TEST_F(Lifecycle, InstancesStopAtTheirCap) {
  for (int i = 1; i <= 207; ++i) ASSERT_EQ(Open(), static_cast<MTX_HANDLE>(i));
  EXPECT_EQ(Open(), 0u);
  EXPECT_EQ(api.done(100), 1);
  EXPECT_EQ(LOWORD(Open()), 100);
}

TEST_F(Lifecycle, BadArgumentsAreRefusedWithAReport) {
  MTX_HANDLE a = Open();
  float box[4] = {7, 7, 7, 7};
  host->Clear();
  EXPECT_EQ(api.bounds(a, nullptr, "x", box), 0);
  EXPECT_EQ(api.bounds(a, ima->Zdc(), nullptr, box), 0);
  EXPECT_EQ(api.bounds(a, ima->Zdc(), "x", nullptr), 0);
  EXPECT_EQ(api.textOut(a, ima->Zdc(), 0, 0, nullptr, nullptr), 0);
  auto texts = host->Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].id, 11200);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(texts[i].id, 11206);
  host->Clear();
  EXPECT_EQ(api.bounds(77, ima->Zdc(1), "x", box), 0) << "a bad handle";
  EXPECT_TRUE(host->reports.empty()) << "cannot be delivered";
  CallerInfo caller = host->Caller();
  EXPECT_EQ(api.init(&caller, nullptr), 0u);
  EXPECT_EQ(api.init(nullptr, ima->table()), 0u);
}

TEST_F(Lifecycle, TabStopsRefuseBadWidthsAndResetOnOtherCounts) {
  MTX_HANDLE a = Open();
  float size[2];
  const float five = 5, zero = 0, negative = -1, nan = NAN;
  EXPECT_EQ(api.setTabStops(a, ima->Zdc(), 1, &five), 1);
  ASSERT_EQ(api.extent(a, ima->Zdc(), "\tx", size), 1);
  EXPECT_EQ(size[0], 5 * 8 + 8);
  for (const float *bad : {&zero, &negative, &nan, static_cast<const float *>(nullptr)})
    EXPECT_EQ(api.setTabStops(a, ima->Zdc(), 1, bad), 0);
  ASSERT_EQ(api.extent(a, ima->Zdc(), "\tx", size), 1);
  EXPECT_EQ(size[0], 5 * 8 + 8) << "the width kept";
  EXPECT_EQ(api.setTabStops(a, ima->Zdc(), 2, nullptr), 1) << "the array is not read";
  ASSERT_EQ(api.extent(a, ima->Zdc(), "\tx", size), 1);
  EXPECT_EQ(size[0], 80 + 8);
}

TEST_F(Lifecycle, ATabMovesThePenToTheNextStopPastIt) {
  MTX_HANDLE a = Open();
  // Stops every 80 units (10 average widths of 8); the pen's part of a
  // step never rounds it on to a later stop.
  const struct {
    const char *text;
    float width;
  } cases[] = {
      {"xxxx\tx", 80 + 8},         // 0.4 of a step
      {"xxxxxx\tx", 80 + 8},       // 0.6 of a step
      {"xxxxxxxxxx\tx", 160 + 8},  // on a stop: the next one
      {"xxxxxxxxxxxxxxx\tx", 160 + 8},
  };
  for (const auto &c : cases) {
    float size[2];
    ASSERT_EQ(api.extent(a, ima->Zdc(), c.text, size), 1) << c.text;
    EXPECT_EQ(size[0], c.width) << c.text;
  }
}

}  // namespace
}  // namespace zrtest
