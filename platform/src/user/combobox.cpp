// The combo box control: simple, drop-down and drop-down list kinds. The
// list and the edit field are the combo box's own state; the edit field's
// text is the window text.

#include <algorithm>

#include "user/controls.h"
#include "user/item_list.h"
#include "user/window.h"

namespace zrwin {
namespace {

struct ComboState {
  ItemList list;
  int current = -1;
  bool dropped = false;
  bool focus = false;
  size_t limit = 0x7FFFFFFE;
  size_t selStart = 0, selEnd = 0;
  int itemHeight = 16;
  bool extendedUi = false;
};

UINT Kind(const Window &w) { return w.style & 0x3; }
bool Editable(const Window &w) { return Kind(w) != CBS_DROPDOWNLIST; }

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void ShowItem(Window &w, ComboState &s) {
  w.text = s.list.Valid(s.current) && s.list.hasStrings ? s.list.items[static_cast<size_t>(s.current)].text : "";
  s.selStart = 0;
  s.selEnd = w.text.size();
  Redraw(w.handle);
}

void Drop(HWND window, ComboState &s, bool down) {
  if (s.dropped == down) return;
  Window *w = FindWindowRecord(window);
  if (w == nullptr || Kind(*w) == CBS_SIMPLE) return;
  if (down) NotifyParent(window, CBN_DROPDOWN);
  if (ControlState<ComboState>(window) != &s) return;
  s.dropped = down;
  if (!down) NotifyParent(window, CBN_CLOSEUP);
}

// The user changes the selection (keys, or a pick from the list).
void Choose(HWND window, int index) {
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ComboState>(window);
  if (w == nullptr || s == nullptr || !s->list.Valid(index) || index == s->current) return;
  s->current = index;
  ShowItem(*w, *s);
  NotifyParent(window, CBN_SELCHANGE);
}

void EditChar(HWND window, Window &w, ComboState &s, char c) {
  auto a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  std::string &t = w.text;
  if (c == '\b') {
    if (a == b && a > 0) --a;
    t.erase(a, b - a);
  } else if (static_cast<unsigned char>(c) >= 0x20) {
    if (w.style & CBS_UPPERCASE) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (w.style & CBS_LOWERCASE) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (t.size() - (b - a) + 1 > s.limit) return;
    t.replace(a, b - a, 1, c);
    ++a;
  } else {
    return;
  }
  s.selStart = s.selEnd = a;
  NotifyParent(window, CBN_EDITUPDATE);
  Redraw(window);
  NotifyParent(window, CBN_EDITCHANGE);
}

}  // namespace

void ComboUserSelect(HWND combo, int index, bool doubleClick) {
  Window *w = FindWindowRecord(combo);
  if (w == nullptr || ControlState<ComboState>(combo) == nullptr) return;
  if (GetFocus() != combo) SetFocus(combo);
  auto *s = ControlState<ComboState>(combo);
  if (s == nullptr) return;
  Drop(combo, *s, true);
  Choose(combo, index);
  if ((s = ControlState<ComboState>(combo)) == nullptr) return;
  if (doubleClick && (w = FindWindowRecord(combo)) && Kind(*w) == CBS_SIMPLE) NotifyParent(combo, CBN_DBLCLK);
  if ((s = ControlState<ComboState>(combo)) == nullptr) return;
  if (s->dropped) {
    NotifyParent(combo, CBN_SELENDOK);
    if ((s = ControlState<ComboState>(combo)) != nullptr) Drop(combo, *s, false);
  }
}

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) {
    auto st = std::make_shared<ComboState>();
    st->list.sorted = (w->style & CBS_SORT) != 0;
    st->list.hasStrings = !(w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (w->style & CBS_HASSTRINGS);
    w->control = st;
  }
  auto *s = ControlState<ComboState>(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  ItemList &list = s->list;
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (Editable(*w) ? DLGC_HASSETSEL : 0) |
             (s->dropped ? DLGC_WANTALLKEYS : 0);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      int at = message == CB_ADDSTRING ? list.Add(lParam, CB_ERRSPACE) : list.Insert(index, lParam, CB_ERRSPACE);
      if (at >= 0 && s->current >= at) s->current++;
      return at;
    }
    case CB_DELETESTRING: {
      LRESULT r = list.Remove(index, CB_ERR);
      if (r != CB_ERR) {
        if (s->current == index) {
          s->current = -1;
          if (!Editable(*w)) ShowItem(*w, *s);
        } else if (s->current > index) {
          s->current--;
        }
      }
      return r;
    }
    case CB_RESETCONTENT:
      list.items.clear();
      s->current = -1;
      if (!Editable(*w)) w->text.clear();
      Redraw(window);
      return CB_OKAY;
    case CB_GETCOUNT:
      return list.Count();
    case CB_GETLBTEXT:
      return list.GetText(index, lParam, CB_ERR);
    case CB_GETLBTEXTLEN:
      return list.TextLength(index, CB_ERR);
    case CB_GETITEMDATA:
      return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!list.Valid(index)) return CB_ERR;
      list.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return list.Find(index, reinterpret_cast<const char *>(lParam), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int found = list.Find(index, reinterpret_cast<const char *>(lParam), false);
      if (found < 0) return CB_ERR;
      s->current = found;
      ShowItem(*w, *s);
      return found;
    }
    case CB_SETCURSEL:
      if (index != -1 && !list.Valid(index)) {
        s->current = -1;
        ShowItem(*w, *s);
        return CB_ERR;
      }
      s->current = index;
      ShowItem(*w, *s);
      return index == -1 ? CB_ERR : index;
    case CB_GETCURSEL:
      return list.Valid(s->current) ? s->current : CB_ERR;
    case CB_SHOWDROPDOWN:
      Drop(window, *s, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_LIMITTEXT:
      s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return TRUE;
    case CB_GETEDITSEL: {
      size_t a = std::min(s->selStart, s->selEnd), b = std::max(s->selStart, s->selEnd);
      if (wParam) *reinterpret_cast<DWORD *>(wParam) = static_cast<DWORD>(a);
      if (lParam) *reinterpret_cast<DWORD *>(lParam) = static_cast<DWORD>(b);
      return MAKELRESULT(a, b);
    }
    case CB_SETEDITSEL: {
      if (!Editable(*w)) return CB_ERR;
      int a = static_cast<SHORT>(LOWORD(lParam)), b = static_cast<SHORT>(HIWORD(lParam));
      size_t n = w->text.size();
      s->selStart = a < 0 ? n : std::min<size_t>(static_cast<size_t>(a), n);
      s->selEnd = b < 0 ? n : std::min<size_t>(static_cast<size_t>(b), n);
      if (a < 0) s->selStart = s->selEnd;
      return TRUE;
    }
    case CB_SETITEMHEIGHT:
      s->itemHeight = std::max(1, static_cast<int>(lParam));
      return 0;
    case CB_GETITEMHEIGHT:
      return s->itemHeight;
    case CB_DIR: {
      int last = CB_ERR;
      for (const std::string &name : ListDirectory(reinterpret_cast<const char *>(lParam), static_cast<UINT>(wParam)))
        last = list.Add(reinterpret_cast<LPARAM>(name.c_str()), CB_ERRSPACE);
      return last;
    }
    case WM_SETTEXT: {
      const char *t = lParam ? reinterpret_cast<const char *>(lParam) : "";
      if (!Editable(*w)) {
        int found = list.Find(-1, t, true);
        if (found < 0) return CB_ERR;
        s->current = found;
        ShowItem(*w, *s);
        return TRUE;
      }
      w->text = t;
      s->selStart = s->selEnd = 0;
      Redraw(window);
      return TRUE;
    }
    case WM_CHAR: {
      char c = static_cast<char>(wParam);
      if (Editable(*w)) {
        EditChar(window, *w, *s, c);
      } else {
        char key[2] = {c, 0};
        int found = list.Find(s->current, key, false);
        if (found >= 0) Choose(window, found);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int n = list.Count();
      if (wParam == VK_F4 || (wParam == VK_DOWN && GetKeyState(VK_MENU) < 0)) {
        Drop(window, *s, !s->dropped);
        return 0;
      }
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        if (s->dropped) {
          NotifyParent(window, wParam == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
          if ((s = ControlState<ComboState>(window)) != nullptr) Drop(window, *s, false);
        }
        return 0;
      }
      if (n == 0) return 0;
      int cur = s->current;
      int to = cur;
      if (wParam == VK_UP) to = cur <= 0 ? 0 : cur - 1;
      if (wParam == VK_DOWN) to = cur < 0 ? 0 : std::min(cur + 1, n - 1);
      if (wParam == VK_HOME) to = 0;
      if (wParam == VK_END) to = n - 1;
      if (to != cur) Choose(window, to);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != window) SetFocus(window);
      if ((s = ControlState<ComboState>(window)) != nullptr && (w = FindWindowRecord(window)) && Kind(*w) != CBS_SIMPLE)
        Drop(window, *s, !s->dropped);
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      s->selStart = 0;
      s->selEnd = w->text.size();
      Redraw(window);
      NotifyParent(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      if (s->dropped) {
        NotifyParent(window, CBN_SELENDCANCEL);
        if ((s = ControlState<ComboState>(window)) != nullptr) Drop(window, *s, false);
      }
      Redraw(window);
      NotifyParent(window, CBN_KILLFOCUS);
      return 0;
    default:
      return ControlDefault(window, message, wParam, lParam, PaintComboBox);
  }
}

}  // namespace zrwin
