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
// The cursor moved by the user's mouse (a message taken from the queue):
// unlike SetCursorPos it provokes no mouse move of its own.
void MoveCursor(POINT screen);
// The mouse move that SetCursorPos provoked, once the virtual clock has
// moved on since: for the capture window, else the window under the
// cursor, when that is the filter or one of its descendants. With remove
// it is taken; a mouse move taken from the queue drops it too.
bool ProvokedMouseMove(HWND filter, MSG *msg, bool remove);
void DropProvokedMouseMove();
// Names and numbers shared by RegisterWindowMessage and RegisterClipboardFormat.
UINT RegisterAtom(LPCSTR name);
std::map<UINT, std::string> &AtomNames();

}  // namespace zrwin
