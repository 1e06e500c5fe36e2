// List boxes and combo boxes in pixels: items one a row in the control's
// font, the selection in the highlight colours, the focus rectangle on the
// caret item; a combo box's field in a sunken edge with the drop-down
// button, and its list under the field while it is dropped (or always, for
// a simple combo box). A closed drop-down combo box covers only its field.

#include <algorithm>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/draw.h"

namespace zrwin {
namespace {

constexpr int kItemIndent = 2;
constexpr int kFieldExtra = 6;  // a combo box's field: an item and its edge

struct Items {
  const ItemList &list;
  int top, height, caret;
  bool multi, focus;
  int current;  // the selection of a single-selection list
  COLORREF color;
  bool Selected(int i) const { return multi ? list.items[static_cast<size_t>(i)].selected : i == current; }
};

void DrawItems(HDC dc, const Items &it, const RECT &area) {
  SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  int y = area.top;
  for (int i = std::max(0, it.top); i < it.list.Count() && y < area.bottom; ++i, y += it.height) {
    RECT row{area.left, y, area.right, y + it.height};
    bool selected = it.Selected(i);
    if (selected) Fill(dc, row, COLOR_HIGHLIGHT);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : it.color);
    const ListItem &item = it.list.items[static_cast<size_t>(i)];
    if (it.list.hasStrings && !item.text.empty()) {
      RECT text{row.left + kItemIndent, row.top, row.right, row.bottom};
      DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (it.focus && i == it.caret) FocusRect(dc, row);
  }
  RestoreDC(dc, -1);
}

// Keeps the list box's own vertical bar on its items and redraws the frame
// when the bar changed.
void SyncBar(HWND window, Window &w, const ListBoxState &s, int rows) {
  if (!(w.style & WS_VSCROLL)) return;
  ScrollBarState &b = w.bars[SB_VERT];
  ScrollBarState now = b;
  now.min = 0;
  now.max = std::max(0, s.list.Count() - 1);
  now.page = static_cast<UINT>(rows);
  now.pos = s.top;
  if (now.min == b.min && now.max == b.max && now.page == b.page && now.pos == b.pos) return;
  b = now;
  RedrawFrame(window);
}

}  // namespace

void PaintListBox(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ListBoxState>(window);
  if (!p.Ok() || w == nullptr || s == nullptr) return;
  HDC dc = p.dc();
  RECT c = p.client();
  FillRect(dc, &c, p.Colors(WM_CTLCOLORLISTBOX));
  bool enabled = !(w->style & WS_DISABLED);
  Items items{s->list,
              s->top,
              std::max(1, s->itemHeight),
              s->current,
              (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0,
              s->focus,
              s->current,
              enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT)};
  DrawItems(dc, items, c);
  SyncBar(window, *w, *s, std::max(1, static_cast<int>(c.bottom - c.top) / items.height));
}

void PaintComboBox(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ComboState>(window);
  if (!p.Ok() || w == nullptr || s == nullptr) return;
  HDC dc = p.dc();
  RECT c = p.client();
  UINT kind = w->style & 0x3;
  bool enabled = !(w->style & WS_DISABLED), editable = kind != CBS_DROPDOWNLIST;
  int height = std::max(1, s->itemHeight);
  RECT field{c.left, c.top, c.right, std::min<LONG>(c.bottom, c.top + height + kFieldExtra)};
  HBRUSH background = p.Colors(editable ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
  const COLORREF itemColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  COLORREF color = itemColor;
  RECT inner = field;
  DrawEdge3D(dc, inner, Edge::Sunken);
  FillRect(dc, &inner, background);
  if (kind != CBS_SIMPLE) {
    int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT b{std::max(inner.left, inner.right - button), inner.top, inner.right, inner.bottom};
    inner.right = b.left;
    RECT face = b;
    DrawEdge3D(dc, face, s->dropped ? Edge::Pushed : Edge::Raised);
    Fill(dc, face, COLOR_3DFACE);
    if (s->dropped) OffsetRect(&b, 1, 1);
    DrawArrow(dc, b, Arrow::Down, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  }
  // The field: the edit text with its selection, or the chosen item.
  RECT text{inner.left + 1, inner.top, inner.right - 1, inner.bottom};
  int y = inner.top + (inner.bottom - inner.top - p.metrics().tmHeight) / 2;
  if (!editable && s->focus && !s->dropped) {
    Fill(dc, text, COLOR_HIGHLIGHT);
    FocusRect(dc, text);
    color = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  int widths[256];
  if (!GetCharWidth(dc, 0, 255, widths)) std::fill(std::begin(widths), std::end(widths), 8);
  SaveDC(dc);
  IntersectClipRect(dc, text.left, text.top, text.right, text.bottom);
  size_t a = std::min(s->selStart, s->selEnd), e = std::max(s->selStart, s->selEnd);
  std::string_view t = w->text;
  a = std::min(a, t.size());
  e = std::min(e, t.size());
  bool showSel = editable && s->focus;
  int x =
      TextRun(dc, text.left + 1, y, t.substr(0, showSel ? a : t.size()), false, p.metrics().tmHeight, widths, color);
  if (showSel) {
    x = TextRun(dc, x, y, t.substr(a, e - a), true, p.metrics().tmHeight, widths, color);
    TextRun(dc, x, y, t.substr(e), false, p.metrics().tmHeight, widths, color);
  }
  RestoreDC(dc, -1);
  // The list: always for a simple combo box, else while dropped.
  RECT list{c.left, field.bottom, c.right, c.bottom};
  if (kind != CBS_SIMPLE) {
    int rows = std::max(1, std::min(s->list.Count(), static_cast<int>(list.bottom - list.top - 2) / height));
    list.bottom = std::min<LONG>(list.bottom, list.top + rows * height + 2);
  }
  if (kind == CBS_SIMPLE || s->dropped) {
    RECT box = list;
    if (kind == CBS_SIMPLE) {
      DrawEdge3D(dc, box, Edge::Sunken);
    } else {
      Frame2(dc, box, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
      InflateRect(&box, -1, -1);
    }
    FillRect(dc, &box, background);
    int top = 0;
    int rows = std::max(1, static_cast<int>(box.bottom - box.top) / height);
    if (s->current >= rows) top = s->current - rows + 1;
    Items items{s->list, top, height, s->current, false, false, s->current, itemColor};
    DrawItems(dc, items, box);
  }
  if (kind == CBS_SIMPLE)
    SetShape(window, {});
  else if (s->dropped)
    SetShape(window, {field, list});
  else
    SetShape(window, {field});
}

}  // namespace zrwin
