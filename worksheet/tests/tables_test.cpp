// The handle tables' index: records found by address and by key after any
// mix of entries and removals, through the table's growth, and stale
// addresses and keys refused.

#include <stdint.h>

#include <map>
#include <random>
#include <vector>

#include "tables.h"
#include "tests/unit.h"

namespace {

// Records are never read through the index: made-up addresses and keys do.
void *Record(uintptr_t i) { return reinterpret_cast<void *>(0x10000 + 16 * i); }
const void *Key(uintptr_t i) { return reinterpret_cast<const void *>((uintptr_t{0x5D0C} << 48) | i); }

TEST(HandleTables, RecordsAreFoundByAddressAndKeyThroughEntriesRemovalsAndGrowth) {
  HandleTable table{};
  std::map<uintptr_t, int> live;  // record number -> slot
  std::mt19937 random(11);
  uintptr_t next = 1;
  for (int round = 0; round < 6000; ++round) {
    bool enter = live.empty() || random() % 3 != 0;
    if (enter) {
      if (table.count >= table.capacity) {
        ASSERT_EQ(GrowTable(table, 10), 1);
      }
      int slot = FirstFreeSlot(table);
      ASSERT_GE(slot, 0);
      EnterInTable(table, slot, Record(next), Key(next));
      live[next++] = slot;
    } else {
      auto it = live.begin();
      std::advance(it, static_cast<long>(random() % live.size()));
      ASSERT_TRUE(RemoveFromTable(table, Record(it->first)));
      EXPECT_FALSE(RemoveFromTable(table, Record(it->first)));
      EXPECT_EQ(SlotOf(table, Record(it->first)), -1);
      EXPECT_EQ(FindByKey(table, Key(it->first)), nullptr);
      live.erase(it);
    }
    if (round % 500 == 0 || round > 5900) {
      for (const auto &[n, slot] : live) {
        ASSERT_EQ(SlotOf(table, Record(n)), slot) << n;
        ASSERT_EQ(FindByKey(table, Key(n)), Record(n)) << n;
      }
      ASSERT_EQ(table.count, live.size());
    }
  }
  // Never entered, or gone: nothing.
  EXPECT_EQ(SlotOf(table, Record(next)), -1);
  EXPECT_EQ(FindByKey(table, Key(next)), nullptr);
  EXPECT_EQ(SlotOf(table, nullptr), -1);
  EXPECT_EQ(FindByKey(table, nullptr), nullptr);
  FreeTable(table);
  EXPECT_EQ(SlotOf(table, Record(1)), -1);
}

// A table that cannot grow keeps its records and its index.
TEST(HandleTables, AFailedGrowthKeepsTheTable) {
  HandleTable table{};
  ASSERT_EQ(GrowTable(table, 5), 1);
  for (uintptr_t i = 0; i < 5; ++i) EnterInTable(table, static_cast<int>(i), Record(i), Key(i));
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  EXPECT_EQ(GrowTable(table, 5), 0);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  EXPECT_EQ(table.capacity, 5);
  for (uintptr_t i = 0; i < 5; ++i) EXPECT_EQ(FindByKey(table, Key(i)), Record(i));
  FreeTable(table);
}

}  // namespace
