// The list box control: single, multiple and extended selection, sorted or
// in order, item data, keyboard and mouse selection with notifications.

#include <algorithm>

#include "user/controls.h"
#include "user/item_list.h"
#include "user/window.h"

namespace zrwin {
namespace {

struct ListBoxState {
  ItemList list;
  int current = -1;  // the selection, or the caret of a multiple-selection list
  int top = 0;
  int anchor = -1;
  int itemHeight = 16;
  bool focus = false;
};

bool MultiSel(const Window &w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int Rows(HWND window, const ListBoxState &s) {
  RECT r;
  GetClientRect(window, &r);
  return std::max(1, static_cast<int>(r.bottom) / std::max(1, s.itemHeight));
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void ScrollInto(HWND window, ListBoxState &s, int index) {
  int rows = Rows(window, s);
  if (index < s.top) s.top = index;
  if (index >= s.top + rows) s.top = index - rows + 1;
  if (s.top < 0) s.top = 0;
}

void Notify(HWND window, int code) {
  Window *w = FindWindowRecord(window);
  if (w && (w->style & LBS_NOTIFY)) NotifyParent(window, code);
}

// The user moves the selection (or the caret) to `index`.
void UserSelect(HWND window, Window &w, ListBoxState &s, int index, bool toggle) {
  if (!s.list.Valid(index)) return;
  ScrollInto(window, s, index);
  if (MultiSel(w)) {
    s.current = index;
    if (toggle || (w.style & LBS_MULTIPLESEL)) {
      auto &item = s.list.items[static_cast<size_t>(index)];
      item.selected = !item.selected;
    } else {
      for (auto &item : s.list.items) item.selected = false;
      s.list.items[static_cast<size_t>(index)].selected = true;
    }
    Redraw(window);
    Notify(window, LBN_SELCHANGE);
    return;
  }
  if (s.current == index) return;
  s.current = index;
  Redraw(window);
  Notify(window, LBN_SELCHANGE);
}

}  // namespace

bool ListBoxItemPoint(HWND list, int index, POINT *point) {
  auto *s = ControlState<ListBoxState>(list);
  if (s == nullptr || !s->list.Valid(index)) return false;
  ScrollInto(list, *s, index);
  *point = {2, (index - s->top) * s->itemHeight + s->itemHeight / 2};
  return true;
}

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    auto st = std::make_shared<ListBoxState>();
    st->list.sorted = (w->style & LBS_SORT) != 0;
    st->list.hasStrings = !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (w->style & LBS_HASSTRINGS);
    w->control = st;
  }
  auto *s = ControlState<ListBoxState>(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  ItemList &list = s->list;
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      int at = message == LB_ADDSTRING ? list.Add(lParam, LB_ERRSPACE) : list.Insert(index, lParam, LB_ERRSPACE);
      if (at >= 0) {
        if (!MultiSel(*w) && s->current >= at) s->current++;
        Redraw(window);
      }
      return at;
    }
    case LB_DELETESTRING: {
      LRESULT r = list.Remove(index, LB_ERR);
      if (r != LB_ERR) {
        if (s->current == index)
          s->current = -1;
        else if (s->current > index)
          s->current--;
        Redraw(window);
      }
      return r;
    }
    case LB_RESETCONTENT:
      list.items.clear();
      s->current = -1;
      s->top = 0;
      Redraw(window);
      return 0;
    case LB_GETCOUNT:
      return list.Count();
    case LB_GETTEXT:
      return list.GetText(index, lParam, LB_ERR);
    case LB_GETTEXTLEN:
      return list.TextLength(index, LB_ERR);
    case LB_GETITEMDATA:
      return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!list.Valid(index)) return LB_ERR;
      list.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return list.Find(index, reinterpret_cast<const char *>(lParam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int found = list.Find(index, reinterpret_cast<const char *>(lParam), false);
      if (found < 0 || MultiSel(*w)) return LB_ERR;
      s->current = found;
      ScrollInto(window, *s, found);
      Redraw(window);
      return found;
    }
    case LB_SETCURSEL:
      if (MultiSel(*w)) return LB_ERR;
      if (index == -1) {
        s->current = -1;
        Redraw(window);
        return LB_ERR;
      }
      if (!list.Valid(index)) return LB_ERR;
      s->current = index;
      ScrollInto(window, *s, index);
      Redraw(window);
      return index;
    case LB_GETCURSEL:
      return list.Valid(s->current) ? s->current : LB_ERR;
    case LB_SETSEL: {
      if (!MultiSel(*w)) return LB_ERR;
      int at = static_cast<int>(lParam);
      if (at == -1) {
        for (auto &item : list.items) item.selected = wParam != 0;
      } else {
        if (!list.Valid(at)) return LB_ERR;
        list.items[static_cast<size_t>(at)].selected = wParam != 0;
        s->current = at;
      }
      Redraw(window);
      return 0;
    }
    case LB_GETSEL:
      if (!list.Valid(index)) return LB_ERR;
      return MultiSel(*w) ? list.items[static_cast<size_t>(index)].selected : index == s->current;
    case LB_GETSELCOUNT: {
      if (!MultiSel(*w)) return LB_ERR;
      return std::count_if(list.items.begin(), list.items.end(), [](const ListItem &i) { return i.selected; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(*w)) return LB_ERR;
      int *out = reinterpret_cast<int *>(lParam);
      int n = 0;
      for (int i = 0; i < list.Count() && n < index && out; ++i)
        if (list.items[static_cast<size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!MultiSel(*w)) return LB_ERR;
      int a = LOWORD(lParam), b = HIWORD(lParam);
      if (a > b) std::swap(a, b);
      for (int i = a; i <= b && i < list.Count(); ++i) list.items[static_cast<size_t>(i)].selected = wParam != 0;
      Redraw(window);
      return 0;
    }
    case LB_SETCARETINDEX:
      if (!list.Valid(index)) return LB_ERR;
      s->current = index;
      return 0;
    case LB_GETCARETINDEX:
      return s->current;
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!list.Valid(index) && index != 0) return LB_ERR;
      s->top = index;
      Redraw(window);
      return 0;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lParam);
      return 0;
    case LB_GETITEMHEIGHT:
      return s->itemHeight;
    case LB_GETITEMRECT: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      if (!list.Valid(index) || r == nullptr) return LB_ERR;
      RECT c;
      GetClientRect(window, &c);
      *r = {0, (index - s->top) * s->itemHeight, c.right, (index - s->top + 1) * s->itemHeight};
      return 0;
    }
    case LB_DIR: {
      int last = LB_ERR;
      for (const std::string &name : ListDirectory(reinterpret_cast<const char *>(lParam), static_cast<UINT>(wParam)))
        last = list.Add(reinterpret_cast<LPARAM>(name.c_str()), LB_ERRSPACE);
      Redraw(window);
      return last;
    }
    case WM_LBUTTONDOWN: {
      if (GetFocus() != window) SetFocus(window);
      if ((s = ControlState<ListBoxState>(window)) == nullptr) return 0;
      int at = s->top + GET_Y_LPARAM(lParam) / std::max(1, s->itemHeight);
      UserSelect(window, *w, *s, at, (wParam & MK_CONTROL) != 0);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int at = s->top + GET_Y_LPARAM(lParam) / std::max(1, s->itemHeight);
      if (list.Valid(at)) Notify(window, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: {
      int n = list.Count();
      if (n == 0) return 0;
      int cur = s->current < 0 ? 0 : s->current;
      int rows = Rows(window, *s);
      int to = cur;
      switch (wParam) {
        case VK_UP:
          to = cur - 1;
          break;
        case VK_DOWN:
          to = s->current < 0 ? 0 : cur + 1;
          break;
        case VK_PRIOR:
          to = cur - rows;
          break;
        case VK_NEXT:
          to = cur + rows;
          break;
        case VK_HOME:
          to = 0;
          break;
        case VK_END:
          to = n - 1;
          break;
        case VK_SPACE:
          if (MultiSel(*w)) UserSelect(window, *w, *s, cur, true);
          return 0;
        default:
          return 0;
      }
      to = std::clamp(to, 0, n - 1);
      if (to != s->current) UserSelect(window, *w, *s, to, false);
      return 0;
    }
    case WM_CHAR: {
      char key[2] = {static_cast<char>(wParam), 0};
      int found = list.Find(s->current, key, false);
      if (found >= 0 && found != s->current) UserSelect(window, *w, *s, found, false);
      return 0;
    }
    case WM_SETFOCUS:
      s->focus = true;
      Redraw(window);
      Notify(window, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      Redraw(window);
      Notify(window, LBN_KILLFOCUS);
      return 0;
    default:
      return ControlDefault(window, message, wParam, lParam, PaintListBox);
  }
}

}  // namespace zrwin
