// Window classes: registered per module, as Windows keeps them, so that
// several modules may each register a class of the same name.

#include "user/classes.h"

#include <list>

#include "internal.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

struct Classes {
  std::list<WindowClass> list;  // stable addresses
  ATOM next = 0xC000;
};

Classes &State() {
  static Classes *s = new Classes;
  return *s;
}

bool Matches(const WindowClass &c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return EqualNoCase(c.name, name);
}

WindowClass *Find(HINSTANCE module, LPCSTR name, bool globalToo) {
  for (WindowClass &c : State().list)
    if (Matches(c, name) && c.wc.hInstance == module && !(c.wc.style & CS_GLOBALCLASS)) return &c;
  if (globalToo)
    for (WindowClass &c : State().list)
      if (Matches(c, name) && (c.wc.style & CS_GLOBALCLASS)) return &c;
  return nullptr;
}

}  // namespace

const WindowClass *FindClass(HINSTANCE module, LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (const WindowClass *c = Find(module, name, true)) return c;
  // A class of another module is not seen (Windows looks in the module, then
  // among global and system classes).
  return nullptr;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ATOM WINAPI RegisterClass(const WNDCLASS *wndClass) {
  if (wndClass == nullptr || wndClass->lpszClassName == nullptr || IS_INTRESOURCE(wndClass->lpszClassName) ||
      wndClass->lpfnWndProc == nullptr || wndClass->cbClsExtra < 0 || wndClass->cbWndExtra < 0 ||
      wndClass->cbClsExtra > 40 || wndClass->cbWndExtra > 40) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HINSTANCE module = wndClass->hInstance;
  if (Find(module, wndClass->lpszClassName, false) ||
      ((wndClass->style & CS_GLOBALCLASS) && FindClass(nullptr, wndClass->lpszClassName))) {
    SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  Classes &s = State();
  WindowClass &c = s.list.emplace_back();
  c.wc = *wndClass;
  c.name = wndClass->lpszClassName;
  if (wndClass->lpszMenuName && IS_INTRESOURCE(wndClass->lpszMenuName)) {
    c.menuById = true;
  } else if (wndClass->lpszMenuName) {
    c.menuName = wndClass->lpszMenuName;
  }
  c.wc.lpszClassName = c.name.c_str();
  if (!c.menuById) c.wc.lpszMenuName = wndClass->lpszMenuName ? c.menuName.c_str() : nullptr;
  c.atom = s.next++;
  return c.atom;
}

BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE module) {
  if (className == nullptr) return FALSE;
  Classes &s = State();
  for (auto it = s.list.begin(); it != s.list.end(); ++it) {
    if (Matches(*it, className) && (it->wc.hInstance == module || (it->wc.style & CS_GLOBALCLASS))) {
      s.list.erase(it);
      return TRUE;
    }
  }
  SetLastError(1411);  // ERROR_CLASS_DOES_NOT_EXIST
  return FALSE;
}

BOOL WINAPI GetClassInfo(HINSTANCE module, LPCSTR className, LPWNDCLASS wndClass) {
  const WindowClass *c = FindClass(module, className);
  if (c == nullptr) {
    SetLastError(1411);
    return FALSE;
  }
  if (wndClass) *wndClass = c->wc;
  return TRUE;
}

LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)message;
  (void)wParam;
  (void)lParam;
  return 0;
}

}  // extern "C"
