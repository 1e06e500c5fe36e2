// The library's own records through its code linked into the test, opened
// with the recording processor and the scripted typeface manager: what a
// push keeps of the font context and the clip chain, what makes the text
// state stale, and the guard switch read once.

#include <functional>

#include "linked.h"

namespace {

using imatest::Internals;

TEST_F(Internals, APushOpensASecondFontContextOnlyForARealisedFont) {
  EXPECT_EQ(ImaPushZDC(zdcHandle), 1);
  EXPECT_EQ(tm->contextsOpened, 0);
  EXPECT_EQ(ImaPopZDC(zdcHandle), 1);
  OpenFont();
  void *first = zdc->text.fontContext;
  ASSERT_EQ(ImaPushZDC(zdcHandle), 1);
  EXPECT_EQ(tm->openContexts, 2);
  EXPECT_NE(zdc->text.fontContext, first);
  EXPECT_EQ(zdc->pushed->text.fontContext, first);  // the saved state keeps the old one
  ASSERT_EQ(ImaPopZDC(zdcHandle), 1);
  EXPECT_EQ(tm->openContexts, 1);
  EXPECT_EQ(zdc->text.fontContext, first);
  EXPECT_EQ(Calls(11), 2);
  EXPECT_EQ(Calls(12), 2);
}

TEST_F(Internals, APushWhoseFontContextFailsPopsTheProcessorsState) {
  OpenFont();
  tm->failOpenContext = 1;
  EXPECT_EQ(ImaPushZDC(zdcHandle), 0);
  tm->failOpenContext = 0;
  EXPECT_EQ(zdc->pushed, nullptr);
  EXPECT_EQ(Calls(11), 1);
  EXPECT_EQ(Calls(12), 1);  // the processor's push undone
  EXPECT_EQ(tm->openContexts, 1);
}

TEST_F(Internals, ThePoppedClipChainIsTheOneInForceAtThePush) {
  zdc->clip = Chain(1);
  zdc->clip->next = Chain(2);
  ASSERT_EQ(ImaPushZDC(zdcHandle), 1);
  ASSERT_NE(zdc->pushed->clip, zdc->clip);  // a copy, not the same blocks
  // A new clip in between frees the live chain, as setting a clip does.
  ima::FreeClipChain(zdc->clip);
  zdc->clip = Chain(9);
  ASSERT_EQ(ImaPopZDC(zdcHandle), 1);
  ASSERT_NE(zdc->clip, nullptr);
  EXPECT_EQ(Tag(zdc->clip), 1);
  ASSERT_NE(zdc->clip->next, nullptr);
  EXPECT_EQ(Tag(zdc->clip->next), 2);
  EXPECT_EQ(zdc->clip->next->next, nullptr);
}

TEST_F(Internals, ThePointListStaysWithTheLiveRecord) {
  ASSERT_EQ(ima::AddZDCPoint(zdc, 1, 2), 1);
  ASSERT_EQ(ImaPushZDC(zdcHandle), 1);
  ASSERT_EQ(ima::AddZDCPoint(zdc, 3, 4), 1);
  ASSERT_EQ(ImaPopZDC(zdcHandle), 1);
  EXPECT_EQ(zdc->pointCount, 2);
  EXPECT_EQ(zdc->points[1].a, 3);
}

TEST_F(Internals, WhatMakesTheTextStateStale) {
  const float m6[6] = {1, 0, 0, 1, 0, 0};
  float m16[16];
  POINT p{};
  SIZE s{1, 1};
  struct Case {
    const char *name;
    std::function<void()> call;
    int stale;
  } cases[] = {
      {"combine 2D", [&] { ImaCombineMatrix2D(zdcHandle, m6, 1); }, 1},
      {"combine 3D", [&] { ImaCombineMatrix3D(zdcHandle, m16, 2); }, 1},
      {"push matrix", [&] { ImaPushMatrix(zdcHandle); }, 0},
      {"pop matrix", [&] { ImaPopMatrix(zdcHandle); }, 1},
      {"get matrix", [&] { ImaGetMatrix(zdcHandle, m16); }, 0},
      {"set map mode", [&] { ImaSetMapMode(zdcHandle, 1); }, 1},
      {"get map mode", [&] { ImaGetMapMode(zdcHandle); }, 0},
      {"set window", [&] { ImaSetWindow(zdcHandle, &p, &s); }, 1},
      {"get window", [&] { ImaGetWindow(zdcHandle, &p, &s); }, 0},
      {"set viewport", [&] { ImaSetViewport(zdcHandle, &p, &s); }, 1},
      {"get viewport", [&] { ImaGetViewport(zdcHandle, &p, &s); }, 0},
      {"transform", [&] { ImaTransformPoints(zdcHandle, m6, &p, 1, 5); }, 0},
      {"to device", [&] { ImaLPtoDP(zdcHandle, &p, &p, 1); }, 0},
  };
  ImaIdentity3D(m16);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zdc->text.stale = 0;
    c.call();
    EXPECT_EQ(zdc->text.stale, c.stale);
  }
}

TEST_F(Internals, TheDefaultTextState) {
  EXPECT_EQ(zdc->text.height, 16.0f);  // 12 points at 96 pixels per inch
  EXPECT_EQ(zdc->text.align, 0x101);
  EXPECT_EQ(zdc->text.pathWord, 0x80);
  EXPECT_EQ(zdc->text.matchedFace, -1);
  EXPECT_EQ(zdc->text.stale, 1);
  EXPECT_STREQ(zdc->text.requested.name, "Script Sans");  // no match: the first face
  EXPECT_EQ(zdc->lineStyleScale, 1.0f);
  EXPECT_EQ(zdc->dash.x, 0x7FFFFFFF);
}

TEST_F(Internals, TheDefaultFaceIsMatchedOncePerInstance) {
  int matches = tm->matchCalls;
  IMA_ZDC other = ImaCreateWindowZDC(nullptr, 0, 0);
  EXPECT_EQ(tm->matchCalls, matches);
  ImaDestroyZDC(other);
}

// The switch in force, read while a block is live (it cannot change then).
DWORD GuardSwitch() {
  void *block = MemAlloc(8);
  DWORD in = MemSetDebug(0, nullptr);
  MemFree(block);
  return in;
}

TEST_F(Internals, TheGuardSwitchIsReadOnceALoad) {
  ImaDestroyZDC(zdcHandle);
  ImaTerm();
  host.SetProfile("ZrTest", "MemDebug", "1");
  CallerInfo caller = host.Caller();
  ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
  EXPECT_EQ(GuardSwitch(), 0u);  // read by the first open only
  ImaTerm();
  ima::G().memDebugRead = false;  // as after a new load
  ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
  EXPECT_EQ(GuardSwitch(), 1u);
  host.SetProfile("ZrTest", "MemDebug", "0");
  ImaTerm();
  ASSERT_EQ(ima::InitEntry(&caller, &table), 1);
  EXPECT_EQ(GuardSwitch(), 1u);  // kept by a later open
  ImaTerm();
  MemSetDebug(0, nullptr);
}

}  // namespace
