// The clipboard of the worksheet windows: Copy, Cut, Clear, Paste and
// Paste Special, the SYLK text kept for delayed rendering and the
// tab-separated text made from it, and the copy of statistics results.
#pragma once

#include <string>

#include "commands/cellcommands.h"
#include "loading/wsiload.h"
#include "records.h"

constexpr size_t kClipboardLimit = 65500;  // bytes of a copy, its closing NUL included
constexpr int kPasteSpecialDialog = 10181;

// 1 when the clipboard holds the SYLK or the text format.
int CanPaste();
// WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD of a
// worksheet window; 1.
int ClipboardMessage(HWND window, UINT message, WPARAM wParam);
// The SYLK text of the window's one mark, clamped to the used cells, put
// on the clipboard for delayed rendering; 1 copied, 0 not (reported).
int CopyToClipboard(WksWnd *wnd, WksDoc *doc);
// Statistics results as SYLK ("ID", column 1 the values, column 2 the
// labels when given) for delayed rendering; 1 copied, 0 not (reported).
int CopyValuesToClipboard(HWND window, const double *values, const BOOL *present, const char *const *labels, int count,
                          WksDoc *doc);
// Imports the first clipboard format a filter reads at the active cell
// (with `special`, the format the user picks, through the filter's
// options); the import result, 0 when nothing was pasted.
int PasteFromClipboard(WksWnd *wnd, bool special);
// Index of the first filter whose clipboard-format field holds the name
// (letter case ignored), or -1.
int FindFilterForClipFormat(const char *name, const WsiFilterEntry *list, int count);

// The records of a copy of the block (clamped already), "E" and the NUL included.
std::string ClipboardSylk(const WksDoc *doc, const CellRect &block, bool empty);
// The tab-separated text of a SYLK text; false (reported) when it is none.
bool RenderSylkText(const char *sylk, size_t length, std::string *text);
// Process detach: the kept block goes.
void FreeKeptBlock();
