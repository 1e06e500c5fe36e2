// Menus as state: items with their flags, texts and popups, menus of
// windows and their system menus, menus loaded from templates, and the
// scripted choice of a menu item.

#include <string.h>

#include <map>
#include <vector>

#include "internal.h"
#include "user/errors.h"
#include "user/menus.h"
#include "user/window.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin {
namespace {

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;  // the popup's handle for MF_POPUP
  std::string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

struct Menus {
  std::map<HMENU, Menu> menus;
  uintptr_t next = 0x40000;
  UINT popupChoice = 0;
};

Menus &State() {
  static Menus *s = new Menus;
  return *s;
}

Menu *Find(HMENU menu) {
  auto &m = State().menus;
  auto it = m.find(menu);
  if (it == m.end()) {
    SetLastError(kErrorInvalidMenuHandle);
    return nullptr;
  }
  return &it->second;
}

HMENU Make(bool popup) {
  Menus &s = State();
  s.next += 4;
  auto h = reinterpret_cast<HMENU>(s.next);
  s.menus[h].popup = popup;
  return h;
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// The item by position, or by command searching popups too.
MenuItem *Locate(HMENU menu, UINT position, UINT flags, HMENU *owner = nullptr, int *index = nullptr) {
  Menu *m = Find(menu);
  if (m == nullptr) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (position >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = static_cast<int>(position);
    return &m->items[position];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem &item = m->items[i];
    if (!(item.flags & MF_POPUP) && item.id == position) {
      if (owner) *owner = menu;
      if (index) *index = static_cast<int>(i);
      return &item;
    }
    if (item.flags & MF_POPUP)
      if (MenuItem *inner = Locate(reinterpret_cast<HMENU>(item.id), position, flags, owner, index)) return inner;
  }
  // A popup addressed by its handle.
  for (size_t i = 0; i < m->items.size(); ++i)
    if ((m->items[i].flags & MF_POPUP) && m->items[i].id == position) {
      if (owner) *owner = menu;
      if (index) *index = static_cast<int>(i);
      return &m->items[i];
    }
  return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
  MenuItem item;
  item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  item.id = id;
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  if (flags & MF_POPUP)
    if (Menu *p = Find(reinterpret_cast<HMENU>(id))) p->popup = true;
  return item;
}

HMENU FromTemplate(const ZrMenuItem *items, UINT count, bool popup) {
  HMENU menu = Make(popup);
  for (UINT i = 0; items && i < count; ++i) {
    const ZrMenuItem &t = items[i];
    if (t.popup || (t.flags & MF_POPUP)) {
      HMENU sub = FromTemplate(t.popup, t.popupCount, true);
      AppendMenu(menu, (t.flags | MF_POPUP) & ~MF_SEPARATOR, reinterpret_cast<UINT_PTR>(sub), t.text);
    } else {
      AppendMenu(menu, t.flags, t.id, t.text);
    }
  }
  return menu;
}

void Destroy(HMENU menu) {
  Menus &s = State();
  auto it = s.menus.find(menu);
  if (it == s.menus.end()) return;
  std::vector<MenuItem> items = std::move(it->second.items);
  s.menus.erase(it);
  for (const MenuItem &item : items)
    if (item.flags & MF_POPUP) Destroy(reinterpret_cast<HMENU>(item.id));
}

}  // namespace

// The popup that holds the command, with its position in the parent menu.
bool FindPopupOf(HMENU menu, UINT id, HMENU *popup, int *index) {
  Menu *m = Find(menu);
  if (m == nullptr) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &item = m->items[i];
    if (!(item.flags & MF_POPUP)) continue;
    HMENU sub = reinterpret_cast<HMENU>(item.id);
    Menu *sm = Find(sub);
    if (sm == nullptr) continue;
    for (const MenuItem &inner : sm->items)
      if (!(inner.flags & MF_POPUP) && inner.id == id) {
        *popup = sub;
        *index = static_cast<int>(i);
        return true;
      }
    if (FindPopupOf(sub, id, popup, index)) return true;
  }
  return false;
}

bool MenuItemEnabled(HMENU menu, UINT id, bool *found) {
  MenuItem *item = menu ? Locate(menu, id, MF_BYCOMMAND) : nullptr;
  *found = item != nullptr;
  return item == nullptr || !(item->flags & (MF_GRAYED | MF_DISABLED));
}

void ResetMenus() {
  State().popupChoice = 0;
  State().menus.clear();
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

HMENU WINAPI CreateMenu(void) { return Make(false); }
HMENU WINAPI CreatePopupMenu(void) { return Make(true); }

BOOL WINAPI DestroyMenu(HMENU menu) {
  if (Find(menu) == nullptr) return FALSE;
  Destroy(menu);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) { return State().menus.count(menu) ? TRUE : FALSE; }

HMENU WINAPI LoadMenu(HINSTANCE module, LPCSTR name) {
  const ZrResource *r = ZrFindResource(module, name, RT_MENU);
  if (r == nullptr || r->data == nullptr) {
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
  }
  auto *t = static_cast<const ZrMenuTemplate *>(r->data);
  return FromTemplate(t->items, t->itemCount, false);
}

BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu *m = Find(menu);
  if (m == nullptr) return FALSE;
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(id))) return FALSE;
  MenuItem item = MakeItem(flags, id, text);
  Find(menu)->items.push_back(item);
  return TRUE;
}

BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu *m = Find(menu);
  if (m == nullptr) return FALSE;
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(id))) return FALSE;
  HMENU owner = menu;
  int index = static_cast<int>(m->items.size());
  if (position != 0xFFFFFFFF) {
    if (flags & MF_BYPOSITION) {
      index = std::min<int>(static_cast<int>(position), index);
    } else if (!Locate(menu, position, MF_BYCOMMAND, &owner, &index)) {
      owner = menu;
      index = static_cast<int>(m->items.size());
    }
  }
  MenuItem item = MakeItem(flags, id, text);
  Menu *target = Find(owner);
  target->items.insert(target->items.begin() + index, item);
  return TRUE;
}

BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  MenuItem *item = Locate(menu, position, flags);
  if (item == nullptr) return FALSE;
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(id))) return FALSE;
  *item = MakeItem(flags, id, text);
  return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner;
  int index;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  auto &items = Find(owner)->items;
  items.erase(items.begin() + index);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner;
  int index;
  MenuItem *item = Locate(menu, position, flags, &owner, &index);
  if (item == nullptr) return FALSE;
  MenuItem copy = *item;
  auto &items = Find(owner)->items;
  items.erase(items.begin() + index);
  if (copy.flags & MF_POPUP) Destroy(reinterpret_cast<HMENU>(copy.id));
  return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem *item = Locate(menu, id, flags);
  if (item == nullptr) return -1;
  UINT old = item->flags & (MF_GRAYED | MF_DISABLED);
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  MenuItem *item = Locate(menu, id, flags);
  if (item == nullptr) return static_cast<DWORD>(-1);
  DWORD old = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  MenuItem *item = Locate(menu, id, flags);
  if (item == nullptr) return static_cast<UINT>(-1);
  UINT state =
      item->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK);
  if (item->flags & MF_POPUP) {
    Menu *p = Find(reinterpret_cast<HMENU>(item->id));
    state = (state & 0xFF) | (static_cast<UINT>(p ? p->items.size() : 0) << 8);
  }
  return state;
}

int WINAPI GetMenuItemCount(HMENU menu) {
  Menu *m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  Menu *m = Find(menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem &item = m->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  Menu *m = Find(menu);
  if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem &item = m->items[static_cast<size_t>(position)];
  return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

int WINAPI GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
  MenuItem *item = Locate(menu, id, flags);
  if (item == nullptr) return 0;
  if (buffer == nullptr || size <= 0) return static_cast<int>(item->text.size());
  return static_cast<int>(CopyText(item->text, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

HMENU WINAPI GetMenu(HWND window) {
  Window *w = CheckWindow(window);
  return w && !IsChildWindow(*w) ? w->menu : nullptr;
}

BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsChildWindow(*w)) return FALSE;
  if (menu && !IsMenu(menu)) {
    SetLastError(kErrorInvalidMenuHandle);
    return FALSE;
  }
  bool had = w->menu != nullptr;
  w->menu = menu;
  if (had != (menu != nullptr))
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND window) { return CheckWindow(window) != nullptr; }

HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return nullptr;
  if (revert) {
    if (w->systemMenu) DestroyMenu(w->systemMenu);
    w->systemMenu = nullptr;
    return nullptr;
  }
  if (w->systemMenu == nullptr) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    w->systemMenu = m;
  }
  return w->systemMenu;
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND window, const RECT *) {
  if (Find(menu) == nullptr || CheckWindow(window) == nullptr) return FALSE;
  UINT choice = State().popupChoice;
  State().popupChoice = 0;
  bool found;
  if (choice && (!MenuItemEnabled(menu, choice, &found) || !found)) choice = 0;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice && !(flags & TPM_NONOTIFY)) PostMessage(window, WM_COMMAND, choice, 0);
  return TRUE;
}

ZRWIN_API void ZrTestScriptPopupMenu(UINT id) { State().popupChoice = id; }

ZRWIN_API BOOL ZrTestChooseMenu(HWND window, UINT id) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !TakesInput(*w)) {
    RecordScriptError("menu: the window is missing, hidden or disabled");
    if (w) RecordRefusedInput();
    return FALSE;
  }
  bool system = id >= 0xF000;
  HMENU bar = system ? GetSystemMenu(window, FALSE) : w->menu;
  if (bar == nullptr) {
    RecordScriptError("menu: the window has no menu");
    return FALSE;
  }
  SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  HMENU popup = nullptr;
  int index = 0;
  if (system)
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bar), MAKELPARAM(0, TRUE));
  else if (FindPopupOf(bar, id, &popup, &index))
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
  if (!IsWindow(window) || !IsMenu(bar)) return FALSE;
  bool found;
  if (!MenuItemEnabled(bar, id, &found) || !found) {
    RecordScriptError("menu: item " + std::to_string(id) + (found ? " is disabled" : " is missing"));
    return FALSE;
  }
  if (system)
    SendMessage(window, WM_SYSCOMMAND, id, 0);
  else
    SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return TRUE;
}

}  // extern "C"
