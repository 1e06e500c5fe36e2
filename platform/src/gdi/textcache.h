// What text painting measures and renders again and again, kept: the
// advances of the codes of the fonts measured last, and the 1-bit images of
// the upright glyphs drawn last at their fractions of a pixel. A status
// line repainted with one more percent draws the same glyphs each time.
#pragma once

#include "gdi/fonts.h"
#include "gdi/glyphs.h"

namespace zrwin::gdi {

// Advance(f, code), remembered for the font's face and size.
int KeptAdvance(const SizedFont &f, unsigned code);

// The image RenderMono makes of the glyph loaded upright (LoadGlyph without
// a matrix) at the offset (dx, dy) in 64ths of a pixel, remembered; null
// when the glyph does not load or does not render.
const GlyphImage *KeptGlyphImage(const SizedFont &f, FT_UInt glyph, FT_Pos dx, FT_Pos dy);

// Drops everything kept: the faces are about to go.
void ForgetKeptText();

}  // namespace zrwin::gdi
