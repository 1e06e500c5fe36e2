// Native glyph outlines: any bytes are refused or decoded into closed
// contours whose counts add up to the points, within the 64 KB limit.

#include <stdint.h>
#include <stdlib.h>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return 0;
  FlatOutline out;
  DecodeResult r = DecodeNativeOutline(data, static_cast<DWORD>(size), 50, 2, &out);
  if (r != DecodeResult::kDone) return 0;
  size_t total = 0;
  for (int32_t n : out.counts) {
    if (n < 1) abort();
    total += static_cast<size_t>(n);
  }
  if (out.counts.empty() || out.counts.size() > 50 || total * 2 != out.points.size() || total * 8 > 65535) abort();
  // Each contour ends where it starts.
  size_t at = 0;
  for (int32_t n : out.counts) {
    size_t last = at + static_cast<size_t>(n) - 1;
    if (out.points[2 * at] != out.points[2 * last] || out.points[2 * at + 1] != out.points[2 * last + 1]) abort();
    at = last + 1;
  }
  return 0;
}
