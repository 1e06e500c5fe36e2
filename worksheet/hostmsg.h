// Messages from the library to the host's windows (WKSM_*) and to the MDI
// client. Everything the library tells a host window goes through here.
#pragma once

#include "records.h"

// Sends `message` to `window` (nothing for a null window); answers the
// window's answer.
LRESULT SendHostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the instance's MDI client to destroy a worksheet window.
void DestroyMdiChild(const WksInstance *instance, HWND window);
