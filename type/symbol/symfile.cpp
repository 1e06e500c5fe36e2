// Reading symbol files: a check of the whole file, then the table.

#include "symfile.h"

#include <string.h>

namespace {

constexpr BYTE kMagic[kSymbolHeader] = {'S', 'Y', 'M'};

// Walks the records; counts the points of all of them. Reads nothing past
// the end of `bytes` and allocates nothing.
SymbolFileError Check(std::span<const BYTE> bytes, size_t *points) {
  if (bytes.size() > kMaxSymbolFile) return SymbolFileError::kTooLarge;
  if (bytes.size() < kSymbolHeader || memcmp(bytes.data(), kMagic, kSymbolHeader) != 0) return SymbolFileError::kMagic;
  bool seen[256] = {};
  size_t at = kSymbolHeader, total = 0;
  while (at < bytes.size()) {
    size_t left = bytes.size() - at;
    if (left < kSymbolRecordHead) return SymbolFileError::kPartialRecord;
    BYTE code = bytes[at];
    if (seen[code]) return SymbolFileError::kDuplicate;
    seen[code] = true;
    BYTE n = bytes[at + 3];
    if (n & 0x80) return SymbolFileError::kBadCount;
    size_t block = size_t{n} * kSymbolPointBytes;
    if (left - kSymbolRecordHead < block) return SymbolFileError::kShortPoints;
    total += n;
    at += kSymbolRecordHead + block;
  }
  *points = total;
  return SymbolFileError::kNone;
}

LONG Signed(BYTE b) { return static_cast<signed char>(b); }

}  // namespace

SymbolFileError ParseSymbolFile(std::span<const BYTE> bytes, SymbolAlloc alloc, SymbolTable **table) {
  *table = nullptr;
  size_t points = 0;
  SymbolFileError error = Check(bytes, &points);
  if (error != SymbolFileError::kNone) return error;

  size_t size = sizeof(SymbolTable) + points * kSymbolPointBytes;
  auto *t = static_cast<SymbolTable *>(alloc(static_cast<DWORD>(size)));
  if (t == nullptr) return SymbolFileError::kNoMemory;
  memset(t, 0, size);
  BYTE *store = reinterpret_cast<BYTE *>(t + 1);
  LONG fileMax = -128, fileMin = 127;

  for (size_t at = kSymbolHeader; at < bytes.size();) {
    const BYTE *r = bytes.data() + at;
    SymbolEntry &e = t->entries[r[0]];
    e.left = Signed(r[1]);
    e.right = Signed(r[2]);
    e.count = r[3];
    e.hasBlock = true;
    e.points = store;
    size_t block = static_cast<size_t>(e.count) * kSymbolPointBytes;
    if (block) memcpy(store, r + kSymbolRecordHead, block);
    store += block;
    // A symbol without points keeps bounds of 0.
    for (LONG i = 0; i < e.count; ++i) {
      LONG x = Signed(e.points[3 * i]), y = Signed(e.points[3 * i + 1]);
      if (i == 0 || x < e.minX) e.minX = x;
      if (i == 0 || x > e.maxX) e.maxX = x;
      if (i == 0 || y < e.minY) e.minY = y;
      if (i == 0 || y > e.maxY) e.maxY = y;
    }
    if (e.minY < fileMin) fileMin = e.minY;
    if (e.maxY > fileMax) fileMax = e.maxY;
    at += kSymbolRecordHead + block;
  }
  SymbolEntry &space = t->entries[32];
  if (!space.hasBlock) {
    space.hasBlock = true;
    space.points = store;
  }
  t->maxY = static_cast<signed char>(fileMax);
  t->minY = static_cast<signed char>(fileMin);
  *table = t;
  return SymbolFileError::kNone;
}
