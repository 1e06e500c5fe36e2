// Scroll bars in pixels: arrow buttons at the ends, the track between
// them, and a thumb whose length follows the page (the width of the bar
// without one) and whose place follows the position.

#include <algorithm>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/draw.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Lays out and paints a scroll bar. LayoutScrollBar turns a rectangle and the bar's state into
// arrow, track and thumb rectangles, and DrawScrollBar paints them; PaintScrollBar supplies both
// from a control's window. HitPart in scrollbar.cpp uses the same layout, so a click lands on what
// was drawn.
constexpr int kMinThumb = 8;

// A rectangle along the bar: from `a` to `b` in its length.
RECT Along(const RECT &r, bool vertical, int a, int b) {
  return vertical ? RECT{r.left, r.top + a, r.right, r.top + b} : RECT{r.left + a, r.top, r.left + b, r.bottom};
}

void ArrowButton(HDC dc, RECT r, Arrow arrow, bool pressed, bool enabled) {
  if (IsRectEmpty(&r)) return;
  RECT face = r;
  if (pressed) {
    Frame2(dc, face, COLOR_3DSHADOW, COLOR_3DSHADOW);
    InflateRect(&face, -1, -1);
  } else {
    DrawEdge3D(dc, face, Edge::Raised);
  }
  Fill(dc, face, COLOR_3DFACE);
  // Only the arrow shifts; the face has its own copy of the rectangle.
  if (pressed) OffsetRect(&r, 1, 1);
  DrawArrow(dc, r, arrow, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}

}  // namespace

BarLayout LayoutScrollBar(const RECT &r, bool vertical, const ScrollBarState &b) {
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int thickness = vertical ? r.right - r.left : r.bottom - r.top;
  // Arrows are square until the bar is too short for two: at length 20 and thickness 16 each gets
  // 10 and the track is empty.
  int arrow = std::max(0, std::min(thickness, length / 2));
  BarLayout l{};
  l.less = Along(r, vertical, 0, arrow);
  l.more = Along(r, vertical, length - arrow, length);
  l.track = Along(r, vertical, arrow, length - arrow);
  int track = length - 2 * arrow;
  int range = b.max - b.min;
  int thumb = b.page ? std::max(kMinThumb, MulDiv(track, static_cast<int>(b.page), range + 1)) : thickness;
  l.hasThumb = b.enabled && range > 0 && track >= kMinThumb;
  if (!l.hasThumb) return l;
  thumb = std::min(thumb, track);
  int last = b.max - (b.page ? static_cast<int>(b.page) - 1 : 0);
  int span = std::max(0, last - b.min);
  // With length 132, thickness 16, range 0 to 99, page 20 and position 40, the track is 100, the
  // thumb 20 and the last position 80, so the thumb starts at 16 + 80 * 40 / 80 = 56. A span of 0
  // skips both the division and std::clamp, which needs min <= last.
  int at = arrow + (span > 0 ? MulDiv(track - thumb, std::clamp(b.pos, b.min, last) - b.min, span) : 0);
  l.thumb = Along(r, vertical, at, at + thumb);
  return l;
}

void DrawScrollBar(HDC dc, const RECT &r, bool vertical, const ScrollBarState &b, int pressed) {
  BarLayout l = LayoutScrollBar(r, vertical, b);
  Fill(dc, l.track, COLOR_SCROLLBAR);
  // Not the same as hasThumb: a track too short for a thumb still leaves the arrows active.
  bool enabled = b.enabled && b.max > b.min;
  ArrowButton(dc, l.less, vertical ? Arrow::Up : Arrow::Left, pressed == SB_LINEUP, enabled);
  ArrowButton(dc, l.more, vertical ? Arrow::Down : Arrow::Right, pressed == SB_LINEDOWN, enabled);
  if (pressed == SB_PAGEUP || pressed == SB_PAGEDOWN) {
    // The part of the track held down is drawn dark.
    RECT part = l.track;
    if (l.hasThumb && pressed == SB_PAGEUP)
      (vertical ? part.bottom : part.right) = vertical ? l.thumb.top : l.thumb.left;
    if (l.hasThumb && pressed == SB_PAGEDOWN)
      (vertical ? part.top : part.left) = vertical ? l.thumb.bottom : l.thumb.right;
    Fill(dc, part, COLOR_3DDKSHADOW);
  }
  if (l.hasThumb) {
    RECT thumb = l.thumb;
    DrawEdge3D(dc, thumb, Edge::Raised);
    Fill(dc, thumb, COLOR_3DFACE);
  }
}

void PaintScrollBar(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ScrollControl>(window);
  if (!p.Ok() || w == nullptr || s == nullptr) return;
  // A copy, so that WS_DISABLED greys this painting without changing the stored flag.
  ScrollBarState bar = s->bar;
  if (w->style & WS_DISABLED) bar.enabled = false;
  DrawScrollBar(p.dc(), p.client(), (w->style & SBS_VERT) != 0, bar, s->pressedCode);
}

}  // namespace zrwin
