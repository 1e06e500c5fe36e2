// Memory: global and local blocks (flags, handles, lock counts, exact
// sizes, zero fill, moving, the local limit, null and stale handles), the
// heap's exact size query, and the failure injection of allocations.

#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel_test.h"

namespace zrtest {
namespace {

// The global and local calls side by side, so that one table covers both.
struct Api {
  const char *name;
  bool local;
  int failKind;
  HANDLE (*alloc)(UINT, SIZE_T);
  HANDLE (*realloc)(HANDLE, SIZE_T, UINT);
  LPVOID (*lock)(HANDLE);
  BOOL (*unlock)(HANDLE);
  HANDLE (*free)(HANDLE);
  SIZE_T (*size)(HANDLE);
  UINT (*flags)(HANDLE);
};

const Api kGlobal = {"global",   false,        ZRTEST_FAIL_GLOBAL, GlobalAlloc, GlobalReAlloc,
                     GlobalLock, GlobalUnlock, GlobalFree,         GlobalSize,  GlobalFlags};
const Api kLocal = {"local",   true,        ZRTEST_FAIL_LOCAL, LocalAlloc, LocalReAlloc,
                    LocalLock, LocalUnlock, LocalFree,         LocalSize,  LocalFlags};

bool AllZero(const void *p, size_t n) {
  const unsigned char *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

class BlocksTest : public KernelTest, public ::testing::WithParamInterface<Api> {};

TEST_P(BlocksTest, HandlesSizesAndZeroFill) {
  const Api &api = GetParam();
  struct Case {
    UINT flags;
    SIZE_T bytes;
  };
  const Case cases[] = {
      {GMEM_FIXED, 1}, {GMEM_FIXED | GMEM_ZEROINIT, 100},    {GMEM_MOVEABLE, 7}, {GHND, 4097},
      {GHND, 65535},   {GMEM_MOVEABLE | GMEM_DDESHARE, 200},
  };
  for (const Case &c : cases) {
    HANDLE h = api.alloc(c.flags, c.bytes);
    ASSERT_NE(h, nullptr) << api.name << " " << c.flags << "/" << c.bytes;
    EXPECT_EQ(api.size(h), c.bytes) << "exactly the bytes asked for";
    void *p = api.lock(h);
    ASSERT_NE(p, nullptr);
    bool fixed = !(c.flags & GMEM_MOVEABLE);
    EXPECT_EQ(p == h, fixed) << "a fixed block's handle is its address, a movable one's is not";
    if (c.flags & GMEM_ZEROINIT) {
      EXPECT_TRUE(AllZero(p, c.bytes));
    }
    memset(p, 0xAB, c.bytes);  // the whole size is usable (the sanitizer build checks)
    if (!api.local) {
      EXPECT_EQ(GlobalHandle(p), h);
    }
    api.unlock(h);
    EXPECT_EQ(api.free(h), nullptr);
  }
}

TEST_P(BlocksTest, LockCountsOfMovableBlocks) {
  const Api &api = GetParam();
  HANDLE h = api.alloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(api.flags(h) & GMEM_LOCKCOUNT, 0u);
  void *first = api.lock(h);
  void *second = api.lock(h);
  EXPECT_EQ(first, second);
  EXPECT_EQ(api.flags(h) & GMEM_LOCKCOUNT, 2u);
  SetLastError(99);
  EXPECT_TRUE(api.unlock(h));   // still locked
  EXPECT_FALSE(api.unlock(h));  // the count reached 0
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(api.unlock(h));  // not locked at all
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  for (int i = 0; i < 300; ++i) api.lock(h);
  EXPECT_EQ(api.flags(h) & GMEM_LOCKCOUNT, 255u);
  // A locked block is freed all the same.
  EXPECT_EQ(api.free(h), nullptr);
  EXPECT_EQ(api.flags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));

  // Fixed blocks keep no count.
  HANDLE f = api.alloc(GMEM_FIXED, 16);
  EXPECT_EQ(api.lock(f), f);
  EXPECT_EQ(api.flags(f) & GMEM_LOCKCOUNT, 0u);
  EXPECT_FALSE(api.unlock(f));
  api.free(f);
}

TEST_P(BlocksTest, ReallocationKeepsBytesAndZeroFillsWhatIsAdded) {
  const Api &api = GetParam();
  HANDLE h = api.alloc(GMEM_MOVEABLE, 100);
  auto *p = static_cast<unsigned char *>(api.lock(h));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i + 1);
  api.unlock(h);

  // Grown while unlocked: same handle, the bytes kept, the new ones zero.
  ASSERT_EQ(api.realloc(h, 300, GMEM_ZEROINIT), h);
  EXPECT_EQ(api.size(h), 300u);
  p = static_cast<unsigned char *>(api.lock(h));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], i + 1);
  EXPECT_TRUE(AllZero(p + 100, 200));

  // Locked, it stays where it is: it can shrink but not grow...
  ASSERT_EQ(api.realloc(h, 40, 0), h);
  EXPECT_EQ(api.lock(h), p);
  EXPECT_EQ(api.size(h), 40u);
  SetLastError(0);
  EXPECT_EQ(api.realloc(h, 1000, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(api.size(h), 40u);
  EXPECT_EQ(api.lock(h), p);
  // ... unless the caller lets it move: the handle stays.
  ASSERT_EQ(api.realloc(h, 1000, GMEM_MOVEABLE), h);
  p = static_cast<unsigned char *>(api.lock(h));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], i + 1);
  EXPECT_EQ(api.size(h), 1000u);
  api.free(h);
}

TEST_P(BlocksTest, AFixedBlockGrowsOnlyWhenAllowedToMove) {
  const Api &api = GetParam();
  HANDLE f = api.alloc(GMEM_FIXED, 32);
  memset(f, 0x5A, 32);
  EXPECT_EQ(api.realloc(f, 64000, 0), nullptr);
  EXPECT_EQ(api.size(f), 32u);
  HANDLE g = api.realloc(f, 64000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(api.lock(g), g) << "still fixed: its handle is its new address";
  EXPECT_EQ(api.size(g), 64000u);
  unsigned char expected[32];
  memset(expected, 0x5A, sizeof expected);
  EXPECT_EQ(memcmp(g, expected, 32), 0);
  EXPECT_TRUE(AllZero(static_cast<unsigned char *>(g) + 32, 64000 - 32));
  if (g != f) {
    EXPECT_EQ(api.size(f), 0u) << "the old address is no block any more";
  }
  api.free(g);
}

TEST_P(BlocksTest, NullAndStaleHandlesAreTolerated) {
  const Api &api = GetParam();
  EXPECT_EQ(api.lock(nullptr), nullptr);
  EXPECT_FALSE(api.unlock(nullptr));
  EXPECT_EQ(api.free(nullptr), nullptr);
  EXPECT_EQ(api.size(nullptr), 0u);
  EXPECT_EQ(api.flags(nullptr), static_cast<UINT>(GMEM_INVALID_HANDLE));
  EXPECT_EQ(api.realloc(nullptr, 10, GMEM_MOVEABLE), nullptr);

  HANDLE h = api.alloc(GMEM_MOVEABLE, 10);
  ASSERT_EQ(api.free(h), nullptr);
  SetLastError(0);
  EXPECT_EQ(api.free(h), h) << "a second free fails and answers the handle";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(api.lock(h), nullptr);
  EXPECT_EQ(api.size(h), 0u);

  // A handle of the other kind is not one of these.
  const Api &other = api.local ? kGlobal : kLocal;
  HANDLE o = other.alloc(GMEM_MOVEABLE, 10);
  EXPECT_EQ(api.lock(o), nullptr);
  EXPECT_EQ(api.free(o), o);
  EXPECT_EQ(other.free(o), nullptr);
}

TEST_P(BlocksTest, FailureInjectionFailsAllocationsAndLeavesBlocksIntact) {
  const Api &api = GetParam();
  HANDLE h = api.alloc(GMEM_MOVEABLE, 50);
  memset(api.lock(h), 7, 50);
  api.unlock(h);
  ZrTestFailCalls(api.failKind, 1, 2);  // the second and third calls fail
  HANDLE ok = api.alloc(GMEM_FIXED, 8);
  SetLastError(0);
  EXPECT_EQ(api.alloc(GMEM_FIXED, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(api.realloc(h, 500, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(api.size(h), 50u);
  unsigned char sevens[50];
  memset(sevens, 7, sizeof sevens);
  EXPECT_EQ(memcmp(api.lock(h), sevens, 50), 0);
  api.unlock(h);
  HANDLE ok2 = api.alloc(GMEM_FIXED, 8);
  EXPECT_NE(ok, nullptr);
  EXPECT_NE(ok2, nullptr);
  EXPECT_EQ(ZrTestCallCount(api.failKind), 5);  // since the reset, the first block included
  // The other kinds are not failed.
  ZrTestFailCalls(api.failKind, 0, 1);
  const Api &other = api.local ? kGlobal : kLocal;
  HANDLE o = other.alloc(GMEM_FIXED, 8);
  EXPECT_NE(o, nullptr);
  void *heap = HeapAlloc(GetProcessHeap(), 0, 8);
  EXPECT_NE(heap, nullptr);
  HeapFree(GetProcessHeap(), 0, heap);
  other.free(o);
  api.free(ok);
  api.free(ok2);
  api.free(h);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BlocksTest, ::testing::Values(kGlobal, kLocal),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LocalBlocks, StayBelow64KilobytesGlobalOnesDoNot) {
  ZrTestReset();
  HLOCAL small = LocalAlloc(LHND, 65535);
  EXPECT_NE(small, nullptr);
  SetLastError(0);
  EXPECT_EQ(LocalAlloc(LHND, 65536), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(LocalReAlloc(small, 65536, LMEM_MOVEABLE), nullptr);
  EXPECT_EQ(LocalSize(small), 65535u);
  EXPECT_EQ(LocalFree(small), nullptr);
  HGLOBAL big = GlobalAlloc(GHND, 1 << 20);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(GlobalSize(big), 1u << 20);
  EXPECT_EQ(GlobalFree(big), nullptr);
}

TEST(GlobalBlocks, ModifyChangesOnlyTheFlags) {
  ZrTestReset();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_EQ(GlobalReAlloc(h, 999, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalSize(h), 10u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, static_cast<UINT>(GMEM_DISCARDABLE));
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, 0u);
  GlobalFree(h);
  EXPECT_EQ(GlobalHandle(&h), nullptr);  // not the address of a block
}

TEST(Heap, SizesAreExactAndZeroFillIsKept) {
  ZrTestReset();
  HANDLE heap = GetProcessHeap();
  for (SIZE_T n : {SIZE_T{0}, SIZE_T{1}, SIZE_T{200}, SIZE_T{4097}}) {
    void *p = HeapAlloc(heap, HEAP_ZERO_MEMORY, n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, p), n);
    EXPECT_TRUE(AllZero(p, n));
    EXPECT_TRUE(HeapFree(heap, 0, p));
  }
  auto *p = static_cast<unsigned char *>(HeapAlloc(heap, 0, 100));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);
  p = static_cast<unsigned char *>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 250));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), 250u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], i);
  EXPECT_TRUE(AllZero(p + 100, 150));
  p = static_cast<unsigned char *>(HeapReAlloc(heap, 0, p, 40));
  EXPECT_EQ(HeapSize(heap, 0, p), 40u);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], i);

  // A failed reallocation leaves the block as it was.
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1);
  EXPECT_EQ(HeapReAlloc(heap, 0, p, 4000), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), 40u);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], i);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  EXPECT_EQ(HeapReAlloc(heap, 0, nullptr, 10), nullptr);
}

// Threads of one host allocate, lock, grow and free at once, each its own
// blocks and all of them a few shared ones: no block is lost or mixed up,
// a shared block keeps its size and its lock count adds up. Run under the
// sanitizer build, a race on the block tables is a use-after-free there.
TEST_F(KernelTest, ThreadsCallTheMemoryFunctionsAtOnce) {
  constexpr int kThreads = 6, kRounds = 2000;
  HGLOBAL shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  HLOCAL sharedLocal = LocalAlloc(LMEM_FIXED, 32);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(sharedLocal, nullptr);
  std::atomic<int> faults{0};
  auto work = [&](int id) {
    HANDLE heap = GetProcessHeap();
    auto tag = static_cast<unsigned char>(id + 1);
    for (int i = 0; i < kRounds; ++i) {
      SIZE_T n = 16 + static_cast<SIZE_T>((i * 7 + id) % 200);
      HGLOBAL g = GlobalAlloc(i % 2 ? GMEM_MOVEABLE : GMEM_FIXED, n);
      HLOCAL l = LocalAlloc(LMEM_MOVEABLE, n);
      auto *h = static_cast<unsigned char *>(HeapAlloc(heap, 0, n));
      if (g == nullptr || l == nullptr || h == nullptr) {
        ++faults;
        continue;
      }
      auto *gp = static_cast<unsigned char *>(GlobalLock(g));
      auto *lp = static_cast<unsigned char *>(LocalLock(l));
      memset(gp, tag, n);
      memset(lp, tag, n);
      memset(h, tag, n);
      GlobalUnlock(g);
      LocalUnlock(l);
      g = GlobalReAlloc(g, n * 2, GMEM_MOVEABLE);
      h = static_cast<unsigned char *>(HeapReAlloc(heap, 0, h, n * 2));
      gp = static_cast<unsigned char *>(GlobalLock(g));
      lp = static_cast<unsigned char *>(LocalLock(l));
      if (GlobalSize(g) != n * 2 || LocalSize(l) != n || HeapSize(heap, 0, h) != n * 2) ++faults;
      for (SIZE_T k = 0; k < n; ++k)
        if (gp[k] != tag || lp[k] != tag || h[k] != tag) {
          ++faults;
          break;
        }
      GlobalUnlock(g);
      LocalUnlock(l);
      // The shared blocks: locked and looked at by every thread.
      if (GlobalLock(shared) == nullptr || GlobalSize(shared) != 64) ++faults;
      GlobalUnlock(shared);
      if (LocalSize(sharedLocal) != 32 || GlobalHandle(GlobalLock(shared)) != shared) ++faults;
      GlobalUnlock(shared);
      if (GlobalFree(g) != nullptr || LocalFree(l) != nullptr || !HeapFree(heap, 0, h)) ++faults;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(GlobalFlags(shared) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(GlobalSize(shared), 64u);
  EXPECT_EQ(GlobalFree(shared), nullptr);
  EXPECT_EQ(LocalFree(sharedLocal), nullptr);
}

// Each thread has its own last error.
TEST_F(KernelTest, EachThreadHasItsOwnLastError) {
  SetLastError(7);
  DWORD seen = 0;
  std::thread other([&] {
    SetLastError(ERROR_INVALID_HANDLE);
    GlobalLock(nullptr);
    seen = GetLastError();
  });
  other.join();
  EXPECT_EQ(seen, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetLastError(), 7u);
}

}  // namespace
}  // namespace zrtest
