// Printers and plotters that tests declare; their DCs draw into page
// bitmaps that EndPage keeps.
#pragma once

#include <string>

#include "gdi/objects.h"

namespace zrwin::gdi {

struct PrinterCaps {
  int width = 0, height = 0, dpi = 0;
  bool plotter = false;
};
// The printer of that name (any letter case); false when none.
bool FindPrinterCaps(const std::string &name, PrinterCaps &caps);
HDC CreatePrinterDc(const char *name, const DEVMODE *mode, bool info);
void ClosePrinterDc(Dc &dc);
HDC CreateDisplayDc(bool info);
void ResetPrinters();

}  // namespace zrwin::gdi
