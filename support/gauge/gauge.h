// The gauge control "ZR_Gauge": a percent bar for the status dialogs.
#pragma once

#include "win/win.h"

// Registers the class for `module` unless it is registered already.
BOOL RegisterGaugeClass(HINSTANCE module);
void UnregisterGaugeClass(HINSTANCE module);
LRESULT CALLBACK GaugeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
