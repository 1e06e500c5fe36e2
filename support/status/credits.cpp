// The credits scroller: a text rendered once into a monochrome bitmap and
// moved up through a window one pixel row per step. The steps are paced on
// the system clock with Sleep, never by spinning on the tick count.

#include <string.h>

#include "status/status.h"

namespace {

constexpr UINT kTextFormat = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// A key press, system key press or left-button press for the window, taken
// from the queue.
bool StopWaiting(HWND window) {
  MSG msg;
  return PeekMessage(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) ||
         PeekMessage(&msg, window, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE) ||
         PeekMessage(&msg, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
}

// Waits until `step` milliseconds have passed since `*last`.
void Pace(DWORD *last, DWORD step) {
  DWORD elapsed = GetTickCount() - *last;
  if (elapsed < step) Sleep(step - elapsed);
  *last = GetTickCount();
}

struct Drawing {
  HDC dc = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
  HGDIOBJ oldMemoryFont = nullptr;
  HWND window = nullptr;

  ~Drawing() {
    if (memory) {
      if (oldBitmap) SelectObject(memory, oldBitmap);
      if (oldMemoryFont) SelectObject(memory, oldMemoryFont);
      DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) {
      if (oldFont) SelectObject(dc, oldFont);
      ReleaseDC(window, dc);
    }
  }
};

}  // namespace

int ScrollCredits(HWND window, const char *text, DWORD millisecondsPerStep) {
  if (!IsWindow(window)) return 0;
  if (text == nullptr) text = "";
  RECT client;
  GetClientRect(window, &client);
  int width = client.right - client.left, height = client.bottom - client.top;
  SetFocus(window);
  SetCapture(window);
  int shown = 0;
  {
    Drawing d;
    d.window = window;
    d.dc = GetDC(window);
    if (d.dc) {
      // Measured and rendered in the window's own font.
      auto font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
      if (font) d.oldFont = SelectObject(d.dc, font);
      FillRect(d.dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      RECT measure{0, 0, width, 0};
      DrawText(d.dc, text, -1, &measure, DT_CALCRECT | kTextFormat);
      int w = measure.right - measure.left, h = measure.bottom - measure.top + 1;
      if (w < 1) w = 1;
      d.memory = CreateCompatibleDC(d.dc);
      d.bitmap = d.memory ? CreateBitmap(w, h, 1, 1, nullptr) : nullptr;
      if (d.bitmap) {
        d.oldBitmap = SelectObject(d.memory, d.bitmap);
        if (font) d.oldMemoryFont = SelectObject(d.memory, font);
        RECT all{0, 0, w, h};
        PatBlt(d.memory, 0, 0, w, h, WHITENESS);
        SetTextColor(d.memory, RGB(0, 0, 0));
        SetBkColor(d.memory, RGB(255, 255, 255));
        DrawText(d.memory, text, -1, &all, kTextFormat);
        // The monochrome copy shows its black text white on the black ground.
        SetTextColor(d.dc, RGB(255, 255, 255));
        SetBkColor(d.dc, RGB(0, 0, 0));
        int x0 = (width - w) / 2;
        DWORD last = GetTickCount();
        for (int i = 0; i < height + h; ++i) {
          if (StopWaiting(window)) break;
          ScrollDC(d.dc, 0, -1, &client, &client, nullptr, nullptr);
          if (i < h) BitBlt(d.dc, x0, client.bottom - 1, w, 1, d.memory, 0, i, SRCCOPY);
          Pace(&last, millisecondsPerStep);
        }
        shown = 1;
      }
    }
  }
  ReleaseCapture();
  InvalidateRect(window, nullptr, TRUE);
  return shown;
}
