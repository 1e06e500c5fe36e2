// A symbol's points as strokes.

#include <string.h>

#include "symfile.h"

namespace {

void PutLong(BYTE *at, LONG v) { memcpy(at, &v, 4); }
LONG GetLong(const BYTE *at) {
  LONG v;
  memcpy(&v, at, 4);
  return v;
}
void PutPoint(BYTE *at, const BYTE *point) {
  float xy[2] = {static_cast<float>(static_cast<signed char>(point[0])),
                 static_cast<float>(static_cast<signed char>(point[1]))};
  memcpy(at, xy, 8);
}

}  // namespace

size_t MakeSymbolStrokes(const BYTE *points, int count, BYTE *out, WORD *strokes) {
  *strokes = 0;
  if (count <= 0) return 0;
  size_t slot = 0, at = 4;  // the current count slot, and where the next point goes
  PutLong(out, 0);
  // A point added to a slot that holds none yet begins a stroke.
  auto add = [&](const BYTE *p) {
    LONG n = GetLong(out + slot);
    if (n == 0) ++*strokes;
    PutLong(out + slot, n + 1);
    PutPoint(out + at, p);
    at += 8;
  };
  for (int i = 0; i + 1 < count; ++i) {
    const BYTE *p = points + 3 * i;
    BYTE next = points[3 * (i + 1) + 2];
    if (p[2] == kPenMove) {
      // A move starts a stroke only when a draw follows it.
      if (next == kPenDraw) add(p);
      continue;
    }
    add(p);
    if (next == kPenMove) {
      slot = at;
      PutLong(out + slot, 0);
      at += 4;
    }
  }
  const BYTE *last = points + 3 * (count - 1);
  if (last[2] == kPenDraw) add(last);
  return at;
}
