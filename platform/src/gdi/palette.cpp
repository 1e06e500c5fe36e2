// Palettes, palette-relative colours and the palette display.
//
// The palette display has 256 system colours: the 20 static ones in slots
// 0-9 and 246-255, and 236 slots that RealizePalette fills from the
// selected palette. A plain RGB colour becomes the nearest of the 20
// static colours, undithered; only PALETTERGB and PALETTEINDEX colours
// reach the realised slots. Pixels of bitmaps and DIBs become the nearest
// system colour.

#include <cstring>
#include <unordered_map>

#include "gdi/objects.h"
#include "gdi/recorder.h"
#include "gdi/trace.h"

namespace zrwin::gdi {

const PALETTEENTRY *StaticColors();

namespace {

struct SystemPalette {
  PALETTEENTRY entries[256]{};
  bool used[256]{};
  std::unordered_map<uint32_t, uint32_t> nearest;  // pixel -> system pixel
  bool ready = false;
};

SystemPalette &Sys() {
  static SystemPalette *s = new SystemPalette;
  if (!s->ready) {
    const PALETTEENTRY *st = StaticColors();
    for (int i = 0; i < 10; ++i) {
      s->entries[i] = st[i];
      s->entries[246 + i] = st[10 + i];
      s->used[i] = s->used[246 + i] = true;
    }
    s->ready = true;
  }
  return *s;
}

uint32_t EntryPixel(const PALETTEENTRY &e) { return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue; }

int Distance(uint32_t a, uint32_t b) {
  int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

UINT Nearest(const std::vector<PALETTEENTRY> &entries, uint32_t pixel) {
  UINT best = 0;
  int bestD = 1 << 30;
  for (size_t i = 0; i < entries.size(); ++i) {
    int d = Distance(EntryPixel(entries[i]), pixel);
    if (d < bestD) {
      bestD = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

}  // namespace

bool PaletteDevice(const Dc &d);

const Palette &DcPalette(const Dc &dc) {
  if (Palette *p = AsPalette(reinterpret_cast<void *>(dc.s.palette))) return *p;
  return *AsPalette(reinterpret_cast<void *>(StockKey(DEFAULT_PALETTE)));
}

uint32_t MonoPixel(uint32_t p) {
  unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return sum >= 384 ? 0xFFFFFF : 0;
}

uint32_t SystemNearest(uint32_t pixel) {
  SystemPalette &s = Sys();
  auto it = s.nearest.find(pixel);
  if (it != s.nearest.end()) return it->second;
  uint32_t best = 0;
  int bestD = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    if (!s.used[i]) continue;
    uint32_t e = EntryPixel(s.entries[i]);
    int d = Distance(e, pixel);
    if (d < bestD) {
      bestD = d;
      best = e;
    }
  }
  s.nearest.emplace(pixel, best);
  return best;
}

namespace {

// The nearest of the 20 static colours.
uint32_t StaticNearest(uint32_t pixel) {
  const PALETTEENTRY *st = StaticColors();
  uint32_t best = 0;
  int bestD = 1 << 30;
  for (int i = 0; i < 20; ++i) {
    uint32_t e = EntryPixel(st[i]);
    int d = Distance(e, pixel);
    if (d < bestD) {
      bestD = d;
      best = e;
    }
  }
  return best;
}

}  // namespace

PixelQuantizer::PixelQuantizer(const Dc &dc) : mono_(IsMonochrome(dc)), palette_(!mono_ && PaletteDevice(dc)) {}

uint32_t QuantizePixel(const Dc &dc, uint32_t pixel) { return PixelQuantizer(dc)(pixel); }

uint32_t DevicePixel(const Dc &dc, COLORREF color) {
  uint32_t p;
  switch (color >> 24) {
    case 1: {
      const auto &e = DcPalette(dc).entries;
      UINT i = color & 0xFFFF;
      p = e.empty() ? 0 : EntryPixel(e[i < e.size() ? i : 0]);
      break;
    }
    case 2:
      if (PaletteDevice(dc)) {
        const auto &e = DcPalette(dc).entries;
        p = e.empty() ? 0 : EntryPixel(e[Nearest(e, ToPixel(color & 0xFFFFFF))]);
      } else {
        p = ToPixel(color & 0xFFFFFF);
      }
      break;
    default:
      p = ToPixel(color & 0xFFFFFF);
      if (!IsMonochrome(dc) && PaletteDevice(dc)) return StaticNearest(p);
      break;
  }
  return QuantizePixel(dc, p);
}

uint32_t DevicePixel(const Dc &dc, COLORREF color, const PixelQuantizer &quantize) {
  if ((color >> 24) != 0) return DevicePixel(dc, color);
  const uint32_t p = ToPixel(color & 0xFFFFFF);
  return quantize.Palette() ? StaticNearest(p) : quantize(p);
}

void ResetSystemPalette() {
  SystemPalette &s = Sys();
  for (int i = 10; i < 246; ++i) {
    s.used[i] = false;
    s.entries[i] = PALETTEENTRY{0, 0, 0, 0};
  }
  s.nearest.clear();
}

}  // namespace zrwin::gdi

using namespace zrwin::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE *palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto p = std::make_unique<Palette>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return Add<HPALETTE>(std::move(p));
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  TraceCall(dc, "SelectPalette", {reinterpret_cast<LONG_PTR>(palette), forceBackground});
  (void)forceBackground;
  Dc *d = AsDc(dc);
  Palette *p = AsPalette(palette);
  if (d == nullptr || p == nullptr) return nullptr;
  if (d->recorder && !d->recorder->Select(*p)) return nullptr;
  uintptr_t old = d->s.palette;
  d->s.palette = p->handle;
  return reinterpret_cast<HPALETTE>(old);
}

UINT WINAPI RealizePalette(HDC dc) {
  TraceCall(dc, "RealizePalette", {});
  Dc *d = AsDc(dc);
  if (d == nullptr) return GDI_ERROR;
  if (d->recorder) {
    d->recorder->Record(META_REALIZEPALETTE, {});
    return 0;
  }
  if (!PaletteDevice(*d)) return 0;
  const Palette &pal = DcPalette(*d);
  if (pal.stock) return 0;
  ResetSystemPalette();
  SystemPalette &s = Sys();
  UINT mapped = 0;
  int next = 10;
  for (const PALETTEENTRY &e : pal.entries) {
    bool exact = false;
    if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)))
      for (int i = 0; i < 256 && !exact; ++i) exact = s.used[i] && EntryPixel(s.entries[i]) == EntryPixel(e);
    if (exact || next >= 246) continue;
    s.entries[next] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    s.used[next++] = true;
    ++mapped;
  }
  s.nearest.clear();
  return mapped;
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  Palette *p = AsPalette(palette);
  if (p == nullptr) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  if (entries == nullptr) return n;
  if (start >= n) return 0;
  if (count > n - start) count = n - start;
  memcpy(entries, p->entries.data() + start, count * sizeof(PALETTEENTRY));
  return count;
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY *entries) {
  Palette *p = AsPalette(palette);
  if (p == nullptr || p->stock || entries == nullptr) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  if (start >= n) return 0;
  if (count > n - start) count = n - start;
  memcpy(p->entries.data() + start, entries, count * sizeof(PALETTEENTRY));
  return count;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  Palette *p = AsPalette(palette);
  if (p == nullptr || p->entries.empty()) return CLR_INVALID;
  return Nearest(p->entries, ToPixel(color & 0xFFFFFF));
}

COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind == DcKind::Meta) return CLR_INVALID;
  return ToColorRef(DevicePixel(*d, color));
}

UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
  Dc *d = AsDc(dc);
  if (d == nullptr || !PaletteDevice(*d)) return 0;
  if (entries == nullptr) return 256;
  if (start >= 256) return 0;
  if (count > 256 - start) count = 256 - start;
  memcpy(entries, Sys().entries + start, count * sizeof(PALETTEENTRY));
  return count;
}

}  // extern "C"
