// What the standard controls share: their painting, what they handle alike
// (control_paint.cpp) and the actions of the scripted user that the
// controls themselves carry out.
#pragma once

#include "user/draw.h"
#include "user/window.h"
#include "win/user.h"

namespace zrwin {

// The parts of a scroll bar drawn in `r`: its arrow buttons, the track
// between them and the thumb on the track (none when the bar is disabled,
// its range empty or the track too short).
struct BarLayout {
  RECT less, more, track, thumb;
  bool hasThumb;
};
BarLayout LayoutScrollBar(const RECT &r, bool vertical, const ScrollBarState &b);
// `pressed`: the SB_ code of the part held down, or -1.
void DrawScrollBar(HDC dc, const RECT &r, bool vertical, const ScrollBarState &b, int pressed);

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

// WM_SETFONT of a list box or combo box: the font is kept as every control
// keeps it, and the rows become as high as its characters unless the owner
// draws them in heights of its own.
template <typename State>
LRESULT SetListFont(HWND window, WPARAM font, LPARAM redraw, DWORD ownerDrawVariable) {
  ControlDefault(window, WM_SETFONT, font, redraw, nullptr);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<State>(window);
  if (w != nullptr && s != nullptr && !(w->style & ownerDrawVariable)) s->itemHeight = FontHeight(*w);
  return 0;
}

// The user picks item `index` of a combo box from its list (dropping it down
// when it has one); a double click on a simple combo box's list.
void ComboUserSelect(HWND combo, int index, bool doubleClick);
// The point of an item of a list box in its client area, scrolling it into
// view first; false for no such item.
bool ListBoxItemPoint(HWND list, int index, POINT *point);
// The kind of a standard control window ("BUTTON", ...) or "".
const char *StandardKind(HWND window);

}  // namespace zrwin
