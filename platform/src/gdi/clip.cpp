// Region objects, the clip region of a DC and painting whole regions.
//
// Clip regions are in device coordinates, as in Windows. Regions given to
// FillRgn, PaintRgn, InvertRgn and FrameRgn are moved by the DC's logical
// origin but not scaled.

#include "gdi/recorder.h"
#include "gdi/shapes.h"
#include "gdi/trace.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// Turns region handles into pixel regions and back, keeps the clip of a DC and paints regions
// through a Painter. The Create functions build a Region and wrap it with NewRegion; the others
// look the object up with AsRegion and give a failure value when that finds none. The clip lives
// in the DC's state as a pair, hasClip and clip: functions that narrow or combine it start from
// CurrentClip, work in device coordinates and store the result through SetClip. On a recording DC
// the rectangle and offset clip functions write a metafile record instead, while painting and the
// selection of regions are refused.
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObject>();
  o->region = std::move(r);
  return Add<HRGN>(std::move(o));
}

// The area a DC may paint before its clip region: its surface.
Region SurfaceRegion(const Dc &d) { return PaintableRegion(d, false); }

// Sets hasClip even for an empty region: an empty clip lets nothing through, while no clip leaves
// the whole surface open.
int SetClip(Dc &d, Region r) {
  d.s.clip = std::move(r);
  d.s.hasClip = true;
  return d.s.clip.Complexity();
}

// Without a clip the surface stands in for it, so that the first exclusion or intersection on a DC
// has an area to work on.
Region CurrentClip(const Dc &d) { return d.s.hasClip ? d.s.clip : SurfaceRegion(d); }

Region DeviceRect(const Dc &d, int l, int t, int r, int b) {
  RECT dr = ToDeviceRect(d, RECT{l, t, r, b});
  return Region::Rect(dr.left, dr.top, dr.right, dr.bottom);
}

// Adds only the device position of logical (0, 0). With that at (10, 20), a region of [0, 5) by
// [0, 5) becomes [10, 15) by [20, 25), even if the mapping also doubles sizes.
Region ToDeviceRegion(const Dc &d, const Region &r) {
  Region out = r;
  POINT o = ToDevice(d, 0, 0);
  out.Offset(o.x, o.y);
  return out;
}

}  // namespace

extern "C" {

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::Rect(left, top, right, bottom));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT *rect) {
  return rect == nullptr ? nullptr : CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
  // The corners may come in any order: (10, 0, 0, 5) gives the same ellipse as (0, 0, 10, 5).
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return NewRegion(EllipsePixels(left, top, right, bottom));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT *rect) {
  return rect == nullptr ? nullptr : CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The width and height are those of the whole corner ellipse, so the radii are their halves,
  // divided in double: a width of 5 gives 2.5, not 2.
  return NewRegion(RoundRectPixels(left, top, right, bottom, width / 2.0, height / 2.0));
}

// The points of all polygons lie one after another, and counts tells where each ends: counts {3,
// 4} make rings of points 0 to 2 and 3 to 6. One count out of range fails the whole call, before a
// region object exists.
HRGN WINAPI CreatePolyPolygonRgn(const POINT *points, const INT *counts, int polygons, int fillMode) {
  if (points == nullptr || counts == nullptr || polygons <= 0) return nullptr;
  std::vector<std::vector<POINT>> rings;
  size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2 || counts[i] > 0x7FFFFFF) return nullptr;
    rings.emplace_back(points + at, points + at + counts[i]);
    at += static_cast<size_t>(counts[i]);
  }
  std::vector<Region::Row> rows;
  for (const Span &s : PolygonSpans(rings, fillMode)) rows.push_back({s.y, s.x0, s.x1});
  return NewRegion(Region::FromRows(std::move(rows)));
}

HRGN WINAPI CreatePolygonRgn(const POINT *points, int count, int fillMode) {
  INT n = count;
  // The count serves as an array of one, so the checks for null points and a bad count are those
  // of the function above.
  return CreatePolyPolygonRgn(points, &n, 1, fillMode);
}

BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObject *r = AsRegion(region);
  if (r == nullptr) return FALSE;
  // The object stays and only its contents change, so the caller's handle remains good.
  r->region = Region::Rect(left, top, right, bottom);
  return TRUE;
}

// The destination may also be a source, since the combined region is complete before it is
// assigned. RGN_COPY ignores source2, which may then be null. On ERROR the destination keeps its
// old contents.
int WINAPI CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  RegionObject *d = AsRegion(destination), *a = AsRegion(source1), *b = AsRegion(source2);
  if (d == nullptr || a == nullptr) return ERROR;
  if (mode == RGN_COPY) {
    d->region = a->region;
  } else {
    if (b == nullptr || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    // The cast passes the Windows mode on by its number, so Region::Op has to keep the values of
    // RGN_AND to RGN_DIFF.
    d->region = Region::Combine(a->region, b->region, static_cast<Region::Op>(mode));
  }
  return d->region.Complexity();
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  RegionObject *x = AsRegion(a), *y = AsRegion(b);
  // Compares the areas, so two different handles can be equal; a handle without a region equals
  // nothing, itself included.
  return x != nullptr && y != nullptr && x->region == y->region;
}

int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject *r = AsRegion(region);
  if (r == nullptr) return ERROR;
  r->region.Offset(dx, dy);
  return r->region.Complexity();
}

int WINAPI GetRgnBox(HRGN region, LPRECT box) {
  RegionObject *r = AsRegion(region);
  if (r == nullptr || box == nullptr) return ERROR;
  *box = r->region.Box();
  return r->region.Complexity();
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  RegionObject *r = AsRegion(region);
  return r != nullptr && r->region.Contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN region, const RECT *rect) {
  RegionObject *r = AsRegion(region);
  if (r == nullptr || rect == nullptr) return FALSE;
  return !r->region.Intersect(Region::Rect(rect->left, rect->top, rect->right, rect->bottom)).Empty();
}

int WINAPI SelectClipRgn(HDC dc, HRGN region) {
  TraceCall(dc, "SelectClipRgn", {reinterpret_cast<LONG_PTR>(region)});
  Dc *d = AsDc(dc);
  if (d == nullptr || d->recorder) return ERROR;  // no region objects in our metafiles
  // A null region removes the clip, which opens the whole surface again; an empty region object
  // would close it.
  if (region == nullptr) {
    d->s.hasClip = false;
    d->s.clip = Region();
    return SIMPLEREGION;
  }
  RegionObject *r = AsRegion(region);
  if (r == nullptr) return ERROR;
  // The clip is a copy: the caller may change or delete the region object afterwards without
  // touching the DC.
  return SetClip(*d, r->region);
}

int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->recorder) return ERROR;
  // Only a copy accepts a null region, as a request to remove the clip; the other modes need a
  // region to combine with.
  if (mode == RGN_COPY) return SelectClipRgn(dc, region);
  RegionObject *r = AsRegion(region);
  if (r == nullptr || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  return SetClip(*d, Region::Combine(CurrentClip(*d), r->region, static_cast<Region::Op>(mode)));
}

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  TraceCall(dc, "IntersectClipRect", {left, top, right, bottom});
  Dc *d = AsDc(dc);
  if (d == nullptr) return ERROR;
  if (d->recorder) {
    // Metafile records hold the parameters last to first, hence bottom before left. No clip is
    // computed while recording, so the answer is a fixed one.
    d->recorder->Record(META_INTERSECTCLIPRECT, {bottom, right, top, left});
    return SIMPLEREGION;
  }
  return SetClip(*d, CurrentClip(*d).Intersect(DeviceRect(*d, left, top, right, bottom)));
}

int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  TraceCall(dc, "ExcludeClipRect", {left, top, right, bottom});
  Dc *d = AsDc(dc);
  if (d == nullptr) return ERROR;
  if (d->recorder) {
    d->recorder->Record(META_EXCLUDECLIPRECT, {bottom, right, top, left});
    return COMPLEXREGION;
  }
  return SetClip(*d, Region::Combine(CurrentClip(*d), DeviceRect(*d, left, top, right, bottom), Region::Diff));
}

int WINAPI OffsetClipRgn(HDC dc, int dx, int dy) {
  Dc *d = AsDc(dc);
  if (d == nullptr) return ERROR;
  if (d->recorder) {
    d->recorder->Record(META_OFFSETCLIPRGN, {dy, dx});
    return SIMPLEREGION;
  }
  // The whole surface is not a clip that can be moved, so a DC without one stays without one.
  if (!d->s.hasClip) return SIMPLEREGION;
  // The difference of two mapped points drops the origin and keeps the scale: with an origin at
  // 100 and two pixels to a unit, dx = 5 gives 110 - 100 = 10 pixels.
  POINT a = ToDevice(*d, 0, 0), b = ToDevice(*d, dx, dy);
  d->s.clip.Offset(b.x - a.x, b.y - a.y);
  return d->s.clip.Complexity();
}

int WINAPI GetClipBox(HDC dc, LPRECT box) {
  Dc *d = AsDc(dc);
  if (d == nullptr || box == nullptr || d->recorder) return ERROR;
  Region r = PaintableRegion(*d);
  RECT b = r.Box();
  POINT a = ToLogical(*d, b.left, b.top), c = ToLogical(*d, b.right, b.bottom);
  *box = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return r.Complexity();
}

// Answers -1 for a bad handle, 0 when no clip is set, leaving the region as it was, and 1 when the
// clip was copied into it. The copy stays in device coordinates.
int WINAPI GetClipRgn(HDC dc, HRGN region) {
  Dc *d = AsDc(dc);
  RegionObject *r = AsRegion(region);
  if (d == nullptr || r == nullptr) return -1;
  if (!d->s.hasClip) return 0;
  r->region = d->s.clip;
  return 1;
}

BOOL WINAPI PtVisible(HDC dc, int x, int y) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->recorder) return FALSE;
  POINT q = ToDevice(*d, x, y);
  return PaintableRegion(*d).Contains(q.x, q.y);
}

BOOL WINAPI RectVisible(HDC dc, const RECT *rect) {
  Dc *d = AsDc(dc);
  if (d == nullptr || rect == nullptr || d->recorder) return FALSE;
  RECT r = ToDeviceRect(*d, *rect);
  return !PaintableRegion(*d).Intersect(Region::Rect(r.left, r.top, r.right, r.bottom)).Empty();
}

BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  Dc *d = DrawingDc(dc);
  RegionObject *r = AsRegion(region);
  Brush *b = AsBrush(brush);
  if (d == nullptr || r == nullptr || b == nullptr || d->recorder) return FALSE;
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  Ink ink = BrushInk(*d, b);
  // Overrides the raster operation, so the brush's own pixels replace what is there; PaintRgn
  // keeps the one that BrushInk gives.
  ink.rop2 = R2_COPYPEN;
  PaintRegion(p, ToDeviceRegion(*d, r->region), ink);
  return TRUE;
}

BOOL WINAPI PaintRgn(HDC dc, HRGN region) {
  Dc *d = DrawingDc(dc);
  RegionObject *r = AsRegion(region);
  if (d == nullptr || r == nullptr || d->recorder) return FALSE;
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  PaintRegion(p, ToDeviceRegion(*d, r->region), BrushInk(*d, CurrentBrush(*d)));
  return TRUE;
}

BOOL WINAPI InvertRgn(HDC dc, HRGN region) {
  Dc *d = DrawingDc(dc);
  RegionObject *r = AsRegion(region);
  if (d == nullptr || r == nullptr || d->recorder) return FALSE;
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  Ink ink;
  // R2_NOT uses only the destination's pixels, so the ink needs no colour, and inverting the same
  // region twice restores them.
  ink.rop2 = R2_NOT;
  PaintRegion(p, ToDeviceRegion(*d, r->region), ink);
  return TRUE;
}

BOOL WINAPI FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  Dc *d = DrawingDc(dc);
  RegionObject *r = AsRegion(region);
  Brush *b = AsBrush(brush);
  if (d == nullptr || r == nullptr || b == nullptr || d->recorder || width < 0 || height < 0) return FALSE;
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  // The inner part keeps a pixel only if those width to its left and right and height above and
  // below are in the region too. For [0, 10) by [0, 10) with width 2 and height 1 it is [2, 8) by
  // [1, 9), and the frame is the rest. With both at 0 the inner part is the whole region and
  // nothing is framed.
  Region inner = r->region;
  for (POINT o : {POINT{width, 0}, POINT{-width, 0}, POINT{0, height}, POINT{0, -height}}) {
    Region s = r->region;
    s.Offset(o.x, o.y);
    inner = inner.Intersect(s);
  }
  Ink ink = BrushInk(*d, b);
  ink.rop2 = R2_COPYPEN;
  PaintRegion(p, ToDeviceRegion(*d, Region::Combine(r->region, inner, Region::Diff)), ink);
  return TRUE;
}

}  // extern "C"
