// Reading metafile bytes: the header and little-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zrwin::gdi {

inline uint16_t Rd16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct MetaHeader {
  uint16_t type = 0, headerWords = 0, version = 0;
  uint32_t words = 0;
  uint16_t objects = 0;
};
// A standard metafile header (type, 9 words, version 1 or 3).
bool ValidMetafile(const uint8_t *p, size_t size, MetaHeader *out);

}  // namespace zrwin::gdi
