// Reading data files into documents.

#include "loading/dataload.h"

#include <stdio.h>
#include <string.h>

#include "cells/cells.h"
#include "commands/undo.h"
#include "context.h"
#include "documents/documents.h"
#include "entries.h"
#include "grid/redraw.h"
#include "hostmsg.h"
#include "loading/importbridge.h"
#include "loading/opendata.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"

namespace {

// Fills documents from data files picked in a dialog or named by the host. The entries first
// settle which document receives the data, asking where needed if one is already open under the
// name. Control then runs through ReadFileList or LoadOneFile to ReadNamedFile, which expands the
// name and hands it to the import filter. A filter may pump messages and a document may vanish
// meanwhile, so callers check that it is still live before touching it again.
const char kModule[] = "wksfilei";

enum class Replace { kYes, kNo, kCancel };

// Question 29002 about a document already open under the name.
Replace AskReplace(HWND owner, const WksDoc *doc, const char *name) {
  char format[256];
  if (LoadString(gWks.module, kIdReplaceDoc, format, sizeof format) == 0)
    snprintf(format, sizeof format, "%s", "Replace worksheet document '%s' with file contents?");
  // The name takes the place of the two characters of %s, so the sum has two bytes to spare:
  // "Replace '%s'?" with "a.txt" needs 17 bytes including the null and gets 19.
  std::string text(strlen(format) + strlen(name) + 1, '\0');
  snprintf(text.data(), text.size(), format, name);
  const char *caption = doc->instance ? doc->instance->appName : "";
  switch (MessageBox(owner, text.c_str(), caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return Replace::kYes;
    case IDNO:
      return Replace::kNo;
    // Covers Cancel and also a message box that could not be shown, which answers 0.
    default:
      return Replace::kCancel;
  }
}

// One file leaves the document equal to that file, so it takes the name and counts as unmodified.
// Several files match no single path, so the document becomes unnamed and modified.
void NameAfter(WksDoc *doc, const std::vector<std::string> &names) {
  if (names.size() == 1) {
    CopyText(doc->path, sizeof doc->path, names[0].c_str());
    doc->flags &= static_cast<WORD>(~kDocModified);
  } else {
    doc->path[0] = '\0';
    doc->flags |= kDocModified;
  }
}

}  // namespace

// The document is made current for the whole read, which lets StoreFilterCell take its direct path
// for numbers.
int ReadNamedFile(HWND owner, WksDoc *doc, const char *name, LONG row, LONG column, std::string *fullPath,
                  int64_t *lastRow) {
  std::string full;
  if (!ExpandPath(name, full)) return 0;
  if (fullPath) *fullPath = full;
  DocContext current(doc);
  if (lastRow) *lastRow = row;
  return ReadFileThroughFilter(owner, full.c_str(), row, column, doc, lastRow);
}

int ReadFileList(HWND owner, WksDoc *doc, const std::vector<std::string> &names, LONG originRow, LONG originColumn) {
  if (names.empty()) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  int64_t row = originRow;
  int result = 0;
  for (const std::string &name : names) {
    int64_t last = row - 1;
    // A start past the sheet is held at one row beyond the last, which fits a LONG and still makes
    // the filter's cells clip instead of landing on the last row.
    LONG at = static_cast<LONG>(row > WKS_LASTROW + int64_t{1} ? WKS_LASTROW + int64_t{1} : row);
    result = ReadNamedFile(owner, doc, name.c_str(), at, originColumn, nullptr, &last);
    // Stops at the first failure or cancel; cells from earlier files stay in the document.
    if (result < 1) return result;
    // The next file starts below the last cell placed; at the same row when none came.
    int64_t top = row < 0 ? 0 : row;
    // From row 0, a file whose last cell is in row 9 puts the next at row 10. If that one places
    // nothing, last comes back as 9, below top, and row stays 10.
    row = last >= top ? last + 1 : top;
  }
  return result;
}

int LoadOneFile(HWND owner, WksDoc *doc, const char *path) {
  std::string full;
  if (ReadNamedFile(owner, doc, path, 0, 0, &full, nullptr) != 1) return 0;
  if (!IsLiveDoc(doc)) return 0;
  CopyText(doc->path, sizeof doc->path, full.c_str());
  doc->flags &= static_cast<WORD>(~kDocModified);
  return 1;
}

// The old handle and frame are taken before wksAssociate, while the previous document is known to
// be live. The new document gets its lock before the host hears of the switch and may release the
// old one.
void AttachDocToWindow(WksWnd *wnd, WksDoc *doc) {
  WksDoc *previous = wnd->doc;
  HWKS previousHandle = IsLiveDoc(previous) ? previous->handle : nullptr;
  HWND frame = IsLiveDoc(previous) && previous->instance ? previous->instance->frame : nullptr;
  wksAssociate(wnd->window, doc->handle);
  ++doc->locks;
  SendHostMessage(frame, WKSM_DOCSWITCHED, reinterpret_cast<WPARAM>(previousHandle),
                  reinterpret_cast<LPARAM>(wnd->window));
}

int WksReadData(HWND owner, WksWnd *wnd, WksDoc *doc, bool merge) {
  if (owner == nullptr || doc == nullptr || !IsLiveDoc(doc)) {
    WKS_CHECK_FAILED(kModule, "WksReadData - null(s) passed");
    return 0;
  }
  {
    DocContext current(doc);
    int answer = wksQuerySaveFile(owner, doc->handle);
    if (answer == 0 || answer == WKS_SAVE_FAILED || answer == WKS_SAVE_BADHANDLE) return 0;
  }
  std::vector<std::string> names;
  if (!OpenDataDialog(owner, doc, &names, merge ? kLoadSeveral : (kLoadReuse | kLoadSeveral | kLoadAsk))) return 0;
  WksDoc *target = doc;
  if (!merge && names.size() == 1 && wnd && IsLiveWnd(wnd) && doc->instance) {
    WksDoc *other = FindDocByName(doc->instance->hostKey, doc, names[0].c_str());
    if (other) {
      switch (AskReplace(owner, other, names[0].c_str())) {
        case Replace::kNo:
          AttachDocToWindow(wnd, other);
          return 1;
        case Replace::kCancel:
          return 0;
        case Replace::kYes:
          AttachDocToWindow(wnd, other);
          target = other;
          break;
      }
    }
  }
  // Open leaves both at -1, which the import bridge takes as 0; Merge starts at the active cell.
  LONG row = -1, column = -1;
  if (merge) {
    if (wnd && IsLiveWnd(wnd)) {
      row = wnd->activeRow;
      column = wnd->activeColumn;
    } else {
      row = column = 0;
    }
  } else {
    ClearDoc(target);
  }
  int result = ReadFileList(owner, target, names, row, column);
  if (!IsLiveDoc(target)) return 1;
  if (!merge && result >= 1) NameAfter(target, names);
  // A cancelled read leaves partial contents, so after Open the document no longer carries a
  // file's name.
  if (result == -1) {
    if (!merge) target->path[0] = '\0';
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdReadAborted);
  }
  DocContext current(target);
  DropUndo();
  RedrawDocument(target, nullptr, false, true);
  return 1;
}

HWKS LoadDataFile(WKSKEY key, HWND owner, const char *path, UINT flags) {
  if (flags & kLoadReuse) {
    if (WksDoc *found = FindDocByName(key, nullptr, path)) {
      // Without kLoadAsk the open document is handed back as it stands, with one more lock and no
      // reading.
      if (!(flags & kLoadAsk)) {
        ++found->locks;
        return found->handle;
      }
      switch (AskReplace(owner, found, path)) {
        case Replace::kNo:
          ++found->locks;
          return found->handle;
        case Replace::kCancel:
          return nullptr;
        case Replace::kYes:
          break;
      }
      ++found->locks;
      HWKS handle = found->handle;
      ClearDoc(found);
      if (LoadOneFile(owner, found, path)) {
        if (IsLiveDoc(found)) RedrawDocument(found, nullptr, false, true);
        return handle;
      }
      wksDestroy(handle);
      return nullptr;
    }
  }
  HWKS handle = wksCreate(key);
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) return nullptr;
  if (LoadOneFile(owner, doc, path)) return handle;
  // Looked up again, because the document may already have gone during the read.
  if (DocFromHandle(handle)) wksDestroy(handle);
  return nullptr;
}

HWKS QueryLoadDataFile(WKSKEY key, HWND owner, UINT flags) {
  HWKS handle = wksCreate(key);
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) return nullptr;
  std::vector<std::string> names;
  {
    DocContext current(doc);
    if (!OpenDataDialog(owner, doc, &names, flags)) {
      wksDestroy(handle);
      return nullptr;
    }
  }
  WksDoc *target = doc;
  bool reused = false;
  if ((flags & kLoadReuse) && names.size() == 1) {
    if (WksDoc *found = FindDocByName(key, doc, names[0].c_str())) {
      // Without kLoadAsk a match counts as "No": the open document is returned unread. Whatever
      // the answer, the new document made for the dialog is dropped.
      Replace answer = (flags & kLoadAsk) ? AskReplace(owner, found, names[0].c_str()) : Replace::kNo;
      wksDestroy(handle);
      if (answer == Replace::kCancel) return nullptr;
      ++found->locks;
      if (answer == Replace::kNo) return found->handle;
      ClearDoc(found);
      target = found;
      reused = true;
    }
  }
  HWKS targetHandle = target->handle;
  int result = ReadFileList(owner, target, names, 0, 0);
  // Both pointer and handle must still match, since a new document could occupy the old one's
  // address.
  if (!IsLiveDoc(target) || DocFromHandle(targetHandle) != target) return nullptr;
  if (result >= 1) {
    NameAfter(target, names);
    if (reused) RedrawDocument(target, nullptr, false, true);
    return targetHandle;
  }
  wksDestroy(targetHandle);
  return nullptr;
}
