// Test controls and records of the GDI part.

#include "gdi/covercache.h"
#include "gdi/objects.h"
#include "gdi/printers.h"
#include "internal.h"

namespace zrwin {
namespace gdi {
void ResetSystemPalette();
void ResetFonts();
void ResetFontRecords();
void ResetTextRecords();
void ResetTrace();
}  // namespace gdi

// Objects stay (windows of the window manager own bitmaps); the settings
// of the screen, the printers, the fonts and the records go back.
void ResetGdi() {
  gdi::ScreenSettings() = gdi::Screen{};
  gdi::ResetPrinters();
  gdi::ResetSystemPalette();
  gdi::ResetFonts();
  gdi::ResetFontRecords();
  gdi::ResetTextRecords();
  gdi::ResetTrace();
  gdi::CoverCache::Shared().TurnOn(true);
}

}  // namespace zrwin
