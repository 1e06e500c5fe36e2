// The drawing-text reader of the test graphics import filter: any bytes,
// cut into lines as the filter cuts them, parse or are refused, and what
// parses stays inside its bounds.

#include <stddef.h>
#include <stdint.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char *>(data), size);
  bool first = true;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    if (take > 255) take = 255;  // the filter's line room
    std::string_view line = bytes.substr(0, take);
    bytes.remove_prefix(take);
    if (first) {
      zritext::IsHeader(line);
      first = false;
      continue;
    }
    zritext::Parsed p;
    if (!zritext::ParseLine(line, p)) continue;
    if (p.pointCount < 0 || p.pointCount > zritext::kMaxPoints) abort();
    for (int i = 0; i < 2 * p.pointCount; ++i)
      if (!std::isfinite(p.points[i])) abort();
    if (strlen(p.text) > zritext::kMaxText) abort();
    if (p.red < 0 || p.red > 255 || p.style < 0 || p.style > 5 || p.width < 0) abort();
  }
  return 0;
}
