// The gauge control "ZR_Gauge": its class, its state and its messages.

#include "gauge/gauge.h"

#include "zrmem/zrmem.h"

namespace {

const char kGaugeClass[] = "ZR_Gauge";

GaugeState *StateOf(HWND window) { return reinterpret_cast<GaugeState *>(GetWindowLongPtr(window, 0)); }

// The bar is blue, or black where the display has only two colours.
COLORREF BarColor() {
  HDC screen = GetDC(nullptr);
  int colors = screen ? GetDeviceCaps(screen, NUMCOLORS) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return colors == 2 ? RGB(0, 0, 0) : RGB(0, 0, 255);
}

LRESULT Create(HWND window) {
  auto *state = static_cast<GaugeState *>(MemAlloc(sizeof(GaugeState)));
  if (state == nullptr) return -1;  // the window is not created
  *state = GaugeState{0, 100, 0, nullptr, BarColor(), RGB(255, 255, 255)};
  SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(state));
  return 0;
}

void Destroy(HWND window) {
  if (GaugeState *state = StateOf(window)) {
    SetWindowLongPtr(window, 0, 0);
    MemFree(state);
  }
}

void RepaintNow(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}

// Sets a field of the state; repaints at once when that changed it.
void Change(HWND window, DWORD &field, WPARAM value) {
  if (field == static_cast<DWORD>(value)) return;
  field = static_cast<DWORD>(value);
  RepaintNow(window);
}

void Paint(HWND window, const GaugeState &state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc) {
    RECT client;
    GetClientRect(window, &client);
    PaintGauge(dc, client, state);
  }
  EndPaint(window, &ps);
}

}  // namespace

LRESULT CALLBACK GaugeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return Create(window);
  GaugeState *state = StateOf(window);
  if (state == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case kGaugeSetRange:
      Change(window, state->range, wParam);
      return 0;
    case kGaugeSetPosition:
      Change(window, state->position, wParam);
      return 0;
    case kGaugeStep:
      Change(window, state->position, state->position + static_cast<DWORD>(wParam));
      return 0;
    case kGaugeSetFlags:
      Change(window, state->flags, wParam);
      break;
    case kGaugeSetColor:
      if (wParam == 0) state->bar = static_cast<COLORREF>(lParam);
      if (wParam == 1) state->background = static_cast<COLORREF>(lParam);
      break;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      break;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT:
      Paint(window, *state);
      return 0;
    case WM_NCDESTROY:
      Destroy(window);
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL RegisterGaugeClass(HINSTANCE module) {
  WNDCLASS wc;
  if (GetClassInfo(module, kGaugeClass, &wc)) return TRUE;
  wc = WNDCLASS{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GaugeWndProc;
  wc.cbWndExtra = sizeof(GaugeState *);
  wc.hInstance = module;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kGaugeClass;
  return RegisterClass(&wc) != 0;
}

void UnregisterGaugeClass(HINSTANCE module) { UnregisterClass(kGaugeClass, module); }
