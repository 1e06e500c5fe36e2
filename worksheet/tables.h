// The library's three handle tables (instances, documents, windows) and the
// checks that find a record by what the host holds.
#pragma once

#include "records.h"

constexpr WORD kInstanceGrowth = 5;
constexpr WORD kDocGrowth = 10;
constexpr WORD kWndGrowth = 5;

// Grows the table by `step` slots (new slots null); 0 when memory runs out
// or the table's byte size would pass 16 bits.
int GrowTable(HandleTable &table, WORD step);
// The first free slot, or -1.
int FirstFreeSlot(const HandleTable &table);
// Enters the record in a free slot; `key` (a document's handle, a window)
// finds it again through FindByKey while it is there, and stays the same.
void EnterInTable(HandleTable &table, int slot, void *record, const void *key = nullptr);
// Clears the record's slot; false when it is not in the table.
bool RemoveFromTable(HandleTable &table, const void *record);
// The slot of a record in the table, or -1.
int SlotOf(const HandleTable &table, const void *record);
// The record entered with this key, or null.
void *FindByKey(const HandleTable &table, const void *key);
void FreeTable(HandleTable &table);

// The index of the live document with this handle, or -1: the handle must
// be in the table and its record carry the document signature.
int FindDoc(HWKS handle);
WksDoc *DocFromHandle(HWKS handle);
// The index of the window record of this worksheet window, or -1.
int FindWnd(HWND window);
WksWnd *WndFromWindow(HWND window);
WksInstance *FindInstance(WKSKEY key);
bool IsLiveDoc(const WksDoc *doc);
bool IsLiveWnd(const WksWnd *wnd);

// A document's handle: made from its serial number, which is never reused,
// so the handle of a destroyed document never names a later one, wherever
// that one's record lies. It is no address the host could read through.
HWKS MakeDocHandle(DWORD serial);

template <typename T, typename F>
void ForEachRecord(const HandleTable &table, F f) {
  for (WORD i = 0; i < table.capacity; ++i)
    if (table.slots[i]) f(static_cast<T *>(table.slots[i]));
}
