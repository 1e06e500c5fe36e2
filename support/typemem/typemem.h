// Memory wrappers shared by several libraries, so that each allocates with
// the same flags and limits.
//
// The typeface manager's family (linked unchanged into the imaging system
// and the math text library): records through the memory module, movable
// shareable global blocks, and movable zero-filled local blocks below
// 64 KB. And the local-block trio of the font-engine, output-processor and
// worksheet-import frames.
#pragma once

#include "win/kernel.h"

// ---- Records through the memory module ------------------------------------
void *TypeMgrAlloc(DWORD size);
void TypeMgrFree(void *block);
// The same as TypeMgrFree, under the second name its callers use.
void TypeMgrRelease(void *block);
// Null on failure, the old block kept.
void *TypeMgrRealloc(void *block, DWORD size);

// ---- Global blocks: movable and shareable ---------------------------------
HGLOBAL TypeGlobalAlloc(DWORD size);
LPVOID TypeGlobalLock(HGLOBAL block);
BOOL TypeGlobalUnlock(HGLOBAL block);
// Null on success, else the handle.
HGLOBAL TypeGlobalFree(HGLOBAL block);
HGLOBAL TypeGlobalRealloc(HGLOBAL block, DWORD size);

// ---- Local blocks: movable, zero-filled, below 64 KB ----------------------
// A larger size gives null without asking the system.
HLOCAL LocalBlockAlloc(DWORD size);
LPVOID LocalBlockLock(HLOCAL block);
BOOL LocalBlockUnlock(HLOCAL block);
// Null on success, else the handle.
HLOCAL LocalBlockFree(HLOCAL block);
// Grows or shrinks the block, the new bytes zero. Without the moveable
// flag the block moves only while it is unlocked, so growing a locked
// block fails and leaves it as it was. Sizes of 64 KB and more give null
// without asking the system.
HLOCAL LocalBlockRealloc(HLOCAL block, DWORD size);

// ---- The frames' local-block trio --------------------------------------------
// The handle goes to the system as it is; the platform answers a null
// handle with null (lock), FALSE (unlock) and null (free).
LPVOID FrameLocalLock(HLOCAL block);
BOOL FrameLocalUnlock(HLOCAL block);
HLOCAL FrameLocalFree(HLOCAL block);
