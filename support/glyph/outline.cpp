// Glyph outlines: a WORD count, then i32 point counts and f32 points at
// unaligned offsets, in the filled or the stroke layout.

#include <string.h>

#include "glyph/glyph.h"

namespace {

struct Writer {
  BYTE *at;
  void Count(LONG n) {
    memcpy(at, &n, 4);
    at += 4;
  }
  void Points(const OutlinePath &path) {
    for (const OutlinePoint &p : path) {
      memcpy(at, &p.x, 4);
      memcpy(at + 4, &p.y, 4);
      at += 8;
    }
  }
};

// Reads what the bytes hold, never past their end.
struct Reader {
  const BYTE *at;
  size_t left;
  bool Count(LONG *n) {
    if (left < 4) return false;
    memcpy(n, at, 4);
    at += 4;
    left -= 4;
    return *n >= 0;
  }
  bool Points(LONG n, OutlinePath &path) {
    if (static_cast<unsigned long long>(n) * 8 > left) return false;
    path.resize(static_cast<size_t>(n));
    for (OutlinePoint &p : path) {
      memcpy(&p.x, at, 4);
      memcpy(&p.y, at + 4, 4);
      at += 8;
    }
    left -= static_cast<size_t>(n) * 8;
    return true;
  }
};

}  // namespace

unsigned long long GlyphOutlineBytes(std::span<const OutlinePath> paths) {
  unsigned long long points = 0;
  for (const OutlinePath &p : paths) points += p.size();
  return ZR_OUTLINE_HEAD + 4ull * paths.size() + 8ull * points;
}

size_t WriteGlyphOutline(std::span<const OutlinePath> paths, OutlineLayout layout, void *buffer, size_t capacity) {
  unsigned long long bytes = GlyphOutlineBytes(paths);
  if (buffer == nullptr || bytes > ZR_GLYPH_MAX || bytes > capacity) return 0;
  WORD n = static_cast<WORD>(paths.size());
  memcpy(buffer, &n, 2);
  Writer w{static_cast<BYTE *>(buffer) + 2};
  if (layout == OutlineLayout::kFilled) {
    for (const OutlinePath &p : paths) w.Count(static_cast<LONG>(p.size()));
    for (const OutlinePath &p : paths) w.Points(p);
  } else {
    for (const OutlinePath &p : paths) {
      w.Count(static_cast<LONG>(p.size()));
      w.Points(p);
    }
  }
  return static_cast<size_t>(bytes);
}

DWORD DeliverGlyphOutline(std::span<const OutlinePath> paths, OutlineLayout layout, void *buffer) {
  unsigned long long bytes = GlyphOutlineBytes(paths);
  DWORD result = ZrGlyphResult(bytes);
  if (result == 0 || buffer == nullptr) return result;
  return WriteGlyphOutline(paths, layout, buffer, static_cast<size_t>(bytes)) ? result : 0;
}

namespace {

bool ReadPaths(const void *data, size_t size, OutlineLayout layout, std::vector<OutlinePath> &paths) {
  if (data == nullptr || size < 2) return false;
  WORD n;
  memcpy(&n, data, 2);
  Reader r{static_cast<const BYTE *>(data) + 2, size - 2};
  paths.resize(n);
  if (layout == OutlineLayout::kFilled) {
    std::vector<LONG> counts(n);
    for (LONG &c : counts)
      if (!r.Count(&c)) return false;
    for (size_t i = 0; i < n; ++i)
      if (!r.Points(counts[i], paths[i])) return false;
  } else {
    for (OutlinePath &p : paths) {
      LONG c;
      if (!r.Count(&c) || !r.Points(c, p)) return false;
    }
  }
  return true;
}

}  // namespace

bool ReadGlyphOutline(const void *data, size_t size, OutlineLayout layout, std::vector<OutlinePath> &paths) {
  paths.clear();
  if (ReadPaths(data, size, layout, paths)) return true;
  paths.clear();
  return false;
}

bool ReadFilledOutline(const void *data, size_t size, size_t fewest, std::vector<float> &points,
                       std::vector<INT> &counts) {
  points.clear();
  counts.clear();
  if (data == nullptr || size < 2) return false;
  WORD n;
  memcpy(&n, data, 2);
  const BYTE *const at = static_cast<const BYTE *>(data) + 2;
  const size_t left = size - 2;
  if (left / 4 < n) return false;
  // The counts first, all checked against the bytes before any point is read.
  unsigned long long total = 0;
  for (size_t i = 0; i < n; ++i) {
    LONG c;
    memcpy(&c, at + 4 * i, 4);
    if (c < 0) return false;
    total += static_cast<unsigned long long>(c);
  }
  if (total > (left - 4ull * n) / 8) return false;
  const BYTE *from = at + 4ull * n;
  points.reserve(static_cast<size_t>(2 * total));
  for (size_t i = 0; i < n; ++i) {
    LONG c;
    memcpy(&c, at + 4 * i, 4);
    const size_t bytes = 8 * static_cast<size_t>(c);
    if (static_cast<size_t>(c) >= fewest && c > 0) {
      const size_t old = points.size();
      points.resize(old + 2 * static_cast<size_t>(c));
      memcpy(points.data() + old, from, bytes);
      counts.push_back(static_cast<INT>(c));
    }
    from += bytes;
  }
  return true;
}
