// libtiff over a block of memory: a file being written into a growing
// buffer, or a file read from bytes held by the caller.
#ifndef ACCUISR5_TIFFMEM_H
#define ACCUISR5_TIFFMEM_H

#include <tiffio.h>

#include <cstdint>
#include <span>
#include <vector>

namespace accu {

struct TiffMemory {
  std::vector<uint8_t> *sink = nullptr;  // written into, or
  std::span<const uint8_t> source;       // read from
  uint64_t at = 0;
};

// mode "w" with memory.sink set, or "r" with memory.source (which libtiff
// reads as it reads a mapped file); the memory outlives the TIFF handle.
TIFF *OpenTiffMemory(TiffMemory &memory, const char *mode);

// Closes the TIFF handle when it goes.
struct TiffCloser {
  TIFF *tif;
  ~TiffCloser() {
    if (tif) TIFFClose(tif);
  }
};

struct Image;
class Progress;

// The fields of a TIFF file of the image as this library writes it (LZW
// coded), `rows` rows high, in strips of `rowsPerStrip` rows (0: libtiff's
// choice).
void SetTiffFields(TIFF *tif, const Image &image, uint32_t rows, uint32_t rowsPerStrip);
// Row y (from the top) of the image as the file holds it.
void TiffRow(const Image &image, int y, uint8_t *row);

// Codes the strips of a large image on several threads, each into a TIFF
// of its own, and writes them into `tif` (its fields set, in strips of
// `rowsPerStrip` rows) in their order: the same bytes as coding the rows one
// after the other. The progress steps once a row, on the calling thread.
// 0, IMG_ERR_CANCELLED, IMG_ERR_WRITE or IMG_ERR_MEMORY; kNotTogether when
// the image is too small for it (or no thread can be had) and nothing was
// written.
constexpr int kNotTogether = 1;
int CodeStripsTogether(const Image &image, TIFF *tif, uint32_t rowsPerStrip, Progress &progress);

}  // namespace accu

#endif
