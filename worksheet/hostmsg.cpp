// Messages to the host's windows.
//
// The window manager of the platform has no message sending yet: until it
// has, a notification reaches no window and answers 0. The library calls
// these two functions wherever a host window is to hear of something, so
// they are the only place that changes when windows arrive.

#include "hostmsg.h"

LRESULT SendHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)message;
  (void)wParam;
  (void)lParam;
  return 0;
}

void DestroyMdiChild(const WksInstance *instance, HWND window) {
  (void)instance;
  (void)window;
}
