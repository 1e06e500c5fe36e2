// Drawing helpers of the window manager's own painting.

#include "user/draw.h"

#include <algorithm>

#include "internal.h"

namespace zrwin {
namespace {

// Paints edges, arrows, focus outlines and text runs in system colours. The line, edge and arrow
// helpers all end in Fill, which takes its brush from the cache in SysBrush. A control paints
// within a ControlPaint, which holds the DC and font from BeginPaint to EndPaint; its background
// comes from ControlColors, which asks the parent and falls back on DefaultControlColors.
// Rectangles are half-open: the right and bottom coordinates lie just outside the painted pixels.
constexpr int kSysColors = 25;

// System colour indexes for two nested outlines. EdgeWidth and DrawEdge3D test only innerTopLeft,
// so an edge of one line needs -1 there.
struct EdgeColors {
  int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;  // -1: no line
};

EdgeColors ColorsOf(Edge edge) {
  switch (edge) {
    case Edge::Raised:
      return {COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW};
    case Edge::Sunken:
      return {COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    case Edge::Pushed:
      return {COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DSHADOW, COLOR_3DSHADOW};
    case Edge::Etched:
      return {COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW};
    case Edge::Thin:
      return {COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, -1, -1};
    case Edge::Static:
      return {COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, -1, -1};
  }
  return {-1, -1, -1, -1};
}

// A window keeps only the handle of its font, which may have been deleted since; the type check
// catches that before the handle is used.
HFONT LiveFont(HFONT font) {
  if (font != nullptr && GetObjectType(font) == OBJ_FONT) return font;
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

}  // namespace

HBRUSH SysBrush(int colorIndex) {
  // Allocated once and never freed, so the brushes stay usable until the process ends.
  static HBRUSH *brushes = new HBRUSH[kSysColors]{};
  if (colorIndex < 0 || colorIndex >= kSysColors) colorIndex = COLOR_WINDOW;
  HBRUSH &b = brushes[colorIndex];
  // Made on first use, and again if the cached handle no longer names a brush.
  if (b == nullptr || GetObjectType(b) != OBJ_BRUSH) b = CreateSystemBrush(GetSysColor(colorIndex));
  return b;
}

void Fill(HDC dc, const RECT &r, int colorIndex) {
  if (!IsRectEmpty(&r)) FillRect(dc, &r, SysBrush(colorIndex));
}

void HLine(HDC dc, int x0, int x1, int y, int colorIndex) { Fill(dc, RECT{x0, y, x1, y + 1}, colorIndex); }

void VLine(HDC dc, int x, int y0, int y1, int colorIndex) { Fill(dc, RECT{x, y0, x + 1, y1}, colorIndex); }

// The bottom and right lines own the shared corners. For {0,0,4,4} the top line covers x 0 to 2,
// while the bottom and right lines run the full 4 pixels.
void Frame2(HDC dc, const RECT &r, int topLeft, int bottomRight) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  HLine(dc, r.left, r.right - 1, r.top, topLeft);
  VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
  HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
  VLine(dc, r.right - 1, r.top, r.bottom, bottomRight);
}

int EdgeWidth(Edge edge) { return ColorsOf(edge).innerTopLeft < 0 ? 1 : 2; }

// Raised turns {0,0,10,10} into {2,2,8,8}, Thin into {1,1,9,9}; the shrinkage must agree with
// EdgeWidth.
void DrawEdge3D(HDC dc, RECT &r, Edge edge) {
  EdgeColors c = ColorsOf(edge);
  Frame2(dc, r, c.outerTopLeft, c.outerBottomRight);
  InflateRect(&r, -1, -1);
  if (c.innerTopLeft < 0) return;
  Frame2(dc, r, c.innerTopLeft, c.innerBottomRight);
  InflateRect(&r, -1, -1);
}

// Inverting makes a second call with the same rectangle erase the first. Each pixel may therefore
// be visited only once: the columns skip the corner rows, and a side of 1 pixel is not drawn
// twice.
void FocusRect(HDC dc, const RECT &r) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  auto dot = [dc](int x, int y) {
    if (((x + y) & 1) == 0) PatBlt(dc, x, y, 1, 1, DSTINVERT);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
}

void DrawArrow(HDC dc, const RECT &r, Arrow arrow, int colorIndex) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // In a 16 by 16 rectangle n is 4 and the rows are 7, 5, 3 and 1 pixels wide. Down then fills y
  // from cy - 2 to cy + 1 and Up the same rows in reverse, so both sit alike.
  int n = std::max(1, std::min(w, h) / 4);  // rows of the triangle; its base is 2n - 1
  int cx = r.left + w / 2, cy = r.top + h / 2;
  for (int i = 0; i < n; ++i) {
    int half = n - 1 - i;  // from the base to the tip
    switch (arrow) {
      case Arrow::Down:
        HLine(dc, cx - half, cx + half + 1, cy - n / 2 + i, colorIndex);
        break;
      case Arrow::Up:
        HLine(dc, cx - half, cx + half + 1, cy + (n - 1) / 2 - i, colorIndex);
        break;
      case Arrow::Right:
        VLine(dc, cx - n / 2 + i, cy - half, cy + half + 1, colorIndex);
        break;
      case Arrow::Left:
        VLine(dc, cx + (n - 1) / 2 - i, cy - half, cy + half + 1, colorIndex);
        break;
    }
  }
}

HFONT ControlFont(const Window &w) { return LiveFont(w.font); }

LRESULT DefaultControlColors(HDC dc, UINT message) {
  int background = COLOR_3DFACE;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) background = COLOR_WINDOW;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(message == WM_CTLCOLORSCROLLBAR ? COLOR_WINDOW : background));
  return reinterpret_cast<LRESULT>(SysBrush(message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : background));
}

HBRUSH ControlColors(HWND control, HDC dc, UINT message) {
  Window *w = FindWindowRecord(control);
  HWND to = w && IsChildWindow(*w) ? w->parent : control;
  // Set before asking, so a parent that returns a brush without setting colours leaves usable ones
  // on the DC. A zero answer sets them again, as the parent may have changed them.
  DefaultControlColors(dc, message);
  LRESULT r = SendMessage(to, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  if (r == 0) r = DefaultControlColors(dc, message);
  return reinterpret_cast<HBRUSH>(r);
}

ControlPaint::ControlPaint(HWND window) : window_(window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  // Read before BeginPaint, so that the window record is not needed after it.
  HFONT font = ControlFont(*w);
  dc_ = BeginPaint(window, &ps_);
  if (dc_ == nullptr) return;
  GetClientRect(window, &client_);
  oldFont_ = SelectObject(dc_, font);
  if (oldFont_ == nullptr) oldFont_ = SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  if (!GetTextMetrics(dc_, &tm_)) tm_.tmHeight = 16, tm_.tmAveCharWidth = 8;
  SetBkMode(dc_, TRANSPARENT);
}

ControlPaint::~ControlPaint() {
  if (dc_ == nullptr) return;
  // The old font goes back while the DC is still held, before EndPaint releases it.
  if (oldFont_ != nullptr) SelectObject(dc_, oldFont_);
  EndPaint(window_, &ps_);
}

void ControlPaint::Text(const std::string &text, RECT r, UINT format, int colorIndex) {
  if (text.empty()) return;
  if (colorIndex >= 0) SetTextColor(dc_, GetSysColor(colorIndex));
  DrawText(dc_, text.c_str(), static_cast<int>(text.size()), &r, format);
}

int FontHeight(const Window &w) {
  HDC dc = CreateMeasuringDC();
  if (dc == nullptr) return 16;
  HGDIOBJ old = SelectObject(dc, ControlFont(w));
  TEXTMETRIC tm;
  int height = (old != nullptr && GetTextMetrics(dc, &tm)) ? tm.tmHeight : 16;
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return height;
}

void SetShape(HWND window, std::vector<RECT> clientRects) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  RECT c = ClientInWindow(*w);
  // The shape is stored relative to the window, so the client offset is added here.
  for (RECT &r : clientRects) OffsetRect(&r, c.left, c.top);
  w->shape = std::move(clientRects);
}

// With advances of 8, "abc" at x 10 returns 34, where the caller starts the next run. Bytes index
// `widths` as unsigned, so codes above 127 stay in range.
int TextRun(HDC dc, int x, int y, std::string_view text, bool selected, int height, const int *widths, COLORREF color) {
  int width = 0;
  for (unsigned char c : text) width += widths[c];
  if (text.empty()) return x;
  UINT count = static_cast<UINT>(text.size());
  if (selected) {
    RECT cell{x, y, x + width, y + height};
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOut(dc, x, y, ETO_OPAQUE, &cell, text.data(), count, nullptr);
  } else {
    SetTextColor(dc, color);
    ExtTextOut(dc, x, y, 0, nullptr, text.data(), count, nullptr);
  }
  return x + width;
}

}  // namespace zrwin
