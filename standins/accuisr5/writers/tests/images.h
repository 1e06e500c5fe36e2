// Small test images at each depth, and reading back what an outside reader
// decoded (a PNM file) for comparison with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers.h"

namespace accutest {

// An image that owns its palette and bits; `view` points into them.
struct TestImage {
  std::vector<uint8_t> palette;
  std::vector<uint8_t> bits;
  accu::RasterView view;
};

// Palettes of the indexed test images.
enum class Colours {
  kBlackWhite,  // entry 0 black, 1 white (1 bit)
  kWhiteBlack,  // entry 0 white, 1 black (1 bit)
  kFull,        // 2^bits distinct colours
  kStandard,    // the standard 16 colours, black to white, as kStandardColours (4 bits)
};

// The standard 16-colour palette as 0xRRGGBB: black, the dark red, green,
// yellow, blue, magenta and cyan, light grey, dark grey, red, green, yellow,
// blue, magenta, cyan, white.
extern const uint32_t kStandardColours[16];

// The colours GEM gives the pixel values 0 to 15 of a 16-colour picture (as
// readers without its XIMG palette show them), and the standard colour of
// the same kind for each value.
extern const uint32_t kGemColours[16];
extern const uint32_t kGemStandardColours[16];

// A width × height image whose pixels vary with x and y, so that a row or
// column out of place shows; rows padded to 4 bytes (plus `extraStride`).
TestImage MakeImage(int bits, int width, int height, Colours colours = Colours::kFull, size_t extraStride = 0);

// The bytes of the file a writer made, as a string.
inline std::string FileOf(const accu::WriteOutput &out) {
  std::string file(out.bytes.begin(), out.bytes.end());
  return file.append(out.tail.begin(), out.tail.end());
}

// A decoded picture as 0xRRGGBB, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reads a binary PNM (P4, P5, P6); false with `error` set when it is not one.
bool ReadPnm(const std::string &bytes, Picture &picture, std::string &error);

}  // namespace accutest
