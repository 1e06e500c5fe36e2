// Closed shapes in device space: the pixels of ellipses, rounded
// rectangles and their pen bands, sampled at pixel centres.
#pragma once

#include "gdi/objects.h"

namespace zrwin::gdi {

// The pixels of the ellipse inscribed in [l, r) x [t, b).
Region EllipsePixels(double l, double t, double r, double b, const RECT &limit = kRasterLimit);
// The pixels of the rectangle [l, r) x [t, b) with corner ellipses of
// width 2 rx and height 2 ry.
Region RoundRectPixels(double l, double t, double r, double b, double rx, double ry, const RECT &limit = kRasterLimit);
// Keeps the pixels whose direction from (cx, cy) lies counter-clockwise (as
// seen on screen) from angle a0 to a1 (radians, y up).
Region SectorOf(const Region &r, double cx, double cy, double a0, double a1);
// Keeps the pixels on the side of the line a-b where `side` lies.
Region HalfPlane(const Region &r, double ax, double ay, double bx, double by, double sx, double sy);
void PaintRegion(Painter &p, const Region &r, const Ink &ink);
int DevicePenWidth(const Dc &dc, const Pen &pen);

}  // namespace zrwin::gdi
