// The native outline decoder: the system's outline of a character in its
// native form (polygon headers, each followed by line and quadratic
// B-spline records, in 16.16 fixed point) turned into closed contours of
// f32 points, quadratic segments subdivided `depth` times.
#pragma once

#include <cstdint>
#include <vector>

#include "win/win.h"

struct FlatOutline {
  std::vector<float> points;    // x, y pairs
  std::vector<int32_t> counts;  // points of each contour
};
enum class DecodeResult { kDone, kEmpty, kTooComplex, kTooManyContours, kBadRecord };
DecodeResult DecodeNativeOutline(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out);
