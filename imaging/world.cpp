// World points to logical ones: the unclipped world polylines, polygons and
// poly-polygons that markers, glyph outlines and the clipped primitives
// draw through, and the checks and buffers every primitive shares.

#include "draw.h"
#include "zrmem/zrmem.h"

namespace ima {

void *AllocPointBlock(int64_t bytes) {
  void *block = bytes > 0 && bytes <= 0xFFFFFFF0 ? MemAlloc(static_cast<DWORD>(bytes)) : nullptr;
  if (block == nullptr) IMA_REPORT(ZRMSG_INTERNALERROR, kMsgGlobalMemory);
  return block;
}

void FreePointBlock(void *block) { MemFree(block); }

PointRoom::~PointRoom() {
  if (block_) FreePointBlock(block_);
}

POINT *PointRoom::Take(int64_t count) {
  if (count <= kStackPoints) return stack_;
  if (count <= capacity_) return block_;
  if (block_) FreePointBlock(block_);
  capacity_ = 0;
  block_ = static_cast<POINT *>(AllocPointBlock(count * static_cast<int64_t>(sizeof(POINT))));
  if (block_) capacity_ = count;
  return block_;
}

bool PointsUsable(const void *points, int count) {
  if (count < 0 || (count > 0 && points == nullptr)) {
    IMA_INTERNAL();
    return false;
  }
  return true;
}

namespace {

int TransformedInto(Zdc *zdc, const float *points, int count, int mode, LogicalDraw draw, PointRoom &room) {
  if (!PointsUsable(points, count)) return 0;
  if (count > (mode == 6 ? kMaxPoints3D : kMaxPoints2D)) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  POINT *logical = room.Take(count);
  if (logical == nullptr) return 0;
  ImaMatrixTransform(zdc->matrix, points, logical, count, mode);
  return draw(zdc, logical, count);
}

int RingsInto(Zdc *zdc, const float *points, const INT *counts, int rings, int mode, PointRoom &room) {
  int64_t total = 0;
  if (!RingsUsable(points, counts, rings, mode == 6 ? kMaxPoints3D : kMaxPoints2D, &total)) return 0;
  POINT *logical = room.Take(total);
  if (logical == nullptr) return 0;
  ImaMatrixTransform(zdc->matrix, points, logical, static_cast<int>(total), mode);
  return PolyPolygonDev(zdc, logical, counts, rings);
}

}  // namespace

int DrawTransformed(Zdc *zdc, const float *points, int count, int mode, LogicalDraw draw) {
  PointRoom room;
  return TransformedInto(zdc, points, count, mode, draw, room);
}

int DrawWorldPolyline(Zdc *zdc, const float *points, int count) {
  return DrawTransformed(zdc, points, count, 5, PolylineDev);
}

int DrawWorldPolygon(Zdc *zdc, const float *points, int count) {
  return DrawTransformed(zdc, points, count, 5, PolygonDev);
}

int DrawWorldPolygon(Zdc *zdc, const float *points, int count, PointRoom &room) {
  return TransformedInto(zdc, points, count, 5, PolygonDev, room);
}

int DrawTransformedRings(Zdc *zdc, const float *points, const INT *counts, int rings, int mode) {
  PointRoom room;
  return RingsInto(zdc, points, counts, rings, mode, room);
}

int DrawWorldPolyPolygon(Zdc *zdc, const float *points, const INT *counts, int rings) {
  return DrawTransformedRings(zdc, points, counts, rings, 5);
}

int DrawWorldPolyPolygon(Zdc *zdc, const float *points, const INT *counts, int rings, PointRoom &room) {
  return RingsInto(zdc, points, counts, rings, 5, room);
}

bool RingsUsable(const void *points, const INT *counts, int rings, int limit, int64_t *total) {
  *total = 0;
  if (rings < 0 || (rings > 0 && counts == nullptr)) {
    IMA_INTERNAL();
    return false;
  }
  for (int i = 0; i < rings; ++i) {
    if (counts[i] < 0) {
      IMA_INTERNAL();
      return false;
    }
    *total += counts[i];
  }
  if (*total > limit) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return false;
  }
  if (*total > 0 && points == nullptr) {
    IMA_INTERNAL();
    return false;
  }
  return true;
}

}  // namespace ima
