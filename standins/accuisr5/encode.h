// The writers of the formats that a codec library codes: each makes the
// whole file in memory, reporting a row at a time, and answers 0 or an
// error code (IMG_ERR_CANCELLED when the progress asked to stop).
#ifndef ACCUISR5_ENCODE_H
#define ACCUISR5_ENCODE_H

#include <cstdint>
#include <vector>

#include "image.h"

namespace accu {

using Output = std::vector<uint8_t>;

int EncodeTiff(const Image &image, Output &out, Progress &progress);
int EncodeGif(const Image &image, Output &out, Progress &progress);
int EncodeJpeg(const Image &image, Output &out, Progress &progress);
int EncodeXpm(const Image &image, Output &out, Progress &progress);
// A CALS raster of type 1: its header records around Group 4 coding of a
// black-and-white image.
int EncodeCals(const Image &image, Output &out, Progress &progress);
// A placeable metafile drawing the image with one StretchDIBits record.
int EncodeWmf(const Image &image, Output &out, Progress &progress);

// The image's bits as one Group 4 coded strip, 0 bits white, from libtiff.
int CodeGroup4(const Image &image, Output &out, Progress &progress);

}  // namespace accu

#endif
