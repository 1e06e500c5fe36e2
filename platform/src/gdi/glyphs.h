// Glyph outlines at a font's size and their 1-bit rendering.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "gdi/fonts.h"

namespace zrwin::gdi {

// Loads a glyph unhinted at the font's size and applies the 16.16 matrix;
// the outline is the face's glyph slot's, valid until the next load.
FT_Outline *LoadGlyph(const SizedFont &f, FT_UInt glyph, const FT_Matrix *matrix, FT_Vector *advance);

// A 1-bit image of an outline: pixel (x, y) is at device offset (left + x,
// top + y) from the pen point, y down.
struct GlyphImage {
  int left = 0, top = 0, width = 0, height = 0;
  int pitch = 0;              // bytes a row
  std::vector<uint8_t> bits;  // height rows of pitch bytes, pixel x at bit 7 - x % 8 of byte x / 8; 1 = ink
  const uint8_t *Row(int y) const { return bits.data() + static_cast<size_t>(y) * pitch; }
  bool Ink(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};
// Renders an outline (26.6, y up, relative to the pen point) shifted by a
// fraction of a pixel; no anti-aliasing. The image's room is reused.
bool RenderMono(FT_Outline *outline, FT_Pos dx, FT_Pos dy, GlyphImage &out);

}  // namespace zrwin::gdi
