// The window classes of the worksheet and what the grid measures once.
//
// The grid and the document windows are not built yet: their classes are
// registered with procedures that do what the default does, so that the
// library's bookkeeping of registration is in place. The shared metrics,
// icon, cursors, brushes and accelerators need GDI and resource loading
// that the platform does not give yet, and stay empty until then.

#include <string.h>

#include "seams.h"

namespace {

const char kDocClass[] = "WksDoc";
const char kGridClass[] = "WksClient";

LRESULT CALLBACK WksDocWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK WksGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

bool Register(HINSTANCE module, const char *name, WNDPROC proc, int windowExtra) {
  WNDCLASS wc;
  if (GetClassInfo(module, name, &wc)) return true;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = windowExtra;
  wc.hInstance = module;
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

}  // namespace

int RegisterUpDownClass(HINSTANCE module) {
  (void)module;  // the spin-button control registers its class here
  return 1;
}

int RegisterWindowClasses(HINSTANCE module) {
  // "WksDoc": 8 bytes of window data (the created flag and the window record).
  return Register(module, kDocClass, WksDocWndProc, 8) && Register(module, kGridClass, WksGridWndProc, 0);
}

void UnregisterWindowClasses(HINSTANCE module) {
  UnregisterClass(kDocClass, module);
  UnregisterClass(kGridClass, module);
}

void MakeSharedMetrics(const WksInstance *instance) {
  (void)instance;
  memset(&gWks.metrics, 0, sizeof gWks.metrics);
}

void FreeSharedMetrics() { memset(&gWks.metrics, 0, sizeof gWks.metrics); }

HACCEL LoadWorksheetAccelerators(HINSTANCE module) {
  (void)module;
  return nullptr;
}
