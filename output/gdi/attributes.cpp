// Line and fill attributes of the GDI processor, kept as values and made
// into pens and brushes when a drawing slot needs them; the ordered-dither
// brush of palette displays.

#include <string.h>

#include "gdiodc.h"
#include "rules.h"

namespace {

template <typename T>
int Store(HODC handle, T GdiOdc::*field, LONG GdiOdc::*changed, T value, int line) {
  GdiOdc *odc = Gdi(handle, line);
  if (odc == nullptr) return 0;
  if (odc->*field != value) {
    odc->*field = value;
    odc->*changed = 1;
  }
  return 1;
}

template <typename T>
T Read(HODC handle, T GdiOdc::*field, int line) {
  GdiOdc *odc = Gdi(handle, line);
  return odc ? odc->*field : T{};
}

bool IsStock(HGDIOBJ object) { return object == GetStockObject(NULL_BRUSH); }

// The new pen or brush selected in place of the current one. The previous
// one that comes out should be the current one; when the host has selected
// another through slot 9, that one is the host's and is left alone. The
// current one is the processor's: it goes unless a pushed state names it.
template <typename H>
void Replace(GdiOdc *odc, H GdiOdc::*current, H created, UINT syncId, int line) {
  HGDIOBJ previous = SelectObject(odc->dc, created);
  if (!odc->device) previous = odc->*current;
  if (previous != odc->*current) Report(odc, line, syncId, ZRMSG_INFO);
  H old = odc->*current;
  if (old && !IsStock(old) && old != created && !PushedNames(odc, old)) DeleteObject(old);
  odc->*current = created;
}

HBRUSH PatternBrush(GdiOdc *odc, int line) {
  if (odc->pattern == nullptr) return nullptr;  // as a failed pattern brush: 11003
  const void *dib = GlobalLock(odc->pattern);
  if (dib == nullptr) return nullptr;
  HBRUSH brush = nullptr;
  gdirules::DibLayout layout;
  if (gdirules::CheckPackedDib(dib, odc->patternLength, DIB_RGB_COLORS, &layout)) {
    if (odc->deviceFlags & kNotRaster) {
      // A plotter takes a monochrome pattern as its first colour.
      if (layout.bitCount == 1) {
        const BYTE *entry = static_cast<const BYTE *>(dib) + layout.headerSize;
        brush = CreateSolidBrush(RGB(entry[2], entry[1], entry[0]));
      } else {
        brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        Report(odc, line, ZROE_MONOBRUSH, ZRMSG_WARNING);
      }
    } else {
      brush = CreateDIBPatternBrushPt(dib, DIB_RGB_COLORS);
    }
  }
  GlobalUnlock(odc->pattern);
  return brush;
}

}  // namespace

int RealizePenAndBrush(GdiOdc *odc) {
  if (odc->penChanged) {
    HPEN pen = CreatePen(odc->penStyle, odc->penWidth, DeviceColor(odc, odc->penColor));
    if (pen == nullptr) {
      Report(odc, __LINE__, ZROE_CREATEPEN, ZRMSG_FAILURE);
      return 0;
    }
    Replace(odc, &GdiOdc::pen, pen, ZROE_PENSYNC, __LINE__);
    odc->penChanged = 0;
  }
  if (odc->brushChanged) {
    HBRUSH brush = nullptr;
    COLORREF rgb = odc->brushColor & ZRO_COLOR_RGBMASK;
    switch (odc->brushStyle) {
      case ZROFS_HOLLOW:
        brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        break;
      case ZROFS_SOLID:
        if ((odc->deviceFlags & kPaletteDisplay) && (odc->brushColor & ZRO_COLOR_PALETTE))
          brush = CreateDitherBrush(rgb);
        else
          brush = CreateSolidBrush(rgb);
        break;
      case ZROFS_HORIZONTAL:
      case ZROFS_VERTICAL:
      case ZROFS_FDIAGONAL:
      case ZROFS_BDIAGONAL:
      case ZROFS_CROSS:
      case ZROFS_DIAGCROSS:
        brush = CreateHatchBrush(odc->brushStyle - ZROFS_HORIZONTAL, DeviceColor(odc, odc->brushColor));
        break;
      case ZROFS_PATTERN:
        brush = PatternBrush(odc, __LINE__);
        break;
      default:
        Report(odc, __LINE__, ZROE_FILLTYPE, ZRMSG_FAILURE);
        return 0;
    }
    if (brush == nullptr) {
      Report(odc, __LINE__, ZROE_CREATEBRUSH, ZRMSG_FAILURE);
      return 0;
    }
    if (odc->device) SetBrushOrgEx(odc->dc, odc->brushOrigin.x, odc->brushOrigin.y, nullptr);
    Replace(odc, &GdiOdc::brush, brush, ZROE_BRUSHSYNC, __LINE__);
    odc->brushChanged = 0;
  }
  return 1;
}

HBRUSH CreateDitherBrush(COLORREF color) {
  WORD indexes[64];
  if (!gdirules::DitherIndexes(color, indexes)) return CreateSolidBrush(color | ZRO_COLOR_SYSPALETTE);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, gdirules::kDitherDibSize);
  BYTE *dib = block ? static_cast<BYTE *>(GlobalLock(block)) : nullptr;
  if (dib == nullptr) {
    if (block) GlobalFree(block);
    return CreateSolidBrush(color | ZRO_COLOR_SYSPALETTE);
  }
  gdirules::BuildDitherDib(indexes, dib);
  HBRUSH brush = CreateDIBPatternBrushPt(dib, DIB_PAL_COLORS);
  GlobalUnlock(block);
  GlobalFree(block);
  return brush;
}

// ---- Slots 22-43 --------------------------------------------------------------------

int WINAPI ZROSetPenColor(HODC h, COLORREF c) { return Store(h, &GdiOdc::penColor, &GdiOdc::penChanged, c, __LINE__); }
COLORREF WINAPI ZROGetPenColor(HODC h) { return Read(h, &GdiOdc::penColor, __LINE__); }
int WINAPI ZROSetPenStyle(HODC h, int s) {
  return Store(h, &GdiOdc::penStyle, &GdiOdc::penChanged, static_cast<LONG>(s), __LINE__);
}
int WINAPI ZROGetPenStyle(HODC h) { return Read(h, &GdiOdc::penStyle, __LINE__); }
int WINAPI ZROSetPenWidth(HODC h, int w) {
  return Store(h, &GdiOdc::penWidth, &GdiOdc::penChanged, static_cast<LONG>(w), __LINE__);
}
int WINAPI ZROGetPenWidth(HODC h) { return Read(h, &GdiOdc::penWidth, __LINE__); }
int WINAPI ZROSetBrushColor(HODC h, COLORREF c) {
  return Store(h, &GdiOdc::brushColor, &GdiOdc::brushChanged, c, __LINE__);
}
COLORREF WINAPI ZROGetBrushColor(HODC h) { return Read(h, &GdiOdc::brushColor, __LINE__); }
int WINAPI ZROSetBrushStyle(HODC h, int s) {
  return Store(h, &GdiOdc::brushStyle, &GdiOdc::brushChanged, static_cast<LONG>(s), __LINE__);
}
int WINAPI ZROGetBrushStyle(HODC h) { return Read(h, &GdiOdc::brushStyle, __LINE__); }

// The background colour and mode live in the device context, one each for
// lines and fills.
int WINAPI ZROSetPenBkColor(HODC handle, COLORREF color) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  SetBkColor(odc->dc, DeviceColor(odc, color, true));
  return 1;
}

COLORREF WINAPI ZROGetPenBkColor(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  COLORREF c = GetBkColor(odc->dc);
  if (c == CLR_INVALID) return 0;
  if (c & ZRO_COLOR_SYSPALETTE) c = (c & ZRO_COLOR_RGBMASK) | ZRO_COLOR_PALETTE;
  return c;
}

int WINAPI ZROSetPenBkMode(HODC handle, int mode) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  SetBkMode(odc->dc, mode);
  return 1;
}

int WINAPI ZROGetPenBkMode(HODC handle) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  return odc ? GetBkMode(odc->dc) : 0;
}

int WINAPI ZROSetFillPattern(HODC handle, const void *dib, DWORD length) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr) return 0;
  HGLOBAL block = nullptr;
  if (dib && length) {
    block = GlobalAlloc(GMEM_MOVEABLE, length);
    void *to = block ? GlobalLock(block) : nullptr;
    if (to == nullptr) {
      if (block) GlobalFree(block);
      Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
      return 0;
    }
    memcpy(to, dib, length);
    GlobalUnlock(block);
  }
  if (odc->pattern) GlobalFree(odc->pattern);
  odc->pattern = block;
  odc->patternLength = block ? length : 0;
  odc->brushChanged = 1;
  return 1;
}

DWORD WINAPI ZROGetFillPattern(HODC handle, void *buffer) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr || odc->pattern == nullptr) return 0;
  if (buffer) {
    const void *from = GlobalLock(odc->pattern);
    if (from == nullptr) return 0;
    memcpy(buffer, from, odc->patternLength);
    GlobalUnlock(odc->pattern);
  }
  return odc->patternLength;
}

int WINAPI ZROSetBrushOrigin(HODC handle, const POINT *point) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr || point == nullptr) return 0;
  if (odc->brushOrigin.x != point->x || odc->brushOrigin.y != point->y) {
    odc->brushOrigin = *point;
    odc->brushChanged = 1;
  }
  return 1;
}

int WINAPI ZROGetBrushOrigin(HODC handle, POINT *point) {
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc == nullptr || point == nullptr) return 0;
  *point = odc->brushOrigin;
  return 1;
}
