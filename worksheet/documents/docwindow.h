// The worksheet window ("WksDoc"): the MDI child that holds one grid window,
// its window classes, and what the grid and the commands ask of it.
#pragma once

#include "records.h"

extern const char kDocProperty[];  // "pWksDoc"

LRESULT CALLBACK WksDocWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// "WksDoc" and "WksClient", each only when the module has no class of that
// name yet; 0 when one cannot be registered. The grid and the commands learn
// here what the worksheet window does for them.
int RegisterWindowClasses(HINSTANCE module);
// At process detach: the classes go with the module, whose procedures they name.
void UnregisterWindowClasses(HINSTANCE module);
// Text metrics of the MDI client and the widths of '8', '.' and '-', the
// button-face brush and cursors 409 and 410.
void MakeSharedMetrics(const WksInstance *instance);
void FreeSharedMetrics();
// Accelerator table 201 for the host's message loop.
HACCEL LoadWorksheetAccelerators(HINSTANCE module);

// Creates the MDI child showing the record's document; 1 with the window in
// the record, 0 when it cannot be made.
int CreateDocWindow(HINSTANCE module, WksWnd *wnd, UINT flags, const RECT *rect);
// Records the cell for undo ("Edit Cell") when an edit of it starts.
void RecordEditCellUndo(LONG column, LONG row);
// After the record's document changed: the window's property and title,
// the view back to the top-left cell, layout, edit line and scroll bars.
void ShowDocInWindow(WksWnd *wnd);
// The grid and the commands connected to the worksheet window.
void ConnectDocWindow();
