// Dialog units: a dialog with DS_SETFONT makes the template's font (its
// point size at the screen's LOGPIXELSY) and measures it; any other dialog
// measures the system font. Horizontal base units are the average width
// of the 52 Latin letters, rounded; vertical ones the character height.
// Without fonts to measure, the system cell of 8 x 16 pixels.

#include "internal.h"
#include "user/dialog.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetters = sizeof kAlphabet - 1;

// The base units of `font` (null: the system font); false when GDI cannot
// measure it.
bool MeasureFont(HFONT font, int *baseX, int *baseY) {
  HDC dc = CreateMeasuringDC();
  if (dc == nullptr) return false;
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  SIZE extent;
  bool ok = old != nullptr && GetTextMetrics(dc, &tm) && GetTextExtentPoint(dc, kAlphabet, kLetters, &extent) &&
            tm.tmHeight > 0 && extent.cx > 0;
  if (ok) {
    *baseX = (extent.cx + kLetters / 2) / kLetters;
    *baseY = tm.tmHeight;
  }
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return ok && *baseX > 0;
}

void SystemUnits(int *baseX, int *baseY) {
  if (!MeasureFont(nullptr, baseX, baseY)) {
    *baseX = 8;
    *baseY = 16;
  }
}

}  // namespace

void DialogFontUnits(const ZrDialogTemplate &t, int *baseX, int *baseY, HFONT *font) {
  *font = nullptr;
  if ((t.style & DS_SETFONT) && t.fontName != nullptr && t.pointSize > 0) {
    int height = -MulDiv(t.pointSize, CurrentScreen().dpi, 72);
    *font = CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.fontName);
    if (*font != nullptr && MeasureFont(*font, baseX, baseY)) return;
    // A font that cannot be made or measured: the dialog keeps the system font.
    if (*font != nullptr) DeleteObject(*font);
    *font = nullptr;
  }
  SystemUnits(baseX, baseY);
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

LONG WINAPI GetDialogBaseUnits(void) {
  int x, y;
  SystemUnits(&x, &y);
  return MAKELONG(x, y);
}

}  // extern "C"
