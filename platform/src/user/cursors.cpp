// Cursors and icons: handles for the system ones and for a module's
// resources, the current cursor (every SetCursor recorded), its show count,
// position and clipping rectangle.

#include <stdio.h>

#include <algorithm>
#include <map>
#include <vector>

#include "internal.h"
#include "user/errors.h"
#include "user/input.h"
#include "user/window.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin {
namespace {

// Hands out handles for cursors and icons and keeps the state of the pointer in one shared record.
// Load gives the same handle for the same module, kind and key, and SetCursor takes only null or a
// handle made there. SetCursorPos leaves a pending move, which ProvokedMouseMove turns into a
// WM_MOUSEMOVE once the clock has moved on. ResetCursors clears the pointer state but keeps the
// handles, so those already loaded stay valid.
struct Cursor {
  HINSTANCE module;
  std::string key;   // lower-case name or "#id"
  std::string name;  // as reported
};

struct Cursors {
  std::map<std::pair<HINSTANCE, std::string>, HCURSOR> byName;
  std::map<HCURSOR, Cursor> handles;
  // Load adds 4 before each use, so the first handle is 0x60004. Cursors and icons draw from the
  // same sequence.
  uintptr_t next = 0x60000;
  HCURSOR current = nullptr;
  std::vector<HCURSOR> record;
  int showCount = 0;
  POINT pos{};
  RECT clip{};
  bool clipped = false;
  // SetCursorPos provokes one mouse move, as Windows does even when the
  // position stays: the grid's autoscroll relies on it. It waits for the
  // virtual clock to move on, so a loop that empties the queue ends.
  bool movePending = false;
  DWORD moveStamp = 0;
};

Cursors &State() {
  // Created at the first call and never deleted, so it can still be used while static objects are
  // destroyed at exit.
  static Cursors *s = new Cursors;
  return *s;
}

// One number can mean both kinds: 32512 is IDC_ARROW as a cursor and IDI_APPLICATION as an icon.
// From 32640 on there is no icon, and the result is null as for an unknown number.
const char *SystemName(UINT id, bool icon) {
  static const struct {
    UINT id;
    const char *cursor, *icon;
  } names[] = {{32512, "IDC_ARROW", "IDI_APPLICATION"},
               {32513, "IDC_IBEAM", "IDI_HAND"},
               {32514, "IDC_WAIT", "IDI_QUESTION"},
               {32515, "IDC_CROSS", "IDI_EXCLAMATION"},
               {32516, "IDC_UPARROW", "IDI_ASTERISK"},
               {32640, "IDC_SIZE", nullptr},
               {32641, "IDC_ICON", nullptr},
               {32642, "IDC_SIZENWSE", nullptr},
               {32643, "IDC_SIZENESW", nullptr},
               {32644, "IDC_SIZEWE", nullptr},
               {32645, "IDC_SIZENS", nullptr},
               {32646, "IDC_SIZEALL", nullptr},
               {32648, "IDC_NO", nullptr},
               {32650, "IDC_APPSTARTING", nullptr},
               {32651, "IDC_HELP", nullptr}};
  for (const auto &n : names)
    if (n.id == id) return icon ? n.icon : n.cursor;
  return nullptr;
}

HICON Load(HINSTANCE module, LPCSTR name, UINT type) {
  if (name == nullptr) return nullptr;
  bool icon = type == RT_ICON;
  std::string key, shown;
  if (IS_INTRESOURCE(name)) {
    // The pointer itself carries the number here and must not be read as text; 101 becomes the key
    // "#101".
    UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    key = "#" + std::to_string(id);
    shown = key;
    if (module == nullptr) {
      const char *sys = SystemName(id, icon);
      if (sys == nullptr) return nullptr;
      shown = sys;
    }
  } else {
    // The key ignores case, while the reported name keeps the spelling of the first load, because
    // later loads return the handle already made.
    key = Lower(name);
    shown = name;
    if (module == nullptr) return nullptr;
  }
  if (module != nullptr && ZrFindResource(module, name, type) == nullptr) {
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
  }
  Cursors &s = State();
  // The prefix keeps a cursor and an icon with the same number or name in one module apart.
  key = (icon ? "icon:" : "cursor:") + key;
  auto found = s.byName.find({module, key});
  if (found != s.byName.end()) return found->second;
  s.next += 4;
  auto h = reinterpret_cast<HCURSOR>(s.next);
  s.byName[{module, key}] = h;
  s.handles[h] = Cursor{module, key, shown};
  return h;
}

}  // namespace

void ResetCursors() {
  Cursors &s = State();
  s.current = nullptr;
  s.record.clear();
  s.showCount = 0;
  s.pos = {0, 0};
  s.clipped = false;
  s.movePending = false;
}

// Moves the pointer without leaving a pending move, unlike SetCursorPos.
void MoveCursor(POINT screen) {
  Cursors &s = State();
  if (s.clipped) {
    // The right and bottom edges are exclusive: a clip from 0 to 100 lets x reach 99 at most.
    screen.x = std::max<LONG>(s.clip.left, std::min<LONG>(screen.x, s.clip.right - 1));
    screen.y = std::max<LONG>(s.clip.top, std::min<LONG>(screen.y, s.clip.bottom - 1));
  }
  s.pos = screen;
}

void DropProvokedMouseMove() { State().movePending = false; }

bool ProvokedMouseMove(HWND filter, MSG *msg, bool remove) {
  Cursors &s = State();
  // The signed difference survives a wrap of the clock: stamp 0xFFFFFFF0 and now 0x10 give 32.
  // Zero means the clock still stands, and the move keeps waiting.
  if (!s.movePending || static_cast<int>(ClockNow() - s.moveStamp) <= 0) return false;
  // A window that has captured the mouse gets the move wherever the pointer is.
  HWND target = GetCapture();
  if (target == nullptr) target = WindowFromPoint(s.pos);
  if (target == nullptr || !IsWindow(target)) {
    s.movePending = false;  // over no window of ours: nobody hears it
    return false;
  }
  // A filter of -1 asks for messages without a window. Any other filter accepts the window itself
  // and its children; a move that does not match stays pending.
  if (filter == reinterpret_cast<HWND>(-1) || (filter != nullptr && filter != target && !IsChild(filter, target)))
    return false;
  POINT local = s.pos;
  ScreenToClient(target, &local);
  WPARAM keys = 0;
  // GetKeyState is negative while the key is down.
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  *msg = MSG{target, WM_MOUSEMOVE, keys, MAKELPARAM(local.x, local.y), ClockNow(), s.pos};
  // A mere peek leaves the move pending, so it is found again.
  if (remove) s.movePending = false;
  return true;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

HCURSOR WINAPI LoadCursor(HINSTANCE module, LPCSTR name) { return Load(module, name, RT_CURSOR); }
HICON WINAPI LoadIcon(HINSTANCE module, LPCSTR name) { return Load(module, name, RT_ICON); }
// Loads share their handles, so nothing is freed; the result only tells whether the handle is
// known.
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return State().handles.count(cursor) ? TRUE : FALSE; }
BOOL WINAPI DestroyIcon(HICON icon) { return State().handles.count(icon) ? TRUE : FALSE; }

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  Cursors &s = State();
  HCURSOR old = s.current;
  // Null is accepted and recorded like a cursor. An unknown handle changes neither the current
  // cursor nor the record.
  if (cursor && !s.handles.count(cursor)) {
    SetLastError(kErrorInvalidCursorHandle);
    return old;
  }
  s.current = cursor;
  s.record.push_back(cursor);
  return old;
}

HCURSOR WINAPI GetCursor(void) { return State().current; }

int WINAPI ShowCursor(BOOL show) { return show ? ++State().showCount : --State().showCount; }

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  *point = State().pos;
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  Cursors &s = State();
  if (s.clipped) {
    x = std::max<int>(s.clip.left, std::min<int>(x, s.clip.right - 1));
    y = std::max<int>(s.clip.top, std::min<int>(y, s.clip.bottom - 1));
  }
  s.pos = {x, y};
  s.movePending = true;
  // Each call stamps anew, so several calls before the move is fetched end in a single move.
  s.moveStamp = ClockNow();
  return TRUE;
}

BOOL WINAPI ClipCursor(const RECT *rect) {
  Cursors &s = State();
  // Null lifts the clipping; the old rectangle stays stored but is no longer used.
  s.clipped = rect != nullptr;
  if (rect) s.clip = *rect;
  return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT rect) {
  if (rect == nullptr) return FALSE;
  Cursors &s = State();
  *rect = s.clipped ? s.clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

ZRWIN_API int ZrTestCursorCount(void) { return static_cast<int>(State().record.size()); }
ZRWIN_API HCURSOR ZrTestCursor(int index) {
  auto &r = State().record;
  // Null stands both for an index out of range and for a recorded SetCursor(nullptr);
  // ZrTestCursorCount tells them apart.
  return index >= 0 && static_cast<size_t>(index) < r.size() ? r[static_cast<size_t>(index)] : nullptr;
}
ZRWIN_API const char *ZrTestCursorName(HCURSOR cursor) {
  auto &h = State().handles;
  auto it = h.find(cursor);
  // The text stays valid because entries are not removed from the handle table.
  return it == h.end() ? nullptr : it->second.name.c_str();
}

}  // extern "C"
