// Markers: a symbol drawn centred on each of a list of world points at a
// size in world units, in the text colour: one of the built-in shapes or a
// character of the current face.
//
// A shape is drawn by the world method (in world units through the
// transform) or, where the processor can draw ellipses and pies in device
// pixels and the transform neither turns, shears nor projects, by the
// device method: the points mapped to device pixels and the shape drawn
// there at device resolution with the mapping set aside.

#include <math.h>

#include "draw.h"
#include "imaging.h"
#include "markershapes.h"
#include "text.h"

namespace ima {
namespace {

// The five attributes a marker sets, saved and put back.
class MarkerAttributes {
 public:
  explicit MarkerAttributes(Zdc *zdc) : handle_(HandleOf(zdc)) {
    lineColor_ = ImaGetLineColor(handle_);
    lineStyle_ = ImaGetLineStyle(handle_);
    lineWidth_ = ImaGetLineWidth(handle_);
    fillColor_ = ImaGetFillColor(handle_);
    fillStyle_ = ImaGetFillStyle(handle_);
    const COLORREF color = zdc->text.color;
    ImaSetLineColor(handle_, color);
    ImaSetLineStyle(handle_, ZROLS_SOLID);
    ImaSetLineWidth(handle_, 0);
    ImaSetFillColor(handle_, color);
    ImaSetFillStyle(handle_, ZROFS_SOLID);
  }
  ~MarkerAttributes() {
    ImaSetLineColor(handle_, lineColor_);
    ImaSetLineStyle(handle_, lineStyle_);
    ImaSetLineWidth(handle_, lineWidth_);
    ImaSetFillColor(handle_, fillColor_);
    ImaSetFillStyle(handle_, fillStyle_);
  }

 private:
  void *handle_;
  COLORREF lineColor_, fillColor_;
  int lineStyle_, lineWidth_, fillStyle_;
};

// An outline command draws with no fill; the fill style is put back.
template <typename Draw>
int Hollow(void *handle, Draw draw) {
  ImaSetFillStyle(handle, ZROFS_HOLLOW);
  int result = draw();
  ImaSetFillStyle(handle, ZROFS_SOLID);
  return result;
}

// Walks a shape's commands; `draw` gets (command, count, the count's
// points as shape units). A bad command is reported and skipped.
template <typename Draw>
int WalkShape(const signed char *code, Draw draw) {
  int result = 1;
  while (*code != 0) {
    const int command = code[0], count = code[1];
    const signed char *points = code + 2;
    code = points + 2 * (count > 0 ? count : 0);
    const bool known = (command == 1 || command == 2)   ? count >= 1
                       : (command == 3 || command == 4) ? count == 2
                       : (command == 5 || command == 6) ? count == 4
                                                        : false;
    if (!known) {
      IMA_INTERNAL();
      continue;
    }
    if (!draw(command, count, points)) result = 0;
  }
  return result;
}

int WorldShape(Zdc *zdc, const signed char *code, const float *points, int count) {
  const double half = zdc->markerSize * 0.5;
  const double hy = TransformMirrors(zdc->matrix) ? -half : half;
  void *handle = HandleOf(zdc);
  int result = 1;
  for (int i = 0; i < count; ++i) {
    const float px = points[2 * i], py = points[2 * i + 1];
    if (OutsideClip(zdc, px, py)) continue;
    auto draw = [&](int command, int n, const signed char *b) {
      float w[2 * (kMaxShapePoints + 1)];
      for (int k = 0; k < n; ++k) {
        w[2 * k] = static_cast<float>(px + b[2 * k] * half / 64);
        w[2 * k + 1] = static_cast<float>(py + b[2 * k + 1] * hy / 64);
      }
      switch (command) {
        case 1:
          return DrawWorldPolyline(zdc, w, n);
        case 2:
          w[2 * n] = w[0];
          w[2 * n + 1] = w[1];
          return DrawWorldPolygon(zdc, w, n + 1);
        case 3:
          return Hollow(handle, [&] { return ImaEllipse(handle, w); });
        case 4:
          return ImaEllipse(handle, w);
        case 5:
          return Hollow(handle, [&] { return ImaPie(handle, w, w + 4, w + 6); });
        default:
          return ImaPie(handle, w, w + 4, w + 6);
      }
    };
    if (!WalkShape(code, draw)) result = 0;
  }
  return result;
}

// The device method; -1 when the mapping does not allow it (the world
// method draws instead).
int DeviceShape(Zdc *zdc, const signed char *code, const float *points, int count) {
  void *handle = HandleOf(zdc);
  POINT windowOrigin{}, viewportOrigin{};
  SIZE windowExtent{}, viewportExtent{};
  if (!ImaGetWindow(handle, &windowOrigin, &windowExtent) ||
      !ImaGetViewport(handle, &viewportOrigin, &viewportExtent) || windowExtent.cx == 0 || windowExtent.cy == 0)
    return -1;
  PointBuffer<POINT, kStackPoints> device(count);
  if (!device) return 0;
  ImaMatrixTransform(zdc->matrix, points, device.data(), count, 5);
  if (!ImaLPtoDP(handle, device.data(), device.data(), count)) return 0;
  const int mode = ImaGetMapMode(handle);
  const POINT zero{0, 0};
  ImaSetMapMode(handle, MM_TEXT);
  ImaSetWindow(handle, &zero, nullptr);
  ImaSetViewport(handle, &zero, nullptr);
  const double size = 0.5 * zdc->markerSize;
  const int nx = ClampToInt(fabs(trunc(size * zdc->matrix[0] * viewportExtent.cx / windowExtent.cx)));
  const int ny = ClampToInt(fabs(trunc(size * zdc->matrix[5] * viewportExtent.cy / windowExtent.cy)));
  int result = 1;
  for (int i = 0; i < count; ++i) {
    if (OutsideClip(zdc, points[2 * i], points[2 * i + 1])) continue;
    const POINT d = device.data()[i];
    auto draw = [&](int command, int n, const signed char *b) {
      POINT q[kMaxShapePoints + 1];
      for (int k = 0; k < n; ++k) q[k] = POINT{d.x + MulDiv(b[2 * k], nx, 64), d.y + MulDiv(b[2 * k + 1], ny, 64)};
      const RECT box{q[0].x, q[0].y, q[1].x, q[1].y};
      switch (command) {
        case 1:
          return PolylineDev(zdc, q, n);
        case 2:
          q[n] = q[0];
          return PolygonDev(zdc, q, n + 1);
        case 3:
          return Hollow(handle, [&] { return CallOP<&ZRO_TABLE::ellipse>(zdc, zdc->odc, &box); });
        case 4:
          return CallOP<&ZRO_TABLE::ellipse>(zdc, zdc->odc, &box);
        case 5:
          return Hollow(handle, [&] { return CallOP<&ZRO_TABLE::pie>(zdc, zdc->odc, &box, &q[2], &q[3]); });
        default:
          return CallOP<&ZRO_TABLE::pie>(zdc, zdc->odc, &box, &q[2], &q[3]);
      }
    };
    if (!WalkShape(code, draw)) result = 0;
  }
  ImaSetMapMode(handle, mode);
  ImaSetWindow(handle, &windowOrigin, &windowExtent);
  ImaSetViewport(handle, &viewportOrigin, &viewportExtent);
  return result;
}

// A character of the current face, its black box centred on each point.
int CharacterMarkers(Zdc *zdc, const float *points, int count) {
  TextState &t = zdc->text;
  const float height = t.height;
  const int align = t.align, pathWord = t.pathWord;
  void *handle = HandleOf(zdc);
  ImaSetTextHeight(handle, zdc->markerSize);
  float c[5];
  int result = ImaGetCharMetrics(handle, zdc->markerSymbol, c);
  if (result && c[4] > 0) {
    ImaSetTextMode(handle, kPathNoDevice);
    ImaSetTextAlign(handle, 0x102);
    const float dx = -0.5f * c[0] - c[2];
    const float dy = (-0.5f * c[1] + c[3]) * (TransformMirrors(zdc->matrix) ? -1 : 1);
    const char text[2] = {static_cast<char>(zdc->markerSymbol), 0};
    for (int i = 0; i < count; ++i) {
      // Drawn whole or skipped by its centre, as the shapes are.
      if (OutsideClip(zdc, points[2 * i], points[2 * i + 1])) continue;
      const float at[2] = {points[2 * i] + dx, points[2 * i + 1] + dy};
      if (!TextOutAt(zdc, at, text, false)) result = 0;
    }
    ImaSetTextAlign(handle, static_cast<WORD>(align));
    ImaSetTextMode(handle, static_cast<WORD>(pathWord));
  }
  ImaSetTextHeight(handle, height);
  return result;
}

}  // namespace
}  // namespace ima

using namespace ima;

extern "C" {

int WINAPI ImaMarkers(IMA_ZDC handle, const float *points, int count) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || !PointsUsable(points, count)) return 0;
  if (count == 0) return 1;
  if (count > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  if (zdc->markerSymbol >= 0) return CharacterMarkers(zdc, points, count);
  const int shape = -1 - zdc->markerSymbol;
  if (shape >= kMarkerShapes) return 1;
  MarkerAttributes attributes(zdc);
  const bool world = zdc->kind == kZdcMetafile || zdc->kind == kZdcFile || IsRotatedTransform(zdc->matrix) ||
                     TransformBendsShapes(zdc->matrix) || zdc->table.ellipse == nullptr || zdc->table.pie == nullptr;
  int result = world ? -1 : DeviceShape(zdc, MarkerShape(shape), points, count);
  if (result < 0) result = WorldShape(zdc, MarkerShape(shape), points, count);
  return result;
}

int WINAPI ImaSetMarkerSymbol(IMA_ZDC handle, int symbol) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (symbol < -255 || symbol > 255) {
    IMA_INTERNAL();
    return 0;
  }
  zdc->markerSymbol = symbol;
  return 1;
}

int WINAPI ImaGetMarkerSymbol(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? zdc->markerSymbol : 0;
}

int WINAPI ImaSetMarkerSize(IMA_ZDC handle, float size) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  // A size that is not a number gives no shape by either method.
  if (isnan(size)) {
    IMA_INTERNAL();
    return 0;
  }
  zdc->markerSize = size;
  return 1;
}

float WINAPI ImaGetMarkerSize(IMA_ZDC handle) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  return zdc ? zdc->markerSize : 0;
}

}  // extern "C"
