// The drawing core that lines, shapes, markers, text and bitmaps share:
// the clip rectangle and its edge chain, the polygon and segment clippers,
// the world-to-logical drawing of polylines and polygons, Bezier
// subdivision and the Bezier constructions of ellipses, rounded
// rectangles and pies.
//
// World points are f32 pairs (x, y); logical points are POINTs. A box is
// f32[4] {x0, y0, x1, y1} with its corners in any order. A clip rectangle
// is f32[4] {left, top, right, bottom} with y upward: a point is inside
// when left <= x <= right and bottom <= y <= top.
#pragma once

#include <stdint.h>

#include "imaging.h"

namespace ima {

// Point limits of one primitive.
constexpr int kMaxPoints2D = 536870910;
constexpr int kMaxPoints3D = 357913940;
// Points on the stack before a primitive takes a block of the memory module.
constexpr int kStackPoints = 100;
// Segments of one cubic at the flattening depth of every Bezier path.
constexpr int kBezierDepth = 4;
constexpr int kBezierPoints = 16;

// ---- Clipping ------------------------------------------------------------------------------------
// One edge of a clip chain; a block of the memory module, linked by its
// first field so that CopyClipChain copies it whole.
struct ClipEdge {
  ClipNode link;
  int started;
  float firstX, firstY;
  float previousX, previousY;
  int firstInside;
  int previousInside;
  float x0, y0;
  float x1, y1;
  float dx, dy;  // the direction of the edge's line
  int kind;      // 0 to 4: how the inside test is made
};

// Whether a clip rectangle has an inside at all.
inline bool ClipRectEmpty(const float rect[4]) { return rect[2] < rect[0] || rect[1] < rect[3]; }
// The chain of four edges (bottom, left, top, right) of a rectangle; false
// after a report (10801) with nothing allocated.
bool BuildClipChain(const float rect[4], ClipNode **chain);
// Appends the clip of a polygon of world points to the point list, as f32
// pairs, each output ring closed by repeating its first point. 1, or 0
// after a report; the chain's edges are left unstarted either way.
int ClipPolygon(Zdc *zdc, const float *points, int count);
// Moves p and q onto the part of the segment inside `rect`: 1 when some
// part is visible, 0 when none is.
int ClipSegment(float p[2], float q[2], const float rect[4]);
// The intersection of two boxes into `a`, which keeps its orientation: 1,
// or 0 with `a` unchanged when they share no area (touching is not
// overlapping, nor is a box of zero width or height).
int IntersectRect(float a[4], const float b[4]);

// The point list holds f32 pairs while it collects clipped points.
int AddZDCFloatPoint(Zdc *zdc, float x, float y);
inline const float *ZdcFloatPoints(const Zdc *zdc) { return reinterpret_cast<const float *>(zdc->points); }

// ---- Logical-coordinate drawing ------------------------------------------------------------------
// The slots 32, 35 and 94 on a checked device context: dashing, line ends
// and user-styled outlines included.
int PolylineDev(Zdc *zdc, const POINT *points, int count);
int PolygonDev(Zdc *zdc, const POINT *points, int count);
int PolyPolygonDev(Zdc *zdc, const POINT *points, const INT *counts, int rings);
// A closed path of 3k + 1 control points, flattened and filled (slot 44).
int FillBezierDev(Zdc *zdc, const POINT *points, int count);

// ---- World drawing, clipped when the clip rectangle is on ----------------------------------------------
// The slots 33 and 36 on a checked device context: a polyline drawn as its
// visible runs, a polygon as its clipped ring (nothing when none is left).
int PolylineWorld(Zdc *zdc, const float *points, int count);
int PolygonWorld(Zdc *zdc, const float *points, int count);

// ---- World drawing without clipping ----------------------------------------------------------------
class PointRoom;
using LogicalDraw = int (*)(Zdc *zdc, const POINT *points, int count);
// Checks the count against the limit of the mode (5: pairs, 6: triples),
// transforms the points into a buffer and hands them to `draw`.
int DrawTransformed(Zdc *zdc, const float *points, int count, int mode, LogicalDraw draw);
// The same for the rings of a poly-polygon, drawn through PolyPolygonDev.
int DrawTransformedRings(Zdc *zdc, const float *points, const INT *counts, int rings, int mode);
// Transform (mode 5) and draw through the logical-coordinate operations.
int DrawWorldPolyline(Zdc *zdc, const float *points, int count);
int DrawWorldPolygon(Zdc *zdc, const float *points, int count);
int DrawWorldPolyPolygon(Zdc *zdc, const float *points, const INT *counts, int rings);
// The same two with the logical points in room the caller keeps from one
// drawing to the next, as a text's glyphs are drawn.
int DrawWorldPolygon(Zdc *zdc, const float *points, int count, PointRoom &room);
int DrawWorldPolyPolygon(Zdc *zdc, const float *points, const INT *counts, int rings, PointRoom &room);

// ---- Bezier paths --------------------------------------------------------------------------------
// Integer de Casteljau subdivision of one cubic: 2^depth points, the end
// points of its pieces, written at *cursor, which moves past them.
void SplitBezier(const POINT control[4], int depth, POINT **cursor);
// The Bezier constructions, drawn as polygons through PolygonDev.
int BezierEllipse(Zdc *zdc, const float box[4]);
int BezierRoundRect(Zdc *zdc, const float box[4], float rx, float ry);
int BezierPie(Zdc *zdc, const float box[4], const float start[2], const float end[2]);
// Whether the transform keeps a processor from drawing an ellipse, rounded
// rectangle or pie itself: a rotation, a shear or a perspective part.
bool TransformBendsShapes(const float m[16]);
// Whether the transform mirrors (its 2D determinant is negative).
bool TransformMirrors(const float m[16]);

// ---- Lines --------------------------------------------------------------------------------------
// The user style in force, or null for a built-in one.
const LineStyleDef *UserStyleOf(const Zdc *zdc);
// Defines or finds a user style of `instance` in a table of at most `cap` entries.
int DefineLineStyle(ImaInstance *instance, const float *lengths, int count, int cap);
int SetLineStyle(Zdc *zdc, int style);
int GetLineStyle(Zdc *zdc);
// Dashes a polyline of logical points with the lengths (already scaled),
// drawing each dash through the processor; keeps the continuation.
int DashPolyline(Zdc *zdc, const POINT *points, int count, const double *lengths, int dashes);
// Draws line-end shape 1 to 4 at `to`, pointing from `from` (0 does nothing).
int DrawLineEnd(Zdc *zdc, POINT from, POINT to, int shape);

// A slot that hands one value to its processor slot, and one that asks for one.
#define IMA_FORWARD_SET(name, slot, type)                                   \
  int WINAPI name(IMA_ZDC handle, type value) {                             \
    ::ima::Zdc *zdc = ::ima::CheckZdc(handle, __LINE__);                    \
    return zdc ? ::ima::CallOP<&ZRO_TABLE::slot>(zdc, zdc->odc, value) : 0; \
  }
#define IMA_FORWARD_GET(name, slot, type)                                 \
  type WINAPI name(IMA_ZDC handle) {                                      \
    ::ima::Zdc *zdc = ::ima::CheckZdc(handle, __LINE__);                  \
    return zdc ? ::ima::CallOP<&ZRO_TABLE::slot>(zdc, zdc->odc) : type{}; \
  }

// ---- Buffers --------------------------------------------------------------------------------------
// Room for `count` items: the stack array when it is large enough, else a
// block of the memory module (null after a report, 10802).
template <typename T, int N>
class PointBuffer {
 public:
  explicit PointBuffer(int64_t count);
  ~PointBuffer();
  PointBuffer(const PointBuffer &) = delete;
  PointBuffer &operator=(const PointBuffer &) = delete;
  T *data() { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T stack_[N];
  T *data_;
};

void *AllocPointBlock(int64_t bytes);  // null after a report (10802)
void FreePointBlock(void *block);

// Room for logical points kept across drawings: the stack array of a
// PointBuffer for as many, else a block of the memory module kept until
// a drawing needs more (null after a report, 10802).
class PointRoom {
 public:
  PointRoom() = default;
  ~PointRoom();
  PointRoom(const PointRoom &) = delete;
  PointRoom &operator=(const PointRoom &) = delete;
  POINT *Take(int64_t count);

 private:
  POINT stack_[kStackPoints];
  POINT *block_ = nullptr;
  int64_t capacity_ = 0;
};

template <typename T, int N>
PointBuffer<T, N>::PointBuffer(int64_t count) {
  data_ = count <= N ? stack_ : static_cast<T *>(AllocPointBlock(count * static_cast<int64_t>(sizeof(T))));
}

template <typename T, int N>
PointBuffer<T, N>::~PointBuffer() {
  if (data_ && data_ != stack_) FreePointBlock(data_);
}

// Refuses what no primitive can take: a negative count, or points missing
// for a positive one (10803).
bool PointsUsable(const void *points, int count);
// The same for the rings of a poly-polygon, whose counts are added in 64
// bits into *total; a total above `limit` is refused with 10804.
bool RingsUsable(const void *points, const INT *counts, int rings, int limit, int64_t *total);

}  // namespace ima
