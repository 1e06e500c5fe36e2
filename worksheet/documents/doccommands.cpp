// The worksheet window's file and clipboard commands.

#include "doccommands.h"

#include "cellcommands.h"
#include "cells.h"
#include "clipboard.h"
#include "colcommands.h"
#include "context.h"
#include "dataload.h"
#include "entries.h"
#include "gridwnd.h"
#include "redraw.h"
#include "seams.h"
#include "tables.h"
#include "undo.h"

namespace {
HWND OwnerOf(const WksWnd *wnd) {
  const WksInstance *instance = wnd->doc ? wnd->doc->instance : nullptr;
  return instance && instance->mainWindow ? instance->mainWindow : wnd->window;
}
// Empties the document once the user has saved it or chosen not to.
void NewCommand(WksWnd *wnd) {
  WksDoc *doc = wnd->doc;
  HWKS handle = doc->handle;
  DocContext current(doc);
  int answer = wksQuerySaveFile(OwnerOf(wnd), handle);
  if (!(answer > 0 || answer == WKS_SAVE_NO) || DocFromHandle(handle) != doc) return;
  DropUndo();
  ClearDoc(doc);
  RedrawDocument(doc, nullptr, false, true);
}
}  // namespace

bool DocFileCommand(WksWnd *wnd, UINT id) {
  if (!IsLiveWnd(wnd) || !IsLiveDoc(wnd->doc)) return false;
  switch (id) {
    case kCmdNew:
      CommitEdit();
      if (IsLiveWnd(wnd) && IsLiveDoc(wnd->doc)) NewCommand(wnd);
      return true;
    case kCmdOpen:
    case kCmdMerge:
      CommitEdit();
      WksReadData(OwnerOf(wnd), wnd, wnd->doc, id == kCmdMerge);
      return true;
    case kCmdSave:
    case kCmdSaveAs:
      CommitEdit();
      SaveDataFile(OwnerOf(wnd), wnd->doc, id, nullptr);
      return true;
    case kCmdCut:
      CommitEdit();
      if (CopyToClipboard(wnd, wnd->doc)) ClearMarkedBlocks(wnd, true, kUndoCut);
      return true;
    case kCmdCopy:
      CommitEdit();
      CopyToClipboard(wnd, wnd->doc);
      return true;
    case kCmdClear:
      CommitEdit();
      ClearMarkedBlocks(wnd, true, kUndoClear);
      return true;
    case kCmdPaste:
    case kCmdPasteSpecial:
      CommitEdit();
      PasteFromClipboard(wnd, id == kCmdPasteSpecial);
      return true;
    case kCmdDelete:
    case kCmdInsert:
      CommitEdit();
      if (id == kCmdDelete)
        DeleteCellsCommand(wnd);
      else
        InsertCellsCommand(wnd);
      if (IsLiveWnd(wnd) && IsLiveDoc(wnd->doc)) SetScrollBars(nullptr, wnd, false);
      return true;
    case kCmdColumnWidth:
      CommitEdit();
      ColumnWidthCommand(wnd);
      return true;
    case kCmdNumericFormat:
      CommitEdit();
      NumericFormatCommand(wnd);
      return true;
    case kCmdTextAlignment:
      CommitEdit();
      TextAlignmentCommand(wnd);
      return true;
    default:
      return false;
  }
}
