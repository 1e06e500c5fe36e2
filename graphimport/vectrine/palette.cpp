// "ZR_Palette": a scrollable grid of cells that its parent draws, with
// keyboard and mouse selection. The control draws only the frame of the
// selected cell and the caret; everything else is the parent's, through
// the notifications (message number: the control's id).

#include <stdint.h>
#include <string.h>

#include <new>

#include "vectrine.h"

namespace vct {
namespace {

constexpr char kClass[] = "ZR_Palette";

struct Palette {
  bool focus;
  int rows, columns, top, selection, count;
  int *widths;  // pixels, one per column; null: equal columns
  int widthCount;
  HFONT font;
};

Palette *StateOf(HWND window) { return reinterpret_cast<Palette *>(GetWindowLongPtr(window, 0)); }

void Notify(HWND window, WPARAM code, LPARAM value) {
  HWND parent = GetParent(window);
  if (parent) SendMessage(parent, static_cast<UINT>(GetDlgCtrlID(window)), code, value);
}

RECT Client(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

int RowHeight(HWND window, const Palette &p) {
  RECT r = Client(window);
  int h = (r.bottom - r.top - 1) / p.rows;
  return h > 0 ? h : 1;
}

int ColumnWidth(HWND window, const Palette &p, int column) {
  if (p.widths) return p.widths[column] > 0 ? p.widths[column] : 1;
  RECT r = Client(window);
  int w = (r.right - r.left - 1) / p.columns;
  return w > 0 ? w : 1;
}

RECT CellRect(HWND window, const Palette &p, int cell) {
  int row = cell / p.columns, column = cell % p.columns;
  int64_t left = 1;
  for (int i = 0; i < column; ++i) left += ColumnWidth(window, p, i);
  int64_t h = RowHeight(window, p);
  int64_t top = static_cast<int64_t>(row - p.top) * h + 1;
  auto clamp = [](int64_t v) { return static_cast<LONG>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
  return RECT{clamp(left), clamp(top), clamp(left + ColumnWidth(window, p, column) - 1), clamp(top + h - 1)};
}

bool Visible(const Palette &p, int cell) {
  if (cell < 0 || cell >= p.count) return false;
  int row = cell / p.columns;
  return row >= p.top && row <= p.top + p.rows - 1;
}

int LastTop(const Palette &p) {
  if (static_cast<int64_t>(p.rows) * p.columns >= p.count) return 0;
  return p.count % p.columns == 0 ? p.count / p.columns - 1 : p.count / p.columns;
}

void Frame(HWND window, const Palette &p, int brush) {
  if (!Visible(p, p.selection)) return;
  RECT r = CellRect(window, p, p.selection);
  InflateRect(&r, 1, 1);
  HDC dc = GetDC(window);
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(brush)));
  ReleaseDC(window, dc);
}

void PlaceCaret(HWND window, Palette &p, bool recreate) {
  if (!p.focus) return;
  if (!Visible(p, p.selection)) {
    HideCaret(window);
    return;
  }
  RECT r = CellRect(window, p, p.selection);
  if (recreate) {
    DestroyCaret();
    CreateCaret(window, reinterpret_cast<HBITMAP>(1), r.right - r.left, 1);
  }
  SetCaretPos(r.left, r.bottom);
  ShowCaret(window);
}

void Rescroll(HWND window, Palette &p) {
  int last = LastTop(p);
  if (p.top > last) p.top = last;
  SetScrollRange(window, SB_VERT, 0, last, FALSE);
  SetScrollPos(window, SB_VERT, p.top, TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

void Select(HWND window, Palette &p, int cell) {
  if (p.count == 0 || cell < 0 || cell >= p.count) return;
  int row = cell / p.columns;
  int top = p.top;
  if (row < p.top) top = row;
  if (row > p.top + p.rows - 1) top = row - p.rows + 1;
  if (top != p.top) {
    p.top = top;
    SetScrollPos(window, SB_VERT, p.top, TRUE);
    InvalidateRect(window, nullptr, TRUE);
  }
  Frame(window, p, WHITE_BRUSH);
  p.selection = cell;
  Frame(window, p, BLACK_BRUSH);
  PlaceCaret(window, p, p.widths != nullptr);
  Notify(window, kPalSelected, static_cast<LPARAM>(cell & 0xFFFF));
}

// The cell drawn at a client point, or -1.
int HitTest(HWND window, const Palette &p, int x, int y) {
  if (x < 1 || y < 1) return -1;
  int row = (y - 1) / RowHeight(window, p);
  if (row >= p.rows) return -1;
  int column = 0, left = 1;
  for (; column < p.columns; ++column) {
    int w = ColumnWidth(window, p, column);
    if (x < left + w) break;
    left += w;
  }
  if (column == p.columns) return -1;
  int64_t cell = static_cast<int64_t>(row + p.top) * p.columns + column;
  return cell < p.count ? static_cast<int>(cell) : -1;
}

void Key(HWND window, Palette &p, UINT key) {
  int s = p.selection < 0 ? 0 : p.selection;
  int page = p.rows * p.columns;
  switch (key) {
    case VK_SPACE:
      Notify(window, kPalActivated, static_cast<LPARAM>(p.selection & 0xFFFF));
      return;
    case VK_LEFT:
      if (s - 1 >= 0) Select(window, p, s - 1);
      return;
    case VK_UP:
      if (s - p.columns >= 0) Select(window, p, s - p.columns);
      return;
    case VK_RIGHT:
      if (s + 1 < p.count) Select(window, p, s + 1);
      return;
    case VK_DOWN:
      if (s + p.columns < p.count) Select(window, p, s + p.columns);
      return;
    case VK_PRIOR: {
      int t = s - page;
      if (t < 0) t = s % p.columns;
      if (t != s) Select(window, p, t);
      return;
    }
    case VK_NEXT: {
      if (p.count == 0) return;
      int t = s + page;
      if (t >= p.count) {
        // The last row's cell in this column; the row above when the last
        // row is short of it.
        t = (p.count - 1) / p.columns * p.columns + s % p.columns;
        if (t >= p.count) t -= p.columns;
      }
      if (t != s) Select(window, p, t);
      return;
    }
  }
}

void Scroll(HWND window, Palette &p, WPARAM wParam) {
  int last = LastTop(p), top = p.top;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      top -= 1;
      break;
    case SB_LINEDOWN:
      top += 1;
      break;
    case SB_PAGEUP:
      top -= p.rows;
      break;
    case SB_PAGEDOWN:
      top += p.rows;
      break;
    case SB_THUMBPOSITION:
      top = static_cast<SHORT>(HIWORD(wParam));
      break;
    case SB_TOP:
      top = 0;
      break;
    case SB_BOTTOM:
      top = last;
      break;
    default:
      return;  // the thumb moves the grid only where it is let go
  }
  if (top < 0) top = 0;
  if (top > last) top = last;
  int delta = top - p.top;
  if (delta == 0) return;
  if (delta > -p.rows && delta < p.rows) {
    if (p.focus) HideCaret(window);
    Frame(window, p, WHITE_BRUSH);
    ScrollWindow(window, 0, -delta * RowHeight(window, p), nullptr, nullptr);
    p.top = top;
    Frame(window, p, BLACK_BRUSH);
    if (p.focus && Visible(p, p.selection)) PlaceCaret(window, p, false);
  } else {
    p.top = top;
    InvalidateRect(window, nullptr, TRUE);
  }
  SetScrollPos(window, SB_VERT, p.top, TRUE);
  UpdateWindow(window);
}

void Paint(HWND window, Palette &p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HGDIOBJ oldFont = p.font ? SelectObject(dc, p.font) : nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(PaletteDraw));
  Notify(window, kPalBegin, reinterpret_cast<LPARAM>(dc));
  RECT client = Client(window);
  for (int cell = p.top * p.columns, rows = 0; block && cell < p.count && rows < p.rows; ++rows) {
    RECT first = CellRect(window, p, cell);
    if (first.top >= client.bottom) break;
    for (int column = 0; column < p.columns && cell < p.count; ++column, ++cell) {
      RECT r = CellRect(window, p, cell);
      if (!RectVisible(dc, &r)) continue;
      auto *draw = static_cast<PaletteDraw *>(GlobalLock(block));
      if (draw == nullptr) continue;
      *draw = PaletteDraw{window, dc, r, cell};
      GlobalUnlock(block);
      Notify(window, kPalDraw, reinterpret_cast<LPARAM>(block));
    }
  }
  if (Visible(p, p.selection)) {
    RECT r = CellRect(window, p, p.selection);
    InflateRect(&r, 1, 1);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (p.focus) PlaceCaret(window, p, false);
  }
  Notify(window, kPalEnd, reinterpret_cast<LPARAM>(dc));
  if (block) GlobalFree(block);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(window, &ps);
}

LRESULT SetWidths(HWND window, Palette &p, const LONG *units) {
  delete[] p.widths;
  p.widths = nullptr;
  p.widthCount = 0;
  if (units) {
    p.widths = new (std::nothrow) int[static_cast<size_t>(p.columns)];
    if (p.widths == nullptr) return 0;
    p.widthCount = p.columns;
    HWND parent = GetParent(window);
    for (int i = 0; i < p.columns; ++i) {
      RECT r{0, 0, units[i], 8};
      if (parent) MapDialogRect(parent, &r);
      p.widths[i] = r.right > 0 ? r.right : 1;
    }
  }
  InvalidateRect(window, nullptr, TRUE);
  return 1;
}

LRESULT CALLBACK PaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Palette *p = StateOf(window);
  if (message == WM_CREATE) {
    p = new (std::nothrow) Palette{false, 4, 5, 0, -1, 0, nullptr, 0, nullptr};
    if (p == nullptr) return -1;
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(p));
    return 0;
  }
  if (p == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      SetWindowLongPtr(window, 0, 0);
      delete[] p->widths;
      delete p;
      return 0;
    case kPalShape: {
      int rows = LOWORD(lParam), columns = HIWORD(lParam);
      if (rows == 0 || columns == 0) return 0;
      if (columns != p->columns) {
        delete[] p->widths;
        p->widths = nullptr;
      }
      p->rows = rows;
      p->columns = columns;
      Rescroll(window, *p);
      return 0;
    }
    case kPalSetCount:
      p->count = static_cast<int>(wParam > 0x7FFFFFFF ? 0x7FFFFFFF : wParam);
      if (p->selection >= p->count) p->selection = p->count - 1;
      Rescroll(window, *p);
      return 0;
    case kPalGetCount:
      return p->count;
    case kPalSelect:
      if (wParam < static_cast<WPARAM>(p->count)) Select(window, *p, static_cast<int>(wParam));
      return 0;
    case kPalGetSelection:
      return p->selection;
    case kPalWidths:
      return SetWidths(window, *p, reinterpret_cast<const LONG *>(lParam));
    case kPalRepaintCell:
      if (wParam < static_cast<WPARAM>(p->count) && Visible(*p, static_cast<int>(wParam))) {
        RECT r = CellRect(window, *p, static_cast<int>(wParam));
        InvalidateRect(window, &r, TRUE);
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFONT:
      p->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window, *p);
      return 0;
    case WM_KEYDOWN:
      Key(window, *p, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      int cell = HitTest(window, *p, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      if (cell >= 0) Select(window, *p, cell);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int cell = HitTest(window, *p, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
      if (cell >= 0) Notify(window, kPalActivated, static_cast<LPARAM>(p->selection & 0xFFFF));
      return 0;
    }
    case WM_VSCROLL:
      Scroll(window, *p, wParam);
      return 0;
    case WM_SETFOCUS:
      p->focus = true;
      if (Visible(*p, p->selection)) PlaceCaret(window, *p, true);
      return 0;
    case WM_KILLFOCUS:
      p->focus = false;
      DestroyCaret();
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

BOOL RegisterPaletteClass(HINSTANCE module) {
  WNDCLASS wc;
  if (GetClassInfo(module, kClass, &wc)) return TRUE;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = PaletteProc;
  wc.cbWndExtra = sizeof(void *);
  wc.hInstance = module;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kClass;
  return RegisterClass(&wc) != 0;
}

}  // namespace vct
