// Commands of the worksheet window.
#pragma once

#include "records.h"

constexpr UINT kCmdNew = 10121;
constexpr UINT kCmdOpen = 10122;
constexpr UINT kCmdMerge = 10123;
constexpr UINT kCmdSave = 10124;
constexpr UINT kCmdSaveAs = 10125;
constexpr UINT kCmdCut = 10132;
constexpr UINT kCmdCopy = 10133;
constexpr UINT kCmdPaste = 10134;
constexpr UINT kCmdClear = 10135;
constexpr UINT kCmdPasteSpecial = 10139;

// Runs a file or clipboard command in the window; false when the id is
// none of them.
bool DocFileCommand(WksWnd *wnd, UINT id);
