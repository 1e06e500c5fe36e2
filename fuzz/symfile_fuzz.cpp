// Symbol files: any bytes are refused or read into a table whose every
// symbol makes strokes within the room the engine gives them.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "symfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SymbolTable *table = nullptr;
  SymbolFileError error = ParseSymbolFile(
      {data, size}, [](DWORD n) { return malloc(n); }, &table);
  if (error != SymbolFileError::kNone) {
    if (table) abort();
    return 0;
  }
  std::vector<BYTE> room;
  for (const SymbolEntry &e : table->entries) {
    if (e.count < 0 || e.count > kMaxSymbolPoints || (e.count && !e.hasBlock)) abort();
    room.assign(static_cast<size_t>(e.count) * 12, 0);
    WORD strokes = 0;
    size_t bytes = MakeSymbolStrokes(e.points, e.count, room.data(), &strokes);
    if (bytes > room.size() || strokes > e.count) abort();
  }
  free(table);
  return 0;
}
