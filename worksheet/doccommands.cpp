// The worksheet window's file commands: Open, Merge, Save and Save As.

#include "doccommands.h"

#include "dataload.h"
#include "seams.h"
#include "tables.h"

namespace {
// Routes the file command ids to reading or saving the window's document, once both records prove
// live, with CommitEdit called first. True means that the id was handled, even when the load or
// save itself failed.
HWND OwnerOf(const WksWnd *wnd) {
  const WksInstance *instance = wnd->doc ? wnd->doc->instance : nullptr;
  return instance && instance->mainWindow ? instance->mainWindow : wnd->window;
}
}  // namespace

bool DocFileCommand(WksWnd *wnd, UINT id) {
  if (!IsLiveWnd(wnd) || !IsLiveDoc(wnd->doc)) return false;
  switch (id) {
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
    default:
      return false;
  }
}
