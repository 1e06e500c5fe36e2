// TIFF files through libtiff: every page read at 24 bits a pixel as it is
// meant to be seen (the colours as stored, an alpha channel dropped), and
// images written at their own depth (a palette up to 8 bits, else RGB), LZW
// coded.

#include <cstring>
#include <vector>

#include "decode.h"
#include "encode.h"
#include "tiffmem.h"
#include "tiffread.h"

namespace accu {

int DecodeTiff(Bytes file, int index, Image &out, DecodeContext &context) {
  TiffMemory memory;
  memory.source = file;
  TIFF *tif = OpenTiffMemory(memory, "r");
  if (tif == nullptr) return IMG_ERR_BADFILE;
  TiffCloser closer{tif};
  if (index > 0 && !TIFFSetDirectory(tif, tdir_t(index))) return IMG_ERR_PAGE;
  uint32_t width = 0, height = 0;
  uint16_t orientation = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
    return IMG_ERR_BADFILE;
  if (int status = context.CheckSize(width, height)) return status;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  const Placement place(width, height, orientation);
  int status = ReadStoredTiff(tif, place, out, context);
  return status != kNotStored ? status : ReadTiffRgba(tif, place, out, context);
}

void SetTiffFields(TIFF *tif, const Image &image, uint32_t rows, uint32_t rowsPerStrip) {
  const bool rgb = image.bitsPerPixel == 24;
  const int bits = rgb ? 8 : image.bitsPerPixel;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(rgb ? 3 : 1));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip ? rowsPerStrip : TIFFDefaultStripSize(tif, 0));
  if (!rgb) {
    size_t n = size_t(1) << bits;
    std::vector<uint16_t> red(n, 0), green(n, 0), blue(n, 0);
    for (int i = 0; i < image.Colours() && size_t(i) < n; ++i) {
      uint32_t c = Colour(image, i);
      red[size_t(i)] = uint16_t((c >> 16 & 255) * 257);
      green[size_t(i)] = uint16_t((c >> 8 & 255) * 257);
      blue[size_t(i)] = uint16_t((c & 255) * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
}

void TiffRow(const Image &image, int y, uint8_t *row) {
  const uint8_t *src = image.Row(y);
  if (image.bitsPerPixel == 24) {
    const size_t width = size_t(image.width);
    for (size_t x = 0; x < width; ++x)
      row[3 * x] = src[3 * x + 2], row[3 * x + 1] = src[3 * x + 1], row[3 * x + 2] = src[3 * x];
  } else {
    memcpy(row, src, (size_t(image.width) * size_t(image.bitsPerPixel) + 7) / 8);
  }
}

int EncodeTiff(const Image &image, Output &out, Progress &progress) {
  TiffMemory memory;
  memory.sink = &out;
  TIFF *tif = OpenTiffMemory(memory, "w");
  if (tif == nullptr) return IMG_ERR_MEMORY;
  TiffCloser closer{tif};
  SetTiffFields(tif, image, uint32_t(image.height), 0);
  uint32_t rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  if (int status = CodeStripsTogether(image, tif, rowsPerStrip, progress); status != kNotTogether) {
    if (status != 0) return status;
  } else {
    std::vector<uint8_t> row(image.stride);
    for (int y = 0; y < image.height; ++y) {
      TiffRow(image, y, row.data());
      if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return IMG_ERR_WRITE;
      if (!progress.Step()) return IMG_ERR_CANCELLED;
    }
  }
  if (!TIFFFlush(tif)) return IMG_ERR_WRITE;
  return 0;
}

}  // namespace accu
