// The native outline decoder: the system's outline of a character in its
// native form (polygon headers, each followed by line and quadratic
// B-spline records, in 16.16 fixed point) turned into closed contours of
// f32 points, quadratic segments subdivided `depth` times.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win/win.h"

// An allocator whose elements are left unset when a vector grows, so that
// an array that is written in place after growing is not cleared first.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U> &) {}
  template <typename U>
  void construct(U *at) {
    ::new (static_cast<void *>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U *at, Args &&...args) {
    ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
  }
};

// The decoded contours: their point counts, and their points either in
// `points` or, where the caller lends room, in that room (x, y pairs), so
// that they need no copy to where the caller keeps them.
struct FlatOutline {
  std::vector<float, UnsetAllocator<float>> points;  // x, y pairs, without room
  std::vector<int32_t> counts;                       // points of each contour
  float *room = nullptr;                             // lent room, or null
  size_t roomPoints = 0;                             // points that fit in it
  size_t pointCount = 0;                             // points decoded
  const float *Points() const { return room != nullptr ? room : points.data(); }
};
// The room lent for the points of a native outline of `size` bytes: with
// it no outline is cut short that would fit the 65,535 bytes of points.
// Each polygon header (16 bytes) adds its start point and the closing
// one; each record point (8 bytes) at most four, at the depth of 2: one
// point for two bytes.
size_t RoomPointsFor(DWORD size);
enum class DecodeResult { kDone, kEmpty, kTooComplex, kTooManyContours, kBadRecord };
DecodeResult DecodeNativeOutline(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out);
// The decoder's paths: the processor's best, the one for every processor,
// or the one with AVX2 (spline segments halved two at a time). All give
// the same points.
enum class DecodePath { kBest, kPlain, kWide };
// Sets the path of the decodes that follow, for the tests; false, with
// nothing changed, for the AVX2 path on a processor without AVX2.
bool UseDecodePath(DecodePath path);
