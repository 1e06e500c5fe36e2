// The file of texts of zrhost math from any bytes: read whole, each text
// is a non-empty paragraph without a NUL byte, and each place is finite,
// within a million pixels, with a 16-bit alignment word; a faulty file is
// refused with the line at fault. (The texts' markup has a target of its
// own, mathtext_fuzz.)

#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "mathfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string bytes(reinterpret_cast<const char *>(data), size);
  std::vector<zrhost::Sample> samples;
  std::string error;
  if (!zrhost::ParseSamples(bytes, &samples, &error)) {
    if (error.empty() || error.find(':') == std::string::npos) abort();
    return 0;
  }
  for (const zrhost::Sample &s : samples) {
    if (s.text.empty() || s.text.find('\0') != std::string::npos) abort();
    if (s.text.front() == '\n' || s.text.back() == '\n') abort();
    if (s.align > 0xFFFF) abort();
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || std::fabs(s.x) > 1e6f || std::fabs(s.y) > 1e6f) abort();
    if (!s.placed && (s.x != 0 || s.y != 0 || s.align != 0x0101)) abort();
  }
  return 0;
}
