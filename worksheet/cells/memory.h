// Memory of the cell store: block slabs, block arrays and text copies.
//
// Every allocation of the store can be made to fail, for the tests of what
// the store does when memory runs out.
#pragma once

#include <stddef.h>

void *WksAlloc(size_t bytes);
// Zero-filled; a large block's untouched pages cost no memory.
void *WksAllocZeroed(size_t bytes);
void *WksRealloc(void *block, size_t bytes);
void WksFree(void *block);
// `bytes` of zero-filled pages at an address that is a multiple of `bytes`
// (a power of two), or null.
void *WksMapAligned(size_t bytes);
void WksUnmap(void *block, size_t bytes);
// Asks the system to give the pages within a block now, in one call rather
// than one fault each as they are first written; where it cannot, they come
// as before. What the block holds stays.
void WksPopulate(void *block, size_t bytes);
// The same for a block of at least kPopulateBytes about to be written
// through (a fresh mapping as a rule); a smaller one, whose pages are
// mostly there already, is left as it is.
constexpr size_t kPopulateBytes = size_t{4} << 20;
void WksPopulateLarge(void *block, size_t bytes);

// True when this allocation is to fail (the store's allocations call it).
bool WksAllocationFails();
// The next `count` allocations of the store fail, after `skip` that succeed.
void WksFailAllocations(int skip, int count);
