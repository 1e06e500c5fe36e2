// The frame of a window, drawn into its backing bitmap on WM_NCPAINT: the
// border (a line, a raised dialog frame, or a sizing frame), the caption
// in the active or inactive colours with its text and buttons, the menu
// bar, the client edge and the window's own scroll bars.

#include <algorithm>

#include "user/controls.h"
#include "user/draw.h"
#include "win/gdi.h"

namespace zrwin {
namespace {

// Paints the non-client part of a window from the outside in. PaintFrame starts with the whole
// window at origin 0,0 and hands one rectangle from stage to stage: the border shrinks it in
// place, and PaintFrame itself moves the top down past the caption and the menu bar. The order and
// thicknesses have to agree with FrameInsets, which places the client area, or frame and client
// would overlap or leave a gap. RedrawFrame asks for this painting through WM_NCPAINT, or marks
// the frame dirty while the window cannot be seen.
constexpr int kButtonWidth = 16, kButtonHeight = 14;

// Leaves r shrunk by width on each side, so the next stage starts inside the frames drawn here.
void Ring(HDC dc, RECT &r, int width, int colorIndex) {
  for (int i = 0; i < width; ++i) {
    Frame2(dc, r, colorIndex, colorIndex);
    InflateRect(&r, -1, -1);
  }
}

void DrawBorder(HDC dc, const Window &w, RECT &r) {
  switch (BorderOf(w.style, w.exStyle)) {
    case Border::Thick:
      DrawEdge3D(dc, r, Edge::Raised);
      // The raised edge accounts for two pixels of the frame and the ring fills the rest: 4 - 2 =
      // 2 here, 3 - 2 = 1 for a dialog frame.
      Ring(dc, r, GetSystemMetrics(SM_CXFRAME) - 2, w.frameActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
      break;
    case Border::Dialog:
      DrawEdge3D(dc, r, Edge::Raised);
      Ring(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2, COLOR_3DFACE);
      break;
    case Border::Thin:
      Ring(dc, r, 1, COLOR_WINDOWFRAME);
      break;
    case Border::None:
      break;
  }
}

// A caption button: raised, with its glyph in button-text colour.
void CaptionButton(HDC dc, RECT b, char glyph) {
  DrawEdge3D(dc, b, Edge::Raised);
  Fill(dc, b, COLOR_3DFACE);
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  switch (glyph) {
    case 'x':  // two crossing diagonals, 2 pixels thick
      for (int i = -3; i <= 3; ++i) {
        HLine(dc, cx + i - 1, cx + i + 1, cy + i, COLOR_BTNTEXT);
        HLine(dc, cx - i - 1, cx - i + 1, cy + i, COLOR_BTNTEXT);
      }
      break;
    case '_':
      Fill(dc, RECT{cx - 3, cy + 2, cx + 3, cy + 4}, COLOR_BTNTEXT);
      break;
    case 'o': {  // a window: a box with a thick top
      RECT box{cx - 4, cy - 4, cx + 5, cy + 4};
      Frame2(dc, box, COLOR_BTNTEXT, COLOR_BTNTEXT);
      HLine(dc, box.left, box.right, box.top + 1, COLOR_BTNTEXT);
      break;
    }
  }
}

void DrawCaption(HDC dc, const Window &w, const RECT &r) {
  int height = GetSystemMetrics(SM_CYCAPTION);
  // The last caption row is kept for the line below, so the bar is 18 of the 19 pixels high and a
  // 14-pixel button sits 2 pixels from its top.
  RECT bar{r.left, r.top, r.right, r.top + height - 1};
  Fill(dc, bar, w.frameActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  HLine(dc, r.left, r.right, bar.bottom, COLOR_3DFACE);
  // Buttons are placed from the right, and what remains of right limits the text. With bar.right
  // at 100, 'x' spans 82 to 98, 'o' 64 to 80 and '_' 48 to 64, which leaves right at 46.
  int right = bar.right - 2;
  int top = bar.top + (bar.bottom - bar.top - kButtonHeight) / 2;
  if (w.style & WS_SYSMENU) {
    CaptionButton(dc, RECT{right - kButtonWidth, top, right, top + kButtonHeight}, 'x');
    right -= kButtonWidth + 2;
    if (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
      CaptionButton(dc, RECT{right - kButtonWidth, top, right, top + kButtonHeight}, 'o');
      right -= kButtonWidth;
      CaptionButton(dc, RECT{right - kButtonWidth, top, right, top + kButtonHeight}, '_');
      right -= kButtonWidth + 2;
    }
  }
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(w.frameActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{bar.left + 4, bar.top, right, bar.bottom};
  // In a narrow window the buttons can reach past the start of the text, and then none is drawn.
  if (!w.text.empty() && text.right > text.left)
    DrawText(dc, w.text.c_str(), static_cast<int>(w.text.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (old) SelectObject(dc, old);
}

void DrawMenuBar(HDC dc, const Window &w, const RECT &r) {
  int height = GetSystemMetrics(SM_CYMENU);
  RECT bar{r.left, r.top, r.right, r.top + height - 1};
  Fill(dc, bar, COLOR_MENU);
  HLine(dc, r.left, r.right, bar.bottom, COLOR_3DFACE);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  int x = bar.left + 6;
  int n = GetMenuItemCount(w.menu);
  for (int i = 0; i < n && x < bar.right; ++i) {
    UINT state = GetMenuState(w.menu, static_cast<UINT>(i), MF_BYPOSITION);
    char text[128];
    if ((state & MF_SEPARATOR) || GetMenuString(w.menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0)
      continue;
    // Measuring first lets items pack by width: with bar.left at 0, a 30-pixel first item spans 6
    // to 36 and the next starts at 48.
    RECT size{0, 0, 0, 0};
    DrawText(dc, text, -1, &size, DT_CALCRECT | DT_SINGLELINE);
    RECT item{x, bar.top, x + size.right, bar.bottom};
    SetTextColor(dc, GetSysColor((state & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    DrawText(dc, text, -1, &item, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    x = item.right + 12;
  }
  if (old) SelectObject(dc, old);
}

void DrawWindowBars(HDC dc, const Window &w, const RECT &r) {
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  bool v = (w.style & WS_VSCROLL) != 0, h = (w.style & WS_HSCROLL) != 0;
  // With both bars present, each stops short of the shared corner, which is filled separately.
  if (v) DrawScrollBar(dc, RECT{r.right - bar, r.top, r.right, r.bottom - (h ? bar : 0)}, true, w.bars[SB_VERT], -1);
  if (h) DrawScrollBar(dc, RECT{r.left, r.bottom - bar, r.right - (v ? bar : 0), r.bottom}, false, w.bars[SB_HORZ], -1);
  if (v && h) Fill(dc, RECT{r.right - bar, r.bottom - bar, r.right, r.bottom}, COLOR_3DFACE);
}

}  // namespace

bool HasFrame(const Window &w) {
  RECT in = FrameInsets(w);
  return in.left || in.top || in.right || in.bottom;
}

void PaintFrame(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  w->frameDirty = false;
  if (!HasFrame(*w)) return;
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  DrawBorder(dc, *w, r);
  // WS_CAPTION is made of two style bits, so both must be set; a border alone is no caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    DrawCaption(dc, *w, r);
    r.top += GetSystemMetrics(SM_CYCAPTION);
  }
  if (!IsChildWindow(*w) && w->menu != nullptr) {
    DrawMenuBar(dc, *w, r);
    r.top += GetSystemMetrics(SM_CYMENU);
  }
  if (w->exStyle & WS_EX_CLIENTEDGE)
    DrawEdge3D(dc, r, Edge::Sunken);
  else if (w->exStyle & WS_EX_STATICEDGE)
    DrawEdge3D(dc, r, Edge::Static);
  DrawWindowBars(dc, *w, r);
  ReleaseDC(window, dc);
}

void RedrawFrame(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !HasFrame(*w)) return;
  // A hidden window gets no message now; the flag records that its frame is out of date, and
  // PaintFrame clears it.
  if (ReallyVisible(*w))
    SendMessage(window, WM_NCPAINT, 1, 0);
  else
    w->frameDirty = true;
}

}  // namespace zrwin
