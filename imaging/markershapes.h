// The built-in marker shapes: byte codes in a box of +-64 units, x to the
// right and y downward on the output. A shape is a list of commands, each
// a command byte, a point count and that many (x, y) pairs of signed
// bytes, ended by a 0: 1 polyline, 2 closed polygon (the first point
// repeated at the end), 3 ellipse outline and 4 filled ellipse (the two
// corners of the box), 5 pie outline and 6 filled pie (the box corners,
// then a point on the start ray and one on the end ray).
#pragma once

namespace ima {

constexpr int kMarkerShapes = 112;
// The most points of one command in any shape.
constexpr int kMaxShapePoints = 26;

const signed char *MarkerShape(int shape);

}  // namespace ima
