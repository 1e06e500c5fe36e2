// The worksheet window's menu states and the help ids it answers the host.
#pragma once

#include "records.h"

// Help ids, topics of the host's help file.
constexpr LRESULT kHelpCell = 10190;
constexpr LRESULT kHelpEditLine = 10191;
constexpr LRESULT kHelpBand = 10192;
constexpr LRESULT kHelpColumnHeader = 10194;
constexpr LRESULT kHelpRowHeader = 10195;
constexpr LRESULT kHelpCorner = 10196;

// WM_INITMENUPOPUP of a worksheet window: grays what cannot run now. A
// maximised window's system menu comes first in the frame's menu bar.
void EnableDocMenu(HWND window, HMENU popup, UINT index, BOOL systemMenu);
// The help id of a child of the window; for the grid, of the part under
// the cursor. 0 for anything else.
LRESULT GetHelpId(HWND window, HWND child, LPARAM unused);
