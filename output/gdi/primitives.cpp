// The GDI processor's lines and shapes. On a real device a polyline's last
// segment and a shape's right-bottom corner go on by one device pixel, so
// that the pixel the system leaves out is drawn.

#include "gdiodc.h"
#include "rules.h"

namespace {

bool ValidPoints(const void *points, int count) { return count >= 0 && (points != nullptr || count == 0); }

}  // namespace

int WINAPI ZROPolyline(HODC handle, const POINT *points, int count) {
  if (!ValidPoints(points, count)) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  if (count < 2) return 1;
  if (!odc->device) {
    Polyline(odc->dc, points, count);
    return 1;
  }
  if (count >= 3 && !Polyline(odc->dc, points, count - 1)) return 1;
  POINT segment[2] = {points[count - 2], points[count - 1]};
  LPtoDP(odc->dc, segment, 2);
  segment[1] = gdirules::ExtendLastPoint(segment[0], segment[1]);
  DPtoLP(odc->dc, segment, 2);
  Polyline(odc->dc, segment, 2);
  return 1;
}

int WINAPI ZROPolygon(HODC handle, const POINT *points, int count) {
  if (!ValidPoints(points, count)) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  return Polygon(odc->dc, points, count);
}

int WINAPI ZROPolyPolygon(HODC handle, const POINT *points, const INT *counts, int rings) {
  if (rings < 0 || (rings > 0 && counts == nullptr)) return 0;
  long long total = 0;
  for (int i = 0; i < rings; ++i) {
    if (counts[i] < 0) return 0;
    total += counts[i];
  }
  if (total > 0x7FFFFFFF || !ValidPoints(points, static_cast<int>(total))) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  return PolyPolygon(odc->dc, points, counts, rings);
}

int WINAPI ZRORectangle(HODC handle, const RECT *rect) {
  if (rect == nullptr) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  RECT r = ExtendCorner(odc, *rect);
  return Rectangle(odc->dc, r.left, r.top, r.right, r.bottom);
}

int WINAPI ZROEllipse(HODC handle, const RECT *rect) {
  if (rect == nullptr) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  RECT r = ExtendCorner(odc, *rect);
  return Ellipse(odc->dc, r.left, r.top, r.right, r.bottom);
}

int WINAPI ZRORoundRect(HODC handle, const RECT *rect, const POINT *radii) {
  if (rect == nullptr || radii == nullptr) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  RECT r = ExtendCorner(odc, *rect);
  return RoundRect(odc->dc, r.left, r.top, r.right, r.bottom, 2 * radii->x, 2 * radii->y);
}

int WINAPI ZROPie(HODC handle, const RECT *rect, const POINT *start, const POINT *end) {
  if (rect == nullptr || start == nullptr || end == nullptr) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  RECT r = ExtendCorner(odc, *rect);
  return Pie(odc->dc, r.left, r.top, r.right, r.bottom, start->x, start->y, end->x, end->y);
}
