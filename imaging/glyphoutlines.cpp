// Text drawn from glyph outlines: filled contours as polygons, strokes as
// polylines, in font units through the string's transform, unclipped; and
// the underline and strike-out lines a face does not draw itself.

#include <vector>

#include "draw.h"
#include "glyph/glyph.h"
#include "imaging.h"
#include "text.h"

namespace ima {
namespace {

// One glyph's paths as the drawing operations take them, and the room
// for their logical points, kept from glyph to glyph.
struct Flat {
  std::vector<float> points;
  std::vector<INT> counts;
  PointRoom logical;
};

// A stroke of one point draws nothing.
int DrawStrokes(Zdc *zdc, const std::vector<OutlinePath> &paths, Flat &flat) {
  for (const OutlinePath &path : paths) {
    if (path.size() < 2u) continue;
    flat.points.clear();
    for (const OutlinePoint &p : path) {
      flat.points.push_back(p.x);
      flat.points.push_back(p.y);
    }
    if (!DrawWorldPolyline(zdc, flat.points.data(), static_cast<int>(path.size()))) return 0;
  }
  return 1;
}

// The contours, read straight into one run of points: a contour of fewer
// than three points encloses nothing and is left out.
int DrawContours(Zdc *zdc, Flat &flat) {
  if (flat.counts.empty()) return 1;
  const auto *points = flat.points.data();
  if (flat.counts.size() == 1) return DrawWorldPolygon(zdc, points, flat.counts[0], flat.logical);
  return DrawWorldPolyPolygon(zdc, points, flat.counts.data(), static_cast<int>(flat.counts.size()), flat.logical);
}

}  // namespace

int DrawGlyphOutlines(Zdc *zdc, const char *text) {
  ImaTranslate3D(zdc->matrix, HorizontalShift(zdc, StringAdvance(zdc, text)), VerticalShift(zdc, false), 0, 0);
  return OutlineGlyphs(zdc, text);
}

int OutlineGlyphs(Zdc *zdc, const char *text) {
  void *handle = HandleOf(zdc);
  if (!ImaPushZDC(handle)) return 0;
  const TextState &t = zdc->text;
  const bool stroked = (t.realised.style & ZRT_STROKED) != 0;
  ImaSetLineColor(handle, t.color);
  ImaSetLineStyle(handle, ZROLS_SOLID);
  ImaSetLineWidth(handle, 0);
  if (!stroked) {
    ImaSetFillColor(handle, t.color);
    ImaSetFillBkMode(handle, 2);
    ImaSetFillStyle(handle, ZROFS_SOLID);
  }
  int result = 1;
  GlyphBuffer buffer;
  const GetGlyphProc getGlyph = G().typeTable.getGlyphOutline;
  std::vector<OutlinePath> paths;
  Flat flat;
  if (!buffer.Reserve(kGlyphBufferStart) || getGlyph == nullptr) result = 0;
  for (const char *c = text; result && *c; ++c) {
    const BYTE code = static_cast<BYTE>(*c);
    const DWORD answer = getGlyph(t.fontContext, code, nullptr);
    const DWORD size = ZrGlyphResultSize(answer);
    if (answer == 0 || !buffer.Reserve(size) || getGlyph(t.fontContext, code, buffer.data) != answer) {
      result = 0;
      break;
    }
    // The outline's counts are checked against the bytes it came in.
    const bool drawn =
        stroked ? ReadGlyphOutline(buffer.data, size, OutlineLayout::kStroke, paths) && DrawStrokes(zdc, paths, flat)
                : ReadFilledOutline(buffer.data, size, 3, flat.points, flat.counts) && DrawContours(zdc, flat);
    if (!drawn) {
      IMA_REPORT(ZRMSG_INTERNALWARN, kMsgGlyphDrawing, code, t.realised.name);
      result = 0;
      break;
    }
    ImaTranslate3D(zdc->matrix, t.metrics.widths[code], 0, 0, 0);
  }
  if (!ImaPopZDC(handle)) result = 0;
  return result;
}

int DrawTextDecoration(Zdc *zdc, const char *text, LONG thickness, LONG position) {
  const double advance = StringAdvance(zdc, text);
  ImaTranslate3D(zdc->matrix, HorizontalShift(zdc, advance), static_cast<float>(position) + VerticalShift(zdc, false),
                 0, 0);
  const TextState &t = zdc->text;
  void *handle = HandleOf(zdc);
  ImaSetLineStyle(handle, ZROLS_SOLID);
  ImaSetLineWidth(handle, ClampToInt(static_cast<double>(t.deviceHeight) * thickness / t.metrics.emSize));
  ImaSetLineColor(handle, t.color);
  const float line[4] = {static_cast<float>(thickness), 0, static_cast<float>(advance - thickness), 0};
  return DrawWorldPolyline(zdc, line, 2);
}

}  // namespace ima
