// Symbol files: one stroke face a file, the letters "SYM" followed by one
// record a character code to the end of the file. A record is u8 code,
// s8 left, s8 right (the advance runs from left to right), s8 point count
// n (0-127), then n points of s8 x, s8 y (upward, baseline 0) and u8 pen
// (3 move to the point, 2 draw to it). A code occurs at most once.
//
// The reader checks the whole file before it allocates anything, then
// makes the face's symbol table in one block.
#pragma once

#include <stddef.h>

#include <span>

#include "win/types.h"

constexpr BYTE kPenMove = 3;
constexpr BYTE kPenDraw = 2;
constexpr int kMaxSymbolPoints = 127;
constexpr size_t kSymbolHeader = 3;
constexpr size_t kSymbolRecordHead = 4;
constexpr size_t kSymbolPointBytes = 3;
// No valid file is longer: every code once, each with the most points.
constexpr size_t kMaxSymbolFile = kSymbolHeader + 256 * (kSymbolRecordHead + kMaxSymbolPoints * kSymbolPointBytes);

// One code of the face. A code without a record has every field 0 and no
// points block; a record of n = 0 has an empty points block.
struct SymbolEntry {
  LONG left;
  LONG right;
  LONG minX;
  LONG maxY;
  LONG maxX;
  LONG minY;
  LONG count;
  const BYTE *points;  // count x (x, y, pen); null for a code without a record
  bool hasBlock;
};

struct SymbolTable {
  SymbolEntry entries[256];
  signed char maxY;  // over every symbol of the file (-128 when none)
  signed char minY;  // (127 when none)
  // The points of all symbols follow in the same block.
};

enum class SymbolFileError {
  kNone,
  kMagic,          // not "SYM", or shorter than the magic
  kPartialRecord,  // 1 to 3 bytes of a record head at the end
  kBadCount,       // a point count with the top bit set
  kShortPoints,    // the points block runs past the end
  kDuplicate,      // a code occurs twice
  kTooLarge,       // longer than any valid file
  kNoMemory,
};

using SymbolAlloc = void *(*)(DWORD size);

// Checks `bytes` as a whole symbol file and, when it is one, makes its
// table through `alloc` (one block, freed with the matching free). A file
// without a record for the space gets an empty one.
SymbolFileError ParseSymbolFile(std::span<const BYTE> bytes, SymbolAlloc alloc, SymbolTable **table);

// The stroke layout of a symbol's outline, without its leading stroke
// count: per stroke an i32 point count, then its points as f32 x, f32 y.
// A move followed by a draw starts a stroke at the move; any other pen
// code draws. Points before the first move (or after a move that no draw
// follows) start a stroke of their own, so every count written is set.
// A move at the end leaves one zero count after the last stroke, which a
// reader does not reach. `out` holds at least count x 12 bytes; returns the
// bytes written, and the number of strokes in `strokes`.
size_t MakeSymbolStrokes(const BYTE *points, int count, BYTE *out, WORD *strokes);
