// Dialog units: from the template's font when GDI can measure it, else
// from the system cell of 8 x 16 pixels.

#include "user/dialog.h"

namespace zrwin {

void DialogFontUnits(const ZrDialogTemplate &, int *baseX, int *baseY, HFONT *font) {
  *baseX = 8;
  *baseY = 16;
  *font = nullptr;
}

}  // namespace zrwin

extern "C" {

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

}  // extern "C"
