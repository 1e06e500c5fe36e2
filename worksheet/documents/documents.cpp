// Documents: creation, locks and destruction (wksCreate, wksDestroy,
// wksLock, wksUnlock), window records leaving the table, and titles.

#include "documents/documents.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "cells/cells.h"
#include "context.h"
#include "entries.h"
#include "hostmsg.h"
#include "report.h"
#include "tables.h"

namespace {
// Keeps the document records and the window records that show them, with a lock count deciding how
// long a document lives. wksCreate enters a document with one lock, each window entered in the
// table adds its own, and wksDestroy gives one back and destroys the document when none is left.
// Destruction takes the windows first, then the cells and columns, and removes the record from the
// table before its memory is freed, so that a lookup cannot reach a freed document.
const char kModule[] = "wksdoc";

std::string SheetTitle(const WksDoc *doc) {
  char title[24];
  snprintf(title, sizeof title, "Sheet%u", static_cast<unsigned>(doc->sheet));
  return title;
}
}  // namespace

HWKS WINAPI wksCreate(WKSKEY key) {
  if (key == 0) {
    WKS_INTERNAL_TEXT(kModule, "Null instance");
    return nullptr;
  }
  if (gWks.docs.count >= gWks.docs.capacity && !GrowTable(gWks.docs, kDocGrowth)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdTooManyDocs);
    return nullptr;
  }
  WksInstance *instance = FindInstance(key);
  if (instance == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksCreate - Call WksInitialize first");
    return nullptr;
  }
  // Room was ensured above, so finding no free slot means the table's count and its slots
  // disagree, hence the internal error.
  int slot = FirstFreeSlot(gWks.docs);
  if (slot < 0) {
    WKS_INTERNAL(kModule);
    return nullptr;
  }
  auto *doc = static_cast<WksDoc *>(LocalAlloc(LPTR, sizeof(WksDoc)));
  if (doc == nullptr) {
    WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfLocal);
    return nullptr;
  }
  auto *columns = static_cast<WksColumn *>(LocalAlloc(LPTR, WKS_COLUMNS * sizeof(WksColumn)));
  if (columns == nullptr) {
    // Nothing has been counted or entered in the table yet, so freeing the record is all the
    // cleanup a failure needs here.
    LocalFree(doc);
    WKS_REPORT(kModule, ZRMSG_INTERNALERROR, kIdOutOfLocal);
    return nullptr;
  }
  ++gWks.docsLive;
  DWORD serial = ++gWks.lastSerial;
  doc->instance = instance;
  doc->columns = columns;
  InitDoc(serial, doc);
  doc->handle = MakeDocHandle(serial);
  doc->locks = 1;
  EnterInTable(gWks.docs, slot, doc, doc->handle);
  return doc->handle;
}

int WINAPI wksDestroy(HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksDestroy - error in hWks argument");
    return -1;
  }
  // With one window open a new document has 2 locks: the first call answers 1 and leaves it alive,
  // the second reaches 0 and destroys it.
  if (--doc->locks > 0) return doc->locks;
  return DestroyDocument(doc);
}

int WINAPI wksLock(HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksLock - error in hWks argument");
    return -1;
  }
  return ++doc->locks;
}

// Only lowers the count; even at 0 the document stays until wksDestroy is called.
int WINAPI wksUnlock(HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksUnlock - error in hWks argument");
    return -1;
  }
  return --doc->locks;
}

int DestroyDocument(WksDoc *doc) {
  LONG locks = doc->locks;  // the answer: the windows' locks go with them
  // The MDI client destroys the document's windows, each window record
  // leaving the table with its lock; a record still left (its window could
  // not be destroyed) goes now, so that none keeps the freed document.
  ForEachRecord<WksWnd>(gWks.windows, [&](WksWnd *wnd) {
    // A window already inside its WM_DESTROY carries kWndDestroying and is passed over, so it is
    // not destroyed a second time.
    if (wnd->doc == doc && !(wnd->flags & kWndDestroying)) DestroyMdiChild(doc->instance, wnd->window);
  });
  ForEachRecord<WksWnd>(gWks.windows, [&](WksWnd *wnd) {
    if (wnd->doc == doc) ZapWksWnd(wnd);
  });
  ClearDoc(doc);
  LocalFree(doc->columns);
  doc->columns = nullptr;
  ForgetDocContext(doc);
  RemoveFromTable(gWks.docs, doc);
  ++gWks.docsGone;
  memset(doc, 0, sizeof *doc);  // the signature goes with the rest
  if (LocalFree(doc) != nullptr) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdDestroyFailed);
    return -1;
  }
  --gWks.docsLive;
  // The live counter and the table must agree after each removal; a difference is reported, but
  // the call still answers with the lock count.
  if (gWks.docsLive != gWks.docs.count) WKS_INTERNAL(kModule);
  return locks;
}

// Gives back the lock EnterRecord took, provided the document still lives, then leaves the context
// and the table before the memory goes. The document is not destroyed here, even when this was its
// last lock.
int ZapWksWnd(WksWnd *wnd) {
  if (!IsLiveWnd(wnd)) {
    WKS_CHECK_FAILED(kModule, "ZapWksWnd - cannot find WksWnd in list");
    return 0;
  }
  if (IsLiveDoc(wnd->doc)) --wnd->doc->locks;
  ForgetWndContext(wnd);
  RemoveFromTable(gWks.windows, wnd);
  memset(wnd, 0, sizeof *wnd);
  LocalFree(wnd);
  return 1;
}

// A path "data/run/a.wks" gives "a.wks", and a path without a slash is returned whole.
std::string DocTitle(const WksDoc *doc) {
  if (doc->path[0] == '\0') return SheetTitle(doc);
  const char *slash = strrchr(doc->path, '/');
  return slash ? slash + 1 : doc->path;
}

std::string DocPathOrTitle(const WksDoc *doc) { return doc->path[0] ? std::string(doc->path) : SheetTitle(doc); }

WksDoc *FindDocByName(WKSKEY key, const WksDoc *skip, const char *name) {
  if (name == nullptr) return nullptr;
  // Runs over the capacity, not the count, because removed documents leave empty slots between
  // live ones. An untitled document can be found by its title, such as "Sheet3".
  for (WORD i = 0; i < gWks.docs.capacity; ++i) {
    auto *doc = static_cast<WksDoc *>(gWks.docs.slots[i]);
    if (doc == nullptr || doc == skip || doc->instance == nullptr || doc->instance->hostKey != key) continue;
    if (strcasecmp(doc->path, name) == 0 || strcasecmp(DocTitle(doc).c_str(), name) == 0) return doc;
  }
  return nullptr;
}
