// The context stacks.

#include "context.h"

#include "report.h"
#include "tables.h"

namespace {
// Switches the current window and document in gWks and saves the former ones on two independent
// stacks. Pushing a window also makes its document current, but that change is not saved on the
// document stack: the pop takes the document from the window it restores. Pops must match pushes
// that returned 1, since a refused push saves nothing.
const char kModule[] = "wksinter";
}

int PushWksWnd(WksWnd *wnd) {
  if (wnd == nullptr) return 0;
  // The record being created is current during WM_CREATE, before it is entered.
  if ((wnd != gWks.wndCreating && !IsLiveWnd(wnd)) || wnd->signature != kWndSignature) {
    WKS_DIAG(kModule, "Bad pWksWnd pushed!\r\n");
    return 0;
  }
  if (gWks.wndDepth >= kContextDepth) {
    WKS_DIAG(kModule, "pWksWnd stack overflow\r\n!");
    return 0;
  }
  gWks.wndStack[gWks.wndDepth++] = gWks.currentWnd;
  gWks.currentWnd = wnd;
  gWks.currentDoc = wnd->doc;
  return 1;
}

void PopWksWnd() {
  if (gWks.wndDepth == 0) {
    WKS_DIAG(kModule, "pWksWnd stack underflow\r\n!");
    return;
  }
  WksWnd *wnd = gWks.wndStack[--gWks.wndDepth];
  gWks.currentWnd = wnd;
  // With a null entry, the document stays as the popped operation left it.
  if (wnd) gWks.currentDoc = wnd->doc;
}

int PushWksDoc(WksDoc *doc) {
  if (gWks.docDepth >= kContextDepth) {
    WKS_DIAG(kModule, "pWksDoc stack overflow\r\n!");
    return 0;
  }
  gWks.docStack[gWks.docDepth++] = gWks.currentDoc;
  gWks.currentDoc = doc;
  return 1;
}

void PopWksDoc() {
  if (gWks.docDepth == 0) {
    WKS_DIAG(kModule, "pWksDoc stack underflow\r\n!");
    return;
  }
  gWks.currentDoc = gWks.docStack[--gWks.docDepth];
}

void SetWksContext(WksWnd *wnd, WksDoc *doc) {
  if (wnd) {
    gWks.currentWnd = wnd;
    gWks.currentDoc = wnd->doc;
  }
  if (doc) gWks.currentDoc = doc;
}

void RestoreContext(WksWnd *wnd, WksDoc *doc) {
  gWks.currentWnd = IsLiveWnd(wnd) ? wnd : nullptr;
  gWks.currentDoc = IsLiveDoc(doc) ? doc : nullptr;
}

void ForgetDocContext(const WksDoc *doc) {
  if (doc == nullptr) return;
  // Entries are blanked in place; removing them would leave fewer entries than pending pops.
  for (int i = 0; i < gWks.docDepth; ++i)
    if (gWks.docStack[i] == doc) gWks.docStack[i] = nullptr;
  if (gWks.currentDoc == doc) gWks.currentDoc = nullptr;
}

void ForgetWndContext(const WksWnd *wnd) {
  if (wnd == nullptr) return;
  // Blanked, not removed, for the same balance of pushes and pops.
  for (int i = 0; i < gWks.wndDepth; ++i)
    if (gWks.wndStack[i] == wnd) gWks.wndStack[i] = nullptr;
  if (gWks.currentWnd == wnd) {
    gWks.currentWnd = nullptr;
    gWks.currentDoc = nullptr;
  }
}
