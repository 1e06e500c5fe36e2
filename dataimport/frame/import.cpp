// The import entries: the checks before an import, the import context and
// the table of running imports.

#include <string.h>
#include <new>

#include "typemem/typemem.h"
#include "wsiframe.h"
#include "zrmem/zrmem.h"

namespace {

// Imports in progress, newest first (an import may run inside another's
// sink or pumped message).
WsiImportContext *gLive = nullptr;

void Link(WsiImportContext *context) {
  context->nextLive = gLive;
  gLive = context;
}

void Unlink(WsiImportContext *context) {
  for (WsiImportContext **p = &gLive; *p; p = &(*p)->nextLive) {
    if (*p == context) {
      *p = context->nextLive;
      return;
    }
  }
}

// The context's own size, rounded so that the filter's fields behind it
// are aligned.
constexpr size_t kHeadSize = (sizeof(WsiImportContext) + alignof(max_align_t) - 1) & ~(alignof(max_align_t) - 1);

// Allocates the context and the field buffer, runs the driver, frees both.
int ImportMain(CallerInstance *instance, const WSI_REQUEST *request, const BYTE *text, DWORD size) {
  void *block = MemAlloc(static_cast<DWORD>(kHeadSize + kWsiFilter.fieldsSize));
  if (block == nullptr) {
    ReportToCaller(instance, kFrameKind.reportModule, __LINE__, WSIE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
    return WSIE_GLOBALMEMORY;
  }
  memset(block, 0, kHeadSize + kWsiFilter.fieldsSize);
  auto *context = new (block) WsiImportContext{};
  context->fieldBlock = LocalBlockAlloc(kFieldMax + 1);
  context->field = static_cast<char *>(LocalBlockLock(context->fieldBlock));
  if (context->field == nullptr) {
    LocalBlockFree(context->fieldBlock);
    context->~WsiImportContext();
    MemFree(block);
    ReportToCaller(instance, kFrameKind.reportModule, __LINE__, WSIE_LOCALMEMORY, nullptr, ZRMSG_FAILURE);
    return WSIE_LOCALMEMORY;
  }
  context->instance = instance;
  context->instanceKey = instance->handle;
  context->flags = request->flags;
  context->owner = request->owner;
  context->table = request->table;
  context->userValue = request->userValue;
  context->filterFields = kWsiFilter.fieldsSize ? static_cast<BYTE *>(block) + kHeadSize : nullptr;
  if (!InitSource(context->source, instance, kWsiInconsistencyId, request->path, text, size)) {
    // A name too long for the context: a memory text keeps a cut name for
    // its messages; a file of that name cannot be opened through it.
    char name[sizeof context->source.path];
    CopyBounded(name, sizeof name, text ? request->path : "");
    InitSource(context->source, instance, kWsiInconsistencyId, name, text, size);
  }

  Link(context);
  int result = RunWsiDriver(*context);
  Unlink(context);

  LocalBlockUnlock(context->fieldBlock);
  LocalBlockFree(context->fieldBlock);
  context->~WsiImportContext();
  MemFree(block);
  return result;
}

// The request checks both entries make.
int CheckRequest(void *instance, const WSI_REQUEST *request) {
  if (!CheckInstance(instance)) return WSIR_BADINSTANCE;
  if (request == nullptr) {
    ReportToCaller(InstanceOf(instance), kFrameKind.reportModule, __LINE__, WSIE_BADPARAMETER, nullptr, ZRMSG_FAILURE);
    return WSIE_BADPARAMETER;
  }
  return WSIR_DONE;
}

}  // namespace

WsiImportContext *LiveContext(const void *context) {
  for (WsiImportContext *p = gLive; p; p = p->nextLive)
    if (p == context) return p;
  return nullptr;
}

int WINAPI WSIImportFile(void *instance, const WSI_REQUEST *request) {
  int check = CheckRequest(instance, request);
  if (check != WSIR_DONE) return check;
  // The file must open before any flag is looked at; that it does not is
  // the caller's to tell.
  Source probe;
  auto *caller = InstanceOf(instance);
  if (!InitSource(probe, caller, kWsiInconsistencyId, request->path) || !OpenSource(probe, OF_READ)) return WSIR_NOFILE;
  CloseSource(probe);
  return ImportMain(caller, request, nullptr, 0);
}

int WINAPI WSIImportMemory(void *instance, const WSI_REQUEST *request, const void *text, DWORD size) {
  int check = CheckRequest(instance, request);
  if (check != WSIR_DONE) return check;
  // Without a text the file named in the request is read.
  return ImportMain(InstanceOf(instance), request, static_cast<const BYTE *>(text), size);
}

void WINAPI WSISetStatusText(void *handle, const char *text) {
  if (WsiImportContext *context = LiveContext(handle)) SetStatusDialogLine(context->statusDialog, text);
}

int WINAPI WsiDefaultCellSink(const WSI_CELLREC *, ULONG_PTR) { return 1; }

int WINAPI WsiDefaultDialogHook(HWND, void *) { return 1; }

const WSI_TABLE kWsiTable = {
    WSICreateInstance, WSIDestroyInstance,   WSI_INFO, WSIImportFile, WSIImportMemory, WsiDefaultCellSink,
    WSISetStatusText,  WsiDefaultDialogHook, {},
};
