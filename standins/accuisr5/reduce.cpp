// Depth conversions and colour reductions of an image, and the operations
// of the library that run them.

#include "reduce.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace accu {

const uint32_t kStandardColours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                       0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

namespace {

int Distance(uint32_t a, uint32_t b) {
  int dr = int(a >> 16 & 255) - int(b >> 16 & 255), dg = int(a >> 8 & 255) - int(b >> 8 & 255),
      db = int(a & 255) - int(b & 255);
  return dr * dr + dg * dg + db * db;
}

int Nearest(const std::vector<uint32_t> &colours, uint32_t c) {
  int best = 0, bestD = INT32_MAX;
  for (size_t i = 0; i < colours.size(); ++i) {
    int d = Distance(colours[i], c);
    if (d < bestD) best = int(i), bestD = d;
    if (d == 0) break;
  }
  return best;
}

// Takes the new bits and palette over; the DIB handed out goes first, as
// it may be the block of the rows that go.
void Replace(Image &image, Image &made) {
  Changed(image);
  image.bitsPerPixel = made.bitsPerPixel;
  image.stride = made.stride;
  image.bits.swap(made.bits);
  image.palette.swap(made.palette);
}

// Brightness 0 to 255 of a colour.
int Luma(uint32_t c) { return (int(c >> 16 & 255) * 299 + int(c >> 8 & 255) * 587 + int(c & 255) * 114 + 500) / 1000; }

}  // namespace

int MapToPalette(Image &image, const std::vector<uint32_t> &colours, int bits) {
  if (colours.empty() || colours.size() > (size_t(1) << bits)) return IMG_ERR_UNKNOWN;
  Image made;
  int status = Allocate(made, image.width, image.height, bits, int(colours.size()));
  if (status < 0) return status;
  for (size_t i = 0; i < colours.size(); ++i) SetColour(made, int(i), colours[i]);
  try {
    std::unordered_map<uint32_t, int> nearest;
    uint32_t last = 0xFFFFFFFF;
    int lastIndex = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint32_t c = PixelRgb(image, x, y);
        if (c != last) {
          auto [it, added] = nearest.try_emplace(c, 0);
          if (added) it->second = Nearest(colours, c);
          last = c, lastIndex = it->second;
        }
        SetPixelIndex(made, x, y, unsigned(lastIndex));
      }
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
  Replace(image, made);
  return 0;
}

int PromoteTo24(Image &image) {
  if (image.bitsPerPixel == 24) return 0;
  Image made;
  int status = Allocate(made, image.width, image.height, 24);
  if (status < 0) return status;
  for (int y = 0; y < image.height; ++y) {
    uint8_t *out = made.Row(y);
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = PixelRgb(image, x, y);
      out[3 * x] = uint8_t(c), out[3 * x + 1] = uint8_t(c >> 8), out[3 * x + 2] = uint8_t(c >> 16);
    }
  }
  Replace(image, made);
  return 0;
}

int PromoteTo8(Image &image) {
  if (image.bitsPerPixel == 8) return 0;
  if (image.bitsPerPixel == 24) return PopularityColour(image);
  Image made;
  int status = Allocate(made, image.width, image.height, 8, image.Colours());
  if (status < 0) return status;
  made.palette = image.palette;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) made.Row(y)[x] = uint8_t(PixelIndex(image, x, y));
  Replace(image, made);
  return 0;
}

int PopularityColour(Image &image) {
  std::vector<uint32_t> chosen;
  try {
    std::unordered_map<uint32_t, uint64_t> counts;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) ++counts[PixelRgb(image, x, y)];
    std::vector<std::pair<uint32_t, uint64_t>> order(counts.begin(), counts.end());
    // The commonest first; of equal counts the lower colour value, so that
    // the palette does not depend on the order of the hash table.
    auto keep = std::min<size_t>(order.size(), 256);
    std::partial_sort(order.begin(), order.begin() + ptrdiff_t(keep), order.end(),
                      [](auto &a, auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    for (size_t i = 0; i < keep; ++i) chosen.push_back(order[i].first);
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
  return MapToPalette(image, chosen, 8);
}

int DiffusionColour(Image &image) {
  Image made;
  int status = Allocate(made, image.width, image.height, 4, 16);
  if (status < 0) return status;
  std::vector<uint32_t> colours(std::begin(kStandardColours), std::end(kStandardColours));
  for (int i = 0; i < 16; ++i) SetColour(made, i, colours[size_t(i)]);
  // The error carried to this row and the next, three channels a pixel,
  // with one pixel of margin each side.
  size_t w = size_t(image.width) + 2;
  std::vector<int> here, next;
  try {
    here.assign(w * 3, 0);
    next.assign(w * 3, 0);
  } catch (const std::bad_alloc &) {
    return IMG_ERR_MEMORY;
  }
  for (int y = 0; y < image.height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = PixelRgb(image, x, y);
      int want[3] = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
      int *e = &here[size_t(x + 1) * 3];
      int v[3];
      for (int k = 0; k < 3; ++k) v[k] = std::clamp(want[k] + e[k] / 16, 0, 255);
      uint32_t target = uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | uint32_t(v[2]);
      int index = Nearest(colours, target);
      SetPixelIndex(made, x, y, unsigned(index));
      uint32_t got = colours[size_t(index)];
      int err[3] = {v[0] - int(got >> 16 & 255), v[1] - int(got >> 8 & 255), v[2] - int(got & 255)};
      for (int k = 0; k < 3; ++k) {
        here[size_t(x + 2) * 3 + size_t(k)] += err[k] * 7;
        next[size_t(x) * 3 + size_t(k)] += err[k] * 3;
        next[size_t(x + 1) * 3 + size_t(k)] += err[k] * 5;
        next[size_t(x + 2) * 3 + size_t(k)] += err[k];
      }
    }
    here.swap(next);
  }
  Replace(image, made);
  return 0;
}

int HalftoneMono(Image &image) {
  static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Image made;
  int status = Allocate(made, image.width, image.height, 1, 2);
  if (status < 0) return status;
  SetColour(made, 0, 0x000000);
  SetColour(made, 1, 0xFFFFFF);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Thresholds lie strictly between 0 and 255 (1 to 253), so black
      // stays black and white stays white.
      int threshold = (kBayer[y & 7][x & 7] * 2 + 1) * 255 / 128;
      SetPixelIndex(made, x, y, Luma(PixelRgb(image, x, y)) > threshold ? 1u : 0u);
    }
  Replace(image, made);
  return 0;
}

}  // namespace accu

using namespace accu;

namespace {
int Run(int handle, int (*reduce)(Image &)) {
  Image *image = FindImage(handle);
  return image == nullptr ? IMG_ERR_HANDLE : reduce(*image);
}
}  // namespace

ZR_EXPORT int WINAPI IMG_promote_8(int image) { return Run(image, PromoteTo8); }
ZR_EXPORT int WINAPI IMG_promote_24(int image) { return Run(image, PromoteTo24); }
ZR_EXPORT int WINAPI IMG_popularity_color(int image) { return Run(image, PopularityColour); }
ZR_EXPORT int WINAPI IMG_diffusion_color(int image) { return Run(image, DiffusionColour); }
ZR_EXPORT int WINAPI IMG_halftone_mono(int image) { return Run(image, HalftoneMono); }
