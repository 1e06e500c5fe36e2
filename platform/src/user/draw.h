// What the painting of frames and standard controls shares: system colour
// brushes, lines and 3D edges made of 1-pixel fills, focus rectangles,
// arrows, the colours a control asks its parent for, and a paint session
// with the control's font selected. Everything goes through GDI into the
// window's backing bitmap; nothing is anti-aliased.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "user/window.h"
#include "win/gdi.h"

namespace zrwin {

// The brush of a system colour: made once, never deleted.
HBRUSH SysBrush(int colorIndex);
void Fill(HDC dc, const RECT &r, int colorIndex);
// A line of 1-pixel width from (x0, y) to (x1, y), x1 excluded; and down.
void HLine(HDC dc, int x0, int x1, int y, int colorIndex);
void VLine(HDC dc, int x, int y0, int y1, int colorIndex);
// A 1-pixel rectangle outline: the top and left sides in one colour, the
// bottom and right in another.
void Frame2(HDC dc, const RECT &r, int topLeft, int bottomRight);

enum class Edge {
  Raised,  // a button: light outside, dark shadow outside at bottom right
  Sunken,  // a field: the reverse
  Pushed,  // a pressed push button: shadow lines inside a dark frame
  Etched,  // a group box's line: shadow then highlight
  Thin,    // one raised line: the thumb of a small scroll bar
  Static,  // one sunken line (WS_EX_STATICEDGE, SS_SUNKEN)
};
// Draws the edge just inside `r` and shrinks `r` by its width.
void DrawEdge3D(HDC dc, RECT &r, Edge edge);
int EdgeWidth(Edge edge);
// The dotted focus rectangle: every other pixel of the outline inverted.
void FocusRect(HDC dc, const RECT &r);

enum class Arrow { Up, Down, Left, Right };
// A solid triangle centred in `r`, its base half the smaller side.
void DrawArrow(HDC dc, const RECT &r, Arrow arrow, int colorIndex);

// The font a control draws with: its WM_SETFONT font while it lives, else
// the system font.
HFONT ControlFont(const Window &w);
// The brush and text colours of a control: WM_CTLCOLOR* to its parent
// (itself when it has none), whose answer DefWindowProc gives by default.
// Sets the text and background colours on the DC; a brush or a system
// colour index + 1, as FillRect takes them.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);
// DefWindowProc's answer to WM_CTLCOLOR*.
LRESULT DefaultControlColors(HDC dc, UINT message);

// One paint of a control: BeginPaint, its font and colours selected and
// transparent text; EndPaint when it goes.
class ControlPaint {
 public:
  explicit ControlPaint(HWND window);
  ~ControlPaint();
  ControlPaint(const ControlPaint &) = delete;
  ControlPaint &operator=(const ControlPaint &) = delete;
  bool Ok() const { return dc_ != nullptr; }
  HDC dc() const { return dc_; }
  const RECT &client() const { return client_; }
  const TEXTMETRIC &metrics() const { return tm_; }
  // The brush of WM_CTLCOLOR* (text and background colours set).
  HBRUSH Colors(UINT message) { return ControlColors(window_, dc_, message); }
  // Text in a rectangle with DrawText's format, in a system colour (a
  // negative index: the DC's text colour).
  void Text(const std::string &text, RECT r, UINT format, int colorIndex = -1);

 private:
  HWND window_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  RECT client_{};
  TEXTMETRIC tm_{};
};

// The height of a line of text in the control's font.
int FontHeight(const Window &w);

// Sets the parts of the window that its pixels cover, in client
// coordinates; none: all of it.
void SetShape(HWND window, std::vector<RECT> clientRects);

// A run of text with its cell's top at (x, y), in the selection colours
// when `selected` (its cell filled), else in `color` over what is there;
// `widths` are the advances of the byte codes. The x after it.
int TextRun(HDC dc, int x, int y, std::string_view text, bool selected, int height, const int *widths, COLORREF color);

}  // namespace zrwin
