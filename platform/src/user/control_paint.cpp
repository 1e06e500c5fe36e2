// Painting of the standard controls.

#include "user/controls.h"
#include "user/window.h"

namespace zrwin {
namespace {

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

const char *StandardKind(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !w->cls->system) return "";
  return w->cls->name.c_str();
}

}  // namespace zrwin
