// The native output processor's check of packed DIBs from its host (fill
// patterns, bitmaps of the stretch and the glyph blit): whatever a check
// accepts, every byte of the header, colour table and bits it locates lies
// in the input. The first byte chooses the colour usage and whether the
// header alone is checked.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  UINT usage = data[0] & 1;
  bool headerOnly = data[0] & 2;
  // An exact copy, so that a read past the end is caught.
  std::vector<uint8_t> dib(data + 1, data + size);
  gdirules::DibLayout l{};
  volatile uint8_t sink = 0;
  if (headerOnly) {
    if (dib.size() >= 12 && gdirules::CheckDibHeader(reinterpret_cast<const BITMAPINFO *>(dib.data()), dib.size(),
                                                     usage, &l)) {
      for (size_t i = 0; i < l.headerSize + l.tableBytes; ++i) sink = sink + dib[i];
    }
    return 0;
  }
  if (gdirules::CheckPackedDib(dib.data(), dib.size(), usage, &l)) {
    if (l.bitsOffset + l.bitsSize > dib.size() || l.stride * static_cast<size_t>(l.height) != l.bitsSize) abort();
    for (size_t i = 0; i < l.bitsOffset + l.bitsSize; ++i) sink = sink + dib[i];
  }
  return 0;
}
