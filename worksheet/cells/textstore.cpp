// The text store: a table of text copies, its free slots in a list.

#include "cells/textstore.h"

#include <string.h>

#include "cells/memory.h"

namespace {

constexpr uint32_t kFirstCapacity = 16;
constexpr uint32_t kMaxSlots = 0x7FFFFFFF;

bool IsFree(uintptr_t slot) { return slot & 1; }

bool Reserve(TextStore &store) {
  if (store.freeHead != 0 || store.used < store.capacity) return true;
  if (store.capacity >= kMaxSlots) return false;
  uint32_t capacity = store.capacity ? store.capacity * 2 : kFirstCapacity;
  if (capacity > kMaxSlots) capacity = kMaxSlots;
  auto *slots = static_cast<uintptr_t *>(WksRealloc(store.slots, static_cast<size_t>(capacity) * sizeof(uintptr_t)));
  if (slots == nullptr) return false;
  store.slots = slots;
  store.capacity = capacity;
  return true;
}

}  // namespace

uint32_t TextAdd(TextStore &store, const char *text, size_t length) {
  if (!Reserve(store)) return 0;
  auto *copy = static_cast<char *>(WksAlloc(length + 1));
  if (copy == nullptr) return 0;
  memcpy(copy, text, length);
  copy[length] = '\0';
  uint32_t ref;
  if (store.freeHead != 0) {
    ref = store.freeHead;
    store.freeHead = static_cast<uint32_t>(store.slots[ref - 1] >> 1);
  } else {
    ref = ++store.used;
  }
  store.slots[ref - 1] = reinterpret_cast<uintptr_t>(copy);
  ++store.live;
  return ref;
}

const char *TextGet(const TextStore &store, uint32_t ref) {
  if (ref == 0 || ref > store.used) return nullptr;
  uintptr_t slot = store.slots[ref - 1];
  return IsFree(slot) ? nullptr : reinterpret_cast<const char *>(slot);
}

bool TextRemove(TextStore &store, uint32_t ref) {
  if (TextGet(store, ref) == nullptr) return false;
  WksFree(reinterpret_cast<char *>(store.slots[ref - 1]));
  store.slots[ref - 1] = (static_cast<uintptr_t>(store.freeHead) << 1) | 1;
  store.freeHead = ref;
  --store.live;
  return true;
}

void TextClear(TextStore &store) {
  for (uint32_t i = 0; i < store.used; ++i)
    if (!IsFree(store.slots[i])) WksFree(reinterpret_cast<char *>(store.slots[i]));
  WksFree(store.slots);
  memset(&store, 0, sizeof store);
}
