// What the drawing becomes in the file: the line-type table, pens and
// colours, POLYLINE entities for lines, polygons and rectangles, and TEXT
// entities.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "dxfodc.h"

namespace {

// A built-in line type: lengths in inches, drawn ones positive.
struct BuiltinType {
  UINT name;
  UINT description;
  int count;
  double lengths[6];
};
const BuiltinType kBuiltins[] = {
    {kKwContinuous, kKwSolidText, 0, {}},
    {kKwDashed, kKwDashText, 2, {0.5, -0.25}},
    {kKwDotted, kKwDotText, 2, {0.0, -0.25}},
    {kKwDashDot, kKwDashDotText, 4, {0.5, -0.25, 0.0, -0.25}},
    {kKwDashDotDot, kKwDashDotDotText, 6, {0.25, -0.25, 0.0, -0.25, 0.0, -0.25}},
};

// The eight colours of the DXF colour numbers 0 to 7.
constexpr COLORREF kDxfColors[8] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};

// Widths of the characters 0 to 127 relative to the text height.
struct CharWidth {
  BYTE code;
  float width;
};
constexpr CharWidth kNarrowWide[] = {
    {33, 0.3319f},  {34, 0.6682f},  {39, 0.4979f},  {40, 0.6638f},  {41, 0.6638f},  {44, 0.3363f},  {46, 0.3363f},
    {48, 0.8341f},  {49, 0.6638f},  {58, 0.3363f},  {59, 0.3363f},  {60, 0.6638f},  {62, 0.8341f},  {63, 0.8341f},
    {73, 0.6682f},  {86, 1.3364f},  {87, 1.3364f},  {91, 0.6682f},  {93, 0.6682f},  {96, 0.5022f},  {105, 0.3363f},
    {106, 0.8341f}, {108, 0.5022f}, {110, 0.8341f}, {123, 0.6682f}, {124, 0.3319f}, {125, 0.6638f},
};
double CharacterWidth(unsigned char c) {
  for (const CharWidth &w : kNarrowWide)
    if (w.code == c) return w.width;
  return 1.0;
}

constexpr int kMaxText = 255;

// A length L in device units, scaled by `factor` and rounded, as drawing
// units: the x distance of the transforms of (0, 0) and (p, 0), negative
// when L is.
double LineTypeLength(const DxfOdc *odc, double length, double factor) {
  double p = trunc(fabs(length) * factor + 0.5);
  float a[2], b[2];
  ToDrawing(odc, 0, 0, a);
  ToDrawing(odc, p, 0, b);
  double d = fabs(static_cast<double>(b[0]) - a[0]);
  return length < 0 ? -d : d;
}

// One LTYPE record; the 40 total is the sum of the written magnitudes.
int WriteLineType(DxfOdc *&odc, const char *name, const char *description, const double *elements, int count) {
  double total = 0;
  for (int i = 0; i < count; ++i) total += fabs(elements[i]);
  if (!WriteGroupKeyword(odc, 0, kKwLtype) || !WriteGroupString(odc, 2, name) || !WriteGroupInt(odc, 70, 64) ||
      !WriteGroupString(odc, 3, description) || !WriteGroupInt(odc, 72, 65) || !WriteGroupInt(odc, 73, count) ||
      !WriteGroupReal(odc, 40, total))
    return 0;
  for (int i = 0; i < count; ++i)
    if (!WriteGroupReal(odc, 49, elements[i])) return 0;
  return 1;
}

bool LoadKeyword(DxfOdc *odc, UINT id, char *buffer, int size) {
  const char *text = Keyword(odc, id);
  if (text == nullptr) return false;
  snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return true;
}

// The written pattern of a user style. The imaging system's own dashing
// goes on through the lengths with the pen toggling at each one, so an
// odd count repeats with its phase turned: the DXF pattern holds the
// lengths twice over with alternating signs.
int UserPattern(const DxfOdc *odc, const LineStyleDef &def, double scale, double *out) {
  int c = static_cast<int>(def.count);
  int n = c % 2 ? 2 * c : c;
  for (int j = 0; j < n; ++j) {
    double v = LineTypeLength(odc, def.lengths[j % c], scale);
    out[j] = j % 2 ? -fabs(v) : fabs(v);
  }
  return n;
}

bool PenIsNone(const DxfOdc *odc) { return odc->state.penStyle == ZROLS_NONE; }

bool CountValid(const DxfOdc *odc, const void *array, int count, int line) {
  if (count >= 0 && (array || count == 0)) return true;
  Report(odc, line, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
  return false;
}

// The record for a drawing slot: pumped and ticked (null when the host
// destroyed it meanwhile), and null after a failed write.
DxfOdc *Begin(HODC handle, int line) {
  DxfOdc *odc = Dxf(handle, line);
  if (odc == nullptr) return nullptr;
  odc = reinterpret_cast<DxfOdc *>(ExportStep(handle));
  if (odc && odc->failed) return nullptr;
  return odc;
}

// One POLYLINE of `count` drawing points.
int WritePolyline(DxfOdc *&odc, const float *points, int count, bool closed) {
  const DxfState &s = odc->state;
  DWORD flags = odc->flags;
  if (!WriteGroupKeyword(odc, 0, kKwPolyline)) return 0;
  odc->entity = kPolylineEntity;
  if (!WriteGroupKeyword(odc, 8, kKwLayer)) return 0;
  if (!(flags & kDxfAllStylesSame) && !WriteGroupString(odc, 6, s.lineType)) return 0;
  if (!(flags & kDxfAllColorsSame) && !WriteGroupInt(odc, 62, s.dxfColor)) return 0;
  if (!(flags & kDxfAllWidthsSame) && (!WriteGroupReal(odc, 40, s.dxfWidth) || !WriteGroupReal(odc, 41, s.dxfWidth)))
    return 0;
  if (!WriteGroupInt(odc, 70, closed ? 129 : 128) || !WriteGroupInt(odc, 66, 1)) return 0;
  for (int i = 0; i < count; ++i) {
    if (!WriteGroupKeyword(odc, 0, kKwVertex) || !WriteGroupKeyword(odc, 8, kKwLayer) ||
        !WriteGroupReal(odc, 10, points[2 * i]) || !WriteGroupReal(odc, 20, points[2 * i + 1]))
      return 0;
  }
  odc->entity = kNoEntity;
  return WriteGroupKeyword(odc, 0, kKwSeqend);
}

// A closed outline: the repeated first point of more than two is left out.
int WritePolygon(DxfOdc *&odc, const POINT *points, int count) {
  if (count == 0) return 1;
  if (count > 2 && points[count - 1].x == points[0].x && points[count - 1].y == points[0].y) --count;
  float *drawn = TransformToDrawing(odc, points, count);
  if (drawn == nullptr) return 0;
  int ok = WritePolyline(odc, drawn, count, true);
  FrameFree(drawn);
  return ok;
}

}  // namespace

int WriteLineTypes(DxfOdc *&odc) {
  char name[80], description[80];
  double elements[2 * IMA_MAXDASHES];
  for (const BuiltinType &t : kBuiltins) {
    if (!LoadKeyword(odc, t.name, name, sizeof name) ||
        !LoadKeyword(odc, t.description, description, sizeof description))
      return 0;
    for (int i = 0; i < t.count; ++i) elements[i] = LineTypeLength(odc, t.lengths[i], odc->resolution);
    if (!WriteLineType(odc, name, description, elements, t.count)) return 0;
  }
  if (odc->userStyles == 0) return 1;
  double scale = odc->ima->getLineStyleScale ? odc->ima->getLineStyleScale(odc->zdc) : 1.0;
  char custom[64];
  if (!LoadKeyword(odc, kKwCustom, custom, sizeof custom)) return 0;
  for (LONG i = 0; i < odc->userStyles; ++i) {
    LineStyleDef def{};
    odc->ima->getLineStyleDef(&def, ZROLS_USER + static_cast<int>(i));
    if (def.count < 1 || def.count > IMA_MAXDASHES) {
      Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
      return 0;
    }
    snprintf(name, sizeof name, "%s%ld", custom, static_cast<long>(i));
    int n = UserPattern(odc, def, scale, elements);
    if (!WriteLineType(odc, name, name, elements, n)) return 0;
  }
  return 1;
}

int NearestDxfColor(COLORREF color) {
  int best = 0, bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < 8; ++i) {
    COLORREF e = kDxfColors[i];
    int d = abs(static_cast<int>(GetRValue(color)) - GetRValue(e)) +
            abs(static_cast<int>(GetGValue(color)) - GetGValue(e)) +
            abs(static_cast<int>(GetBValue(color)) - GetBValue(e));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int RealizeDxfPen(DxfOdc *odc) {
  DxfState &s = odc->state;
  if (!s.penChanged) return 1;
  if (!(odc->flags & kDxfAllStylesSame)) {
    LONG style = s.penStyle;
    if (style >= ZROLS_SOLID && style <= ZROLS_DASHDOTDOT) {
      if (!LoadKeyword(odc, kBuiltins[style].name, s.lineType, sizeof s.lineType)) return 0;
    } else if (style >= ZROLS_USER && style - ZROLS_USER < odc->userStyles) {
      // Only the styles of the file's line-type table have a name there.
      char custom[64];
      if (!LoadKeyword(odc, kKwCustom, custom, sizeof custom)) return 0;
      snprintf(s.lineType, sizeof s.lineType, "%s%ld", custom, static_cast<long>(style - ZROLS_USER));
    } else {
      Report(odc, __LINE__, kDxfUnknownStyle, ZRMSG_FAILURE);
      return 0;
    }
  }
  if (!(odc->flags & kDxfAllColorsSame)) s.dxfColor = NearestDxfColor(s.penColor);
  if (!(odc->flags & kDxfAllWidthsSame)) {
    float a[2], b[2];
    ToDrawing(odc, 0, 0, a);
    ToDrawing(odc, 0, s.penWidth, b);
    s.dxfWidth = fabs(static_cast<double>(b[1]) - a[1]);
  }
  s.penChanged = 0;
  return 1;
}

// ---- Drawing slots ---------------------------------------------------------------

int WINAPI ZROPolyline(HODC handle, const POINT *points, int count) {
  DxfOdc *odc = Begin(handle, __LINE__);
  if (odc == nullptr || !CountValid(odc, points, count, __LINE__)) return 0;
  if (PenIsNone(odc) || count < 2) return 1;
  if (!RealizeDxfPen(odc)) return 0;
  float *drawn = TransformToDrawing(odc, points, count);
  if (drawn == nullptr) return 0;
  int ok = WritePolyline(odc, drawn, count, false);
  FrameFree(drawn);
  return ok;
}

int WINAPI ZROPolygon(HODC handle, const POINT *points, int count) {
  DxfOdc *odc = Begin(handle, __LINE__);
  if (odc == nullptr || !CountValid(odc, points, count, __LINE__)) return 0;
  if (PenIsNone(odc)) return 1;
  if (!RealizeDxfPen(odc)) return 0;
  return WritePolygon(odc, points, count);
}

int WINAPI ZROPolyPolygon(HODC handle, const POINT *points, const INT *counts, int rings) {
  DxfOdc *odc = Begin(handle, __LINE__);
  if (odc == nullptr || !CountValid(odc, counts, rings, __LINE__)) return 0;
  // Every ring's count is checked before anything is written.
  size_t total = 0;
  for (int r = 0; r < rings; ++r) {
    if (counts[r] < 0) return CountValid(odc, counts, -1, __LINE__);
    total += static_cast<size_t>(counts[r]);
  }
  if (total > 0 && points == nullptr) return CountValid(odc, nullptr, 1, __LINE__);
  if (PenIsNone(odc)) return 1;
  if (!RealizeDxfPen(odc)) return 0;
  const POINT *ring = points;
  for (int r = 0; r < rings; ++r) {
    if (!WritePolygon(odc, ring, counts[r])) return 0;
    ring += counts[r];
  }
  return 1;
}

int WINAPI ZRORectangle(HODC handle, const RECT *rect) {
  DxfOdc *odc = Begin(handle, __LINE__);
  if (odc == nullptr || !CountValid(odc, rect, 1, __LINE__)) return 0;
  if (PenIsNone(odc)) return 1;
  if (!RealizeDxfPen(odc)) return 0;
  const POINT corners[5] = {{rect->left, rect->bottom},
                            {rect->left, rect->top},
                            {rect->right, rect->top},
                            {rect->right, rect->bottom},
                            {rect->left, rect->bottom}};
  return WritePolygon(odc, corners, 5);
}

int WINAPI ZROTextOut(HODC handle, int, int, const INT *, const INT *, const char *, int, const TypefaceRecord *, int,
                      int, int, COLORREF) {
  DxfOdc *odc = Dxf(handle, __LINE__);
  if (odc == nullptr) return 0;
  Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_WARNING);
  return 1;
}

int WINAPI ZROExportText(HODC handle, int x, int y, const INT *advanceX, const INT *advanceY, const char *text,
                         int count, const TypefaceRecord *, int height, int, int escapement, COLORREF color) {
  DxfOdc *odc = Begin(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (count < 0 || (count > 0 && (text == nullptr || advanceX == nullptr || advanceY == nullptr)))
    return CountValid(odc, nullptr, -1, __LINE__);
  if (count == 0) return 1;
  count = std::min(count, kMaxText);
  double sumX = 0, sumY = 0, widths = 0;
  char written[kMaxText + 1];
  for (int i = 0; i < count; ++i) {
    sumX += advanceX[i];
    sumY += advanceY[i];
    // One value stays one line and whole: control codes and codes of 128
    // and more become blanks.
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c >= 128) c = ' ';
    written[i] = static_cast<char>(c);
    widths += CharacterWidth(c);
  }
  written[count] = '\0';
  float p1[2], p2[2], h0[2], h1[2];
  ToDrawing(odc, x, y, p1);
  ToDrawing(odc, x + sumX, y + sumY, p2);
  ToDrawing(odc, 0, 0, h0);
  ToDrawing(odc, 0, height, h1);
  double h = fabs(static_cast<double>(h1[1]) - h0[1]);
  ImaFontMetrics metrics{};
  if (odc->ima->getFontMetrics && odc->ima->getFontMetrics(odc->zdc, &metrics)) {
    double sum =
        static_cast<double>(metrics.ascent) + metrics.descent + metrics.internalLeading + metrics.externalLeading;
    if (sum != 0 && isfinite(sum)) h = h * metrics.ascent / sum;
  }
  double span = hypot(static_cast<double>(p2[0]) - p1[0], static_cast<double>(p2[1]) - p1[1]);
  double factor = h != 0 ? span / (h * widths) : 1.0;
  if (!WriteGroupKeyword(odc, 0, kKwText)) return 0;
  odc->entity = kTextEntity;
  int ok = WriteGroupKeyword(odc, 8, kKwLayer) && WriteGroupInt(odc, 62, NearestDxfColor(color)) &&
           WriteGroupReal(odc, 10, p1[0]) && WriteGroupReal(odc, 20, p1[1]) && WriteGroupReal(odc, 30, 0.0) &&
           WriteGroupReal(odc, 40, h) && WriteGroupString(odc, 1, written) &&
           WriteGroupReal(odc, 50, escapement * 0.1) && WriteGroupReal(odc, 41, factor) && WriteGroupInt(odc, 72, 5) &&
           WriteGroupReal(odc, 11, p2[0]) && WriteGroupReal(odc, 21, p2[1]) && WriteGroupReal(odc, 31, 0.0);
  odc->entity = kNoEntity;
  return ok;
}
