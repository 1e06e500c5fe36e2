// The pages the stored-sample reader leaves (YCbCr, CMYK, CIE L*a*b*,
// LogLuv, ...), through libtiff's general reader at 32 bits a pixel, a band
// of rows at a time. libtiff would turn each band to the Orientation on its
// own (so that a bottom-up page of several bands comes out band by band in
// the wrong order) and never transposes; it is asked for the rows as
// stored, and the placement turns the page.

#include <algorithm>
#include <vector>

#include "tiffread.h"

namespace accu {

int ReadTiffRgba(TIFF *tif, const Placement &place, Image &out, DecodeContext &context) {
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message)) return IMG_ERR_BADFILE;
  TIFFRGBAImage reader;
  // Stopping at a strip or tile that does not decode: the page is not made
  // up of what the others hold.
  if (!TIFFRGBAImageBegin(&reader, tif, 1, message)) return IMG_ERR_BADFILE;
  struct Ender {
    TIFFRGBAImage *r;
    ~Ender() { TIFFRGBAImageEnd(r); }
  } ender{&reader};
  // The orientation asked for is the page's own: no flips.
  reader.req_orientation = reader.orientation;
  const uint32_t width = reader.width, height = reader.height;
  if (int status = Allocate(out, int(place.Width()), int(place.Height()), 24)) return status;
  // A band of rows at a time: a strip's or a tile's worth.
  uint32_t band = 0;
  if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &band) && !TIFFGetField(tif, TIFFTAG_TILELENGTH, &band)) band = 64;
  band = std::clamp<uint32_t>(band, 1, std::max<uint32_t>(1, uint32_t((int64_t{1} << 22) / width)));
  band = std::min(band, height);
  std::vector<uint32_t> raster(size_t(width) * band);
  std::vector<uint8_t> bgr(3 * size_t(width));
  for (uint32_t y0 = 0; y0 < height; y0 += band) {
    const uint32_t rows = std::min(band, height - y0);
    reader.row_offset = int(y0);
    reader.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader, raster.data(), width, rows)) return IMG_ERR_BADFILE;
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t *direct = place.Direct(out, y0 + r, 0);
      uint8_t *dst = direct ? direct : bgr.data();
      const uint32_t *src = raster.data() + size_t(r) * width;
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t p = src[x];
        dst[3 * x] = uint8_t(TIFFGetB(p)), dst[3 * x + 1] = uint8_t(TIFFGetG(p)), dst[3 * x + 2] = uint8_t(TIFFGetR(p));
      }
      if (!direct) place.Put(out, y0 + r, 0, bgr.data(), width);
      if (!context.Row()) return IMG_ERR_CANCELLED;
    }
  }
  return 0;
}

}  // namespace accu
