// The drawing slots: each primitive with the full bundle of its attributes
// before it, written from the device context's current values.

#include <vector>

#include "cgmodc.h"

using cgm::Element;
using cgm::VdcPoint;
namespace el = cgm::el;

namespace {

// Point lists above this many bytes are over the processor's limit (16802).
constexpr size_t kListLimit = 65535;
constexpr size_t kPolylineKeep = 16383;
// A POLYLINE of at most 8191 points fits one partition, which every reader
// takes; longer lines go as consecutive POLYLINEs sharing their joints.
constexpr size_t kPolylineRun = 8191;

bool LineBundle(CgmOdc *odc) {
  const CgmState &s = odc->state;
  return WriteCgmColour(odc, el::kLineColour, s.penColor) &&
         WriteCgmWords(odc, el::kLineWidth, cgm::Saturate16(s.penWidth)) &&
         WriteCgmWords(odc, el::kLineType, cgm::LineType(s.penStyle));
}

// The fill bundle as the pen style `penStyle` outlines the shape.
bool FillBundle(CgmOdc *odc, int penStyle) {
  const CgmState &s = odc->state;
  int interior = cgm::InteriorStyle(s.brushStyle);
  bool ok = WriteCgmWords(odc, el::kInteriorStyle, interior);
  if (interior == 3) ok = ok && WriteCgmWords(odc, el::kHatchIndex, cgm::HatchIndex(s.brushStyle));
  if (interior == 2) ok = ok && WriteCgmWords(odc, el::kPatternIndex, 1);
  return ok && WriteCgmWords(odc, el::kTransparency, s.brushBkMode == 1 ? 1 : 0) &&
         WriteCgmWords(odc, el::kEdgeType, cgm::LineType(penStyle)) &&
         WriteCgmWords(odc, el::kEdgeWidth, cgm::Saturate16(s.penWidth)) &&
         WriteCgmColour(odc, el::kEdgeColour, s.penColor) &&
         WriteCgmWords(odc, el::kEdgeVisibility, penStyle == ZROLS_NONE ? 0 : 1) &&
         WriteCgmColour(odc, el::kFillColour, s.brushColor);
}

// The line bundle and the POLYLINEs of one line, of VDC or device points.
template <typename Point>
bool Line(CgmOdc *odc, const Point *points, size_t count) {
  bool ok = LineBundle(odc);
  for (size_t at = 0; ok && at + 1 < count; at += kPolylineRun - 1) {
    size_t n = count - at < kPolylineRun ? count - at : kPolylineRun;
    ok = WritePointList(odc, el::kPolyline, points + at, n);
  }
  return ok;
}

bool Invisible(const CgmOdc *odc) { return odc->state.penStyle == ZROLS_NONE && odc->state.brushStyle == ZROFS_HOLLOW; }

bool ValidPoints(CgmOdc *odc, const void *points, int count, int line) {
  if (count >= 0 && (points || count == 0)) return true;
  Report(odc, line, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
  return false;
}

}  // namespace

int WINAPI ZROPolyline(HODC handle, const POINT *points, int count) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr || !ValidPoints(odc, points, count, __LINE__)) return 0;
  if (odc->state.penStyle == ZROLS_NONE || count < 2) return 1;
  size_t n = static_cast<size_t>(count);
  if (n * 4 > kListLimit) {
    Report(odc, __LINE__, kCgmTooManyVertices, ZRMSG_FAILURE);
    n = kPolylineKeep;
  }
  return Line(odc, points, n) ? 1 : 0;
}

int WINAPI ZROPolygon(HODC handle, const POINT *points, int count) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr || !ValidPoints(odc, points, count, __LINE__)) return 0;
  if (Invisible(odc) || count == 0) return 1;
  size_t n = static_cast<size_t>(count);
  if (n * 4 > kListLimit) {
    Report(odc, __LINE__, kCgmTooManyVertices, ZRMSG_FAILURE);
    return 1;
  }
  return FillBundle(odc, odc->state.penStyle) && WritePointList(odc, el::kPolygon, points, n) ? 1 : 0;
}

int WINAPI ZROPolyPolygon(HODC handle, const POINT *points, const INT *counts, int rings) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (rings < 0 || (rings > 0 && counts == nullptr)) {
    Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
    return 0;
  }
  size_t total = 0;
  for (int j = 0; j < rings; ++j) {
    if (counts[j] < 0) {
      Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
      return 0;
    }
    total += static_cast<size_t>(counts[j]);
  }
  if (!ValidPoints(odc, points, total > 0 ? 1 : 0, __LINE__)) return 0;
  if (Invisible(odc)) return 1;

  // Each ring closed: its first point repeated when its last differs.
  struct Ring {
    size_t first, count, closed;
  };
  std::vector<Ring> kept;
  size_t a = 0, at = 0;
  for (int j = 0; j < rings; ++j) {
    size_t c = static_cast<size_t>(counts[j]);
    size_t first = at;
    at += c;
    if (c == 0) continue;
    const POINT &p0 = points[first], &pn = points[first + c - 1];
    size_t closed = c + (p0.x != pn.x || p0.y != pn.y ? 1 : 0);
    if ((a + closed) * 4 > kListLimit) {
      Report(odc, __LINE__, kCgmTooManyVertices, ZRMSG_FAILURE);
      break;
    }
    a += closed;
    kept.push_back(Ring{first, c, closed});
  }
  // The joined polygon walks back along the connections.
  while (!kept.empty() && (a + kept.size() - 1) * 4 > kListLimit) {
    a -= kept.back().closed;
    kept.pop_back();
  }
  if (kept.empty()) return 1;
  size_t b = a + kept.size() - 1;

  std::vector<VdcPoint> joined;
  try {
    joined.reserve(b);
  } catch (const std::bad_alloc &) {
    Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
    return 0;
  }
  std::vector<size_t> starts;
  for (const Ring &r : kept) {
    starts.push_back(joined.size());
    for (size_t i = 0; i < r.count; ++i) joined.push_back(cgm::ToVdc(points[r.first + i].x, points[r.first + i].y));
    if (r.closed > r.count) joined.push_back(joined[starts.back()]);
  }
  for (size_t j = kept.size() - 1; j-- > 0;) joined.push_back(joined[starts[j] + kept[j].closed - 1]);

  // The joined polygon without its edges, then each ring's outline.
  bool ok = FillBundle(odc, ZROLS_NONE) && WritePointList(odc, el::kPolygon, joined.data(), joined.size());
  if (odc->state.penStyle != ZROLS_NONE)
    for (size_t j = 0; ok && j < kept.size(); ++j) ok = Line(odc, joined.data() + starts[j], kept[j].closed);
  return ok ? 1 : 0;
}

int WINAPI ZRORectangle(HODC handle, const RECT *rect) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr || !ValidPoints(odc, rect, rect ? 1 : -1, __LINE__)) return 0;
  if (Invisible(odc)) return 1;
  return FillBundle(odc, odc->state.penStyle) && WriteCgmElement(odc, Element(el::kRectangle)
                                                                          .Point(cgm::ToVdc(rect->left, rect->bottom))
                                                                          .Point(cgm::ToVdc(rect->right, rect->top)))
             ? 1
             : 0;
}

int WINAPI ZROEllipse(HODC handle, const RECT *rect) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr || !ValidPoints(odc, rect, rect ? 1 : -1, __LINE__)) return 0;
  if (Invisible(odc)) return 1;
  // The centre and the ends of two conjugate diameters: (right, cy), then
  // (cx, -top), the order every reader takes.
  long long cx = (static_cast<long long>(rect->left) + rect->right) / 2;
  long long cy = (-static_cast<long long>(rect->bottom) - rect->top) / 2;
  VdcPoint centre{cgm::Saturate16(cx), cgm::Saturate16(cy)};
  VdcPoint first{cgm::Saturate16(rect->right), centre.y};
  VdcPoint second{centre.x, cgm::Saturate16(-static_cast<long long>(rect->top))};
  return FillBundle(odc, odc->state.penStyle) &&
                 WriteCgmElement(odc, Element(el::kEllipse).Point(centre).Point(first).Point(second))
             ? 1
             : 0;
}
