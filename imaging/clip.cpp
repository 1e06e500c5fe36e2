// The clip rectangle (slots 127, 128) and its chain of edges, the
// re-entrant polygon clipper that writes into the point list, the segment
// clipper and the rectangle intersection.
//
// The polygon clipper feeds each point through the four edges in turn:
// an edge passes on the points on its inside and the crossings of its
// line, and the last edge appends them to the point list. Concave input
// comes out as one ring with zero-width bridges along the rectangle,
// whose area is that of the true intersection.

#include <math.h>
#include <string.h>

#include <algorithm>

#include "draw.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

// An edge from (x0, y0) to (x1, y1) with the inside test `kind`. A
// rectangle's edges take the tests of their sides: an inverted rectangle
// is empty before its edges are asked, and a side of zero length (a
// rectangle of zero width or height) or an infinite one keeps its test and
// its axis-parallel line.
void SetUpEdge(ClipEdge *edge, float x0, float y0, float x1, float y1, int kind) {
  static const float kDirections[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  edge->x0 = x0, edge->y0 = y0, edge->x1 = x1, edge->y1 = y1;
  edge->kind = kind;
  edge->dx = x1 - x0;
  edge->dy = y1 - y0;
  if (kind < 4 && !(edge->dx != 0 || edge->dy != 0)) {
    edge->dx = kDirections[kind][0];
    edge->dy = kDirections[kind][1];
  } else if (kind < 4 && (edge->dx != edge->dx || edge->dy != edge->dy)) {
    edge->dx = kDirections[kind][0] * INFINITY;
    edge->dy = kDirections[kind][1] * INFINITY;
  }
}

bool Inside(const ClipEdge *e, float x, float y) {
  switch (e->kind) {
    case 0:
      return x >= e->x0;
    case 1:
      return x <= e->x0;
    case 2:
      return y <= e->y0;
    case 3:
      return y >= e->y0;
    default:
      return (static_cast<double>(y) - e->y0) * e->dx - (static_cast<double>(x) - e->x0) * e->dy >= 0;
  }
}

ClipEdge *Next(const ClipEdge *edge) { return reinterpret_cast<ClipEdge *>(edge->link.next); }

int Feed(Zdc *zdc, ClipEdge *edge, float x, float y);

// The crossing of the segment from the edge's previous point to (x, y)
// with the edge's line, fed to the next edge. On an axis-parallel line
// the fixed coordinate is the line's and the other is interpolated along
// the segment.
int FeedCrossing(Zdc *zdc, ClipEdge *e, float x, float y) {
  const double x1 = e->previousX, y1 = e->previousY;
  const double sx = x - x1, sy = y - y1;
  double cx, cy;
  if (e->kind == 0 || e->kind == 1) {
    cx = e->x0;
    cy = y1 + (cx - x1) * sy / sx;
  } else if (e->kind == 2 || e->kind == 3) {
    cy = e->y0;
    cx = x1 + (cy - y1) * sx / sy;
  } else {
    const double denominator = sy * e->dx - e->dy * sx;
    if (denominator == 0) {
      IMA_INTERNAL();
      return 0;
    }
    const double t = ((e->y0 - y1) * sx - (e->x0 - x1) * sy) / denominator;
    cx = e->x0 + t * e->dx;
    cy = e->y0 + t * e->dy;
  }
  return Feed(zdc, Next(e), static_cast<float>(cx), static_cast<float>(cy));
}

// Feeds a point to `edge`, or appends it to the point list past the last edge.
int Feed(Zdc *zdc, ClipEdge *edge, float x, float y) {
  if (edge == nullptr) return AddZDCFloatPoint(zdc, x, y);
  const int inside = Inside(edge, x, y) ? 1 : 0;
  if (!edge->started) {
    edge->firstX = x, edge->firstY = y;
    edge->firstInside = inside;
    edge->started = 1;
  } else if (inside != edge->previousInside) {
    if (!FeedCrossing(zdc, edge, x, y)) return 0;
  }
  if (inside && !Feed(zdc, Next(edge), x, y)) return 0;
  edge->previousX = x, edge->previousY = y;
  edge->previousInside = inside;
  return 1;
}

int Close(Zdc *zdc, ClipEdge *edge) {
  if (edge == nullptr || !edge->started) return 1;
  if (edge->firstInside != edge->previousInside && !FeedCrossing(zdc, edge, edge->firstX, edge->firstY)) return 0;
  edge->started = 0;
  return Close(zdc, Next(edge));
}

void ResetChain(ClipNode *chain) {
  for (ClipNode *node = chain; node; node = node->next) reinterpret_cast<ClipEdge *>(node)->started = 0;
}

unsigned OutCode(const float p[2], const float r[4]) {
  unsigned code = 0;
  if (p[0] < r[0]) code |= 1;
  if (p[0] > r[2]) code |= 2;
  if (p[1] < r[3]) code |= 4;
  if (p[1] > r[1]) code |= 8;
  return code;
}

// Moves p onto the boundary of the lowest bit of its code, along the line
// through q. A coordinate that comes out as NaN (both of p's were
// infinite) is put on the side that p lies towards.
void MoveOntoBoundary(float p[2], const float q[2], unsigned code, const float r[4]) {
  const double px = p[0], py = p[1], qx = q[0], qy = q[1];
  if (code & 3) {
    const double boundary = (code & 1) ? r[0] : r[2];
    double y = qy + (py - qy) / (px - qx) * (boundary - qx);
    if (y != y) y = py > qy ? r[1] : r[3];
    p[0] = static_cast<float>(boundary);
    p[1] = static_cast<float>(y);
  } else {
    const double boundary = (code & 4) ? r[3] : r[1];
    double x = qx + (px - qx) * (boundary - qy) / (py - qy);
    if (x != x) x = px > qx ? r[2] : r[0];
    p[0] = static_cast<float>(x);
    p[1] = static_cast<float>(boundary);
  }
}

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

}  // namespace

bool BuildClipChain(const float rect[4], ClipNode **chain) {
  const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
  // Bottom, left, top and right: inside when y >= b, x >= l, y <= t, x <= r.
  const float sides[4][4] = {{l, b, r, b}, {l, t, l, b}, {r, t, l, t}, {r, b, r, t}};
  const int sideKinds[4] = {3, 0, 2, 1};
  ClipNode *first = nullptr, **tail = &first;
  for (int i = 0; i < 4; ++i) {
    auto *edge = static_cast<ClipEdge *>(MemAlloc(sizeof(ClipEdge)));
    if (edge == nullptr) {
      IMA_REPORT(ZRMSG_INTERNALERROR, kMsgLocalMemory);
      FreeClipChain(first);
      return false;
    }
    memset(edge, 0, sizeof *edge);
    SetUpEdge(edge, sides[i][0], sides[i][1], sides[i][2], sides[i][3], sideKinds[i]);
    *tail = &edge->link;
    tail = &edge->link.next;
  }
  *chain = first;
  return true;
}

int AddZDCFloatPoint(Zdc *zdc, float x, float y) {
  int32_t a, b;
  memcpy(&a, &x, sizeof a);
  memcpy(&b, &y, sizeof b);
  return AddZDCPoint(zdc, a, b);
}

int ClipPolygon(Zdc *zdc, const float *points, int count) {
  if (zdc->clip == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  if (!PointsUsable(points, count)) return 0;
  // An empty rectangle keeps nothing; its edges alone would keep a quadrant
  // when both its pairs are inverted.
  if (ClipRectEmpty(zdc->clipRect)) return 1;
  if (count > 1 && points[0] == points[2 * count - 2] && points[1] == points[2 * count - 1]) --count;
  const int before = zdc->pointCount;
  auto *first = reinterpret_cast<ClipEdge *>(zdc->clip);
  int ok = 1;
  for (int i = 0; i < count && ok; ++i) ok = Feed(zdc, first, points[2 * i], points[2 * i + 1]);
  if (ok) ok = Close(zdc, first);
  ResetChain(zdc->clip);
  if (ok && zdc->pointCount > before) {
    const ZdcPoint start = zdc->points[before];
    ok = AddZDCPoint(zdc, start.a, start.b);
  }
  return ok;
}

int ClipSegment(float p[2], float q[2], const float rect[4]) {
  if (p[0] != p[0] || p[1] != p[1] || q[0] != q[0] || q[1] != q[1]) return 0;
  if (ClipRectEmpty(rect)) return 0;
  // Each move puts a point on one boundary; a point needs at most two.
  // Past that it lies within rounding of a corner.
  for (int pass = 0; pass < 8; ++pass) {
    const unsigned cp = OutCode(p, rect), cq = OutCode(q, rect);
    if ((cp | cq) == 0) return 1;
    if (cp & cq) return 0;
    if (cp)
      MoveOntoBoundary(p, q, cp & (~cp + 1), rect);
    else
      MoveOntoBoundary(q, p, cq & (~cq + 1), rect);
  }
  if (OutCode(p, rect) & OutCode(q, rect)) return 0;
  p[0] = Clamp(p[0], rect[0], rect[2]), p[1] = Clamp(p[1], rect[3], rect[1]);
  q[0] = Clamp(q[0], rect[0], rect[2]), q[1] = Clamp(q[1], rect[3], rect[1]);
  return 1;
}

int IntersectRect(float a[4], const float b[4]) {
  const float ax0 = std::min(a[0], a[2]), ax1 = std::max(a[0], a[2]);
  const float ay0 = std::min(a[1], a[3]), ay1 = std::max(a[1], a[3]);
  const float bx0 = std::min(b[0], b[2]), bx1 = std::max(b[0], b[2]);
  const float by0 = std::min(b[1], b[3]), by1 = std::max(b[1], b[3]);
  if (bx1 <= ax0 || ax1 <= bx0 || by1 <= ay0 || by0 >= ay1) return 0;
  const float x0 = std::max(ax0, bx0), x1 = std::min(ax1, bx1);
  const float y0 = std::max(ay0, by0), y1 = std::min(ay1, by1);
  // A box of no width or height meets nothing, inside the other or not.
  if (!(x0 < x1) || !(y0 < y1)) return 0;
  if (a[0] <= a[2])
    a[0] = x0, a[2] = x1;
  else
    a[0] = x1, a[2] = x0;
  if (a[1] > a[3])
    a[1] = y1, a[3] = y0;
  else
    a[1] = y0, a[3] = y1;
  return 1;
}

}  // namespace ima

using namespace ima;

extern "C" {

int WINAPI ImaSetClipRect(IMA_ZDC handle, const float rect[4]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr) return 0;
  if (rect == nullptr) {
    FreeClipChain(zdc->clip);
    zdc->clip = nullptr;
    return 1;
  }
  // A side that is not a number would be inside for the segment clipper
  // and outside for the polygon clipper.
  for (int i = 0; i < 4; ++i)
    if (rect[i] != rect[i]) {
      IMA_INTERNAL();
      return 0;
    }
  ClipNode *chain = nullptr;
  if (!BuildClipChain(rect, &chain)) return 0;
  FreeClipChain(zdc->clip);
  zdc->clip = chain;
  memcpy(zdc->clipRect, rect, sizeof zdc->clipRect);
  return 1;
}

int WINAPI ImaGetClipRect(IMA_ZDC handle, float rect[4]) {
  Zdc *zdc = CheckZdc(handle, __LINE__);
  if (zdc == nullptr || zdc->clip == nullptr) return 0;
  if (rect == nullptr) {
    IMA_INTERNAL();
    return 0;
  }
  memcpy(rect, zdc->clipRect, sizeof zdc->clipRect);
  return 1;
}

}  // extern "C"
