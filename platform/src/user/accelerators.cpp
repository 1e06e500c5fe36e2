// Accelerator tables: loaded from a module's resources or made from
// entries, and the translation of key messages into commands.

#include <algorithm>
#include <map>
#include <vector>

#include "internal.h"
#include "user/errors.h"
#include "user/menus.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

struct Accelerators {
  std::map<HACCEL, std::vector<ACCEL>> tables;
  uintptr_t next = 0x50000;
};

Accelerators &State() {
  static Accelerators *s = new Accelerators;
  return *s;
}

HACCEL Make(const ACCEL *entries, int count) {
  Accelerators &s = State();
  s.next += 4;
  auto h = reinterpret_cast<HACCEL>(s.next);
  s.tables[h] = std::vector<ACCEL>(entries, entries + count);
  return h;
}

bool Matches(const ACCEL &a, const MSG &m) {
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  if (a.fVirt & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if (a.key != static_cast<WORD>(m.wParam)) return false;
    return shift == ((a.fVirt & FSHIFT) != 0) && control == ((a.fVirt & FCONTROL) != 0) &&
           alt == ((a.fVirt & FALT) != 0);
  }
  if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
  if (a.key != static_cast<WORD>(m.wParam)) return false;
  return alt == ((a.fVirt & FALT) != 0);
}

// WM_INITMENU for the menu and WM_INITMENUPOPUP for the popup that holds
// the command (the system menu for an SC_ command); false when the window
// or the menu went meanwhile.
bool OpenMenuOf(HWND window, HMENU menu, UINT id, bool system) {
  SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  HMENU popup = nullptr;
  int index = 0;
  if (!IsWindow(window) || !IsMenu(menu)) return false;
  if (system)
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  else if (FindPopupOf(menu, id, &popup, &index))
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
  return IsWindow(window) && IsMenu(menu);
}

}  // namespace

void ResetAccelerators() { State().tables.clear(); }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

HACCEL WINAPI LoadAccelerators(HINSTANCE module, LPCSTR name) {
  const ZrResource *r = ZrFindResource(module, name, RT_ACCELERATOR);
  if (r == nullptr || r->data == nullptr) {
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
  }
  auto *t = static_cast<const ZrAcceleratorTable *>(r->data);
  return Make(t->entries, t->entries ? static_cast<int>(t->count) : 0);
}

HACCEL WINAPI CreateAcceleratorTable(const ACCEL *entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Make(entries, count);
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) { return State().tables.erase(table) ? TRUE : FALSE; }

int WINAPI CopyAcceleratorTable(HACCEL table, ACCEL *entries, int count) {
  auto &t = State().tables;
  auto it = t.find(table);
  if (it == t.end()) return 0;
  int n = static_cast<int>(it->second.size());
  if (entries == nullptr) return n;
  int copied = std::min(n, count);
  for (int i = 0; i < copied; ++i) entries[i] = it->second[static_cast<size_t>(i)];
  return copied;
}

int WINAPI TranslateAccelerator(HWND window, HACCEL table, LPMSG msg) {
  if (msg == nullptr || CheckWindow(window) == nullptr) return 0;
  auto &t = State().tables;
  auto it = t.find(table);
  if (it == t.end()) {
    SetLastError(kErrorInvalidAccelHandle);
    return 0;
  }
  std::vector<ACCEL> entries = it->second;
  for (const ACCEL &a : entries) {
    if (!Matches(a, *msg)) continue;
    bool system = a.cmd >= 0xF000;
    HMENU menu = system ? GetSystemMenu(window, FALSE) : GetMenu(window);
    if (menu) {
      // The window sets its items' states as for a user opening the menu
      // (not while it is disabled or the mouse is captured), then the state
      // of the command's item decides.
      if (IsWindowEnabled(window) && GetCapture() == nullptr && !OpenMenuOf(window, menu, a.cmd, system)) return 1;
      bool found = false;
      if (!MenuItemEnabled(menu, a.cmd, &found)) return 1;  // swallowed, as for a disabled item
      if (found && IsIconic(window)) return 1;              // nor is a menu item chosen while minimized
    }
    if (system)
      SendMessage(window, WM_SYSCOMMAND, a.cmd, 0);
    else
      SendMessage(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // extern "C"
