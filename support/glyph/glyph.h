// Glyph records as the font engines make them and their callers read them:
// one-bit glyph bitmaps and glyph outlines in their two layouts.
#pragma once

#include <stddef.h>

#include <span>
#include <vector>

#include "zrtype.h"

// ---- Glyph bitmaps -------------------------------------------------------------

// Writes the head of a width x height glyph bitmap (header, black and white
// palette, the left and top of the bitmap from the reference point) and
// clears its rows. False, with nothing written, when the record does not
// fit `capacity` or its reported size cannot be delivered.
bool InitGlyphBitmap(void *buffer, size_t capacity, DWORD width, DWORD height, LONG left, LONG top);
// Row `fromTop` (0 is the top row) of a bitmap that InitGlyphBitmap wrote.
BYTE *GlyphBitmapRow(void *buffer, DWORD fromTop);
// Sets pixel (x, fromTop) to ink.
void SetGlyphPixel(void *buffer, DWORD x, DWORD fromTop);
bool GlyphPixel(const void *buffer, DWORD x, DWORD fromTop);

// ---- Glyph outlines ----------------------------------------------------------------

struct OutlinePoint {
  float x;
  float y;
};
// A closed contour (filled layout) or an open stroke (stroke layout).
using OutlinePath = std::vector<OutlinePoint>;
enum class OutlineLayout { kFilled, kStroke };

inline OutlineLayout LayoutOfStyle(WORD style) {
  return (style & ZRT_STROKED) ? OutlineLayout::kStroke : OutlineLayout::kFilled;
}

// Bytes of the outline (the same in both layouts).
unsigned long long GlyphOutlineBytes(std::span<const OutlinePath> paths);
// Writes the outline; returns the bytes written, or 0 (nothing written)
// when it does not fit `capacity` or cannot be delivered.
size_t WriteGlyphOutline(std::span<const OutlinePath> paths, OutlineLayout layout, void *buffer, size_t capacity);
// A glyph entry's answer for the outline: (size << 16) | 1, the outline
// written when `buffer` is not null (the caller sized it from the same
// answer), or 0 when it cannot be delivered.
DWORD DeliverGlyphOutline(std::span<const OutlinePath> paths, OutlineLayout layout, void *buffer);
// Reads an outline of `size` bytes. False when its counts run past the
// bytes given (or are negative); bytes after the last path are ignored.
bool ReadGlyphOutline(const void *data, size_t size, OutlineLayout layout, std::vector<OutlinePath> &paths);
// Reads an outline of the filled layout into one run of points, x and y
// after each other, and the count of each contour, leaving out contours
// of fewer than `fewest` points. False, with both cleared, where
// ReadGlyphOutline is false.
bool ReadFilledOutline(const void *data, size_t size, size_t fewest, std::vector<float> &points,
                       std::vector<INT> &counts);
