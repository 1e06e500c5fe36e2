// The worksheet window's commands: the table of ids and handlers, and Undo.

#include "commands/commands.h"

#include "commands/cellcommands.h"
#include "commands/colcommands.h"
#include "commands/sort.h"
#include "commands/stats.h"
#include "commands/transform.h"
#include "commands/undo.h"
#include "grid/gridedit.h"
#include "grid/gridlayout.h"
#include "grid/gridwnd.h"
#include "grid/redraw.h"
#include "tables.h"

namespace {

// Every member is null until SetDocumentCommands copies a set in, so each handler that uses one
// tests it before the call.
DocumentCommands gDocuments{};

// One row per command id. The id is passed on to run, so one handler can serve two commands, as
// RunReadData does for Open and Merge.
struct CommandEntry {
  UINT id;
  bool needsWindow;  // runs only on a live window and document
  void (*run)(HWND window, WksWnd *wnd, UINT id);
};

void RunNewDocument(HWND, WksWnd *wnd, UINT) {
  // RunWorksheetCommand tests the window and document before it commits the edit, so they are
  // tested again here, after that commit.
  if (gDocuments.newDocument && IsLiveWnd(wnd) && IsLiveDoc(wnd->doc)) gDocuments.newDocument(wnd);
}
void RunReadData(HWND, WksWnd *wnd, UINT id) {
  if (gDocuments.readData) gDocuments.readData(wnd, id == kCmdMerge);
}
void RunSave(HWND, WksWnd *wnd, UINT id) {
  if (gDocuments.save) gDocuments.save(wnd, id);
}
void RunCut(HWND, WksWnd *wnd, UINT) {
  // The cells are cleared only after the copy answers nonzero. When the copy fails, or no copy
  // member was given, the marked cells keep their contents.
  if (gDocuments.copy && gDocuments.copy(wnd)) ClearMarkedBlocks(wnd, true, kUndoCut);
}
void RunCopy(HWND, WksWnd *wnd, UINT) {
  if (gDocuments.copy) gDocuments.copy(wnd);
}
void RunClear(HWND, WksWnd *wnd, UINT) { ClearMarkedBlocks(wnd, true, kUndoClear); }
void RunPaste(HWND, WksWnd *wnd, UINT id) {
  if (gDocuments.paste) gDocuments.paste(wnd, id == kCmdPasteSpecial);
}
void RunUndo(HWND, WksWnd *wnd, UINT) { UndoCommand(wnd); }
void RunDeleteOrInsert(HWND, WksWnd *wnd, UINT id) {
  if (id == kCmdDelete)
    DeleteCellsCommand(wnd);
  else
    InsertCellsCommand(wnd);
  // The command before this may have ended with the window or document gone, so both are looked up
  // again before the scroll bars are touched.
  if (IsLiveWnd(wnd) && IsLiveDoc(wnd->doc)) SetScrollBars(nullptr, wnd, false);
}
void RunSort(HWND window, WksWnd *, UINT) { SortCommand(window); }
void RunStatistics(HWND window, WksWnd *, UINT) { StatisticsCommand(window); }
void RunTransform(HWND window, WksWnd *, UINT) { TransformCommand(window); }
void RunColumnWidth(HWND, WksWnd *wnd, UINT) { ColumnWidthCommand(wnd); }
void RunNumericFormat(HWND, WksWnd *wnd, UINT) { NumericFormatCommand(wnd); }
void RunTextAlignment(HWND, WksWnd *wnd, UINT) { TextAlignmentCommand(wnd); }

// Rows marked false are run even without a live window or document. Their handlers either pass on
// the window handle alone or, for Undo, end in UndoCommand, which returns on a null record or
// document.
const CommandEntry kCommands[] = {
    {kCmdNew, true, RunNewDocument},
    {kCmdOpen, true, RunReadData},
    {kCmdMerge, true, RunReadData},
    {kCmdSave, true, RunSave},
    {kCmdSaveAs, true, RunSave},
    {kCommandUndo, false, RunUndo},
    {kCmdCut, true, RunCut},
    {kCmdCopy, true, RunCopy},
    {kCmdPaste, true, RunPaste},
    {kCmdClear, true, RunClear},
    {kCmdDelete, true, RunDeleteOrInsert},
    {kCmdInsert, true, RunDeleteOrInsert},
    {kCmdPasteSpecial, true, RunPaste},
    {kCommandSort, false, RunSort},
    {kCommandStatistics, false, RunStatistics},
    {kCommandTransform, false, RunTransform},
    {kCmdColumnWidth, true, RunColumnWidth},
    {kCmdNumericFormat, true, RunNumericFormat},
    {kCmdTextAlignment, true, RunTextAlignment},
};

}  // namespace

void SetDocumentCommands(const DocumentCommands &commands) { gDocuments = commands; }

const DocumentCommands &GivenDocumentCommands() { return gDocuments; }

void UndoCommand(WksWnd *wnd) {
  WksDoc *doc = wnd ? wnd->doc : nullptr;
  if (doc == nullptr) return;
  // The two handles are taken before Undo runs. Afterwards the records may be gone, and looking
  // the handles up shows this without reading through wnd or doc.
  HWKS handle = doc->handle;
  HWND window = wnd->window;
  Undo();
  // The replay tells the host's frame of the cells it changed, and the host
  // may close the window or its document there.
  if (DocFromHandle(handle) != doc || WndFromWindow(window) != wnd) return;
  wnd->activeColumn = NextVisibleColumn(doc->columns, wnd->activeColumn, 0, wnd->activeColumn);
  RedrawDocument(doc, UndoRect(), false, true);
}

// True means that the id was found and its handler called, not that the command succeeded, since
// handlers return nothing.
bool RunWorksheetCommand(HWND window, WksWnd *wnd, UINT id) {
  for (const CommandEntry &command : kCommands) {
    if (command.id != id) continue;
    // Taken once, before the edit is committed. The same answer decides whether the command may
    // run and whether there is an edit to store.
    const bool live = IsLiveWnd(wnd) && IsLiveDoc(wnd->doc);
    if (command.needsWindow && !live) return false;
    // Whatever the command, it works on the cell as typed so far: an edit
    // in progress is stored first, as leaving the cell would store it.
    if (live) CommitEdit();
    command.run(window, wnd, id);
    return true;
  }
  return false;
}
