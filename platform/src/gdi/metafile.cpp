// Metafile DCs and metafile handles: creating, closing (to memory or to a
// file), copying, reading a file, and the bits in and out.
//
// A metafile DC has no device, so its queries answer as in Windows:
// GetDeviceCaps gives DT_METAFILE for TECHNOLOGY and 0 otherwise;
// GetTextMetrics, GetTextExtentPoint, GetCharWidth, GetOutlineTextMetrics,
// GetGlyphOutline, GetClipBox, GetPixel, LPtoDP and DPtoLP fail. The
// attribute getters (colours, modes, mapping, alignment) answer what was
// set, and SelectObject answers the object it replaces. CreateCompatibleDC
// of a metafile DC gives a memory DC compatible with the screen, so that
// bitmaps can be blitted into the metafile.

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "gdi/metafile.h"
#include "gdi/recorder.h"
#include "internal.h"
#include "win/kernel.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace zrwin::gdi {

bool ValidMetafile(const uint8_t *p, size_t size, MetaHeader *out) {
  if (p == nullptr || size < 18) return false;
  MetaHeader h;
  h.type = Rd16(p);
  h.headerWords = Rd16(p + 2);
  h.version = Rd16(p + 4);
  h.words = Rd16(p + 6) | (uint32_t{Rd16(p + 8)} << 16);
  h.objects = Rd16(p + 10);
  if ((h.type != 1 && h.type != 2) || h.headerWords != 9 || (h.version != 0x0100 && h.version != 0x0300)) return false;
  if (out != nullptr) *out = h;
  return true;
}

namespace {

HMETAFILE NewMetafile(std::vector<uint8_t> bytes) {
  auto m = std::make_unique<Metafile>();
  m->bytes = std::move(bytes);
  return Add<HMETAFILE>(std::move(m));
}

// Written safely: an existing file is replaced only by a complete one.
bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::string where = Resolve(path, true);
  if (where.empty()) {  // no such folder
    SetWriteCause(strerror(ENOENT));
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return WriteFileSafely(where, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// The metafile bytes of a file; a placeable header in front is skipped.
// Only a regular file is read, and a read error fails the whole read.
bool ReadFile(const std::string &path, std::vector<uint8_t> &out) {
  std::string where = Resolve(path);
  if (where.empty()) return false;
  int fd = OpenForReading(where);
  if (fd < 0) return false;
  std::vector<uint8_t> all;
  uint8_t buf[4096];
  ssize_t n;
  while ((n = ReadChecked(fd, buf, sizeof buf)) > 0) {
    all.insert(all.end(), buf, buf + n);
    if (all.size() > (size_t{1} << 30)) break;
  }
  close(fd);
  if (n < 0) {
    SetLastError(ERROR_READ_FAULT);
    return false;
  }
  size_t skip = (all.size() >= 22 && Rd16(all.data()) == 0xCDD7 && Rd16(all.data() + 2) == 0x9AC6) ? 22 : 0;
  out.assign(all.begin() + static_cast<std::ptrdiff_t>(skip), all.end());
  return ValidMetafile(out.data(), out.size(), nullptr);
}

}  // namespace
}  // namespace zrwin::gdi

extern "C" {

HDC WINAPI CreateMetaFile(LPCSTR file) {
  std::string path = file != nullptr ? file : "";
  if (!path.empty() && Resolve(path, true).empty()) return nullptr;
  auto d = std::make_unique<Dc>();
  d->kind = DcKind::Meta;
  d->s = DefaultState();
  d->recorder = std::make_unique<Recorder>(path);
  return Add<HDC>(std::move(d));
}

HMETAFILE WINAPI CloseMetaFile(HDC dc) {
  Dc *d = AsDc(dc);
  if (d == nullptr || !d->recorder) return nullptr;
  // The DC goes whatever happens; a recording that ran out of memory, or
  // whose bytes do not fit, gives no metafile.
  std::string file = d->recorder->file();
  std::vector<uint8_t> bytes;
  bool recorded = NoThrow(false, [&] {
    bytes = d->recorder->Finish();
    return !d->recorder->failed();
  });
  Remove(d);
  if (!recorded) {
    SetOutOfMemory();
    return nullptr;
  }
  return NoThrow(HMETAFILE{}, [&]() -> HMETAFILE {
    if (!file.empty() && !WriteFile(file, bytes)) return nullptr;
    return NewMetafile(std::move(bytes));
  });
}

BOOL WINAPI DeleteMetaFile(HMETAFILE metafile) {
  Metafile *m = AsMetafile(metafile);
  if (m == nullptr) return FALSE;
  if (m->block != nullptr) GlobalFree(m->block);
  Remove(m);
  return TRUE;
}

// A metafile of up to 1 GB is read whole: one that does not fit in memory
// is none, as a file that cannot be read is.
HMETAFILE WINAPI GetMetaFile(LPCSTR file) {
  return NoThrow(HMETAFILE{}, [&]() -> HMETAFILE {
    std::vector<uint8_t> bytes;
    if (file == nullptr || !ReadFile(file, bytes)) return nullptr;
    return NewMetafile(std::move(bytes));
  });
}

HMETAFILE WINAPI CopyMetaFile(HMETAFILE metafile, LPCSTR file) {
  Metafile *m = AsMetafile(metafile);
  if (m == nullptr) return nullptr;
  return NoThrow(HMETAFILE{}, [&]() -> HMETAFILE {
    if (file != nullptr && !WriteFile(file, m->bytes)) return nullptr;
    return NewMetafile(m->bytes);
  });
}

UINT WINAPI GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer) {
  Metafile *m = AsMetafile(metafile);
  if (m == nullptr) return 0;
  UINT n = static_cast<UINT>(m->bytes.size());
  if (buffer == nullptr) return n;
  if (size < n) return 0;
  memcpy(buffer, m->bytes.data(), n);
  return n;
}

HMETAFILE WINAPI SetMetaFileBitsEx(UINT size, const BYTE *bits) {
  if (!ValidMetafile(bits, size, nullptr)) return nullptr;
  return NoThrow(HMETAFILE{}, [&] { return NewMetafile(std::vector<uint8_t>(bits, bits + size)); });
}

HGLOBAL WINAPI GetMetaFileBits(HMETAFILE metafile) {
  Metafile *m = AsMetafile(metafile);
  if (m == nullptr) return nullptr;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, m->bytes.size());
  if (g == nullptr) return nullptr;
  memcpy(GlobalLock(g), m->bytes.data(), m->bytes.size());
  GlobalUnlock(g);
  DeleteMetaFile(metafile);
  return g;
}

HMETAFILE WINAPI SetMetaFileBits(HGLOBAL bits) {
  const auto *p = static_cast<const uint8_t *>(GlobalLock(bits));
  if (p == nullptr) return nullptr;
  size_t n = GlobalSize(bits);
  HMETAFILE h = nullptr;
  if (ValidMetafile(p, n, nullptr)) {
    h = NoThrow(HMETAFILE{}, [&] { return NewMetafile(std::vector<uint8_t>(p, p + n)); });
    if (h != nullptr) AsMetafile(h)->block = bits;
  }
  GlobalUnlock(bits);
  return h;
}

}  // extern "C"
