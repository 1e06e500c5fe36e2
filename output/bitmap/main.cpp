// zrobit32, the raster bitmap processor: its entry table (slots 0, 1, 2, 8
// and 10; the drawing goes to the native processor's table, which slot 8
// writes into the imaging system's copy), its frame, and its check at
// unload that the memory module holds nothing more.

#include <stdio.h>

#include "bitodc.h"
#include "gauge/gauge.h"
#include "zrmem/zrmem.h"

namespace {

ZRO_TABLE MakeTable() {
  ZRO_TABLE t{};
  t.createInstance = ZROCreateInstance;
  t.destroyInstance = ZRODestroyInstance;
  t.info = ZRO_INFO;
  t.createExportODC = ZROCreateExportODC;
  t.deleteODC = CloseBitmapExport;
  return t;
}

// After the instances the host left open are gone, a warning box tells of
// memory-module blocks still allocated.
void Detach() {
  FreeOpenExports();
  DestroyAllInstances();
  UnregisterGaugeClass(Frame().module);
  DWORD total = MemTotal();
  if (total == 0) return;
  char text[80];
  snprintf(text, sizeof text, "Global memory remaining: %ld bytes!", static_cast<long>(total));
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, text, Frame().internalName, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

const ZRO_TABLE kBitTable = MakeTable();

const FrameLibrary kFrameLibrary = {
    ZR_COMP_BITMAPOUT, ZR_CLASS_OUTPUT, ZRO_KIND_FILE, "1.17",  &kBitTable, nullptr,
    nullptr,           nullptr,         nullptr,       nullptr, Detach,
};
