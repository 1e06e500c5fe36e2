// The readers of raster files: each takes the whole file in memory, checks
// its sizes and lengths against the bytes there before it allocates or
// reads, and fills an image or answers an error code.
#ifndef ACCUISR5_DECODE_H
#define ACCUISR5_DECODE_H

#include <cstdint>
#include <span>

#include "image.h"

namespace accu {

using Bytes = std::span<const uint8_t>;

// What one decode may take: the most pixels, and the progress to report a
// row at a time (null: none).
struct DecodeContext {
  int64_t maxPixels = kMaxPixels;
  Progress *progress = nullptr;
  // False once the progress asked to stop.
  bool Row() { return progress == nullptr || progress->Step(); }
  // IMG_ERR_RANGE unless width × height is a size the decode may make;
  // the height is then the total the progress reports.
  int CheckSize(int64_t width, int64_t height);
};

// The file type code of the bytes (the start of a file, or all of it), or
// IMG_ERR_UNSUPPORTED.
int FileTypeOf(Bytes head);

// Image `index` (0 the first) of a file of the given type.
int Decode(Bytes file, int type, int index, Image &out, DecodeContext &context);

int DecodeBmp(Bytes file, Image &out, DecodeContext &context);
int DecodePcx(Bytes file, Image &out, DecodeContext &context);
int DecodeDcx(Bytes file, int index, Image &out, DecodeContext &context);
int DecodeTga(Bytes file, Image &out, DecodeContext &context);
int DecodeRas(Bytes file, Image &out, DecodeContext &context);
int DecodeTiff(Bytes file, int index, Image &out, DecodeContext &context);
int DecodeGif(Bytes file, int index, Image &out, DecodeContext &context);
int DecodeJpeg(Bytes file, Image &out, DecodeContext &context);
int DecodePng(Bytes file, Image &out, DecodeContext &context);

// Little- and big-endian fields at an offset the caller has checked.
inline uint32_t Le16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Le32(const uint8_t *p) { return Le16(p) | Le16(p + 2) << 16; }
inline uint32_t Be16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t Be32(const uint8_t *p) { return Be16(p) << 16 | Be16(p + 2); }

}  // namespace accu

#endif
