// Bezier paths in integers and the Bezier constructions of the closed
// shapes a processor cannot draw itself: ellipse, rounded rectangle and
// pie, each flattened into one polygon.
//
// Every cubic is flattened by four levels of integer de Casteljau
// subdivision into 16 pieces; midpoints round toward minus infinity.

#include <math.h>

#include <algorithm>

#include "draw.h"

namespace ima {
namespace {

constexpr float kEllipseOffset = 0.276f;  // of the full box side: 0.5523 of the half axis
constexpr float kCornerOffset = 0.5523f;  // of the corner radius
constexpr double kPi = 3.14159265358979323846;
constexpr double kPieEnd = 1e-5;
constexpr int kMaxPiePieces = 5;  // four quarter turns, and one left over by rounding
constexpr int kRoundRectPoints = 4 * (kBezierPoints + 1) + 1;

POINT Mid(POINT u, POINT v) {
  return POINT{static_cast<LONG>((int64_t{u.x} + v.x) >> 1), static_cast<LONG>((int64_t{u.y} + v.y) >> 1)};
}

// Transforms four world control points (mode 5).
void Transform4(Zdc *zdc, const double world[8], POINT out[4]) {
  float f[8];
  for (int i = 0; i < 8; ++i) f[i] = static_cast<float>(world[i]);
  ImaMatrixTransform(zdc->matrix, f, out, 4, 5);
}

POINT TransformPoint(Zdc *zdc, double x, double y) {
  const float f[2] = {static_cast<float>(x), static_cast<float>(y)};
  POINT out;
  ImaMatrixTransform(zdc->matrix, f, &out, 1, 5);
  return out;
}

// A box with its corners ordered: x0 <= x1, y0 <= y1.
void Ordered(const float box[4], float out[4]) {
  out[0] = std::min(box[0], box[2]), out[2] = std::max(box[0], box[2]);
  out[1] = std::min(box[1], box[3]), out[3] = std::max(box[1], box[3]);
}

}  // namespace

void SplitBezier(const POINT c[4], int depth, POINT **cursor) {
  const POINT p01 = Mid(c[0], c[1]), p12 = Mid(c[1], c[2]), p23 = Mid(c[2], c[3]);
  const POINT a = Mid(p01, p12), b = Mid(p12, p23), m = Mid(a, b);
  if (depth <= 1) {
    *(*cursor)++ = m;
    *(*cursor)++ = c[3];
    return;
  }
  const POINT left[4] = {c[0], p01, a, m}, right[4] = {m, b, p23, c[3]};
  SplitBezier(left, depth - 1, cursor);
  SplitBezier(right, depth - 1, cursor);
}

bool TransformBendsShapes(const float m[16]) {
  return IsRotatedTransform(m) || m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1;
}

bool TransformMirrors(const float m[16]) {
  return static_cast<double>(m[0]) * m[5] - static_cast<double>(m[1]) * m[4] < 0;
}

int FillBezierDev(Zdc *zdc, const POINT *points, int count) {
  if (!PointsUsable(points, count)) return 0;
  if (count % 3 != 1) {
    IMA_INTERNAL();
    return 0;
  }
  const int64_t segments = count / 3;
  if (17 * segments + 1 > kMaxPoints2D) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgTooManyPoints);
    return 0;
  }
  const int64_t flat = kBezierPoints * segments + 1;
  PointBuffer<POINT, kStackPoints> buffer(flat);
  if (!buffer) return 0;
  POINT *cursor = buffer.data();
  *cursor++ = points[0];
  for (int64_t i = 0; i < segments; ++i) SplitBezier(points + 3 * i, kBezierDepth, &cursor);
  return PolygonDev(zdc, buffer.data(), static_cast<int>(flat));
}

int BezierEllipse(Zdc *zdc, const float box[4]) {
  const float x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float fx = (x1 - x0) * kEllipseOffset, fy = (y1 - y0) * kEllipseOffset;
  const float path[24] = {x0, cy, x0, cy - fy, cx - fx, y0, cx, y0, cx + fx, y0, x1, cy - fy,
                          x1, cy, x1, cy + fy, cx + fx, y1, cx, y1, cx - fx, y1, x0, cy + fy};
  POINT control[13];
  ImaMatrixTransform(zdc->matrix, path, control, 12, 5);
  control[12] = control[0];
  return FillBezierDev(zdc, control, 13);
}

int BezierRoundRect(Zdc *zdc, const float box[4], float rx, float ry) {
  float b[4];
  Ordered(box, b);
  const double x0 = b[0], y0 = b[1], x1 = b[2], y1 = b[3];
  double r = fabsf(rx), s = fabsf(ry);
  if (!(r <= (x1 - x0) / 2)) r = (x1 - x0) / 2;
  if (!(s <= (y1 - y0) / 2)) s = (y1 - y0) / 2;
  const double X0 = x0 + r, X1 = x1 - r, Y0 = y0 + s, Y1 = y1 - s;
  const double k = kCornerOffset;
  const double corners[4][8] = {
      {x0, Y0, x0, Y0 - k * s, X0 - k * r, y0, X0, y0},
      {X1, y0, X1 + k * r, y0, x1, Y0 - k * s, x1, Y0},
      {x1, Y1, x1, Y1 + k * s, X1 + k * r, y1, X1, y1},
      {X0, y1, X0 - k * r, y1, x0, Y1 + k * s, x0, Y1},
  };
  POINT buffer[kRoundRectPoints];
  POINT *cursor = buffer;
  for (const auto &corner : corners) {
    POINT control[4];
    Transform4(zdc, corner, control);
    *cursor++ = control[0];
    SplitBezier(control, kBezierDepth, &cursor);
  }
  *cursor++ = buffer[0];
  return PolygonDev(zdc, buffer, static_cast<int>(cursor - buffer));
}

int BezierPie(Zdc *zdc, const float box[4], const float start[2], const float end[2]) {
  float b[4];
  Ordered(box, b);
  const double cx = (static_cast<double>(b[0]) + b[2]) / 2, cy = (static_cast<double>(b[1]) + b[3]) / 2;
  const double rx = (static_cast<double>(b[2]) - b[0]) / 2, ry = (static_cast<double>(b[3]) - b[1]) / 2;
  if (!(rx > 0) || !(ry > 0)) return 1;
  // Under a mirroring transform the arc runs the other way round in the
  // world, so that it turns as the processor's pie does on the output.
  const double sigma = TransformMirrors(zdc->matrix) ? -1 : 1;
  double u[2][2];
  const float *ends[2] = {start, end};
  for (int i = 0; i < 2; ++i) {
    const double dx = ends[i][0] - cx, dy = ends[i][1] - cy;
    const double den = dy * dy * rx * rx + dx * dx * ry * ry;
    // Relative to the box: 1e-5 for a unit box.
    if (!(den >= kPieEnd * rx * rx * ry * ry)) {
      IMA_INTERNAL();
      return 0;
    }
    const double f = rx * ry / sqrt(den);
    u[i][0] = dx * f / rx;
    u[i][1] = sigma * dy * f / ry;
  }
  double a1 = atan2(u[0][1], u[0][0]), a2 = atan2(u[1][1], u[1][0]);
  if (a1 > 0) a1 -= 2 * kPi;
  if (a2 > 0) a2 -= 2 * kPi;
  double sweep = a1 - a2;
  if (sweep <= 0) sweep += 2 * kPi;
  auto world = [&](double x, double y, double *out) {
    out[0] = cx + x * rx;
    out[1] = cy + sigma * y * ry;
  };
  POINT buffer[2 + kMaxPiePieces * kBezierPoints + 1];
  POINT *cursor = buffer;
  const POINT centre = TransformPoint(zdc, cx, cy);
  *cursor++ = centre;
  double w[2] = {u[0][0], u[0][1]};
  for (int piece = 0; sweep > kPieEnd && piece < kMaxPiePieces; ++piece) {
    double e[2];
    if (sweep <= kPi / 2) {
      e[0] = u[1][0], e[1] = u[1][1];
      sweep = 0;
    } else {
      a1 -= kPi / 2;
      sweep -= kPi / 2;
      e[0] = cos(a1), e[1] = sin(a1);
    }
    const double h = hypot(w[0] - e[0], w[1] - e[1]) / 2;
    const double k = h > 1e-12 ? 4.0 / 3.0 * (1 / h - sqrt(std::max(0.0, 1 / (h * h) - 1))) : 0;
    double control[8];
    world(w[0], w[1], control);
    world(w[0] + k * w[1], w[1] - k * w[0], control + 2);
    world(e[0] - k * e[1], e[1] + k * e[0], control + 4);
    world(e[0], e[1], control + 6);
    POINT logical[4];
    Transform4(zdc, control, logical);
    if (piece == 0) *cursor++ = logical[0];
    SplitBezier(logical, kBezierDepth, &cursor);
    w[0] = e[0], w[1] = e[1];
  }
  *cursor++ = centre;
  return PolygonDev(zdc, buffer, static_cast<int>(cursor - buffer));
}

}  // namespace ima
