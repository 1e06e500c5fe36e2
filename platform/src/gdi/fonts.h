// Fonts: the catalogue of TrueType faces (fontconfig or a test folder),
// the font mapper and the sizes of a DC's font, all read with FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>
#include <vector>

#include "gdi/objects.h"

namespace zrwin::gdi {

// One TrueType face with the values Windows reports for it, in font units.
struct Face {
  std::string file;
  int index = 0;
  std::string family, style, fullName;  // name ids 1, 2 and 4 (Windows platform, English)
  // The name a LOGFONT holds for the family (FaceNameKey, NameFamilies).
  std::string faceName;
  int weight = FW_NORMAL;
  bool italic = false;
  BYTE charSet = ANSI_CHARSET;
  BYTE pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;  // as in a LOGFONT
  int upem = 2048;
  int winAscent = 0, winDescent = 0;
  int avgWidth = 0;  // OS/2 xAvgCharWidth as stored
  int maxAdvance = 0;
  int lineGap = 0;  // hhea line gap
  int hheaAscender = 0, hheaDescender = 0;
  FT_Face ft = nullptr;
  // The size FreeType holds for the face, in 26.6 (SetFtSize).
  mutable long ftWidth = -1, ftHeight = -1;
  // GlyphOfCode's answers, plus one (0: not asked yet), for the ANSI and
  // the OEM code page (a symbol face has one mapping, kept as ANSI's).
  mutable std::array<uint32_t, 256> glyphOfCode[2]{};
};

// The faces, in a fixed order: file path, then face index.
const std::vector<Face> &Faces();
// A name as a LOGFONT holds it: its first 31 characters, without the
// blanks that end them. Face names are compared by it, ignoring case.
std::string FaceNameKey(const char *name);
// The face the mapper gives a logical font: the family by face name
// ignoring case (or the nearest family by pitch and family), then the
// nearest weight with the same slant.
const Face *MapFont(const LOGFONT &lf);

// A DC's font at its size in device pixels.
struct SizedFont {
  const Face *face = nullptr;
  LOGFONT lf{};
  double ppemX = 0, ppemY = 0;  // pixels per em
  long sizeX = 0, sizeY = 0;    // the same in 26.6, rounded, as FreeType is given them
  double angle = 0;             // escapement in radians, counter-clockwise
  int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
  int aveWidth = 0, maxWidth = 0;
};
// The DC's selected font, sized by its mapping mode; false without fonts.
bool SizeFont(const Dc &dc, SizedFont &out);
// The same, kept by the stand-in until the next font is sized (null
// without fonts): for a caller that only reads it at once.
const SizedFont *SizedFontOf(const Dc &dc);
// Sets the FreeType size of the face to the font's.
void SetFtSize(const SizedFont &f);
// The byte code that stands for a character in the ANSI code page
// (cp1252), as GlyphOfCode reads it back; -1 when it has none.
int AnsiCodeOf(uint32_t c);
// The glyph of a byte code through the face's code page (cp1252 for ANSI,
// U+F000 + code for symbol faces, cp437 for OEM).
FT_UInt GlyphOfCode(const SizedFont &f, unsigned code);
// The advance of a code in whole device pixels.
int Advance(const SizedFont &f, unsigned code);
void FillTextMetric(const SizedFont &f, TEXTMETRIC &tm);
FT_Library FtLibrary();
// Drops the glyph GetGlyphOutline keeps from its last call.
void ForgetLastGlyph();
// Drops the size SizeFont keeps of the last font it sized.
void ForgetSizedFont();

}  // namespace zrwin::gdi
