// The raster image library's readers, one target a file type
// (ACCU_FUZZ_TYPE): any bytes are told by their content and decoded as
// that type, the first two images of the paged ones. Images are bounded to
// 2^20 pixels here so that the fuzzer explores the small ones.

#include <stdint.h>
#include <stdlib.h>

#include "decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  accu::Bytes bytes(data, size);
  (void)accu::FileTypeOf(bytes);
  for (int index = 0; index < 2; ++index) {
    accu::Image image;
    accu::DecodeContext context;
    context.maxPixels = int64_t{1} << 20;
    int status = accu::Decode(bytes, ACCU_FUZZ_TYPE, index, image, context);
    if (status > 0) abort();
    if (status == 0) {
      // A decoded image is whole: its rows and palette as its size says.
      if (image.bits.size() != accu::StrideOf(image.width, image.bitsPerPixel) * size_t(image.height)) abort();
      if (image.bitsPerPixel < 24 && image.Colours() > (1 << image.bitsPerPixel)) abort();
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) (void)accu::PixelRgb(image, x, y);
    }
  }
  return 0;
}
