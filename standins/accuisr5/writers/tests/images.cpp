/*
 * Builds the pictures the readback tests feed to the writers and parses what an outside reader
 * made of them. MakeImage fills a bottom-up pixel buffer and, up to 8 bits, a palette, then points
 * the view at both. ReadPnm takes a PNM file back to top-down 0xRRGGBB pixels, using Number for
 * the header fields, so the two sides can be compared pixel by pixel.
 */
#include "images.h"

#include <cctype>

namespace accutest {

const uint32_t kStandardColours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
const uint32_t kGemColours[16] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xAAAAAA,
                                  0x555555, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x00AAAA, 0x000000};
// Parallel to kGemColours: a lookup finds a colour here and takes the same index there, so
// 0x800000 at 9 becomes 0xAA0000. Reorder both together.
const uint32_t kGemStandardColours[16] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                          0x00FFFF, 0xC0C0C0, 0x808080, 0x800000, 0x008000, 0x808000,
                                          0x000080, 0x800080, 0x008080, 0x000000};

TestImage MakeImage(int bits, int width, int height, Colours colours, size_t extraStride) {
  TestImage t;
  accu::RasterView &v = t.view;
  v.width = width;
  v.height = height;
  v.bitsPerPixel = bits;
  // Rows round up to 32 bits: 37 pixels of 1 bit give 68 / 32 * 4 = 8 bytes, before extraStride.
  v.stride = (size_t(width) * size_t(bits) + 31) / 32 * 4 + extraStride;
  t.bits.assign(v.stride * size_t(height), 0);
  if (bits <= 8) {
    int n = 1 << bits;
    t.palette.assign(size_t(n) * 4, 0);
    for (int i = 0; i < n; ++i) {
      uint8_t *q = &t.palette[size_t(i) * 4];
      if (colours == Colours::kStandard) {
        const uint32_t c = kStandardColours[i & 15];
        q[0] = uint8_t(c);
        q[1] = uint8_t(c >> 8);
        q[2] = uint8_t(c >> 16);
      } else if (bits == 1 && colours != Colours::kFull) {
        uint8_t level = (i == 0) == (colours == Colours::kWhiteBlack) ? 255 : 0;
        q[0] = q[1] = q[2] = level;
      } else {
        // The odd multipliers keep all 256 entries distinct although the bytes wrap.
        q[0] = uint8_t(i * 37 + 11);   // blue
        q[1] = uint8_t(i * 91 + 200);  // green
        q[2] = uint8_t(255 - i * 13);  // red
      }
    }
    v.colours = n;
  }
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so y = 0 goes into the last one.
    uint8_t *row = t.bits.data() + size_t(height - 1 - y) * v.stride;
    for (int x = 0; x < width; ++x) {
      unsigned value = unsigned(x * 3 + y * 7 + (x / 5) * (y + 1));
      switch (bits) {
        case 1:
          // Flipping column 0 sets the only pixel of a 1 × 1 image, where value is 0.
          if ((value ^ (x == 0 ? 1u : 0u)) & 1u) row[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case 4:
          row[x / 2] |= uint8_t((value & 15u) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = uint8_t(value * 11);
          break;
        default:
          row[x * 3] = uint8_t(x * 29 + y);         // blue
          row[x * 3 + 1] = uint8_t(y * 23 + 5);     // green
          row[x * 3 + 2] = uint8_t(value * 5 + 1);  // red
      }
    }
  }
  // Set only once the vectors have their final size; moving the image keeps these pointers valid,
  // but a copy's view would still point into the source.
  v.palette = t.palette.empty() ? nullptr : t.palette.data();
  v.bits = t.bits.data();
  return t;
}

namespace {

// Skips white space and # comments, then leaves `at` just past the last digit taken. Stopping at
// 1000000 keeps value below 10000000, so it cannot overflow.
bool Number(const std::string &s, size_t &at, unsigned long &value) {
  for (;;) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    if (at < s.size() && s[at] == '#') {
      while (at < s.size() && s[at] != '\n') ++at;
      continue;
    }
    break;
  }
  if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
  value = 0;
  while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && value < 1000000)
    value = value * 10 + unsigned(s[at++] - '0');
  return true;
}

}  // namespace

bool ReadPnm(const std::string &s, Picture &p, std::string &error) {
  if (s.size() < 2 || s[0] != 'P' || (s[1] != '4' && s[1] != '5' && s[1] != '6')) {
    error = "not a binary PNM: " + s.substr(0, 200);
    return false;
  }
  char kind = s[1];
  size_t at = 2;
  unsigned long w, h, maxval = 1;
  // P4 has no maxval field, so it keeps the initial 1.
  if (!Number(s, at, w) || !Number(s, at, h) || (kind != '4' && !Number(s, at, maxval)) || w == 0 || h == 0 ||
      maxval == 0 || maxval > 65535) {
    error = "bad PNM header";
    return false;
  }
  ++at;  // the one white-space byte before the raster
  size_t bytesPerSample = maxval > 255 ? 2 : 1;
  size_t rowBytes = kind == '4' ? (w + 7) / 8 : w * bytesPerSample * (kind == '6' ? 3 : 1);
  // The first test keeps the subtraction from wrapping when the header ends the file. Bytes after
  // the raster are ignored.
  if (s.size() < at || s.size() - at < rowBytes * h) {
    error = "PNM raster short";
    return false;
  }
  p.width = int(w);
  p.height = int(h);
  p.pixels.assign(w * h, 0);
  const unsigned char *r = reinterpret_cast<const unsigned char *>(s.data()) + at;
  auto sample = [&](size_t i) -> unsigned {
    unsigned v = bytesPerSample == 2 ? unsigned(r[2 * i]) << 8 | r[2 * i + 1] : r[i];
    // Scales to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
    return unsigned((v * 255ul + maxval / 2) / maxval);
  };
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint32_t c;
      if (kind == '4') {
        // A set bit is black, and the leftmost pixel is the high bit.
        bool black = r[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
        c = black ? 0 : 0xFFFFFF;
      } else if (kind == '5') {
        unsigned g = sample(y * w + x);
        c = g << 16 | g << 8 | g;
      } else {
        size_t i = (y * w + x) * 3;
        c = sample(i) << 16 | sample(i + 1) << 8 | sample(i + 2);
      }
      p.pixels[y * w + x] = c;
    }
  }
  return true;
}

}  // namespace accutest
