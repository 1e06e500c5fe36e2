// The worksheet window's file and clipboard commands.

#include "documents/doccommands.h"

#include "cells/cells.h"
#include "commands/undo.h"
#include "context.h"
#include "documents/clipboard.h"
#include "documents/savefile.h"
#include "entries.h"
#include "grid/redraw.h"
#include "loading/dataload.h"
#include "tables.h"

namespace {
// Adapts a worksheet window's file and clipboard actions to the table of functions that the
// commands call, mostly by unpacking the window record into the arguments the workers take.
// Dialogs are owned by the instance's main window when there is one, otherwise by the worksheet
// window itself.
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
  // The handle is looked up again after the query, so a document that went away meanwhile is left
  // alone. An answer that is neither positive nor WKS_SAVE_NO keeps the contents.
  if (!(answer > 0 || answer == WKS_SAVE_NO) || DocFromHandle(handle) != doc) return;
  DropUndo();
  ClearDoc(doc);
  RedrawDocument(doc, nullptr, false, true);
}
void ReadDataCommand(WksWnd *wnd, bool merge) { WksReadData(OwnerOf(wnd), wnd, wnd->doc, merge); }
void SaveCommand(WksWnd *wnd, UINT id) { SaveDataFile(OwnerOf(wnd), wnd->doc, id, nullptr); }
int CopyCommand(WksWnd *wnd) { return CopyToClipboard(wnd, wnd->doc); }
void PasteCommand(WksWnd *wnd, bool special) { PasteFromClipboard(wnd, special); }

const DocumentCommands kDocumentCommands = {NewCommand,  ReadDataCommand, SaveCommand,
                                            CopyCommand, PasteCommand,    CopyValuesToClipboard};
}  // namespace

const DocumentCommands &DocumentCommandsOfWindow() { return kDocumentCommands; }
