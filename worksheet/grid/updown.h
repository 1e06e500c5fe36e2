// The spin-button control "ZR_UpDown" and its messages.
#pragma once

#include "win/win.h"

#define UDM_SETTARGET (WM_USER + 1)
#define UDM_GETTARGET (WM_USER + 2)
#define UDM_SETRANGE (WM_USER + 3)
#define UDM_GETRANGE (WM_USER + 4)
#define UDM_SETPOS (WM_USER + 5)
#define UDM_GETPOS (WM_USER + 6)
#define UDM_SETQUIETLIMITS (WM_USER + 7)
#define UDM_GETQUIETLIMITS (WM_USER + 8)
#define UDM_SETREVERSED (WM_USER + 9)
#define UDM_GETREVERSED (WM_USER + 10)
#define UDM_SETCOLOR (WM_USER + 11)
#define UDM_GETCOLOR (WM_USER + 12)

// At process detach: the class goes with the module whose procedure it names.
void UnregisterUpDownClass(HINSTANCE module);
