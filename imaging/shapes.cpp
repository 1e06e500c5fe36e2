// Fills and closed shapes: polygons and poly-polygons in logical, world
// and 3D coordinates, rectangles, the processor's ellipse, rounded
// rectangle and pie or their Bezier constructions, filled Bezier paths,
// and the fill forwarders.
//
// A processor draws an ellipse, rounded rectangle or pie itself only when
// it has the slot, no user line style is in force (the library must dash
// the outline) and the transform keeps axes axis-parallel.

#include <math.h>

#include "draw.h"

namespace ima {
namespace {

// The interior through the processor without an outline, then the outline
// dashed by the library, its closing segment included.
int UserStyledPolygon(Zdc *zdc, const POINT *points, int count) {
  const int style = GetLineStyle(zdc);
  SetLineStyle(zdc, ZROLS_NONE);
  int interior = 1;
  if (CallOP<&ZRO_TABLE::getBrushStyle>(zdc, zdc->odc) != ZROFS_HOLLOW)
    interior = CallOP<&ZRO_TABLE::polygon>(zdc, zdc->odc, points, count);
  SetLineStyle(zdc, style);
  int outline = PolylineDev(zdc, points, count);
  if (count >= 2 && (points[count - 1].x != points[0].x || points[count - 1].y != points[0].y)) {
    const POINT closing[2] = {points[count - 1], points[0]};
    if (!PolylineDev(zdc, closing, 2)) outline = 0;
  }
  return interior && outline;
}

bool UserStyleInForce(const Zdc *zdc) { return UserStyleOf(zdc) != nullptr; }

// Whether the processor's own slot draws the shape.
template <auto Slot>
bool ProcessorDraws(const Zdc *zdc) {
  return zdc->table.*Slot != nullptr && !UserStyleInForce(zdc) && !TransformBendsShapes(zdc->matrix);
}

bool BoxUsable(const float *box) {
  if (box == nullptr) {
    IMA_INTERNAL();
    return false;
  }
  return true;
}

// The two corners of a box, transformed (mode 5).
RECT LogicalBox(Zdc *zdc, const float box[4]) {
  POINT corners[2];
  ImaMatrixTransform(zdc->matrix, box, corners, 2, 5);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

LONG RoundedMagnitude(double v) {
  v = fabs(v);
  if (!(v < 2147483647.0)) return v == v ? INT32_MAX : 0;
  return static_cast<LONG>(round(v));
}

}  // namespace

int PolygonDev(Zdc *zdc, const POINT *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  if (count > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  if (UserStyleInForce(zdc)) return UserStyledPolygon(zdc, points, count);
  return CallOP<&ZRO_TABLE::polygon>(zdc, zdc->odc, points, count);
}

int PolyPolygonDev(Zdc *zdc, const POINT *points, const INT *counts, int rings) {
  int64_t total = 0;
  if (!RingsUsable(points, counts, rings, kMaxPoints2D, &total)) return 0;
  return CallOP<&ZRO_TABLE::polyPolygon>(zdc, zdc->odc, points, counts, rings);
}

int PolygonWorld(Zdc *zdc, const float *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  if (count > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  if (zdc->clip == nullptr) return DrawWorldPolygon(zdc, points, count);
  zdc->pointCount = 0;
  int ok = ClipPolygon(zdc, points, count);
  // Nothing visible is nothing to draw: an empty polygon would still be
  // an entity of an export file.
  if (ok && zdc->pointCount > 0) ok = DrawWorldPolygon(zdc, ZdcFloatPoints(zdc), zdc->pointCount);
  zdc->pointCount = 0;
  return ok;
}

}  // namespace ima

using namespace ima;

extern "C" {

int WINAPI ImaPolygonDev(IMA_ZDC handle, const POINT *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? PolygonDev(zdc, points, count) : 0;
}

int WINAPI ImaPolygon(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? PolygonWorld(zdc, points, count) : 0;
}

int WINAPI ImaPolygon3D(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? DrawTransformed(zdc, points, count, 6, PolygonDev) : 0;
}

int WINAPI ImaPolyPolygonDev(IMA_ZDC handle, const POINT *points, const INT *counts, int rings) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? PolyPolygonDev(zdc, points, counts, rings) : 0;
}

int WINAPI ImaPolyPolygon(IMA_ZDC handle, const float *points, const INT *counts, int rings) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  int64_t total = 0;
  if (zdc == nullptr || !RingsUsable(points, counts, rings, kMaxPoints2D, &total)) return 0;
  if (zdc->clip == nullptr) return DrawWorldPolyPolygon(zdc, points, counts, rings);
  PointBuffer<INT, 20> kept(rings);
  if (!kept) return 0;
  zdc->pointCount = 0;
  int remaining = 0, ok = 1;
  const float *ring = points;
  for (int i = 0; i < rings && ok; ++i) {
    const int before = zdc->pointCount;
    ok = ClipPolygon(zdc, ring, counts[i]);
    ring += 2 * static_cast<int64_t>(counts[i]);
    if (zdc->pointCount > before) kept.data()[remaining++] = zdc->pointCount - before;
  }
  if (ok && remaining > 0) ok = DrawWorldPolyPolygon(zdc, ZdcFloatPoints(zdc), kept.data(), remaining);
  zdc->pointCount = 0;
  return ok;
}

int WINAPI ImaPolyPolygon3D(IMA_ZDC handle, const float *points, const INT *counts, int rings) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? DrawTransformedRings(zdc, points, counts, rings, 6) : 0;
}

int WINAPI ImaRectangle(IMA_ZDC handle, const float box[4]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !BoxUsable(box)) return 0;
  const float corners[10] = {box[0], box[1], box[2], box[1], box[2], box[3], box[0], box[3], box[0], box[1]};
  return DrawWorldPolygon(zdc, corners, 5);
}

int WINAPI ImaEllipse(IMA_ZDC handle, const float box[4]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !BoxUsable(box)) return 0;
  if (!ProcessorDraws<&ZRO_TABLE::ellipse>(zdc)) return BezierEllipse(zdc, box);
  const RECT r = LogicalBox(zdc, box);
  return zdc->table.ellipse(zdc->odc, &r);
}

int WINAPI ImaRoundRect(IMA_ZDC handle, const float box[4], const float radii[2]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !BoxUsable(box) || !BoxUsable(radii)) return 0;
  // Radii that are not numbers have no corner to draw, on either path.
  if (isnan(radii[0]) || isnan(radii[1])) {
    IMA_INTERNAL();
    return 0;
  }
  if (!ProcessorDraws<&ZRO_TABLE::roundRect>(zdc)) return BezierRoundRect(zdc, box, radii[0], radii[1]);
  const RECT r = LogicalBox(zdc, box);
  const POINT logicalRadii{RoundedMagnitude(static_cast<double>(zdc->matrix[0]) * radii[0]),
                           RoundedMagnitude(static_cast<double>(zdc->matrix[5]) * radii[1])};
  return zdc->table.roundRect(zdc->odc, &r, &logicalRadii);
}

int WINAPI ImaPie(IMA_ZDC handle, const float box[4], const float start[2], const float end[2]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !BoxUsable(box) || !BoxUsable(start) || !BoxUsable(end)) return 0;
  // A pie without width or height has nothing to show.
  if (box[0] == box[2] || box[1] == box[3]) return 1;
  if (!ProcessorDraws<&ZRO_TABLE::pie>(zdc)) return BezierPie(zdc, box, start, end);
  const RECT r = LogicalBox(zdc, box);
  POINT ends[2];
  const float both[4] = {start[0], start[1], end[0], end[1]};
  ImaMatrixTransform(zdc->matrix, both, ends, 2, 5);
  return zdc->table.pie(zdc->odc, &r, &ends[0], &ends[1]);
}

int WINAPI ImaFillBezierDev(IMA_ZDC handle, const POINT *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? FillBezierDev(zdc, points, count) : 0;
}

int WINAPI ImaFillBezier(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? DrawTransformed(zdc, points, count, 5, FillBezierDev) : 0;
}

IMA_FORWARD_SET(ImaSetFillColor, setBrushColor, COLORREF)
IMA_FORWARD_GET(ImaGetFillColor, getBrushColor, COLORREF)
IMA_FORWARD_SET(ImaSetFillBkColor, setBrushBkColor, COLORREF)
IMA_FORWARD_GET(ImaGetFillBkColor, getBrushBkColor, COLORREF)
IMA_FORWARD_SET(ImaSetFillBkMode, setBrushBkMode, int)
IMA_FORWARD_GET(ImaGetFillBkMode, getBrushBkMode, int)
IMA_FORWARD_SET(ImaSetFillStyle, setBrushStyle, int)
IMA_FORWARD_GET(ImaGetFillStyle, getBrushStyle, int)
IMA_FORWARD_SET(ImaSetPatternOrigin, setBrushOrigin, const POINT *)
IMA_FORWARD_SET(ImaGetPatternOrigin, getBrushOrigin, POINT *)

int WINAPI ImaSetFillPattern(IMA_ZDC handle, const void *data, DWORD length) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::setFillPattern>(zdc, zdc->odc, data, length) : 0;
}

DWORD WINAPI ImaGetFillPattern(IMA_ZDC handle, void *buffer) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? CallOP<&ZRO_TABLE::getFillPattern>(zdc, zdc->odc, buffer) : 0;
}

}  // extern "C"
