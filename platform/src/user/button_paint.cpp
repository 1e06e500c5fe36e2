// Buttons in pixels: push buttons (face, 3D edge, text, the default
// button's frame, the pressed look, the focus rectangle), check boxes and
// radio buttons (box or circle with their mark, and text) and group boxes
// (an etched frame under their text, hollow inside).

#include <algorithm>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/draw.h"

namespace zrwin {
namespace {

constexpr int kBox = 13;     // check box and radio button, in pixels
constexpr int kTextGap = 4;  // between the box and the text

// The check mark in a 7 x 7 cell.
constexpr const char *kCheckMark[] = {"......x", ".....xx", "x...xxx", "xx.xxx.", "xxxxx..", ".xxx...", "..x...."};

void PushButton(ControlPaint &p, const Window &w, const ButtonState &s, bool enabled) {
  HDC dc = p.dc();
  RECT r = p.client();
  if ((w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    Frame2(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    InflateRect(&r, -1, -1);
  }
  DrawEdge3D(dc, r, s.pushed ? Edge::Pushed : Edge::Raised);
  Fill(dc, r, COLOR_3DFACE);
  RECT text = r;
  if (s.pushed) OffsetRect(&text, 1, 1);
  p.Text(w.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (s.focus) {
    InflateRect(&r, -1, -1);
    FocusRect(dc, r);
  }
}

void CheckBox(HDC dc, RECT box, const ButtonState &s, bool enabled) {
  DrawEdge3D(dc, box, Edge::Sunken);
  Fill(dc, box, (s.pushed || !enabled) ? COLOR_3DFACE : COLOR_WINDOW);
  if (s.check == BST_UNCHECKED) return;
  int ink = (enabled && s.check == BST_CHECKED) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (kCheckMark[y][x] == 'x')
        Fill(dc, RECT{box.left + 1 + x, box.top + 1 + y, box.left + 2 + x, box.top + 2 + y}, ink);
}

// A 12-pixel circle: an outer and an inner ring, shadowed at the top left,
// lit at the bottom right, the inside white, and the dot when checked.
void RadioButton(HDC dc, RECT box, const ButtonState &s, bool enabled) {
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      int dx = 2 * x - 11, dy = 2 * y - 11, d = dx * dx + dy * dy;  // twice the distance from the centre, squared
      bool upperLeft = x + y < 11;
      int color;
      if (d > 144)
        continue;
      else if (d > 100)
        color = upperLeft ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT;
      else if (d > 64)
        color = upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT;
      else if (d <= 16 && s.check != BST_UNCHECKED)
        color = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
      else
        color = (s.pushed || !enabled) ? COLOR_3DFACE : COLOR_WINDOW;
      SetPixel(dc, box.left + x, box.top + y, GetSysColor(color));
    }
}

void CheckOrRadio(ControlPaint &p, const Window &w, const ButtonState &s, bool enabled, bool radio) {
  HDC dc = p.dc();
  RECT c = p.client();
  FillRect(dc, &c, p.Colors(WM_CTLCOLORSTATIC));
  COLORREF textColor = GetTextColor(dc);
  int top = c.top + (c.bottom - c.top - kBox) / 2;
  bool leftText = (w.style & BS_LEFTTEXT) != 0;
  RECT box = leftText ? RECT{c.right - kBox, top, c.right, top + kBox} : RECT{c.left, top, c.left + kBox, top + kBox};
  if (radio)
    RadioButton(dc, box, s, enabled);
  else
    CheckBox(dc, box, s, enabled);
  RECT text = leftText ? RECT{c.left, c.top, box.left - kTextGap, c.bottom}
                       : RECT{box.right + kTextGap, c.top, c.right, c.bottom};
  SetTextColor(dc, textColor);
  p.Text(w.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled ? -1 : COLOR_GRAYTEXT);
  if (s.focus && !w.text.empty()) {
    RECT size = text;
    DrawText(dc, w.text.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE);
    int height = size.bottom - size.top;
    RECT focus{text.left - 1, text.top + (text.bottom - text.top - height) / 2 - 1, 0, 0};
    focus.right = std::min(text.right, focus.left + (size.right - size.left) + 2);
    focus.bottom = focus.top + height + 2;
    FocusRect(dc, focus);
  }
}

void GroupBox(ControlPaint &p, HWND window, const Window &w, bool enabled) {
  HDC dc = p.dc();
  RECT c = p.client();
  HBRUSH background = p.Colors(WM_CTLCOLORSTATIC);
  int lineY = c.top + p.metrics().tmHeight / 2;
  RECT frame{c.left, lineY, c.right, c.bottom};
  RECT inner = frame;
  DrawEdge3D(dc, inner, Edge::Etched);
  std::vector<RECT> shape{{frame.left, frame.top, frame.right, frame.top + 2},
                          {frame.left, frame.bottom - 2, frame.right, frame.bottom},
                          {frame.left, frame.top, frame.left + 2, frame.bottom},
                          {frame.right - 2, frame.top, frame.right, frame.bottom}};
  if (!w.text.empty()) {
    RECT size{0, 0, 0, 0};
    DrawText(dc, w.text.c_str(), -1, &size, DT_CALCRECT | DT_SINGLELINE);
    RECT text{c.left + 8, c.top, std::min<LONG>(c.right - 2, c.left + 8 + size.right + 4), c.top + size.bottom};
    FillRect(dc, &text, background);
    RECT label = text;
    label.left += 2;
    p.Text(w.text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, enabled ? -1 : COLOR_GRAYTEXT);
    shape.push_back(text);
  }
  SetShape(window, std::move(shape));
}

}  // namespace

void PaintButton(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ButtonState>(window);
  if (!p.Ok() || w == nullptr || s == nullptr) return;
  bool enabled = !(w->style & WS_DISABLED);
  switch (w->style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      CheckOrRadio(p, *w, *s, enabled, false);
      break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      CheckOrRadio(p, *w, *s, enabled, true);
      break;
    case BS_GROUPBOX:
      GroupBox(p, window, *w, enabled);
      break;
    default:  // push buttons; owner-drawn and user buttons get the plain face
      PushButton(p, *w, *s, enabled);
      break;
  }
}

}  // namespace zrwin
