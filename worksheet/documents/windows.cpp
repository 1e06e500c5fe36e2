// The host's window entries (wksCreateWindow, wksDestroyWindow,
// wksAssociate, wksGetWindows).

#include <string.h>

#include "commands/undo.h"
#include "context.h"
#include "documents/docwindow.h"
#include "entries.h"
#include "grid/gridedit.h"
#include "grid/gridwnd.h"
#include "hostmsg.h"
#include "report.h"
#include "tables.h"

namespace {
const char kModule[] = "wksinter";
}

HWND WINAPI wksCreateWindow(HWKS handle, const RECT *rect, UINT flags) {
  if (!gWks.classesRegistered) {
    WKS_CHECK_FAILED(kModule, "wksCreateWindow - classes were not registered");
    return nullptr;
  }
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksCreateWindow - error in hWks argument");
    return nullptr;
  }
  if (gWks.windows.count >= gWks.windows.capacity && !GrowTable(gWks.windows, kWndGrowth)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdTooManyWindows);
    return nullptr;
  }
  auto *wnd = static_cast<WksWnd *>(LocalAlloc(LPTR, sizeof(WksWnd)));
  if (wnd == nullptr) {
    WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfLocal);
    return nullptr;
  }
  memcpy(wnd->tag, "WksWnd", 7);
  wnd->signature = kWndSignature;
  wnd->doc = doc;
  // The window's procedure enters the record in the window table, with the
  // window's own lock on the document, once the window exists; from then on
  // the window's destruction frees it.
  WksWnd *saved = gWks.wndCreating;
  gWks.wndCreating = wnd;
  int created = CreateDocWindow(gWks.module, wnd, flags, rect);
  bool entered = gWks.wndCreating != wnd;
  gWks.wndCreating = saved;
  if (!entered) {
    ForgetWndContext(wnd);
    memset(wnd, 0, sizeof *wnd);
    LocalFree(wnd);
    return nullptr;
  }
  return created ? wnd->window : nullptr;
}

// The window record of a worksheet window, or null after the entry's report.
static WksWnd *CheckedWindow(HWND window, const char *notRegistered, const char *invalid) {
  if (!gWks.classesRegistered) {
    WKS_CHECK_FAILED(kModule, notRegistered);
    return nullptr;
  }
  WksWnd *wnd = WndFromWindow(window);
  if (wnd == nullptr) WKS_CHECK_FAILED(kModule, invalid);
  return wnd;
}

int WINAPI wksDestroyWindow(HWND window) {
  WksWnd *wnd = CheckedWindow(window, "wksDestroyWindow - classes were not registered",
                              "wksDestroyWindow - invalid window handle passed");
  if (wnd == nullptr) return 0;
  // The window's lock goes with its record when the window is destroyed:
  // the document loses that one lock and no other.
  DestroyMdiChild(wnd->doc->instance, wnd->window);
  return 1;
}

int WINAPI wksAssociate(HWND window, HWKS handle) {
  WksWnd *wnd = CheckedWindow(window, "wksAssociate - classes were not registered",
                              "wksAssociate - invalid window handle passed");
  if (wnd == nullptr) return 0;
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksAssociate - invalid hWks passed");
    return 0;
  }
  // Only once the checks have passed is an edit in progress committed.
  CommitEdit();
  if (wnd->doc == doc) return 1;
  DropUndoOf(wnd->doc);  // its log is of the document the window showed
  if (IsLiveDoc(wnd->doc)) --wnd->doc->locks;
  wnd->doc = doc;
  ++doc->locks;
  SetWksContext(wnd, doc);
  ShowDocInWindow(wnd);
  return 1;
}

int WINAPI wksGetWindows(HWKS handle, HWND *windows, int maximum) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr || (windows == nullptr && maximum > 0)) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  int stored = 0;
  ForEachRecord<WksWnd>(gWks.windows, [&](WksWnd *wnd) {
    if (wnd->doc == doc && stored < maximum) windows[stored++] = wnd->window;
  });
  return stored;
}
