// Window classes: registered per module, as Windows keeps them, so that
// several modules may each register a class of the same name. The system
// classes are made on first use and outlive resets.

#include "user/classes.h"
#include "user/errors.h"

#include <string.h>

#include <list>
#include <map>
#include <vector>

#include "internal.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

constexpr DWORD kClassAlreadyExists = 1410;
constexpr DWORD kClassDoesNotExist = 1411;
constexpr DWORD kClassHasWindows = 1412;
constexpr DWORD kNotEnoughMemory = 8;

// Class atoms, as in Windows' atom table: one atom per name (letter case
// ignored), held while any class of that name is registered, within
// 0xC000-0xFFFF; the atom of a name no class holds any more is given out
// again, so registering and unregistering never runs out of atoms.
struct AtomEntry {
  ATOM atom;
  int holders;
};

struct Classes {
  std::list<WindowClass> list;  // stable addresses
  std::list<WindowClass> system;
  std::map<std::string, AtomEntry> atoms;  // by upper-case name
  std::vector<ATOM> freeAtoms;
  unsigned next = 0xC000;
};

Classes &State() {
  static Classes *s = new Classes;
  return *s;
}

std::string AtomKey(std::string_view name) {
  std::string key(name);
  for (char &ch : key)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return key;
}

// 0 when every atom is taken.
ATOM HoldAtom(std::string_view name) {
  Classes &s = State();
  std::string key = AtomKey(name);
  auto it = s.atoms.find(key);
  if (it != s.atoms.end()) {
    ++it->second.holders;
    return it->second.atom;
  }
  ATOM atom = 0;
  if (!s.freeAtoms.empty()) {
    atom = s.freeAtoms.back();
    s.freeAtoms.pop_back();
  } else if (s.next <= 0xFFFF) {
    atom = static_cast<ATOM>(s.next++);
  } else {
    return 0;
  }
  s.atoms.emplace(std::move(key), AtomEntry{atom, 1});
  return atom;
}

void ReleaseAtom(std::string_view name) {
  Classes &s = State();
  auto it = s.atoms.find(AtomKey(name));
  if (it == s.atoms.end() || --it->second.holders > 0) return;
  s.freeAtoms.push_back(it->second.atom);
  s.atoms.erase(it);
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

void AddSystem(const char *name, WNDPROC proc, UINT style, int wndExtra, LPCSTR cursor, int background) {
  Classes &s = State();
  WindowClass &c = s.system.emplace_back();
  c.name = name;
  c.system = true;
  c.wc.style = style | CS_GLOBALCLASS;
  c.wc.lpfnWndProc = proc;
  c.wc.cbWndExtra = wndExtra;
  c.wc.hCursor = LoadCursor(nullptr, cursor);
  c.wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(background));
  c.wc.lpszClassName = c.name.c_str();
  c.atom = HoldAtom(c.name);
}

void MakeSystemClasses() {
  if (!State().system.empty()) return;
  AddSystem("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, 0);
  AddSystem("EDIT", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_IBEAM, 0);
  AddSystem("STATIC", StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, 0);
  AddSystem("LISTBOX", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, 0);
  AddSystem("COMBOBOX", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, 0);
  AddSystem("SCROLLBAR", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW, 0);
  AddSystem("MDICLIENT", MdiClientProc, 0, 0, IDC_ARROW, COLOR_APPWORKSPACE + 1);
  AddSystem("#32770", DialogClassProc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW, 0);
}

}  // namespace

const WindowClass *SystemClass(LPCSTR name) {
  MakeSystemClasses();
  for (WindowClass &c : State().system)
    if (Matches(c, name)) return &c;
  return nullptr;
}

bool IsSystemClass(const WindowClass *c, const char *name) {
  return c != nullptr && c->system && EqualNoCase(c->name, name);
}

const WindowClass *FindClass(HINSTANCE module, LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (const WindowClass *c = Find(module, name, true)) return c;
  // A class of another module is not seen (Windows looks in the module, then
  // among global and system classes).
  return SystemClass(name);
}

WindowClass *MutableClass(const WindowClass *c) { return const_cast<WindowClass *>(c); }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ATOM WINAPI RegisterClass(const WNDCLASS *wndClass) {
  if (wndClass == nullptr || wndClass->lpszClassName == nullptr || IS_INTRESOURCE(wndClass->lpszClassName) ||
      wndClass->lpfnWndProc == nullptr || wndClass->cbClsExtra < 0 || wndClass->cbWndExtra < 0 ||
      wndClass->cbClsExtra > 40 || wndClass->cbWndExtra > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HINSTANCE module = wndClass->hInstance;
  if (Find(module, wndClass->lpszClassName, false) ||
      ((wndClass->style & CS_GLOBALCLASS) && Find(nullptr, wndClass->lpszClassName, true))) {
    SetLastError(kClassAlreadyExists);
    return 0;
  }
  ATOM atom = HoldAtom(wndClass->lpszClassName);
  if (atom == 0) {
    SetLastError(kNotEnoughMemory);
    return 0;
  }
  Classes &s = State();
  WindowClass &c = s.list.emplace_back();
  c.atom = atom;
  c.wc = *wndClass;
  c.name = wndClass->lpszClassName;
  if (wndClass->lpszMenuName && IS_INTRESOURCE(wndClass->lpszMenuName)) {
    c.menuById = true;
  } else if (wndClass->lpszMenuName) {
    c.menuName = wndClass->lpszMenuName;
  }
  c.wc.lpszClassName = c.name.c_str();
  if (!c.menuById) c.wc.lpszMenuName = wndClass->lpszMenuName ? c.menuName.c_str() : nullptr;
  c.extra.assign(static_cast<size_t>(wndClass->cbClsExtra), 0);
  return c.atom;
}

BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE module) {
  if (className == nullptr) return FALSE;
  Classes &s = State();
  for (auto it = s.list.begin(); it != s.list.end(); ++it) {
    if (Matches(*it, className) && (it->wc.hInstance == module || (it->wc.style & CS_GLOBALCLASS))) {
      if (it->windows > 0) {
        SetLastError(kClassHasWindows);
        return FALSE;
      }
      ReleaseAtom(it->name);
      s.list.erase(it);
      return TRUE;
    }
  }
  SetLastError(kClassDoesNotExist);
  return FALSE;
}

BOOL WINAPI GetClassInfo(HINSTANCE module, LPCSTR className, LPWNDCLASS wndClass) {
  const WindowClass *c = FindClass(module, className);
  if (c == nullptr) {
    SetLastError(kClassDoesNotExist);
    return FALSE;
  }
  if (wndClass) *wndClass = c->wc;
  return TRUE;
}

int WINAPI GetClassName(HWND window, LPSTR buffer, int size) {
  Window *w = CheckWindow(window);
  if (w == nullptr || buffer == nullptr || size <= 0) return 0;
  return static_cast<int>(CopyText(w->cls->name, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

ULONG_PTR WINAPI GetClassLongPtr(HWND window, int index) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  const WindowClass &c = *w->cls;
  switch (index) {
    case GCLP_MENUNAME:
      return reinterpret_cast<ULONG_PTR>(c.wc.lpszMenuName);
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.wc.hbrBackground);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.wc.hCursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.wc.hIcon);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c.wc.hInstance);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.wc.cbWndExtra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.wc.cbClsExtra);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.wc.lpfnWndProc);
    case GCL_STYLE:
      return c.wc.style;
    case GCW_ATOM:
      return c.atom;
    default:
      break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(kErrorInvalidIndex);
  return 0;
}

ULONG_PTR WINAPI SetClassLongPtr(HWND window, int index, LONG_PTR value) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  WindowClass &c = *MutableClass(w->cls);
  ULONG_PTR old = GetClassLongPtr(window, index);
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c.wc.hbrBackground = reinterpret_cast<HBRUSH>(value);
      return old;
    case GCLP_HCURSOR:
      c.wc.hCursor = reinterpret_cast<HCURSOR>(value);
      return old;
    case GCLP_HICON:
      c.wc.hIcon = reinterpret_cast<HICON>(value);
      return old;
    case GCLP_WNDPROC:
      if (value) c.wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GCL_STYLE:
      c.wc.style = static_cast<UINT>(value);
      return old;
    default:
      break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    memcpy(c.extra.data() + index, &value, sizeof value);
    return old;
  }
  SetLastError(kErrorInvalidIndex);
  return 0;
}

DWORD WINAPI GetClassLong(HWND window, int index) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  if (index >= 0) {
    if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
      SetLastError(kErrorInvalidIndex);
      return 0;
    }
    DWORD v;
    memcpy(&v, w->cls->extra.data() + index, 4);
    return v;
  }
  return static_cast<DWORD>(GetClassLongPtr(window, index));
}

DWORD WINAPI SetClassLong(HWND window, int index, LONG value) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return 0;
  if (index >= 0) {
    WindowClass &c = *MutableClass(w->cls);
    if (static_cast<size_t>(index) + 4 > c.extra.size()) {
      SetLastError(kErrorInvalidIndex);
      return 0;
    }
    DWORD old;
    memcpy(&old, c.extra.data() + index, 4);
    memcpy(c.extra.data() + index, &value, 4);
    return old;
  }
  return static_cast<DWORD>(SetClassLongPtr(window, index, value));
}

}  // extern "C"
