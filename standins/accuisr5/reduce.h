// Conversions of an image between depths and its colour reductions. Each
// replaces the image's bits and palette in place (its packed DIB is then
// rebuilt) and answers 0 or an error code, leaving the image as it was on
// failure.
#ifndef ACCUISR5_REDUCE_H
#define ACCUISR5_REDUCE_H

#include <cstdint>
#include <vector>

#include "image.h"

namespace accu {

// Every pixel to the nearest of `colours` (0xRRGGBB, at most 2^bits of
// them), at `bits` (1, 4 or 8) a pixel.
int MapToPalette(Image &image, const std::vector<uint32_t> &colours, int bits);
// To 24 bits a pixel.
int PromoteTo24(Image &image);
// 1 and 4 bits to 8 with the same colours; 24 bits by popularity.
int PromoteTo8(Image &image);
// At most the 256 commonest colours, the others to the nearest of them.
int PopularityColour(Image &image);
// To the 16 colours of the standard palette, with Floyd-Steinberg error
// diffusion, at 4 bits a pixel.
int DiffusionColour(Image &image);
// To black and white by an ordered dither of the brightness; black and
// white pixels stay as they are.
int HalftoneMono(Image &image);

// The 16 colours that DiffusionColour reduces to, in palette order.
extern const uint32_t kStandardColours[16];

}  // namespace accu

#endif
