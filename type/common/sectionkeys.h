// Reading every key, or every entry, of a profile section, for the
// libraries of the typeface subsystem that list what a section declares.
#pragma once

#include "win/types.h"

struct BlockOps {
  void *(*alloc)(DWORD size);
  void *(*realloc)(void *block, DWORD size);
  void (*free)(void *block);
};

// The keys of `section` in `profile`, each terminated, an empty one after
// the last, in a block from `ops` (1000 bytes, doubled while the keys fill
// it); free it with ops.free. Null when memory runs out.
char *ReadSectionKeys(const char *profile, const char *section, const BlockOps &ops);
// The same for the section's entries, each "key=value" as the file has it
// (quotes kept) or a key alone, read from the file once.
char *ReadSectionEntries(const char *profile, const char *section, const BlockOps &ops);
