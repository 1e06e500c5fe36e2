// The worksheet window's menu commands that the worksheet's commands carry
// out: Undo (10131), Sort (10144), Statistics (10151) and Transform (10152).
#pragma once

#include "records.h"

constexpr UINT kCommandUndo = 10131;
constexpr UINT kCommandSort = 10144;
constexpr UINT kCommandStatistics = 10151;
constexpr UINT kCommandTransform = 10152;

// Runs the command for the window's record (current); false for an id that
// is not one of these.
bool RunWorksheetCommand(HWND window, WksWnd *wnd, UINT id);
// Undo, the active column onto a visible one, and every window of the
// document redrawn over what the Undo changed.
void UndoCommand(WksWnd *wnd);
