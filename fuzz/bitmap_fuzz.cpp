// The bitmap import filter on any bytes, loaded by name as a host loads
// it: the block is imported from memory (the filter puts it into a file of
// its own for the raster image library) under each file type the filter
// is given by its extension, and with an image number from the options
// string. Each import ends, reported or done, and a bitmap record holds a
// packed DIB whose header, colour table and bits are all there.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>

#include "held_modules.h"
#include "win/win.h"
#include "zri.h"

namespace {

int CALLBACK Quiet(MessageRecord *) { return 0; }

// Reads every byte of a bitmap record's packed DIB, so that a short one is
// caught by the address checks.
int WINAPI CheckRecord(const ZRI_RECORD *r, ULONG_PTR) {
  if (r->head.type != ZRI_BITMAP) return 1;
  const BYTE *dib = r->bitmap.bitmap;
  if (dib == nullptr) abort();
  DWORD headerSize;
  memcpy(&headerSize, dib, 4);
  if (headerSize != 40 && headerSize != 12) abort();
  LONG width;
  LONG height;
  WORD bits;
  if (headerSize == 40) {
    memcpy(&width, dib + 4, 4);
    memcpy(&height, dib + 8, 4);
    memcpy(&bits, dib + 14, 2);
  } else {
    WORD w, h;
    memcpy(&w, dib + 4, 2);
    memcpy(&h, dib + 6, 2);
    width = w;
    height = h;
    memcpy(&bits, dib + 10, 2);
  }
  if (width <= 0 || height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) abort();
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
  uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  DWORD used = 0;
  if (headerSize == 40) memcpy(&used, dib + 32, 4);
  uint64_t colours = used != 0 ? used : bits <= 8 ? uint64_t{1} << bits : 0;
  uint64_t size = headerSize + colours * (headerSize == 40 ? 4 : 3) + stride * rows;
  uint64_t sum = 0;
  for (uint64_t i = 0; i < size; ++i) sum += dib[i];
  // A pixel a unit, the bottom left corner first.
  if (r->bitmap.x1 != 0 || r->bitmap.y1 != 0 || r->bitmap.x2 != width || r->bitmap.y2 != double(rows)) abort();
  return sum == UINT64_MAX ? 0 : 1;
}

struct Filter {
  ZRI_TABLE table{};
  void *instance = nullptr;
  Filter() {
    HoldModules({ZR_BIN_DIR "/ACCUISR5.DLL"});
    table = BindModule<ZRI_TABLE>(ZR_BIN_DIR "/ZRIBIT32.DLL", "ZRI_INFO", ZRI_VERSION);
    table.recordSink = CheckRecord;
    CallerInfo caller{1, 0, "Fuzz", "/dev/null", Quiet, nullptr};
    instance = table.createInstance(&caller);
    if (instance == nullptr) abort();
  }
};

// The names whose extensions pick the file type the image library reads.
const char *const kNames[] = {"fuzz.bmp", "fuzz.tif", "fuzz.pcx", "fuzz.dcx", "fuzz.gif",
                              "fuzz.jpg", "fuzz.png", "fuzz.tga", "fuzz.ras", "fuzz.xyz"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Filter filter;
  if (size < 1) return 0;
  // The first byte picks the name and the image number; the rest is the file.
  const char *name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  std::string image = std::to_string(1 + (data[0] >> 4) % 3);
  std::string options = "TIFImageNum=" + image + ",DCXImageNum=" + image;
  ZRI_REQUEST request{ZRIF_PRECHECK | ZRIF_IMPORT, name, &filter.table, 0, options.c_str()};
  filter.table.importMemory(filter.instance, &request, data + 1, static_cast<DWORD>(size - 1));
  return 0;
}
