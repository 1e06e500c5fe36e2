// Painting of the standard controls, and what they handle alike.

#include "user/controls.h"
#include "user/window.h"

namespace zrwin {
namespace {

// Answers what the standard controls handle alike, with the painting passed in as a function. The
// Paint functions share PaintPlain, which opens and closes the paint cycle and draws nothing.
// ControlDefault looks up the window record first and gives 0 for an unknown window.
void PaintPlain(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}

}  // namespace

void PaintButton(HWND window) { PaintPlain(window); }
void PaintStatic(HWND window) { PaintPlain(window); }
void PaintEdit(HWND window) { PaintPlain(window); }
void PaintListBox(HWND window) { PaintPlain(window); }
void PaintComboBox(HWND window) { PaintPlain(window); }
void PaintScrollBar(HWND window) { PaintPlain(window); }

LRESULT ControlDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void (*paint)(HWND)) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      // lParam is the sender's redraw flag; without it the new font shows at the next repaint.
      if (lParam) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero reports the erasing as done, and the class brush in DefWindowProc is not reached.
      return 1;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

const char *StandardKind(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !w->cls->system) return "";
  // The text belongs to the class record, so the pointer must not outlive it.
  return w->cls->name.c_str();
}

}  // namespace zrwin
