// What the standard controls share: their painting (control_paint.cpp) and
// the actions of the scripted user that the controls themselves carry out.
#pragma once

#include "win/user.h"

namespace zrwin {

// Paint a control's client area (BeginPaint and EndPaint included).
void PaintButton(HWND window);
void PaintStatic(HWND window);
void PaintEdit(HWND window);
void PaintListBox(HWND window);
void PaintComboBox(HWND window);
void PaintScrollBar(HWND window);

// What every standard control does alike: keeps its font (WM_SETFONT,
// WM_GETFONT), repaints when enabled or disabled, paints its whole area
// itself (WM_PAINT with `paint`, no erasing); the rest goes to DefWindowProc.
LRESULT ControlDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void (*paint)(HWND));

// The user picks item `index` of a combo box from its list (dropping it down
// when it has one); a double click on a simple combo box's list.
void ComboUserSelect(HWND combo, int index, bool doubleClick);
// The point of an item of a list box in its client area, scrolling it into
// view first; false for no such item.
bool ListBoxItemPoint(HWND list, int index, POINT *point);
// The kind of a standard control window ("BUTTON", ...) or "".
const char *StandardKind(HWND window);

}  // namespace zrwin
