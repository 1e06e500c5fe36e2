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

// mode "w" with memory.sink set, or "r" with memory.source; the memory
// outlives the TIFF handle.
TIFF *OpenTiffMemory(TiffMemory &memory, const char *mode);

// Closes the TIFF handle when it goes.
struct TiffCloser {
  TIFF *tif;
  ~TiffCloser() {
    if (tif) TIFFClose(tif);
  }
};

}  // namespace accu

#endif
