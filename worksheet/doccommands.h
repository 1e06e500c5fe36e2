// Commands of the worksheet window.
#pragma once

#include "records.h"

constexpr UINT kCmdNew = 10121;
constexpr UINT kCmdOpen = 10122;
constexpr UINT kCmdMerge = 10123;
constexpr UINT kCmdSave = 10124;
constexpr UINT kCmdSaveAs = 10125;

// Runs a file command in the window; false when the id is none of them.
bool DocFileCommand(WksWnd *wnd, UINT id);
