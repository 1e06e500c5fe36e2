// The queue's internals shared by messages, timers, painting and the
// scripted user.
#pragma once

#include <map>
#include <string>

#include "win/user.h"

namespace zrwin {

// Appends a message of the scripted user to the queue.
bool PostInput(const MSG &msg);
// A visible window (the filter or one of its descendants) that has an
// update region, parents before children; null when none.
HWND WindowToPaint(HWND filter);
// A timer of the filter that is due: fills msg; with remove it starts again.
bool DueTimer(HWND filter, MSG *msg, bool remove);
// The milliseconds until the next timer of the filter is due.
bool NextTimerWait(HWND filter, DWORD *wait);
// Names and numbers shared by RegisterWindowMessage and RegisterClipboardFormat.
UINT RegisterAtom(LPCSTR name);
std::map<UINT, std::string> &AtomNames();

}  // namespace zrwin
