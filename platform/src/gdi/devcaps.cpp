// The screen's settings and GetDeviceCaps for each kind of DC.
//
// A metafile DC answers TECHNOLOGY with DT_METAFILE and every other index
// with 0, as Windows does: a metafile has no device to describe.

#include <utility>

#include "gdi/objects.h"
#include "gdi/printers.h"
#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {

// Answers capability queries from one shared screen record or from a printer's description.
// DeviceCaps picks the source by the DC's kind and printer name, and the tables for both fall back
// to a common one for indexes they don't handle. The record is allocated once and not freed, so it
// stays usable while other statics are destroyed. Test code changes it in place, and later queries
// see the new values at once.
Screen &ScreenSettings() {
  static Screen *s = new Screen;
  return *s;
}

namespace {

constexpr int kRasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | 0x0400 |
                            RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
constexpr int kTextCaps = 0x0001 | 0x0002 | 0x0004 | 0x0010 | 0x0400 | 0x0800 | 0x1000 | 0x2000;

// Computes pixels * 25.4 / dpi in whole numbers, scaled by ten and rounded to nearest by adding
// half the divisor. 1920 pixels at 96 dpi give (487680 + 480) / 960 = 508. The sum is 64-bit to
// avoid overflow, and dpi must not be 0.
int Millimetres(int pixels, int dpi) { return static_cast<int>((pixels * 254LL + dpi * 5LL) / (dpi * 10LL)); }

// Last stop for both tables; an index unknown here too gives 0.
int CommonCaps(int index) {
  switch (index) {
    case DRIVERVERSION:
      return 0x0400;
    case PLANES:
      return 1;
    case CURVECAPS:
      return 0x01FF;
    case LINECAPS:
      return 0x00FE;
    case POLYGONALCAPS:
      return 0x00FF;
    case TEXTCAPS:
      return kTextCaps;
    case CLIPCAPS:
      return 1;
    default:
      return 0;
  }
}

int ScreenCaps(int index) {
  const Screen &s = ScreenSettings();
  // Palette answers need both the flag and a depth of 8 bits.
  bool pal = s.paletteDisplay && s.bitsPixel == 8;
  switch (index) {
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      return Millimetres(s.width, s.dpi);
    case VERTSIZE:
      return Millimetres(s.height, s.dpi);
    case HORZRES:
      return s.width;
    case VERTRES:
      return s.height;
    case BITSPIXEL:
      return s.bitsPixel;
    case NUMBRUSHES:
    case NUMPENS:
      // Above 8 bits the count is reported as -1. Otherwise it is 2 to the depth, 16 for 4 bits,
      // except that a palette screen reports its 20 reserved colours.
      return s.bitsPixel > 8 ? -1 : (pal ? 20 : 1 << s.bitsPixel);
    case NUMCOLORS:
      return pal ? 20 : (s.bitsPixel > 8 ? -1 : 1 << s.bitsPixel);
    case RASTERCAPS:
      return kRasterCaps | (pal ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return s.dpi;
    case SIZEPALETTE:
      return pal ? 256 : 0;
    case NUMRESERVED:
      return pal ? 20 : 0;
    case COLORRES:
      return pal ? 18 : 24;
    default:
      return CommonCaps(index);
  }
}

// Expects width and height already turned for landscape. The physical page equals the printable
// one, so no margins are reported.
int PrinterDeviceCaps(const PrinterCaps &p, int index) {
  switch (index) {
    case TECHNOLOGY:
      return p.plotter ? DT_PLOTTER : DT_RASPRINTER;
    case HORZSIZE:
      return Millimetres(p.width, p.dpi);
    case VERTSIZE:
      return Millimetres(p.height, p.dpi);
    case HORZRES:
    case PHYSICALWIDTH:
      return p.width;
    case VERTRES:
    case PHYSICALHEIGHT:
      return p.height;
    case BITSPIXEL:
      return 24;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      // A plotter has no raster abilities, which agrees with CreateCompatibleDC giving it no
      // memory DC.
      return p.plotter ? 0
                       : RC_BITBLT | RC_BANDING | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                             RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      return p.dpi;
    case ASPECTXY:
      // The diagonal is dpi times the square root of two, rounded: 600 gives 849.
      return static_cast<int>(p.dpi * 1.41421356 + 0.5);
    case LOGPIXELSX:
    case LOGPIXELSY:
      return p.dpi;
    case COLORRES:
      return 24;
    default:
      return CommonCaps(index);
  }
}

}  // namespace

int DeviceCaps(const Dc &d, int index) {
  if (d.kind == DcKind::Meta) return index == TECHNOLOGY ? DT_METAFILE : 0;
  PrinterCaps p;
  // The test is on the name and not the kind, so a memory DC made for a printer answers as that
  // printer. A name that isn't found falls through to the screen.
  if (!d.printerName.empty() && FindPrinterCaps(d.printerName, p)) {
    // A landscape DC describes the page it draws on: its sides swapped.
    if (d.landscape) std::swap(p.width, p.height);
    return PrinterDeviceCaps(p, index);
  }
  return ScreenCaps(index);
}

// Tells whether colours on the DC go through a system palette. A memory DC qualifies only while an
// 8-bit bitmap is selected, so its answer can change with SelectObject.
bool PaletteDevice(const Dc &d) {
  const Screen &s = ScreenSettings();
  if (!s.paletteDisplay || s.bitsPixel != 8 || !d.printerName.empty()) return false;
  if (d.kind == DcKind::Screen || d.kind == DcKind::Surface) return true;
  if (d.kind == DcKind::Memory) {
    Bitmap *b = SurfaceOf(d);
    return b != nullptr && b->bitsPixel == 8;
  }
  return false;
}

}  // namespace zrwin::gdi

namespace zrwin {

ScreenInfo CurrentScreen() {
  const gdi::Screen &s = gdi::ScreenSettings();
  return ScreenInfo{s.width, s.height, s.dpi, s.bitsPixel, s.paletteDisplay && s.bitsPixel == 8};
}

}  // namespace zrwin

using namespace zrwin::gdi;

extern "C" {

int WINAPI GetDeviceCaps(HDC dc, int index) {
  Dc *d = AsDc(dc);
  return d == nullptr ? 0 : DeviceCaps(*d, index);
}

// Bad values are ignored one by one, leaving the old setting, but width and height are accepted
// only as a pair. The screen bitmap follows a new size when the next screen DC is created.
void ZrTestSetScreen(int width, int height, int dpi, int bitsPerPixel, BOOL palette) {
  Screen &s = ScreenSettings();
  if (width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (1 << 26)) {
    s.width = width;
    s.height = height;
  }
  if (dpi > 0) s.dpi = dpi;
  if (ValidBitCount(bitsPerPixel)) s.bitsPixel = bitsPerPixel;
  // Must come after the depth is set, since a palette is kept only with 8 bits.
  s.paletteDisplay = palette != FALSE && s.bitsPixel == 8;
}

}  // extern "C"
