// The import context: made for one import call, listed among the running
// imports while it lives, so that a value the host hands back is used only
// while its import runs.

#include <string.h>

#include "zri/zriframe.h"
#include "zrmem/zrmem.h"

namespace {

ZriImportContext *gLive = nullptr;  // the running imports, newest first

}  // namespace

ZriImportContext *LiveImportContext(const void *context) {
  if (context == nullptr) return nullptr;
  // Membership first: a value that is not one of ours is never read.
  for (ZriImportContext *c = gLive; c; c = c->nextLive)
    if (c == context) return c->magic == kZriContextMagic ? c : nullptr;
  return nullptr;
}

bool InstanceAlive(const ZriImportContext &context) { return InstanceOf(context.instanceKey) == context.instance; }

int ZriReport(const ZriImportContext &context, int line, UINT id, const char *text, WORD flags) {
  const CallerInstance *instance = InstanceAlive(context) ? context.instance : nullptr;
  return ReportToCaller(instance, kFrameKind.reportModule, line, id, text, flags);
}

int ZriReportFileError(const ZriImportContext &context, int line, UINT id, long fileLine, WORD flags) {
  const CallerInstance *instance = InstanceAlive(context) ? context.instance : nullptr;
  return ReportFileError(instance, kFrameKind.reportModule, line, id, context.source.path, fileLine, flags);
}

OptionSource ImportOptions(const ZriImportContext &context) {
  return OptionSource{InstanceAlive(context) ? context.instance : nullptr, context.options};
}

ZriImportContext *NewImportContext(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size,
                                   int *result) {
  size_t bytes = sizeof(ZriImportContext) + kZriFilter.fieldsSize;
  auto *c = bytes <= 0xFFFFFFFFu ? static_cast<ZriImportContext *>(MemAlloc(static_cast<DWORD>(bytes))) : nullptr;
  if (c == nullptr) {
    ReportToCaller(instance, kFrameKind.reportModule, __LINE__, ZRIE_GLOBALMEMORY, nullptr, ZRMSG_FAILURE);
    *result = ZRIE_GLOBALMEMORY;
    return nullptr;
  }
  memset(c, 0, bytes);
  const char *path = request->path ? request->path : "";
  // The path is never cut into the name of another file.
  if (strlen(path) > ZRI_MAX_PATH ||
      !InitSource(c->source, instance, kFrameKind.inconsistencyId, path, block, block ? size : 0)) {
    MemFree(c);
    ReportFileError(instance, kFrameKind.reportModule, __LINE__, ZRIE_OPEN, path, 0, ZRMSG_FAILURE);
    *result = ZRIE_OPEN;
    return nullptr;
  }
  c->magic = kZriContextMagic;
  c->instance = instance;
  c->instanceKey = instance->handle;
  c->flags = request->flags;
  c->table = request->table;
  c->userValue = request->userValue;
  c->options = request->options;
  c->owner = instance->owner;
  c->filterFields = kZriFilter.fieldsSize ? static_cast<void *>(c + 1) : nullptr;
  c->nextLive = gLive;
  gLive = c;
  *result = ZRIR_DONE;
  return c;
}

void FreeImportContext(ZriImportContext *context) {
  if (context == nullptr) return;
  for (ZriImportContext **p = &gLive; *p; p = &(*p)->nextLive)
    if (*p == context) {
      *p = context->nextLive;
      break;
    }
  context->magic = 0;
  context->nextLive = nullptr;
  MemFree(context);
}

int RunImportMain(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size) {
  int result;
  ZriImportContext *c = NewImportContext(instance, request, block, size, &result);
  if (c == nullptr) return result;
  result = RunImportDriver(*c);
  FreeImportContext(c);
  return result;
}
