// Timers on the virtual clock: a timer is due when the clock has reached
// the time it was set or last fired plus its period; WM_TIMER is made up by
// the queue when nothing is posted and no window needs painting.

#include <algorithm>
#include <vector>

#include "internal.h"
#include "user/input.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

constexpr UINT kTimerMinimum = 10;
constexpr UINT kTimerMaximum = 0x7FFFFFFF;

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

struct Timers {
  std::vector<Timer> list;
  UINT_PTR nextId = 0x7000;
};

Timers &State() {
  static Timers *s = new Timers;
  return *s;
}

bool Matches(const Timer &t, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return t.window == nullptr;
  return t.window == filter || IsChild(filter, t.window);
}

// Signed distance on the wrapping 32-bit clock.
int Until(DWORD due, DWORD now) { return static_cast<int>(due - now); }

}  // namespace

void ForgetWindowTimers(HWND window) {
  auto &l = State().list;
  for (auto it = l.begin(); it != l.end();) it = it->window == window ? l.erase(it) : it + 1;
}

void ResetTimers() { State().list.clear(); }

bool DueTimer(HWND filter, MSG *msg, bool remove) {
  auto &l = State().list;
  if (l.empty()) return false;
  DWORD now = GetTickCount();
  for (Timer &t : l) {
    if (!Matches(t, filter) || Until(t.due, now) > 0) continue;
    *msg = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {0, 0}};
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

bool NextTimerWait(HWND filter, DWORD *wait) {
  auto &l = State().list;
  if (l.empty()) return false;
  DWORD now = GetTickCount();
  bool any = false;
  int best = 0;
  for (const Timer &t : l) {
    if (!Matches(t, filter)) continue;
    int d = Until(t.due, now);
    if (!any || d < best) best = d;
    any = true;
  }
  if (any) *wait = best > 0 ? static_cast<DWORD>(best) : 0;
  return any;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window && CheckWindow(window) == nullptr) return 0;
  // Windows keeps the period within these limits. Below them a loop that
  // empties the queue would never end on a clock that moves on each read;
  // above them the period would wrap into the past and be due at once.
  elapse = std::clamp<UINT>(elapse, kTimerMinimum, kTimerMaximum);
  Timers &s = State();
  DWORD now = GetTickCount();
  if (window == nullptr) {
    // A timer of no window gets its own id (Windows ignores the one given).
    for (Timer &t : s.list)
      if (t.window == nullptr && t.id == id && id != 0) {
        t.elapse = elapse;
        t.proc = proc;
        t.due = now + elapse;
        return id;
      }
    id = ++s.nextId;
  }
  for (Timer &t : s.list)
    if (t.window == window && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = now + elapse;
      return id;
    }
  s.list.push_back(Timer{window, id, elapse, proc, now + elapse});
  return window ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto &l = State().list;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->window == window && it->id == id) {
      l.erase(it);
      return TRUE;
    }
  return FALSE;
}

}  // extern "C"
