// Bitmaps stretched into a world rectangle by the processor: cut in
// proportion by the clip rectangle, or, under a rotating or shearing
// transform, drawn upright into a rectangle of the transformed size.

#include <math.h>

#include "draw.h"
#include "imaging.h"

namespace ima {
namespace {

LONG Clamp(long long v) {
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFFLL - 1 ? -0x7FFFFFFF - 1 : static_cast<LONG>(v);
}

// trunc(v + 0.5) within the 32-bit range.
LONG Round(double v) {
  v += 0.5;
  return v >= 2147483647.0 ? 0x7FFFFFFF : v <= -2147483648.0 ? -0x7FFFFFFF - 1 : static_cast<LONG>(v);
}

// The upright rectangle whose sides are the transformed lengths of the
// rectangle's sides, centred on the transformed centre, in 64 bits.
RECT Upright(const Zdc *zdc, const float r[4]) {
  const float corners[8] = {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]};
  POINT q[4];
  ImaMatrixTransform(zdc->matrix, corners, q, 4, 5);
  auto distance = [](POINT a, POINT b) {
    return hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
  };
  const long long w = Round(distance(q[0], q[1])), h = Round(distance(q[1], q[2]));
  const long long cx = (static_cast<long long>(q[0].x) + q[2].x) / 2;
  const long long cy = (static_cast<long long>(q[0].y) + q[2].y) / 2;
  const long long left = cx - w / 2, top = cy - h / 2;
  return RECT{Clamp(left), Clamp(top), Clamp(left + w), Clamp(top + h)};
}

// Cuts the source rectangle of `cut` to the part of `r` inside the clip
// rectangle, and `r` with it; false when nothing of it is inside.
bool CutToClip(const Zdc *zdc, float r[4], BitmapDescriptor *cut) {
  const float *clip = zdc->clipRect;  // left, top, right, bottom
  // An empty clip rectangle lets nothing through.
  if (clip[2] < clip[0] || clip[1] < clip[3]) return false;
  float c[4] = {r[0], r[1], r[2], r[3]};
  if (!IntersectRect(c, clip)) return false;
  const double sx = cut->sourceWidth / fabs(static_cast<double>(r[2]) - r[0]);
  const double sy = cut->sourceHeight / fabs(static_cast<double>(r[3]) - r[1]);
  // The source's y offset counts from the rectangle's y1 side: the bitmap's
  // rows run bottom-up.
  cut->sourceX = Clamp(static_cast<long long>(cut->sourceX) + Round(fabs(static_cast<double>(c[0]) - r[0]) * sx));
  cut->sourceY = Clamp(static_cast<long long>(cut->sourceY) + Round(fabs(static_cast<double>(c[3]) - r[3]) * sy));
  cut->sourceWidth = Round(fabs(static_cast<double>(c[2]) - c[0]) * sx);
  cut->sourceHeight = Round(fabs(static_cast<double>(c[3]) - c[1]) * sy);
  for (int k = 0; k < 4; ++k) r[k] = c[k];
  return true;
}

}  // namespace
}  // namespace ima

using namespace ima;

extern "C" {

int WINAPI ImaDrawBitmap(IMA_ZDC handle, const float rectangle[4], const BitmapDescriptor *bitmap) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (rectangle == nullptr || bitmap == nullptr || bitmap->size != sizeof(BitmapDescriptor)) {
    IMA_INTERNAL();
    return 0;
  }
  if (zdc->table.stretchDIB == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALWARN, kMsgNullSlot);
    return 0;
  }
  float r[4] = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
  // A rectangle without area covers nothing.
  if (r[0] == r[2] || r[1] == r[3]) return 1;
  if (IsRotatedTransform(zdc->matrix)) {
    const RECT upright = Upright(zdc, r);
    return zdc->table.stretchDIB(zdc->odc, &upright, bitmap);
  }
  BitmapDescriptor cut = *bitmap;
  if (zdc->clip && !CutToClip(zdc, r, &cut)) return 1;
  POINT corners[2];
  ImaMatrixTransform(zdc->matrix, r, corners, 2, 5);
  // Top above bottom; the x order stays, so a processor may mirror.
  RECT logical{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  if (logical.top > logical.bottom) {
    const LONG y = logical.top;
    logical.top = logical.bottom;
    logical.bottom = y;
  }
  return zdc->table.stretchDIB(zdc->odc, &logical, &cut);
}

}  // extern "C"
