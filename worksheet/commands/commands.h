// The worksheet window's menu commands, each id with its handler in one
// table: the file and clipboard commands (carried out by the worksheet
// window, which hands its part over), Undo (10131), Delete and Insert,
// Sort (10144), Statistics (10151), Transform (10152) and the Options
// menu's column commands.
#pragma once

#include "records.h"

constexpr UINT kCmdNew = 10121;
constexpr UINT kCmdOpen = 10122;
constexpr UINT kCmdMerge = 10123;
constexpr UINT kCmdSave = 10124;
constexpr UINT kCmdSaveAs = 10125;
constexpr UINT kCommandUndo = 10131;
constexpr UINT kCmdCut = 10132;
constexpr UINT kCmdCopy = 10133;
constexpr UINT kCmdPaste = 10134;
constexpr UINT kCmdClear = 10135;
constexpr UINT kCmdPasteSpecial = 10139;
constexpr UINT kCommandSort = 10144;
constexpr UINT kCommandStatistics = 10151;
constexpr UINT kCommandTransform = 10152;

// What the commands ask of the worksheet window: its file and clipboard
// work. The window's side hands it over once, when it registers the window
// classes; a member left null does nothing.
struct DocumentCommands {
  // New: the document emptied once the user has saved it or chosen not to.
  void (*newDocument)(WksWnd *wnd);
  // Open (merge false) or Merge of data files.
  void (*readData)(WksWnd *wnd, bool merge);
  // Save or Save As (the command's id).
  void (*save)(WksWnd *wnd, UINT id);
  // The window's one mark onto the clipboard; 1 copied, 0 not.
  int (*copy)(WksWnd *wnd);
  // Paste, or Paste Special with `special`.
  void (*paste)(WksWnd *wnd, bool special);
  // Statistics results onto the clipboard (as CopyValuesToClipboard).
  int (*copyValues)(HWND window, const double *values, const BOOL *present, const char *const *labels, int count,
                    WksDoc *doc);
};
void SetDocumentCommands(const DocumentCommands &commands);
const DocumentCommands &GivenDocumentCommands();

// Runs the command for the window's record (current), an edit in progress
// committed first; false for an id the table does not hold, and for a
// command that needs the window when the window or its document is gone.
bool RunWorksheetCommand(HWND window, WksWnd *wnd, UINT id);
// Undo, the active column onto a visible one, and every window of the
// document redrawn over what the Undo changed.
void UndoCommand(WksWnd *wnd);
