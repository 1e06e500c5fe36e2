// Messages to the host's windows.

#include "hostmsg.h"

// Both calls go through synchronous SendMessage, so control returns only after the receiving
// window has handled the message; null windows are skipped.
LRESULT SendHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return window ? SendMessage(window, message, wParam, lParam) : 0;
}

void DestroyMdiChild(const WksInstance *instance, HWND window) {
  if (instance && instance->mdiClient && window)
    SendMessage(instance->mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
}
