// Lines: the pen forwarders, the instance's user line styles, dashing in
// software for processors that cannot draw them, the five line ends, and
// the polyline and Bezier-path slots in logical, world and 3D coordinates.
//
// Software dashing works in logical units, after the transform, with the
// lengths of the style times the device context's scale. A polyline that
// starts where the last dashed one ended, under the same style, takes up
// the pattern where it stopped.

#include <math.h>
#include <string.h>

#include <algorithm>

#include "draw.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

constexpr int kLineStyleBase = 1000;
constexpr int kLineStyleGrowth = 20;
constexpr int kLineStyleCap = 97612893;
// Dash boundaries one polyline may have; past them the rest is drawn solid.
constexpr int kMaxDashBoundaries = 1 << 20;

// The line ends in the byte code of the marker shapes: command (1
// polyline, 2 filled polygon, 0 end), count, then count (x, y) pairs. The
// tip is at (0, 0), the shape points back along -x, +y is on the left.
const signed char kLineEnd1[] = {1, 2, -100, 50, 0, 0, 1, 2, -100, -50, 0, 0, 0};
const signed char kLineEnd2[] = {2, 4, -100, 50, 0, 0, -100, -50, -50, 0, 0};
const signed char kLineEnd3[] = {2, 3, -100, 50, 0, 0, -100, -50, 0};
const signed char kLineEnd4[] = {1, 2,   -100, 50, -25, 0, 1, 2,   -100, -50, -25, 0, 1,
                                 2, -75, 50,   0,  0,   1, 2, -75, -50,  0,   0,   0};
const signed char kLineEndNone[] = {0};
const signed char *const kLineEnds[5] = {kLineEndNone, kLineEnd1, kLineEnd2, kLineEnd3, kLineEnd4};
constexpr int kMaxLineEndPoints = 50;

LONG ClampLong(double v, LONG fallback) {
  if (v != v) return fallback;
  if (v < -2147483648.0) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<LONG>(v);
}

// Whether the library dashes the user style in force itself.
bool DashesInSoftware(Zdc *zdc) {
  return zdc->userStyle >= kLineStyleBase && CallOP<&ZRO_TABLE::getOutputCaps>(zdc, zdc->odc, ZROCAP_USERSTYLES) == 0;
}

}  // namespace

const LineStyleDef *UserStyleOf(const Zdc *zdc) {
  const ImaInstance *instance = zdc->instance;
  const int index = zdc->userStyle - kLineStyleBase;
  if (index < 0 || index >= instance->lineStyleCount) return nullptr;
  return &instance->lineStyles[index];
}

int DefineLineStyle(ImaInstance *instance, const float *lengths, int count, int cap) {
  if (instance == nullptr || lengths == nullptr || count < 1 || count > IMA_MAXDASHES) {
    IMA_INTERNAL();
    return 0;
  }
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (!(lengths[i] >= 0) || !isfinite(lengths[i])) {
      IMA_INTERNAL();
      return 0;
    }
    any = any || lengths[i] > 0;
  }
  if (!any) {
    IMA_INTERNAL();
    return 0;
  }
  LineStyleDef wanted{};
  wanted.count = static_cast<DWORD>(count);
  memcpy(wanted.lengths, lengths, count * sizeof(float));
  for (int i = 0; i < instance->lineStyleCount; ++i) {
    const LineStyleDef &d = instance->lineStyles[i];
    if (d.count == wanted.count && memcmp(d.lengths, wanted.lengths, count * sizeof(float)) == 0)
      return kLineStyleBase + i;
  }
  if (instance->lineStyleCount >= instance->lineStyleCapacity) {
    if (instance->lineStyleCapacity > cap - 1) {
      IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyLineStyles);
      return 0;
    }
    const int capacity =
        static_cast<int>(std::min<int64_t>(int64_t{instance->lineStyleCapacity} + kLineStyleGrowth, cap));
    const DWORD bytes = static_cast<DWORD>(static_cast<uint64_t>(capacity) * sizeof(LineStyleDef));
    void *grown = instance->lineStyles ? MemRealloc(instance->lineStyles, bytes) : MemAlloc(bytes);
    if (grown == nullptr) {
      IMA_REPORT(ZRMSG_INTERNALERROR, kMsgGlobalMemory);
      return 0;
    }
    instance->lineStyles = static_cast<LineStyleDef *>(grown);
    instance->lineStyleCapacity = capacity;
  }
  instance->lineStyles[instance->lineStyleCount] = wanted;
  return kLineStyleBase + instance->lineStyleCount++;
}

int SetLineStyle(Zdc *zdc, int style) {
  if (style < kLineStyleBase) {
    if (style < ZROLS_SOLID || style > ZROLS_NONE) {
      IMA_REPORT(ZRMSG_FAILURE, kMsgInvalidLineStyle);
      return 0;
    }
    zdc->userStyle = 0;
    return CallOP<&ZRO_TABLE::setPenStyle>(zdc, zdc->odc, style);
  }
  if (style - kLineStyleBase >= zdc->instance->lineStyleCount) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgInvalidLineStyle);
    return 0;
  }
  zdc->userStyle = style;
  const bool own = CallOP<&ZRO_TABLE::getOutputCaps>(zdc, zdc->odc, ZROCAP_USERSTYLES) != 0;
  return CallOP<&ZRO_TABLE::setPenStyle>(zdc, zdc->odc, own ? style : ZROLS_SOLID);
}

int GetLineStyle(Zdc *zdc) {
  return zdc->userStyle >= kLineStyleBase ? zdc->userStyle : CallOP<&ZRO_TABLE::getPenStyle>(zdc, zdc->odc);
}

int DashPolyline(Zdc *zdc, const POINT *points, int count, const double *lengths, int dashes) {
  if (count < 2 || dashes < 1) return 1;
  PointBuffer<POINT, kStackPoints> buffer(int64_t{count} + 2);
  if (!buffer) return 0;
  POINT *out = buffer.data();
  int used = 0;
  int j = 0;
  double d = lengths[0];
  auto &c = zdc->dash;
  if (c.style == zdc->userStyle && c.x == points[0].x && c.y == points[0].y && c.index >= 0 && c.index < dashes &&
      c.remaining >= 0) {
    j = c.index;
    d = c.remaining;
  }
  bool down = j % 2 == 0;
  bool solid = false;
  int ok = 1;
  int boundaries = 0;
  auto flush = [&] {
    if (used >= 2 && !CallOP<&ZRO_TABLE::polyline>(zdc, zdc->odc, out, used)) ok = 0;
    used = 0;
  };
  if (down) out[used++] = points[0];
  for (int i = 1; i < count; ++i) {
    const POINT a = points[i - 1], b = points[i];
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double length = sqrt(dx * dx + dy * dy);
    while (!solid && d < length) {
      const POINT at{static_cast<LONG>(a.x + trunc(dx * d / length)), static_cast<LONG>(a.y + trunc(dy * d / length))};
      if (++boundaries > kMaxDashBoundaries) {
        IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
        if (!down) out[used++] = at;
        solid = true;
        break;
      }
      out[used++] = at;
      if (down) flush();
      down = !down;
      j = (j + 1) % dashes;
      d += lengths[j];
    }
    if (down || solid) out[used++] = b;
    if (!solid) d -= length;
  }
  if (down || solid) flush();
  c.x = points[count - 1].x;
  c.y = points[count - 1].y;
  c.remaining = d;
  c.index = j;
  c.style = solid ? 0 : zdc->userStyle;
  return ok;
}

int DrawLineEnd(Zdc *zdc, POINT from, POINT to, int shape) {
  if (shape <= 0 || shape > 4) return 1;
  const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
  const double h = hypot(dx, dy);
  if (h == 0) return 1;
  const double c = dx / h, s = -dy / h;
  const double size = zdc->lineEndSize;
  int ok = 1;
  for (const signed char *code = kLineEnds[shape]; *code != 0;) {
    const int command = code[0], n = static_cast<unsigned char>(code[1]);
    POINT shapePoints[kMaxLineEndPoints + 1];
    const int kept = std::min(n, kMaxLineEndPoints - 1);
    for (int i = 0; i < kept; ++i) {
      const double X = code[2 + 2 * i] * size, Y = code[3 + 2 * i] * size;
      shapePoints[i] =
          POINT{ClampLong(to.x + trunc(c * X - s * Y), to.x), ClampLong(to.y - trunc(s * X + c * Y), to.y)};
    }
    code += 2 + 2 * n;
    if (command == 1) {
      if (!CallOP<&ZRO_TABLE::polyline>(zdc, zdc->odc, shapePoints, kept)) ok = 0;
    } else if (command == 2) {
      shapePoints[kept] = shapePoints[0];
      const int fillStyle = CallOP<&ZRO_TABLE::getBrushStyle>(zdc, zdc->odc);
      const COLORREF fillColor = CallOP<&ZRO_TABLE::getBrushColor>(zdc, zdc->odc);
      CallOP<&ZRO_TABLE::setBrushStyle>(zdc, zdc->odc, ZROFS_SOLID);
      CallOP<&ZRO_TABLE::setBrushColor>(zdc, zdc->odc, CallOP<&ZRO_TABLE::getPenColor>(zdc, zdc->odc));
      if (!CallOP<&ZRO_TABLE::polygon>(zdc, zdc->odc, shapePoints, kept + 1)) ok = 0;
      CallOP<&ZRO_TABLE::setBrushColor>(zdc, zdc->odc, fillColor);
      CallOP<&ZRO_TABLE::setBrushStyle>(zdc, zdc->odc, fillStyle);
    } else {
      IMA_INTERNAL();
    }
  }
  return ok;
}

int PolylineDev(Zdc *zdc, const POINT *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  if (count > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  const LineStyleDef *style = DashesInSoftware(zdc) ? UserStyleOf(zdc) : nullptr;
  double lengths[IMA_MAXDASHES];
  double period = 0;
  if (style) {
    for (DWORD i = 0; i < style->count; ++i) {
      lengths[i] = static_cast<double>(zdc->lineStyleScale) * style->lengths[i];
      period += lengths[i];
    }
  }
  // A pattern shorter than a logical unit is drawn as the solid line it looks like.
  if (style && period >= 1) {
    if (!DashPolyline(zdc, points, count, lengths, static_cast<int>(style->count))) return 0;
  } else if (!CallOP<&ZRO_TABLE::polyline>(zdc, zdc->odc, points, count)) {
    return 0;
  }
  if (count >= 2) {
    if (zdc->startLineEnd != 0 && !DrawLineEnd(zdc, points[1], points[0], zdc->startLineEnd)) return 0;
    if (zdc->endLineEnd != 0 && !DrawLineEnd(zdc, points[count - 2], points[count - 1], zdc->endLineEnd)) return 0;
  }
  return 1;
}

int PolylineWorld(Zdc *zdc, const float *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  if (count > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  if (zdc->clip == nullptr) return DrawWorldPolyline(zdc, points, count);
  // The visible runs, each drawn as a polyline of its own.
  zdc->pointCount = 0;
  int ok = 1;
  auto flush = [&] {
    if (zdc->pointCount >= 2 && !DrawWorldPolyline(zdc, ZdcFloatPoints(zdc), zdc->pointCount)) ok = 0;
    zdc->pointCount = 0;
  };
  for (int i = 0; i + 1 < count && ok; ++i) {
    float p[2] = {points[2 * i], points[2 * i + 1]}, q[2] = {points[2 * i + 2], points[2 * i + 3]};
    if (!ClipSegment(p, q, zdc->clipRect)) {
      flush();
      continue;
    }
    const bool moved = p[0] != points[2 * i] || p[1] != points[2 * i + 1];
    if (moved) flush();
    if (ok && zdc->pointCount == 0 && !AddZDCFloatPoint(zdc, p[0], p[1])) ok = 0;
    if (ok && !AddZDCFloatPoint(zdc, q[0], q[1])) ok = 0;
  }
  if (ok) flush();
  zdc->pointCount = 0;
  return ok;
}

}  // namespace ima

using namespace ima;

namespace {

// One Bezier segment as its own polyline of 17 points.
int BezierSegment(Zdc *zdc, const POINT control[4]) {
  POINT flat[kBezierPoints + 1];
  flat[0] = control[0];
  POINT *cursor = flat + 1;
  SplitBezier(control, kBezierDepth, &cursor);
  return PolylineDev(zdc, flat, kBezierPoints + 1);
}

int BezierPathDev(Zdc *zdc, const POINT *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  int ok = 1;
  for (int i = 0; i + 3 < count; i += 3)
    if (!BezierSegment(zdc, points + i)) ok = 0;
  return ok;
}

}  // namespace

extern "C" {

int WINAPI ImaPolylineDev(IMA_ZDC handle, const POINT *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? PolylineDev(zdc, points, count) : 0;
}

int WINAPI ImaPolyline(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? PolylineWorld(zdc, points, count) : 0;
}

int WINAPI ImaPolyline3D(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? DrawTransformed(zdc, points, count, 6, PolylineDev) : 0;
}

int WINAPI ImaBezierDev(IMA_ZDC handle, const POINT *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? BezierPathDev(zdc, points, count) : 0;
}

int WINAPI ImaBezier(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? DrawTransformed(zdc, points, count, 5, BezierPathDev) : 0;
}

IMA_FORWARD_SET(ImaSetLineColor, setPenColor, COLORREF)
IMA_FORWARD_GET(ImaGetLineColor, getPenColor, COLORREF)
IMA_FORWARD_SET(ImaSetLineBkColor, setPenBkColor, COLORREF)
IMA_FORWARD_GET(ImaGetLineBkColor, getPenBkColor, COLORREF)
IMA_FORWARD_SET(ImaSetLineBkMode, setPenBkMode, int)
IMA_FORWARD_GET(ImaGetLineBkMode, getPenBkMode, int)
IMA_FORWARD_SET(ImaSetLineWidth, setPenWidth, int)
IMA_FORWARD_GET(ImaGetLineWidth, getPenWidth, int)

int WINAPI ImaSetLineStyle(IMA_ZDC handle, int style) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? SetLineStyle(zdc, style) : 0;
}

int WINAPI ImaGetLineStyle(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? GetLineStyle(zdc) : 0;
}

int WINAPI ImaDefineLineStyle(const float *lengths, int count) {
  return DefineLineStyle(CurrentInstance(), lengths, count, kLineStyleCap);
}

int WINAPI ImaSetLineStyleScale(IMA_ZDC handle, float scale) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (!(scale > 0) || !isfinite(scale)) {
    IMA_INTERNAL();
    return 0;
  }
  zdc->lineStyleScale = scale;
  return 1;
}

float WINAPI ImaGetLineStyleScale(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? zdc->lineStyleScale : 1.0f;
}

int WINAPI ImaGetLineStyleDef(LineStyleDef *definition, int id) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  const int index = id - kLineStyleBase;
  if (definition && index >= 0 && index < instance->lineStyleCount) *definition = instance->lineStyles[index];
  return instance->lineStyleCount;
}

int WINAPI ImaSetLineEnd(IMA_ZDC handle, int which, int shape) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if ((which != 0 && which != 1) || shape < 0 || shape > 4) {
    IMA_INTERNAL();
    return 0;
  }
  (which == 0 ? zdc->startLineEnd : zdc->endLineEnd) = shape;
  return 1;
}

int WINAPI ImaGetLineEnd(IMA_ZDC handle, int which) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (which != 0 && which != 1) {
    IMA_INTERNAL();
    return 0;
  }
  return which == 0 ? zdc->startLineEnd : zdc->endLineEnd;
}

int WINAPI ImaSetLineEndSize(IMA_ZDC handle, float size) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  zdc->lineEndSize = size;
  return 1;
}

float WINAPI ImaGetLineEndSize(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? zdc->lineEndSize : 1.0f;
}

}  // extern "C"
