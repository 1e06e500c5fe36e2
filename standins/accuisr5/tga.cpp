// Targa files: colour-mapped (8 bits), true-colour (15, 16, 24 and 32
// bits; alpha is dropped) and grey (8 bits), plain or run-length coded,
// with the origin at the bottom or the top left.

#include <vector>

#include "decode.h"

namespace accu {
namespace {

uint32_t Five(uint32_t v) { return (v << 3) | (v >> 2); }

// A colour of `bytes` bytes (2, 3 or 4) as 0xRRGGBB.
uint32_t TrueColour(const uint8_t *p, int bytes) {
  if (bytes == 2) {
    uint32_t w = Le16(p);
    return Five(w >> 10 & 31) << 16 | Five(w >> 5 & 31) << 8 | Five(w & 31);
  }
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

int DecodeTga(Bytes file, Image &out, DecodeContext &context) {
  if (file.size() < 18) return IMG_ERR_BADFILE;
  const unsigned idLength = file[0], mapType = file[1], type = file[2];
  const unsigned mapFirst = Le16(&file[3]), mapLength = Le16(&file[5]), mapDepth = file[7];
  const int64_t width = Le16(&file[12]), height = Le16(&file[14]);
  const unsigned depth = file[16], descriptor = file[17];
  const bool rle = type >= 9;
  const unsigned kind = rle ? type - 8 : type;  // 1 mapped, 2 true colour, 3 grey
  if (mapType > 1 || kind < 1 || kind > 3 || (type > 3 && type < 9) || type > 11) return IMG_ERR_BADFILE;
  if (kind == 1 && (mapType != 1 || depth != 8)) return IMG_ERR_BADFILE;
  if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return IMG_ERR_BADFILE;
  if (kind == 3 && depth != 8) return IMG_ERR_BADFILE;
  if (int status = context.CheckSize(width, height)) return status;
  const int pixelBytes = int(depth + 7) / 8;

  size_t at = 18 + idLength;
  std::vector<uint32_t> map;
  if (mapType == 1) {
    if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) return IMG_ERR_BADFILE;
    int entryBytes = int(mapDepth + 7) / 8;
    if (at + size_t(mapLength) * size_t(entryBytes) > file.size()) return IMG_ERR_EOF;
    for (unsigned i = 0; i < mapLength; ++i)
      map.push_back(TrueColour(&file[at + size_t(i) * size_t(entryBytes)], entryBytes));
    at += size_t(mapLength) * size_t(entryBytes);
  }
  if (at > file.size()) return IMG_ERR_EOF;
  Bytes data = file.subspan(at);
  const size_t total = size_t(width) * size_t(height);
  // Run-length coded, every 128 pixels take a packet of one pixel at least.
  if (rle ? data.size() < (total + 127) / 128 * size_t(pixelBytes + 1) : data.size() < total * size_t(pixelBytes))
    return IMG_ERR_EOF;

  const bool indexed = kind != 2;
  if (int status = Allocate(out, int(width), int(height), indexed ? 8 : 24, indexed ? 256 : 0)) return status;
  if (kind == 1) {
    // Indices count from the map's first entry.
    for (unsigned i = 0; i < 256; ++i)
      SetColour(out, int(i), i >= mapFirst && i - mapFirst < map.size() ? map[i - mapFirst] : 0);
  } else if (kind == 3) {
    for (int i = 0; i < 256; ++i) SetColour(out, i, uint32_t(i) * 0x010101);
  }
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  size_t pos = 0;
  unsigned packetLeft = 0;
  bool packetRepeats = false;
  const uint8_t *pixel = nullptr;
  for (int64_t row = 0; row < height; ++row) {
    int y = int(topDown ? row : height - 1 - row);
    uint8_t *dst = out.Row(y);
    for (int64_t col = 0; col < width; ++col) {
      if (!rle) {
        pixel = &data[pos];
        pos += size_t(pixelBytes);
      } else {
        if (packetLeft == 0) {
          if (pos >= data.size()) return IMG_ERR_EOF;
          uint8_t h = data[pos++];
          packetLeft = (h & 0x7Fu) + 1;
          packetRepeats = h & 0x80;
          if (packetRepeats) {
            if (pos + size_t(pixelBytes) > data.size()) return IMG_ERR_EOF;
            pixel = &data[pos];
            pos += size_t(pixelBytes);
          }
        }
        if (!packetRepeats) {
          if (pos + size_t(pixelBytes) > data.size()) return IMG_ERR_EOF;
          pixel = &data[pos];
          pos += size_t(pixelBytes);
        }
        --packetLeft;
      }
      int64_t x = rightToLeft ? width - 1 - col : col;
      if (indexed) {
        dst[x] = pixel[0];
      } else {
        uint32_t c = TrueColour(pixel, pixelBytes);
        dst[3 * x] = uint8_t(c), dst[3 * x + 1] = uint8_t(c >> 8), dst[3 * x + 2] = uint8_t(c >> 16);
      }
    }
    if (!context.Row()) return IMG_ERR_CANCELLED;
  }
  return 0;
}

}  // namespace accu
