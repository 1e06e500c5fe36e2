// Sun raster files: 1, 8, 24 and 32 bits a pixel, with or without an RGB
// colour map, plain or run-length coded; rows padded to 16 bits.

#include <vector>

#include "decode.h"

namespace accu {

int DecodeRas(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 32 || Be32(&file[0]) != 0x59A66A95) return IMG_ERR_BADFILE;
  const int64_t width = Be32(&file[4]), height = Be32(&file[8]);
  const uint32_t depth = Be32(&file[12]), type = Be32(&file[20]), mapType = Be32(&file[24]),
                 mapLength = Be32(&file[28]);
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return IMG_ERR_BADFILE;
  if (type > 3 || mapType > 1 || (mapType == 0 && mapLength != 0)) return IMG_ERR_BADFILE;
  if (int status = context.CheckSize(width, height)) return status;
  if (mapLength > file.size() - 32) return IMG_ERR_EOF;
  const size_t stride = size_t((width * depth + 15) / 16 * 2);
  Bytes data = file.subspan(32 + mapLength);
  const size_t need = stride * size_t(height);
  // A run of the coded form gives at most 256 bytes for 3.
  if (type == 2 ? data.size() * 86 < need : data.size() < need) return IMG_ERR_EOF;

  std::vector<uint8_t> plain;
  if (type == 2) {
    plain.reserve(need);
    size_t at = 0;
    while (plain.size() < need && at < data.size()) {
      uint8_t c = data[at++];
      if (c != 0x80) {
        plain.push_back(c);
        continue;
      }
      if (at >= data.size()) return IMG_ERR_EOF;
      unsigned n = data[at++];
      if (n == 0) {
        plain.push_back(0x80);
        continue;
      }
      if (at >= data.size()) return IMG_ERR_EOF;
      uint8_t v = data[at++];
      for (unsigned i = 0; i <= n && plain.size() < need; ++i) plain.push_back(v);
    }
    if (plain.size() < need) return IMG_ERR_EOF;
    data = plain;
  }

  const bool indexed = depth <= 8;
  int bits = depth == 1 ? 1 : depth == 8 ? 8 : 24;
  if (int status = Allocate(out, int(width), int(height), bits, indexed ? 1 << depth : 0)) return status;
  if (indexed) {
    size_t n = mapType == 1 ? mapLength / 3 : 0;
    if (n > (size_t(1) << depth)) n = size_t(1) << depth;
    const uint8_t *map = &file[32];
    for (int i = 0; i < (1 << depth); ++i) {
      uint32_t c;
      if (size_t(i) < n)
        c = uint32_t(map[i]) << 16 | uint32_t(map[mapLength / 3 + size_t(i)]) << 8 |
            map[2 * (mapLength / 3) + size_t(i)];
      else if (n > 0)
        c = 0;
      else if (depth == 1)
        c = i ? 0x000000 : 0xFFFFFF;  // set bits are black
      else
        c = uint32_t(i) * 0x010101;
      SetColour(out, i, c);
    }
  }
  const bool rgbOrder = type == 3;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t *src = data.data() + stride * size_t(y);
    uint8_t *dst = out.Row(int(y));
    if (indexed) {
      for (size_t i = 0; i < out.stride && i < stride; ++i) dst[i] = src[i];
      if (depth == 1)  // the padding of the row stays clear
        for (size_t i = size_t((width + 7) / 8); i < out.stride; ++i) dst[i] = 0;
    } else {
      const int step = depth == 24 ? 3 : 4, skip = depth == 32 ? 1 : 0;
      for (int64_t x = 0; x < width; ++x) {
        const uint8_t *p = src + x * step + skip;
        uint8_t r = rgbOrder ? p[0] : p[2], g = p[1], b = rgbOrder ? p[2] : p[0];
        dst[3 * x] = b, dst[3 * x + 1] = g, dst[3 * x + 2] = r;
      }
    }
    if (!context.Row()) return IMG_ERR_CANCELLED;
  }
  return 0;
}

}  // namespace accu
