// Text: what realisation, the four text paths, the measuring slots and
// the character markers share.
#pragma once

#include "imaging.h"

namespace ima {

// The text-path word.
constexpr int kPathNoDevice = 0x8000;
constexpr int kPathNoPositioned = 0x4000;
constexpr int kPathBitmapLimit = 0x3FF;

constexpr UINT kMsgGlyphDrawing = 10815;
constexpr DWORD kGlyphBufferStart = 2000;

// A double clamped into the 32-bit range, truncated; NaN gives 0.
int ClampToInt(double v);
// Tenths of a degree, 0 to 3599: the negated angle of the x axis.
int Escapement(const float m[16]);
// Sets the three path flags and the glyph-bitmap request from the path
// word in force; answers that word.
int ChooseTextPath(Zdc *zdc, double axisRatio);
// Realises a stale text state; 0 when it cannot be (the state stays stale).
int RealizeFont(Zdc *zdc);

// Whether clipping is on and the world point lies outside the clip
// rectangle: a text or marker is drawn whole or not at all by its point.
inline bool OutsideClip(const Zdc *zdc, float x, float y) {
  const float *r = zdc->clipRect;  // left, top, right, bottom
  return zdc->clip != nullptr && (x < r[0] || x > r[2] || y < r[3] || y > r[1]);
}

// World units per font unit of the realised face.
inline float TextScale(const Zdc *zdc) { return zdc->text.height / static_cast<float>(zdc->text.metrics.emSize); }
// The character metrics of `code` in the matched face.
int FetchCharMetrics(Zdc *zdc, BYTE code, CharMetrics *out);
// The sum of the advance widths of the text's bytes, in font units.
double StringAdvance(const Zdc *zdc, const char *text);

// Vertical shift of the alignment word's low byte, in font units: from the
// top of the em box (device text, glyph bitmaps) or from the baseline.
float VerticalShift(const Zdc *zdc, bool fromTop);
float HorizontalShift(const Zdc *zdc, double advance);

// The paths, with the transform at the text's origin in font units.
int DrawDeviceText(Zdc *zdc, const char *text);
int DrawPositionedText(Zdc *zdc, const char *text);
int DrawGlyphBitmaps(Zdc *zdc, const char *text);
int DrawGlyphOutlines(Zdc *zdc, const char *text);
// The glyphs' outlines from the current origin on, without the alignment shifts.
int OutlineGlyphs(Zdc *zdc, const char *text);
int DrawTextDecoration(Zdc *zdc, const char *text, LONG thickness, LONG position);

// A glyph buffer of the memory module, grown to a reported size.
struct GlyphBuffer {
  BYTE *data = nullptr;
  DWORD capacity = 0;
  ~GlyphBuffer();
  bool Reserve(DWORD size);  // false after a report (10802)
};

// Draws a text at a world point; `clip` tests the point against the clip
// rectangle first.
int TextOutAt(Zdc *zdc, const float point[2], const char *text, bool clip);

}  // namespace ima
