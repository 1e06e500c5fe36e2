// The clipboard: one per process, formats in the order they were set, data
// owned by the clipboard, and delayed rendering by the owner window.

#include <vector>

#include "internal.h"
#include "user/errors.h"
#include "win/gdi.h"
#include "user/input.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

struct Entry {
  UINT format;
  HANDLE data;  // null while only promised
};

struct Clipboard {
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  int rendering = 0;  // inside WM_RENDERFORMAT or WM_RENDERALLFORMATS
  std::vector<Entry> entries;
};

Clipboard &State() {
  static Clipboard *s = new Clipboard;
  return *s;
}

bool IsGdiFormat(UINT format) {
  return format == CF_BITMAP || format == CF_PALETTE || format == CF_ENHMETAFILE || format == 0x0082 /* DSPBITMAP */ ||
         (format >= 0x0300 && format <= 0x03FF);
}

bool IsPrivate(UINT format) {
  return format == CF_OWNERDISPLAY || (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST);
}

void FreeData(UINT format, HANDLE data) {
  if (data == nullptr || IsPrivate(format)) return;
  if (IsGdiFormat(format))
    DeleteObject(data);
  else
    GlobalFree(data);
}

Entry *FindEntry(UINT format) {
  for (Entry &e : State().entries)
    if (e.format == format) return &e;
  return nullptr;
}

void Clear() {
  Clipboard &s = State();
  std::vector<Entry> old = std::move(s.entries);
  s.entries.clear();
  for (const Entry &e : old) FreeData(e.format, e.data);
}

bool NeedsOpen() {
  Clipboard &s = State();
  if (s.open || s.rendering) return true;
  SetLastError(kErrorClipboardNotOpen);
  return false;
}

}  // namespace

void ForgetClipboardOwner(HWND window) {
  Clipboard &s = State();
  if (s.owner == window) {
    bool promised = false;
    for (const Entry &e : s.entries) promised |= e.data == nullptr;
    if (promised) {
      s.rendering++;
      SendMessage(window, WM_RENDERALLFORMATS, 0, 0);
      s.rendering--;
      auto &v = s.entries;
      for (auto it = v.begin(); it != v.end();) it = it->data == nullptr ? v.erase(it) : it + 1;
    }
    s.owner = nullptr;
  }
  if (s.open && s.openedBy == window) {
    s.open = false;
    s.openedBy = nullptr;
  }
}

void ResetClipboard() {
  Clear();
  State() = Clipboard{};
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

BOOL WINAPI OpenClipboard(HWND owner) {
  Clipboard &s = State();
  if (owner && CheckWindow(owner) == nullptr) return FALSE;
  if (s.open && s.openedBy != owner) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  s.open = true;
  s.openedBy = owner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  Clipboard &s = State();
  if (!s.open) {
    SetLastError(kErrorClipboardNotOpen);
    return FALSE;
  }
  s.open = false;
  s.openedBy = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  Clipboard &s = State();
  if (!s.open) {
    SetLastError(kErrorClipboardNotOpen);
    return FALSE;
  }
  HWND oldOwner = s.owner;
  if (oldOwner && IsWindow(oldOwner)) SendMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
  Clear();
  s.owner = s.openedBy;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  Clipboard &s = State();
  if (format == 0 || !NeedsOpen()) return nullptr;
  if (data && !IsGdiFormat(format) && !IsPrivate(format) && GlobalFlags(data) == GMEM_INVALID_HANDLE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (Entry *e = FindEntry(format)) {
    if (e->data != data) FreeData(format, e->data);
    e->data = data;
  } else {
    s.entries.push_back(Entry{format, data});
  }
  SetLastError(ERROR_SUCCESS);
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  Clipboard &s = State();
  if (!s.open) {
    SetLastError(kErrorClipboardNotOpen);
    return nullptr;
  }
  Entry *e = FindEntry(format);
  if (e == nullptr) return nullptr;
  if (e->data == nullptr && s.owner && IsWindow(s.owner)) {
    s.rendering++;
    SendMessage(s.owner, WM_RENDERFORMAT, format, 0);
    s.rendering--;
    e = FindEntry(format);
  }
  return e ? e->data : nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) { return FindEntry(format) != nullptr; }

int WINAPI CountClipboardFormats(void) { return static_cast<int>(State().entries.size()); }

UINT WINAPI EnumClipboardFormats(UINT format) {
  Clipboard &s = State();
  if (!s.open) {
    SetLastError(kErrorClipboardNotOpen);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  auto &v = s.entries;
  if (format == 0) return v.empty() ? 0 : v.front().format;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].format == format) return i + 1 < v.size() ? v[i + 1].format : 0;
  return 0;
}

UINT WINAPI RegisterClipboardFormat(LPCSTR name) { return RegisterAtom(name); }

int WINAPI GetClipboardFormatName(UINT format, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  auto &names = AtomNames();
  auto it = names.find(format);
  if (it == names.end()) return 0;
  return static_cast<int>(CopyText(it->second, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

HWND WINAPI GetClipboardOwner(void) {
  HWND o = State().owner;
  return IsWindow(o) ? o : nullptr;
}

HWND WINAPI GetOpenClipboardWindow(void) { return State().open ? State().openedBy : nullptr; }

}  // extern "C"
