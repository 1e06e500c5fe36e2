// Lines and closed shapes: the drawing calls, recorded on a metafile DC
// and rasterised on every other.
//
// Rules kept from GDI: lines leave out their last pixel; a rectangle's
// border lies on its first and last rows and columns inside (l, t)-(r, b)
// with the right column and bottom row excluded; without a pen a shape is
// one pixel smaller at the right and bottom; wide pens are centred on the
// outline (PS_INSIDEFRAME keeps them inside). Curves are sampled at pixel
// centres; a cosmetic styled pen walks a curve's outline counter-clockwise,
// from the start of an arc or from the east. Arc directions are taken in
// device space, counter-clockwise as seen on the screen.

#include <algorithm>
#include <cmath>
#include <limits>

#include "gdi/recorder.h"
#include "gdi/shapes.h"
#include "gdi/trace.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

enum class Shape { Rect, RoundRect, Ellipse, Arc, Pie, Chord };

// The device coordinate at or left of `v`, held in the range of LONG.
LONG FloorToLong(double v) {
  constexpr double kLow = std::numeric_limits<LONG>::min(), kHigh = std::numeric_limits<LONG>::max();
  if (!(v >= kLow)) return std::numeric_limits<LONG>::min();  // NaN too
  if (v >= kHigh) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(std::floor(v));
}

// Gives back the room of a scratch vector that a very large drawing grew.
template <typename T>
void KeepSmall(std::vector<T> &v) {
  constexpr size_t kKeptBytes = size_t{1} << 20;
  if (v.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(v);
}

std::vector<POINT> DevicePoints(const Dc &d, const POINT *pts, int n) {
  std::vector<POINT> out(static_cast<size_t>(n));
  ToDevice(d, pts, out.data(), out.size());
  return out;
}

bool RecordPoints(Recorder &r, uint16_t fn, const POINT *pts, int n) {
  if (n < 0 || n > 0x7FFF) return false;
  r.Begin(fn);
  r.Word(n);
  for (int i = 0; i < n; ++i) {
    r.Word(pts[i].x);
    r.Word(pts[i].y);
  }
  r.End();
  return true;
}

Region ShapePixels(Shape k, double l, double t, double r, double b, double rx, double ry, const RECT &limit) {
  switch (k) {
    case Shape::Rect: {
      Region whole = Region::Rect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b));
      return whole.Intersect(Region::Rect(limit.left, limit.top, limit.right, limit.bottom));
    }
    case Shape::RoundRect:
      return RoundRectPixels(l, t, r, b, rx, ry, limit);
    default:
      return EllipsePixels(l, t, r, b, limit);
  }
}

BOOL DrawShape(Dc &d, Shape k, int l, int t, int r, int b, int p1, int p2, int p3, int p4) {
  POINT a = ToDevice(d, l, t), c = ToDevice(d, r, b);
  int L = std::min(a.x, c.x), R = std::max(a.x, c.x), T = std::min(a.y, c.y), B = std::max(a.y, c.y);
  Painter p(d);
  if (!p.Ok()) return FALSE;
  RECT lim = p.Limit();
  const Pen &pen = CurrentPen(d);
  Ink brush = BrushInk(d, CurrentBrush(d));
  Ink penInk = PenInk(d, &pen);
  double rx = 0, ry = 0;
  if (k == Shape::RoundRect) {
    rx = DeviceLengthX(d, p1) / 2.0;
    ry = DeviceLengthY(d, p2) / 2.0;
  }
  bool hasPen = !penInk.none;
  int w = hasPen ? DevicePenWidth(d, pen) : 0;
  Region fill, band;
  if (!hasPen) {
    fill = ShapePixels(k, L, T, R - 1, B - 1, rx, ry, lim);
  } else {
    int g = pen.style == PS_INSIDEFRAME ? 0 : (w - 1) / 2;
    Region outer = ShapePixels(k, L - g, T - g, R + g, B + g, rx + g, ry + g, lim);
    fill = ShapePixels(k, L - g + w, T - g + w, R + g - w, B + g - w, rx + g - w, ry + g - w, lim);
    band = Region::Combine(outer, fill, Region::Diff);
  }
  bool styled = hasPen && w <= 1 && pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT;
  bool styledRect = styled && k == Shape::Rect;
  std::vector<std::vector<POINT>> lines;
  double cx = (L + R) / 2.0, cy = (T + B) / 2.0, start = 0;
  if (k == Shape::Arc || k == Shape::Pie || k == Shape::Chord) {
    POINT s = ToDevice(d, p1, p2), e = ToDevice(d, p3, p4);
    double a0 = std::atan2(-(s.y + 0.5 - cy), s.x + 0.5 - cx);
    double a1 = std::atan2(-(e.y + 0.5 - cy), e.x + 0.5 - cx);
    double ex = (double(R) - L) / 2.0 - 0.5, ey = (double(B) - T) / 2.0 - 0.5;
    auto edge = [&](double ang) {
      double cs = std::cos(ang), sn = std::sin(ang);
      double q = (ex > 0 ? cs * cs / (ex * ex) : 0) + (ey > 0 ? sn * sn / (ey * ey) : 0);
      // The point stays within the pixels of the ellipse's box: a flat
      // ellipse (a half-axis of 0) leaves out its term above, which would
      // put the end of a ray along its flat side out at any distance.
      double len = q > 0 ? 1 / std::sqrt(q) : HUGE_VAL;
      if (cs != 0) len = std::min(len, (std::max(ex, 0.0) + 0.5) / std::fabs(cs));
      if (sn != 0) len = std::min(len, (std::max(ey, 0.0) + 0.5) / std::fabs(sn));
      return POINT{FloorToLong(cx + len * cs), FloorToLong(cy - len * sn)};
    };
    POINT centre{FloorToLong(cx), FloorToLong(cy)};
    POINT e0 = edge(a0), e1 = edge(a1);
    band = SectorOf(band, cx, cy, a0, a1);
    start = a0;
    if (k == Shape::Arc) {
      fill = Region();
    } else if (k == Shape::Pie) {
      fill = SectorOf(fill, cx, cy, a0, a1);
      lines = {{centre, e0}, {centre, e1}};
    } else {
      double mid = a0 + std::fmod(std::fmod(a1 - a0, 2 * M_PI) + 2 * M_PI, 2 * M_PI) / 2;
      if (a0 == a1) mid = a0 + M_PI;
      fill = HalfPlane(fill, e0.x + 0.5, e0.y + 0.5, e1.x + 0.5, e1.y + 0.5, cx + std::cos(mid) * ex,
                       cy - std::sin(mid) * ey);
      lines = {{e0, e1}};
    }
  }
  if (k != Shape::Arc) PaintRegion(p, fill, brush);
  if (styledRect) {
    DrawPolyline(p, {{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}}, pen, true);
  } else if (styled) {
    DrawStyledOutline(p, band, cx, cy, start, pen, penInk);
    for (const auto &ln : lines) DrawPolyline(p, ln, pen, false);
  } else if (hasPen) {
    PaintRegion(p, band, penInk);
    for (const auto &ln : lines) DrawPolyline(p, ln, pen, false);
  }
  return TRUE;
}

BOOL Shape4(HDC dc, Shape k, uint16_t fn, int l, int t, int r, int b) {
  TraceCall(dc, k == Shape::Rect ? "Rectangle" : "Ellipse", {l, t, r, b});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) {
    d->recorder->Record(fn, {b, r, t, l});
    return TRUE;
  }
  return DrawShape(*d, k, l, t, r, b, 0, 0, 0, 0);
}

BOOL Shape8(HDC dc, Shape k, uint16_t fn, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  TraceCall(dc, k == Shape::Arc ? "Arc" : (k == Shape::Pie ? "Pie" : "Chord"), {l, t, r, b, xs, ys, xe, ye});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) {
    d->recorder->Record(fn, {ye, xe, ys, xs, b, r, t, l});
    return TRUE;
  }
  return DrawShape(*d, k, l, t, r, b, xs, ys, xe, ye);
}

}  // namespace

extern "C" {

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  TraceCall(dc, "MoveToEx", {x, y});
  Dc *d = AsDc(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) d->recorder->Record(META_MOVETO, {y, x});
  if (previous != nullptr) *previous = d->s.position;
  d->s.position = POINT{x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  TraceCall(dc, "LineTo", {x, y});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  POINT from = d->s.position;
  d->s.position = POINT{x, y};
  if (d->recorder) {
    d->recorder->Record(META_LINETO, {y, x});
    return TRUE;
  }
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  DrawPolyline(p, {ToDevice(*d, from.x, from.y), ToDevice(*d, x, y)}, CurrentPen(*d), false);
  return TRUE;
}

BOOL WINAPI Polyline(HDC dc, const POINT *points, int count) {
  TraceCall(dc, "Polyline", {count}, points, count);
  Dc *d = DrawingDc(dc);
  if (d == nullptr || points == nullptr || count < 2) return FALSE;
  if (d->recorder) return RecordPoints(*d->recorder, META_POLYLINE, points, count);
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  DrawPolyline(p, DevicePoints(*d, points, count), CurrentPen(*d), false);
  return TRUE;
}

BOOL WINAPI PolyPolyline(HDC dc, const POINT *points, const DWORD *counts, DWORD polylines) {
  Dc *d = DrawingDc(dc);
  if (d == nullptr || points == nullptr || counts == nullptr || polylines == 0) return FALSE;
  for (DWORD i = 0; i < polylines; ++i)
    if (counts[i] < 2 || counts[i] > 0x7FFFFFF) return FALSE;
  // A metafile has no record of its own for it: one polyline each.
  size_t at = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    if (!Polyline(dc, points + at, static_cast<int>(counts[i]))) return FALSE;
    at += counts[i];
  }
  return TRUE;
}

BOOL WINAPI PolyPolygon(HDC dc, const POINT *points, const INT *counts, int polygons) {
  Dc *d = DrawingDc(dc);
  if (d == nullptr || points == nullptr || counts == nullptr || polygons <= 0) return FALSE;
  int64_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  if (total > 0x7FFFFFF) return FALSE;
  if (d->recorder) {
    if (total > 0x7FFF || polygons > 0x7FFF) return FALSE;
    Recorder &r = *d->recorder;
    r.Begin(META_POLYPOLYGON);
    r.Word(polygons);
    for (int i = 0; i < polygons; ++i) r.Word(counts[i]);
    for (int64_t i = 0; i < total; ++i) {
      r.Word(points[i].x);
      r.Word(points[i].y);
    }
    r.End();
    return TRUE;
  }
  Painter p(*d);
  if (!p.Ok()) return FALSE;
  // The rings' device points in one run, and their spans, in room kept
  // across calls: a text's glyphs come one small polygon after another.
  static std::vector<POINT> device;  // the GDI runs on one thread at a time
  static std::vector<Span> spans;
  // Points the mapping leaves as they are, as text's, are taken in place
  // when none lies beyond the device range, found from their bounds.
  const RingList given{points, counts, static_cast<size_t>(polygons)};
  RECT bounds{};
  const bool asGiven = MapsToItself(*d) && [&] {
    bounds = PointBounds(given);
    return bounds.left >= -kDeviceReach && bounds.top >= -kDeviceReach && bounds.right <= kDeviceReach &&
           bounds.bottom <= kDeviceReach;
  }();
  if (!asGiven) {
    if (device.size() < static_cast<size_t>(total)) device.resize(static_cast<size_t>(total));
    ToDevice(*d, points, device.data(), static_cast<size_t>(total));
  }
  const RingList rings = asGiven ? given : RingList{device.data(), counts, static_cast<size_t>(polygons)};
  const Ink brush = BrushInk(*d, CurrentBrush(*d));
  const Pen &pen = CurrentPen(*d);
  const Ink ink = PenInk(*d, &pen);
  // Text drawn from outlines: fill and outline of one colour at once.
  if (!FillAndOutline(p, rings, asGiven ? &bounds : nullptr, d->s.fillMode, brush, pen, ink)) {
    PolygonSpans(rings, d->s.fillMode, p.Limit(), spans);
    FillSpans(p, spans, brush);
    ForEachRing(rings, [&](const POINT *ring, size_t n) { DrawPolyline(p, ring, n, pen, ink, true); });
  }
  // The room a very large polygon took is given back.
  KeepSmall(device);
  KeepSmall(spans);
  return TRUE;
}

BOOL WINAPI Polygon(HDC dc, const POINT *points, int count) {
  TraceCall(dc, "Polygon", {count}, points, count);
  TraceMute mute;
  Dc *d = DrawingDc(dc);
  if (d == nullptr || points == nullptr || count < 2) return FALSE;
  if (d->recorder) return RecordPoints(*d->recorder, META_POLYGON, points, count);
  INT n = count;
  return PolyPolygon(dc, points, &n, 1);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return Shape4(dc, Shape::Rect, META_RECTANGLE, left, top, right, bottom);
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return Shape4(dc, Shape::Ellipse, META_ELLIPSE, left, top, right, bottom);
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  TraceCall(dc, "RoundRect", {left, top, right, bottom, width, height});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return FALSE;
  if (d->recorder) {
    d->recorder->Record(META_ROUNDRECT, {height, width, bottom, right, top, left});
    return TRUE;
  }
  return DrawShape(*d, Shape::RoundRect, left, top, right, bottom, width, height, 0, 0);
}

BOOL WINAPI Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return Shape8(dc, Shape::Arc, META_ARC, l, t, r, b, xs, ys, xe, ye);
}

BOOL WINAPI Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return Shape8(dc, Shape::Pie, META_PIE, l, t, r, b, xs, ys, xe, ye);
}

BOOL WINAPI Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return Shape8(dc, Shape::Chord, META_CHORD, l, t, r, b, xs, ys, xe, ye);
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
  TraceCall(dc, "SetPixel", {x, y, static_cast<LONG_PTR>(color)});
  Dc *d = DrawingDc(dc);
  if (d == nullptr) return CLR_INVALID;
  if (d->recorder) {
    d->recorder->Record(META_SETPIXEL, {static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16), y, x});
    return color & 0xFFFFFF;
  }
  Painter p(*d);
  POINT q = ToDevice(*d, x, y);
  if (!p.Visible(q.x, q.y)) return CLR_INVALID;
  uint32_t px = DevicePixel(*d, color);
  p.Put(q.x, q.y, px);
  return ToColorRef(px);
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  Dc *d = DrawingDc(dc);
  if (d == nullptr || d->recorder) return CLR_INVALID;
  Painter p(*d);
  POINT q = ToDevice(*d, x, y);
  if (!p.Visible(q.x, q.y)) return CLR_INVALID;
  return ToColorRef(p.Get(q.x, q.y));
}

}  // extern "C"
