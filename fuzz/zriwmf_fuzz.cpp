// The metafile filter's reader: any bytes, imported from memory into a
// sink that reads every byte each record points to, end without a crash,
// a hang, a leak or a read outside what they point to.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "wmf.h"

namespace {

struct Memory {
  const uint8_t *data;
  DWORD size, position;
  uint64_t sum;
};

Memory &Of(void *user) { return *static_cast<Memory *>(user); }

LONG Read(void *user, void *buffer, DWORD count) {
  Memory &m = Of(user);
  DWORD n = count < m.size - m.position ? count : m.size - m.position;
  memcpy(buffer, m.data + m.position, n);
  m.position += n;
  return static_cast<LONG>(n);
}
int Seek(void *user, DWORD position) {
  Memory &m = Of(user);
  if (position > m.size) return 0;
  m.position = position;
  return 1;
}
DWORD Position(void *user) { return Of(user).position; }
DWORD Size(void *user) { return Of(user).size; }

void Touch(Memory &m, const void *p, size_t bytes) {
  const uint8_t *b = static_cast<const uint8_t *>(p);
  for (size_t i = 0; i < bytes; ++i) m.sum += b[i];
}

DWORD Get32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

// A packed DIB as the filter writes it: a 40-byte header, masks, colours, bits.
void TouchDib(Memory &m, const BYTE *dib) {
  Touch(m, dib, 40);
  LONG width = static_cast<LONG>(Get32(dib + 4)), height = static_cast<LONG>(Get32(dib + 8));
  WORD bits = static_cast<WORD>(dib[14] | (dib[15] << 8));
  DWORD compression = Get32(dib + 16), image = Get32(dib + 20), used = Get32(dib + 32);
  if (Get32(dib) != 40 || width <= 0 || height == 0) __builtin_trap();
  size_t colours = used ? used : bits <= 8 ? size_t{1} << bits : 0;
  size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  size_t rows = height < 0 ? size_t(-int64_t{height}) : size_t(height);
  size_t data = compression == 0 || compression == 3 ? stride * rows : image;
  Touch(m, dib + 40, (compression == 3 ? 12 : 0) + colours * 4 + data);
}

void TouchLine(Memory &m, const LineAttr &l) { Touch(m, &l, sizeof l); }
void TouchFill(Memory &m, const FillAttr &f) {
  Touch(m, &f, offsetof(FillAttr, pattern));
  if (f.kind == ZRI_FILL_PATTERN) TouchDib(m, f.pattern);
}

int Send(void *user, ZRI_RECORD &r) {
  Memory &m = Of(user);
  switch (r.head.type) {
    case ZRI_POLYLINE:
      TouchLine(m, r.polyline.line);
      Touch(m, r.polyline.points, sizeof(double) * 2 * r.polyline.pointCount);
      break;
    case ZRI_POLYGONSET: {
      TouchLine(m, r.polygonSet.line);
      TouchFill(m, r.polygonSet.fill);
      size_t total = 0;
      for (DWORD i = 0; i < r.polygonSet.ringCount; ++i) {
        if (r.polygonSet.ringPoints[i] < 0) __builtin_trap();
        total += static_cast<size_t>(r.polygonSet.ringPoints[i]);
      }
      Touch(m, r.polygonSet.points, sizeof(double) * 2 * total);
      break;
    }
    case ZRI_TEXT:
      TouchFill(m, r.text.fill);
      Touch(m, r.text.text, strlen(r.text.text) + 1);
      if (strnlen(r.text.faceName, sizeof r.text.faceName) == sizeof r.text.faceName) __builtin_trap();
      break;
    case ZRI_BITMAP:
      TouchDib(m, r.bitmap.bitmap);
      break;
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT:
      TouchLine(m, r.rectangle.line);
      TouchFill(m, r.rectangle.fill);
      break;
    case ZRI_ELLIPSE:
    case ZRI_PIE:
    case ZRI_CHORD:
      TouchFill(m, r.elliptic.fill);
      [[fallthrough]];
    case ZRI_ARC:
      TouchLine(m, r.elliptic.line);
      break;
    default:
      __builtin_trap();  // the reader sends drawing records only
  }
  return ZRIR_DONE;
}

void Report(void *, int, UINT, WORD) {}
int Pump(void *) { return ZRIR_DONE; }
void Progress(void *) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1u << 20) return 0;
  Memory m{data, static_cast<DWORD>(size), 0, 0};
  wmf::WmfIo io{&m, Read, Seek, Position, Size, Send, Report, Pump, Progress};
  wmf::Layout layout;
  UINT error;
  wmf::OpenMetafile(io, &layout, &error);
  wmf::ImportRecords(io);
  return 0;
}
