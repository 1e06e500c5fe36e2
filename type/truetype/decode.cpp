// The native outline decoder: polygons of line and quadratic B-spline
// records in 16.16 fixed point, flattened into closed f32 contours; the
// copy with AVX2 where the processor has it.

#include "decoder.h"

namespace {

constexpr size_t kMaxPointBytes = 65535;  // 7,936 points
constexpr size_t kGrowPoints = 256;

#if defined(__x86_64__)
DecodePath BestPath() {
  __builtin_cpu_init();  // may run before the library's constructors
  return __builtin_cpu_supports("avx2") ? DecodePath::kWide : DecodePath::kPlain;
}
#else
DecodePath BestPath() { return DecodePath::kPlain; }
#endif

DecodePath gPath = BestPath();

}  // namespace

size_t GrowOutlinePoints(FlatOutline *out, size_t capacity) {
  if ((capacity + kGrowPoints) * 8 > kMaxPointBytes) return 0;
  capacity += kGrowPoints;
  out->points.resize(capacity * 2);
  return capacity;
}

void CutOutlinePoints(FlatOutline *out, size_t points) { out->points.resize(points * 2); }

void AddContourCount(FlatOutline *out, int32_t points) { out->counts.push_back(points); }

size_t RoomPointsFor(DWORD size) {
  const size_t most = kMaxPointBytes / 8 / kGrowPoints * kGrowPoints;  // the points of 65,535 bytes
  // Two points for the 16 bytes of a header, at most four for the 8 of
  // a record point: never more than one point for two bytes.
  const size_t bound = size_t{size} / 2;
  return bound < most ? bound : most;
}

bool UseDecodePath(DecodePath path) {
  if (path == DecodePath::kBest) path = BestPath();
  if (path == DecodePath::kWide && BestPath() != DecodePath::kWide) return false;
  gPath = path;
  return true;
}

DecodeResult DecodeNativeOutline(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out) {
  out->points.clear();
  out->counts.clear();
  if (gPath == DecodePath::kWide) return DecodeNativeOutlineWide(data, size, maxContours, depth, out);
  return DecodeInto(data, size, maxContours, depth, out);
}
