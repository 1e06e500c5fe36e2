// The handle tables.

#include "tables.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// The index of a table: open addressing over two arrays of slot numbers
// (slot + 1; 0 is empty), one hashed by the record's address, one by its
// key, and the key of each slot. It is made whole with the slots, so that
// entering a record never needs memory.
struct TableIndex {
  const void **keys;  // capacity entries
  WORD *byRecord;     // mask + 1 entries
  WORD *byKey;
  size_t mask;
};

namespace {

size_t Hash(const void *p, size_t mask) {
  uint64_t x = reinterpret_cast<uintptr_t>(p);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<size_t>(x) & mask;
}

void FreeIndex(TableIndex *index) {
  if (index == nullptr) return;
  free(index->keys);
  free(index->byRecord);
  free(index->byKey);
  free(index);
}

// An index for `capacity` slots, with the keys of `old` and no entries.
TableIndex *MakeIndex(size_t capacity, const TableIndex *old, size_t oldCapacity) {
  size_t size = 16;
  while (size < 2 * capacity) size *= 2;
  auto *index = static_cast<TableIndex *>(calloc(1, sizeof(TableIndex)));
  if (index == nullptr) return nullptr;
  index->mask = size - 1;
  index->keys = static_cast<const void **>(calloc(capacity, sizeof(void *)));
  index->byRecord = static_cast<WORD *>(calloc(size, sizeof(WORD)));
  index->byKey = static_cast<WORD *>(calloc(size, sizeof(WORD)));
  if (index->keys == nullptr || index->byRecord == nullptr || index->byKey == nullptr) {
    FreeIndex(index);
    return nullptr;
  }
  if (old) memcpy(index->keys, old->keys, oldCapacity * sizeof(void *));
  return index;
}

// What an entry of each array is hashed by.
const void *RecordOf(const HandleTable &t, WORD entry) { return t.slots[entry - 1]; }
const void *KeyOf(const HandleTable &t, WORD entry) { return t.index->keys[entry - 1]; }

void Insert(WORD *array, size_t mask, const void *hashed, int slot) {
  size_t i = Hash(hashed, mask);
  while (array[i] != 0) i = (i + 1) & mask;
  array[i] = static_cast<WORD>(slot + 1);
}

// The position of the entry whose hashed value is `p`, or -1.
template <typename Of>
long Find(const HandleTable &t, const WORD *array, const void *p, Of of) {
  size_t mask = t.index->mask;
  for (size_t i = Hash(p, mask); array[i] != 0; i = (i + 1) & mask)
    if (of(t, array[i]) == p) return static_cast<long>(i);
  return -1;
}

// Takes out the entry at `at`, moving back the entries after it that would
// otherwise no longer be found from their home position.
template <typename Of>
void Erase(const HandleTable &t, WORD *array, size_t at, Of of) {
  size_t mask = t.index->mask, hole = at;
  for (size_t j = (at + 1) & mask; array[j] != 0; j = (j + 1) & mask) {
    size_t home = Hash(of(t, array[j]), mask);
    // The entry may fill the hole unless its home lies cyclically in (hole, j].
    bool homeAfterHole = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeAfterHole) {
      array[hole] = array[j];
      hole = j;
    }
  }
  array[hole] = 0;
}

}  // namespace

int GrowTable(HandleTable &table, WORD step) {
  size_t capacity = static_cast<size_t>(table.capacity) + step;
  size_t bytes = capacity * sizeof(void *);
  if (bytes > 0xFFFF) return 0;
  TableIndex *index = MakeIndex(capacity, table.index, table.capacity);
  if (index == nullptr) return 0;
  HLOCAL block =
      table.slots ? LocalReAlloc(table.slots, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT) : LocalAlloc(LPTR, bytes);
  if (block == nullptr) {
    FreeIndex(index);
    return 0;
  }
  table.slots = static_cast<void **>(block);
  for (size_t i = table.capacity; i < capacity; ++i) table.slots[i] = nullptr;
  table.capacity = static_cast<WORD>(capacity);
  FreeIndex(table.index);
  table.index = index;
  for (WORD i = 0; i < table.capacity; ++i) {
    if (table.slots[i] == nullptr) continue;
    Insert(index->byRecord, index->mask, table.slots[i], i);
    if (index->keys[i]) Insert(index->byKey, index->mask, index->keys[i], i);
  }
  return 1;
}

int FirstFreeSlot(const HandleTable &table) {
  for (WORD i = 0; i < table.capacity; ++i)
    if (table.slots[i] == nullptr) return i;
  return -1;
}

void EnterInTable(HandleTable &table, int slot, void *record, const void *key) {
  table.slots[slot] = record;
  table.index->keys[slot] = key;
  Insert(table.index->byRecord, table.index->mask, record, slot);
  if (key) Insert(table.index->byKey, table.index->mask, key, slot);
  ++table.count;
}

int SlotOf(const HandleTable &table, const void *record) {
  if (record == nullptr || table.index == nullptr) return -1;
  long at = Find(table, table.index->byRecord, record, RecordOf);
  return at < 0 ? -1 : table.index->byRecord[at] - 1;
}

void *FindByKey(const HandleTable &table, const void *key) {
  if (key == nullptr || table.index == nullptr) return nullptr;
  long at = Find(table, table.index->byKey, key, KeyOf);
  return at < 0 ? nullptr : table.slots[table.index->byKey[at] - 1];
}

bool RemoveFromTable(HandleTable &table, const void *record) {
  if (record == nullptr || table.index == nullptr) return false;
  TableIndex &index = *table.index;
  long at = Find(table, index.byRecord, record, RecordOf);
  if (at < 0) return false;
  WORD slot = static_cast<WORD>(index.byRecord[at] - 1);
  if (index.keys[slot]) {
    long k = Find(table, index.byKey, index.keys[slot], KeyOf);
    if (k >= 0) Erase(table, index.byKey, static_cast<size_t>(k), KeyOf);
  }
  Erase(table, index.byRecord, static_cast<size_t>(at), RecordOf);
  index.keys[slot] = nullptr;
  table.slots[slot] = nullptr;
  --table.count;
  return true;
}

void FreeTable(HandleTable &table) {
  if (table.slots) LocalFree(table.slots);
  FreeIndex(table.index);
  memset(&table, 0, sizeof table);
}

int FindDoc(HWKS handle) {
  if (handle == nullptr) return -1;
  auto *doc = static_cast<WksDoc *>(FindByKey(gWks.docs, handle));
  if (doc == nullptr || doc->handle != handle || doc->signature != kDocSignature) return -1;
  return SlotOf(gWks.docs, doc);
}

WksDoc *DocFromHandle(HWKS handle) {
  int i = FindDoc(handle);
  return i < 0 ? nullptr : static_cast<WksDoc *>(gWks.docs.slots[i]);
}

int FindWnd(HWND window) {
  if (window == nullptr) return -1;
  auto *wnd = static_cast<WksWnd *>(FindByKey(gWks.windows, window));
  if (wnd == nullptr || wnd->window != window || wnd->signature != kWndSignature) return -1;
  return SlotOf(gWks.windows, wnd);
}

WksWnd *WndFromWindow(HWND window) {
  int i = FindWnd(window);
  return i < 0 ? nullptr : static_cast<WksWnd *>(gWks.windows.slots[i]);
}

// Instances are few, and two may share a host key: the first in the table answers.
WksInstance *FindInstance(WKSKEY key) {
  for (WORD i = 0; i < gWks.instances.capacity; ++i) {
    auto *instance = static_cast<WksInstance *>(gWks.instances.slots[i]);
    if (instance && instance->hostKey == key) return instance;
  }
  return nullptr;
}

// Membership first: a pointer that is not one of ours is never read.
bool IsLiveDoc(const WksDoc *doc) { return SlotOf(gWks.docs, doc) >= 0 && doc->signature == kDocSignature; }

bool IsLiveWnd(const WksWnd *wnd) { return SlotOf(gWks.windows, wnd) >= 0 && wnd->signature == kWndSignature; }

HWKS MakeDocHandle(DWORD serial) {
  // A tag in the top bits makes the value a non-canonical address on x86-64.
  constexpr ULONG_PTR kTag = static_cast<ULONG_PTR>(0x5D0C) << 48;
  return reinterpret_cast<HWKS>(kTag | serial);
}
