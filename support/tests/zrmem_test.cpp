// The memory module: guards, reports, exact totals and the block wrappers.

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "win/test.h"
#include "zrmem/zrmem.h"

namespace {

std::vector<int> gLines;
void Hook(const char *module, int line) {
  EXPECT_STREQ(module, "zrmem");
  gLines.push_back(line);
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestReset();
    gLines.clear();
    ASSERT_EQ(MemTotal(), 0u) << "a test left blocks behind";
  }
  void TearDown() override { ZrTestReset(); }
  void Guards(bool on) { ASSERT_EQ(MemSetDebug(on ? 1 : 0, Hook), on ? 1u : 0u); }
};

enum Damage { kNone, kGuardWord, kTrailer1, kTrailer2 };
enum Op { kFree, kSize, kDup, kRealloc };

void Spoil(BYTE *block, DWORD size, Damage d) {
  if (d == kGuardWord) block[-1] ^= 0xFF;
  if (d == kTrailer1) block[size] ^= 0xFF;
  if (d == kTrailer2) block[size + 1] ^= 0xFF;
}

void Repair(BYTE *block, DWORD size, Damage d) { Spoil(block, size, d); }

TEST_F(Memory, GuardTableReportsEachDamageWithItsLine) {
  Guards(true);
  struct Case {
    Damage damage;
    Op op;
    std::vector<int> lines;
  } cases[] = {
      {kNone, kFree, {}},    {kGuardWord, kFree, {203}},    {kTrailer1, kFree, {208}},    {kTrailer2, kFree, {209}},
      {kNone, kSize, {}},    {kGuardWord, kSize, {369}},    {kTrailer1, kSize, {374}},    {kTrailer2, kSize, {375}},
      {kNone, kDup, {}},     {kGuardWord, kDup, {369}},     {kTrailer1, kDup, {374}},     {kTrailer2, kDup, {375}},
      {kNone, kRealloc, {}}, {kGuardWord, kRealloc, {369}}, {kTrailer1, kRealloc, {374}}, {kTrailer2, kRealloc, {375}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "damage " << c.damage << " op " << c.op);
    gLines.clear();
    auto *b = static_cast<BYTE *>(MemAlloc(16));
    ASSERT_NE(b, nullptr);
    memset(b, 0x5A, 16);
    Spoil(b, 16, c.damage);
    void *other = nullptr;
    switch (c.op) {
      case kFree:
        MemFree(b);
        break;
      case kSize:
        EXPECT_EQ(MemSize(b), c.damage == kGuardWord ? 0u : 16u);
        break;
      case kDup:
        other = MemDup(b);
        EXPECT_EQ(other == nullptr, c.damage == kGuardWord);
        if (other) {
          EXPECT_EQ(memcmp(other, b, 16), 0);
        }
        break;
      case kRealloc:
        other = MemRealloc(b, 32);
        EXPECT_EQ(other == nullptr, c.damage == kGuardWord);
        if (other) b = nullptr;  // moved into `other`
        break;
    }
    EXPECT_EQ(gLines, c.lines);
    // Clean up. A block with a bad guard word was left alone by every
    // operation: it is repaired, then freed.
    if (c.op != kFree || c.damage == kGuardWord) {
      if (b) Repair(b, 16, c.damage);
      MemFree(b);
    }
    MemFree(other);
  }
  EXPECT_EQ(MemTotal(), 0u);
}

// A block that is no longer ours is never read: a second free, or any
// call on it, is reported and changes nothing (the sanitizer build sees
// any read of the freed block).
TEST_F(Memory, ADoubleFreeIsReportedAndNotRepeated) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "guarded" : "plain");
    Guards(on);
    gLines.clear();
    void *b = MemAlloc(40);
    MemFree(b);
    EXPECT_TRUE(gLines.empty());
    void *other = MemAlloc(4000);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, b);
    memset(other, 0x33, 4000);
    MemFree(b);
    EXPECT_EQ(MemSize(b), 0u);
    EXPECT_EQ(MemDup(b), nullptr);
    EXPECT_EQ(MemRealloc(b, 80), nullptr);
    int notOurs[4] = {};
    MemFree(notOurs + 2);
    EXPECT_EQ(gLines, (std::vector<int>{203, 369, 369, 369, 203}));
    // The live block is untouched by all of it.
    ASSERT_EQ(MemSize(other), 4000u);
    EXPECT_EQ(static_cast<BYTE *>(other)[3999], 0x33);
    MemFree(other);
    EXPECT_EQ(MemTotal(), 0u);
  }
}

// What the check cannot see: once the heap has handed a freed block's
// address to a new block, a second free through the old pointer is a free
// of the new block, without a report. (The sanitizer build's heap keeps
// freed memory back, so there the address does not come again.)
TEST_F(Memory, ASecondFreeOfAnAddressTheHeapGaveOutAgainFreesTheNewBlock) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "guarded" : "plain");
    Guards(on);
    gLines.clear();
    void *b = MemAlloc(40);
    MemFree(b);
    void *again = MemAlloc(40);
    ASSERT_NE(again, nullptr);
    if (again != b) {
      MemFree(again);
      GTEST_SKIP() << "this heap did not give the address out again";
    }
    EXPECT_EQ(MemSize(b), 40u) << "the old pointer is the new block's";
    MemFree(b);
    EXPECT_TRUE(gLines.empty()) << "nothing is reported";
    EXPECT_EQ(MemTotal(), 0u) << "the new block is gone";
    MemFree(again);  // now a second free of it, and that is seen
    EXPECT_EQ(gLines, std::vector<int>{203});
  }
}

// A damaged size word is a damaged guard: the block is reported and left
// alone, instead of sending the trailer check or a copy past the block.
TEST_F(Memory, ADamagedSizeWordIsReportedAsADamagedGuard) {
  Guards(true);
  for (uint32_t word : {0x7FFFFFF0u, 41u, 39u, 0u}) {
    SCOPED_TRACE(word);
    gLines.clear();
    auto *b = static_cast<BYTE *>(MemAlloc(40));
    ASSERT_NE(b, nullptr);
    uint32_t kept;
    memcpy(&kept, b - 8, 4);
    memcpy(b - 8, &word, 4);
    EXPECT_EQ(MemSize(b), 0u);
    EXPECT_EQ(MemDup(b), nullptr);
    EXPECT_EQ(MemRealloc(b, 4000), nullptr);
    MemFree(b);
    EXPECT_EQ(gLines, (std::vector<int>{369, 369, 369, 203}));
    memcpy(b - 8, &kept, 4);
    EXPECT_EQ(MemSize(b), 40u);
    MemFree(b);
  }
  EXPECT_EQ(MemTotal(), 0u);
}

TEST_F(Memory, TotalsAreExactAndReturnToZero) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "guarded" : "plain");
    Guards(on);
    void *a = MemAlloc(200);
    EXPECT_EQ(MemTotal(), on ? 210u : 200u);
    void *b = MemRealloc(a, 300);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MemTotal(), on ? 310u : 300u);
    void *c = MemDup(b);
    EXPECT_EQ(MemSize(c), 300u);
    EXPECT_EQ(MemTotal(), on ? 620u : 600u);
    MemFree(b);
    MemFree(c);
    EXPECT_EQ(MemTotal(), 0u);
    EXPECT_TRUE(gLines.empty());
  }
}

TEST_F(Memory, ReallocKeepsTheRightBytesAndFailsCleanly) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "guarded" : "plain");
    Guards(on);
    auto *b = static_cast<BYTE *>(MemAlloc(100));
    for (int i = 0; i < 100; ++i) b[i] = static_cast<BYTE>(i);
    auto *small = static_cast<BYTE *>(MemRealloc(b, 40));
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(small[i], i);
    auto *big = static_cast<BYTE *>(MemRealloc(small, 200));
    ASSERT_NE(big, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(big[i], i);

    DWORD total = MemTotal();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
    EXPECT_EQ(MemRealloc(big, 5000), nullptr);
    EXPECT_EQ(MemTotal(), total);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(big[i], i);  // the old block is intact

    EXPECT_EQ(MemRealloc(big, 0), nullptr);  // size 0 frees
    EXPECT_EQ(MemTotal(), 0u);
    EXPECT_TRUE(gLines.empty());
  }
}

// Thousands of blocks made, resized and freed in a shuffled order, with
// and without guards: every live block is known as ours, and every freed
// one is refused from then on, however the table of live blocks grew and
// closed its gaps.
TEST_F(Memory, EveryLiveBlockIsKnownAndEveryFreedOneRefused) {
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded);
    Guards(guarded);
    std::vector<BYTE *> live;
    uint64_t seed = 7;
    auto next = [&] {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<size_t>(seed >> 33);
    };
    for (int step = 0; step < 6000; ++step) {
      size_t what = next() % 10;
      if (what < 5 || live.empty()) {
        auto *b = static_cast<BYTE *>(MemAlloc(static_cast<DWORD>(1 + next() % 40)));
        ASSERT_NE(b, nullptr);
        live.push_back(b);
      } else if (what < 8) {
        size_t k = next() % live.size();
        MemFree(live[k]);
        live[k] = live.back();
        live.pop_back();
      } else {
        size_t k = next() % live.size();
        auto *b = static_cast<BYTE *>(MemRealloc(live[k], static_cast<DWORD>(1 + next() % 80)));
        ASSERT_NE(b, nullptr);
        live[k] = b;
      }
    }
    for (BYTE *b : live) ASSERT_NE(MemSize(b), 0u);
    EXPECT_TRUE(gLines.empty());
    // Freed in another order than made; a second free of each is refused.
    for (size_t k = live.size(); k-- > 0;) MemFree(live[k]);
    EXPECT_EQ(MemTotal(), 0u);
    gLines.clear();
    for (size_t k = 0; k < live.size() && k < 50; ++k) MemFree(live[k]);
    EXPECT_EQ(gLines.size(), live.size() < 50 ? live.size() : 50u);
    gLines.clear();
  }
  Guards(false);
}

TEST_F(Memory, SizesThatWouldWrapAreRefused) {
  Guards(true);
  EXPECT_EQ(MemAlloc(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(MemAlloc(0xFFFFFFFFu - 9), nullptr);
  EXPECT_EQ(MemTotal(), 0u);
}

TEST_F(Memory, TheSwitchChangesOnlyWithoutLiveBlocks) {
  Guards(false);
  void *b = MemAlloc(8);
  EXPECT_EQ(MemSetDebug(1, Hook), 0u);  // refused: a plain block is live
  MemFree(b);
  EXPECT_TRUE(gLines.empty());
  EXPECT_EQ(MemSetDebug(1, Hook), 1u);
}

// A plain block of 0 bytes adds nothing to the total, and is live all the
// same: freed guarded, it would be taken for a damaged guarded block.
TEST_F(Memory, AnEmptyPlainBlockKeepsTheSwitch) {
  Guards(false);
  void *empty = MemAlloc(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(MemTotal(), 0u);
  EXPECT_EQ(MemSetDebug(1, Hook), 0u);
  MemFree(empty);
  EXPECT_TRUE(gLines.empty());
  EXPECT_EQ(MemSetDebug(1, Hook), 1u);
  // Reallocated to nothing, a block is gone as well.
  void *b = MemAlloc(8);
  EXPECT_EQ(MemRealloc(b, 0), nullptr);
  EXPECT_EQ(MemSetDebug(0, Hook), 0u);
}

TEST_F(Memory, CopyAndFill) {
  Guards(false);
  char buf[16] = "abcdefghij";
  MemCopy(buf + 2, buf, 8);  // overlapping
  EXPECT_STREQ(buf, "ababcdefgh");
  MemFill(buf, 'x', 0);
  EXPECT_STREQ(buf, "ababcdefgh");
  MemFill(buf, 'x', 3);
  EXPECT_EQ(std::string(buf, 4), "xxxb");
}

TEST_F(Memory, LocalBlocksStayBelow64KAndAreZeroFilled) {
  EXPECT_EQ(LocalNew(65536), nullptr);
  HLOCAL h = LocalNew(65535);
  ASSERT_NE(h, nullptr);
  auto *p = static_cast<BYTE *>(LocalLockBlock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[65534], 0);
  LocalUnlockBlock(h);
  LocalFreeBlock(h);

  h = LocalNew(10);
  p = static_cast<BYTE *>(LocalLockBlock(h));
  memset(p, 0xAB, 10);
  LocalUnlockBlock(h);
  EXPECT_EQ(LocalResize(h, 65536), nullptr);
  HLOCAL g = LocalResize(h, 100);
  ASSERT_NE(g, nullptr);
  p = static_cast<BYTE *>(LocalLockBlock(g));
  EXPECT_EQ(p[9], 0xAB);
  for (int i = 10; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  LocalUnlockBlock(g);
  LocalFreeBlock(g);

  // Null handles are ignored.
  EXPECT_EQ(LocalLockBlock(nullptr), nullptr);
  LocalUnlockBlock(nullptr);
  LocalFreeBlock(nullptr);
}

TEST_F(Memory, GlobalBlocksResizeAndFree) {
  HGLOBAL h = GlobalNew(1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 1000u);
  EXPECT_NE(GlobalLockBlock(h), nullptr);
  GlobalUnlockBlock(h);
  HGLOBAL g = GlobalResize(h, 100000);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 100000u);
  EXPECT_EQ(GlobalFreeBlock(g), nullptr);
}

}  // namespace
