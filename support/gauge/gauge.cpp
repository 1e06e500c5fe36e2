// The gauge control "ZR_Gauge".

#include "gauge/gauge.h"

namespace {
const char kGaugeClass[] = "ZR_Gauge";
}

LRESULT CALLBACK GaugeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL RegisterGaugeClass(HINSTANCE module) {
  WNDCLASS wc;
  if (GetClassInfo(module, kGaugeClass, &wc)) return TRUE;
  wc = WNDCLASS{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GaugeWndProc;
  wc.cbWndExtra = sizeof(void *);
  wc.hInstance = module;
  wc.lpszClassName = kGaugeClass;
  return RegisterClass(&wc) != 0;
}

void UnregisterGaugeClass(HINSTANCE module) { UnregisterClass(kGaugeClass, module); }
