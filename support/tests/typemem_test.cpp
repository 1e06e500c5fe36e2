// The memory wrappers: the 64 KB limit of local blocks, zero fill, and
// reallocation without the moveable flag.

#include <gtest/gtest.h>
#include <string.h>

#include "typemem/typemem.h"
#include "win/test.h"

namespace supporttest {
namespace {

class TypeMemTest : public ::testing::Test {
 protected:
  void SetUp() override { ZrTestReset(); }
  void TearDown() override { ZrTestReset(); }
};

bool AllZero(const BYTE *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

TEST_F(TypeMemTest, LocalBlocksStayBelow64KWithoutAskingTheSystem) {
  const struct {
    DWORD size;
    bool block;
    int calls;  // calls of the system's local allocation
  } cases[] = {{1, true, 1}, {65535, true, 1}, {65536, false, 0}, {70000, false, 0}, {0xFFFFFFFF, false, 0}};
  for (const auto &c : cases) {
    int before = ZrTestCallCount(ZRTEST_FAIL_LOCAL);
    HLOCAL h = LocalBlockAlloc(c.size);
    EXPECT_EQ(h != nullptr, c.block) << c.size;
    EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_LOCAL) - before, c.calls) << c.size;
    if (h) {
      BYTE *p = static_cast<BYTE *>(LocalBlockLock(h));
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(AllZero(p, c.size));
      LocalBlockUnlock(h);
      EXPECT_EQ(LocalBlockFree(h), nullptr);
    }
  }
}

TEST_F(TypeMemTest, LocalReallocationZeroFillsAndRefusesLargeSizes) {
  HLOCAL h = LocalBlockAlloc(16);
  ASSERT_NE(h, nullptr);
  BYTE *p = static_cast<BYTE *>(LocalBlockLock(h));
  memset(p, 0x5A, 16);
  LocalBlockUnlock(h);
  int before = ZrTestCallCount(ZRTEST_FAIL_LOCAL);
  EXPECT_EQ(LocalBlockRealloc(h, 70000), nullptr);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_LOCAL), before);
  EXPECT_EQ(LocalSize(h), 16u);  // as it was
  // Locked, the block cannot move, so it cannot grow; unlocked it can.
  p = static_cast<BYTE *>(LocalBlockLock(h));
  EXPECT_EQ(LocalBlockRealloc(h, 40000), nullptr);
  EXPECT_EQ(LocalSize(h), 16u);
  LocalBlockUnlock(h);
  HLOCAL grown = LocalBlockRealloc(h, 40000);
  ASSERT_NE(grown, nullptr);
  p = static_cast<BYTE *>(LocalBlockLock(grown));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0x5A);
  EXPECT_TRUE(AllZero(p + 16, 40000 - 16));
  LocalBlockUnlock(grown);
  EXPECT_EQ(LocalBlockFree(grown), nullptr);
}

TEST_F(TypeMemTest, GlobalBlocksAndRecords) {
  HGLOBAL g = TypeGlobalAlloc(100000);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(TypeGlobalLock(g), nullptr);
  EXPECT_FALSE(TypeGlobalUnlock(g));
  HGLOBAL bigger = TypeGlobalRealloc(g, 200000);
  ASSERT_NE(bigger, nullptr);
  EXPECT_EQ(GlobalSize(bigger), 200000u);
  EXPECT_EQ(TypeGlobalFree(bigger), nullptr);  // null on success

  void *record = TypeMgrAlloc(64);
  ASSERT_NE(record, nullptr);
  record = TypeMgrRealloc(record, 128);
  ASSERT_NE(record, nullptr);
  TypeMgrRelease(record);
  TypeMgrFree(nullptr);
}

TEST_F(TypeMemTest, FrameTrioPassesNullToTheSystem) {
  EXPECT_EQ(FrameLocalLock(nullptr), nullptr);
  EXPECT_FALSE(FrameLocalUnlock(nullptr));
  EXPECT_EQ(FrameLocalFree(nullptr), nullptr);
  HLOCAL h = LocalBlockAlloc(8);
  EXPECT_NE(FrameLocalLock(h), nullptr);
  EXPECT_FALSE(FrameLocalUnlock(h));
  EXPECT_EQ(FrameLocalFree(h), nullptr);
}

}  // namespace
}  // namespace supporttest
