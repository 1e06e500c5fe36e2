// CALS raster files of type 1: sixteen header records of 128 characters,
// then the black-and-white image in Group 4 coding (libtiff's coder).

#include <cstdio>
#include <cstring>
#include <string>

#include "encode.h"
#include "tiffmem.h"

namespace accu {
namespace {

bool IsBlack(uint32_t rgb) {
  int luma = (int(rgb >> 16 & 255) * 299 + int(rgb >> 8 & 255) * 587 + int(rgb & 255) * 114) / 1000;
  return luma < 128;
}

}  // namespace

int CodeGroup4(const Image &image, Output &out, Progress &progress) {
  Output file;
  {
    TiffMemory memory;
    memory.sink = &file;
    TIFF *tif = OpenTiffMemory(memory, "w");
    if (tif == nullptr) return IMG_ERR_MEMORY;
    TiffCloser closer{tif};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height));
    std::vector<uint8_t> row(size_t(image.width + 7) / 8);
    for (int y = 0; y < image.height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < image.width; ++x)
        if (IsBlack(PixelRgb(image, x, y))) row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
      if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return IMG_ERR_WRITE;
      if (!progress.Step()) return IMG_ERR_CANCELLED;
    }
    if (!TIFFFlush(tif)) return IMG_ERR_WRITE;
  }
  // The one strip's coded bytes, as they stand in the file.
  TiffMemory memory;
  memory.source = file;
  TIFF *tif = OpenTiffMemory(memory, "rm");
  if (tif == nullptr) return IMG_ERR_WRITE;
  TiffCloser closer{tif};
  uint64_t *counts = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) || counts == nullptr || TIFFNumberOfStrips(tif) != 1)
    return IMG_ERR_WRITE;
  out.resize(size_t(counts[0]));
  if (TIFFReadRawStrip(tif, 0, out.data(), tmsize_t(out.size())) != tmsize_t(out.size())) return IMG_ERR_WRITE;
  return 0;
}

int EncodeCals(const Image &image, Output &out, Progress &progress) {
  // The header gives each side in six digits.
  if (image.width > 999999 || image.height > 999999) return IMG_ERR_RANGE;
  char size[64];
  snprintf(size, sizeof size, "rpelcnt: %06d,%06d", image.width, image.height);
  const std::string records[] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE",   "figid: NONE", "srcgph: NONE",
                                 "doccls: NONE",   "rtype: 1",       "rorient: 000,270", size,          "rdensty: 0096",
                                 "notes: NONE"};
  Output header(16 * 128, ' ');
  for (size_t i = 0; i < std::size(records); ++i) memcpy(header.data() + i * 128, records[i].data(), records[i].size());
  Output coded;
  if (int status = CodeGroup4(image, coded, progress)) return status;
  out = std::move(header);
  out.insert(out.end(), coded.begin(), coded.end());
  return 0;
}

}  // namespace accu
