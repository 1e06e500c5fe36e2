// The Options menu's column commands: Column Width, Numeric Format and
// Text Alignment, each a dialog whose answer changes every column of every
// mark (or the active column) under undo.
#pragma once

#include <string>

#include "records.h"

constexpr UINT kCmdColumnWidth = 10141;
constexpr UINT kCmdNumericFormat = 10142;
constexpr UINT kCmdTextAlignment = 10143;

void ColumnWidthCommand(WksWnd *wnd);
void NumericFormatCommand(WksWnd *wnd);
void TextAlignmentCommand(WksWnd *wnd);
// The Numeric Format dialog's sample of a format word ("d,ddd.dd   ").
std::string FormatSample(WORD format);
