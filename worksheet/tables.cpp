// The handle tables.

#include "tables.h"

#include <string.h>

int GrowTable(HandleTable &table, WORD step) {
  size_t capacity = static_cast<size_t>(table.capacity) + step;
  size_t bytes = capacity * sizeof(void *);
  if (bytes > 0xFFFF) return 0;
  HLOCAL block =
      table.slots ? LocalReAlloc(table.slots, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT) : LocalAlloc(LPTR, bytes);
  if (block == nullptr) return 0;
  table.slots = static_cast<void **>(block);
  for (size_t i = table.capacity; i < capacity; ++i) table.slots[i] = nullptr;
  table.capacity = static_cast<WORD>(capacity);
  return 1;
}

int FirstFreeSlot(const HandleTable &table) {
  for (WORD i = 0; i < table.capacity; ++i)
    if (table.slots[i] == nullptr) return i;
  return -1;
}

void EnterInTable(HandleTable &table, int slot, void *record) {
  table.slots[slot] = record;
  ++table.count;
}

bool RemoveFromTable(HandleTable &table, const void *record) {
  for (WORD i = 0; i < table.capacity; ++i) {
    if (table.slots[i] == record) {
      table.slots[i] = nullptr;
      --table.count;
      return true;
    }
  }
  return false;
}

void FreeTable(HandleTable &table) {
  if (table.slots) LocalFree(table.slots);
  memset(&table, 0, sizeof table);
}

int FindDoc(HWKS handle) {
  if (handle == nullptr) return -1;
  for (WORD i = 0; i < gWks.docs.capacity; ++i) {
    auto *doc = static_cast<WksDoc *>(gWks.docs.slots[i]);
    if (doc && doc->handle == handle && doc->signature == kDocSignature) return i;
  }
  return -1;
}

WksDoc *DocFromHandle(HWKS handle) {
  int i = FindDoc(handle);
  return i < 0 ? nullptr : static_cast<WksDoc *>(gWks.docs.slots[i]);
}

int FindWnd(HWND window) {
  if (window == nullptr) return -1;
  for (WORD i = 0; i < gWks.windows.capacity; ++i) {
    auto *wnd = static_cast<WksWnd *>(gWks.windows.slots[i]);
    if (wnd && wnd->window == window && wnd->signature == kWndSignature) return i;
  }
  return -1;
}

WksWnd *WndFromWindow(HWND window) {
  int i = FindWnd(window);
  return i < 0 ? nullptr : static_cast<WksWnd *>(gWks.windows.slots[i]);
}

WksInstance *FindInstance(WKSKEY key) {
  for (WORD i = 0; i < gWks.instances.capacity; ++i) {
    auto *instance = static_cast<WksInstance *>(gWks.instances.slots[i]);
    if (instance && instance->hostKey == key) return instance;
  }
  return nullptr;
}

bool IsLiveDoc(const WksDoc *doc) {
  if (doc == nullptr) return false;
  for (WORD i = 0; i < gWks.docs.capacity; ++i)
    if (gWks.docs.slots[i] == doc) return doc->signature == kDocSignature;
  return false;
}

bool IsLiveWnd(const WksWnd *wnd) {
  if (wnd == nullptr) return false;
  for (WORD i = 0; i < gWks.windows.capacity; ++i)
    if (gWks.windows.slots[i] == wnd) return wnd->signature == kWndSignature;
  return false;
}

HWKS MakeDocHandle(DWORD serial) {
  // A tag in the top bits makes the value a non-canonical address on x86-64.
  constexpr ULONG_PTR kTag = static_cast<ULONG_PTR>(0x5D0C) << 48;
  return reinterpret_cast<HWKS>(kTag | serial);
}
