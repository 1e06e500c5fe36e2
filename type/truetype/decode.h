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

struct FlatOutline {
  std::vector<float, UnsetAllocator<float>> points;  // x, y pairs
  std::vector<int32_t> counts;                       // points of each contour
};
enum class DecodeResult { kDone, kEmpty, kTooComplex, kTooManyContours, kBadRecord };
DecodeResult DecodeNativeOutline(const BYTE *data, DWORD size, int maxContours, int depth, FlatOutline *out);
