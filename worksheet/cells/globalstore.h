// The global store: one growable block of global memory that a text is
// collected in (the clipboard copy of cells, the copy of statistics).
#pragma once

#include "records.h"

constexpr DWORD kGlobalStoreLimit = 65536;  // the capacity stays below

// 1 opened; 0 when a store is open already or memory runs out (reported).
int OpenGlobalStore(DWORD initialSize, DWORD growthStep);
// Appends; 0 when the store would reach 64 KB (no report, nothing changes)
// or cannot grow (reported).
int GlobalStore(const void *data, WORD length);
// Shrinks the block to the bytes used and hands it over; 0 when no store is open.
HGLOBAL CloseGlobalStore();
// Frees the block of an open store; 1.
int DiscardGlobalStore();
// The bytes used, readable after the store was closed until the next open.
DWORD GlobalStoreSize();
