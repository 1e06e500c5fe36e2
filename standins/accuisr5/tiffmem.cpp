// libtiff's file procedures over a block of memory: a file read from bytes
// the caller holds, mapped as libtiff maps a file on disk, or a file being
// written into a growing buffer.

#include <algorithm>
#include <cstring>
#include <new>

#include "tiffmem.h"

namespace accu {
namespace {

tsize_t ReadProc(thandle_t h, tdata_t buffer, tsize_t size) {
  auto &m = *static_cast<TiffMemory *>(h);
  if (m.sink != nullptr || size < 0 || m.at >= m.source.size()) return 0;
  size_t n = std::min<uint64_t>(uint64_t(size), m.source.size() - m.at);
  memcpy(buffer, m.source.data() + m.at, n);
  m.at += n;
  return tsize_t(n);
}

tsize_t WriteProc(thandle_t h, tdata_t buffer, tsize_t size) {
  auto &m = *static_cast<TiffMemory *>(h);
  if (m.sink == nullptr || size < 0) return -1;
  try {
    if (m.at + uint64_t(size) > m.sink->size()) m.sink->resize(m.at + uint64_t(size));
  } catch (const std::bad_alloc &) {
    return -1;
  }
  memcpy(m.sink->data() + m.at, buffer, size_t(size));
  m.at += uint64_t(size);
  return size;
}

uint64_t Size(const TiffMemory &m) { return m.sink ? m.sink->size() : m.source.size(); }

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto &m = *static_cast<TiffMemory *>(h);
  uint64_t base = whence == SEEK_CUR ? m.at : whence == SEEK_END ? Size(m) : 0;
  uint64_t to = base + offset;
  if (to < base || to > (uint64_t(1) << 40)) return toff_t(-1);
  // Past the end of a file being written the gap reads as zeros.
  if (m.sink && to > m.sink->size()) {
    try {
      m.sink->resize(to);
    } catch (const std::bad_alloc &) {
      return toff_t(-1);
    }
  }
  m.at = to;
  return to;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return Size(*static_cast<TiffMemory *>(h)); }

// The bytes read are in memory already: libtiff takes them as it takes a
// mapped file, reading strips and tiles in place. (Unmapped, it refuses an
// uncompressed tile whose byte count is not a multiple of 1 KiB.) libtiff
// never writes into a file it maps for reading; a file being written is
// not mapped.
int MapProc(thandle_t h, tdata_t *base, toff_t *size) {
  auto &m = *static_cast<TiffMemory *>(h);
  if (m.sink != nullptr || m.source.empty()) return 0;
  *base = const_cast<uint8_t *>(m.source.data());
  *size = m.source.size();
  return 1;
}

void UnmapProc(thandle_t, tdata_t, toff_t) {}

void Quiet(const char *, const char *, va_list) {}

}  // namespace

TIFF *OpenTiffMemory(TiffMemory &memory, const char *mode) {
  // The library reports through its answers, never on the standard error.
  static bool quiet = (TIFFSetErrorHandler(Quiet), TIFFSetWarningHandler(Quiet), true);
  (void)quiet;
  return TIFFClientOpen("memory", mode, &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                        UnmapProc);
}

}  // namespace accu
