// The engine's font contexts: each instance's own in a chain, newest
// first, so that closing an instance passes over its contexts only.

#include <string.h>

#include "enginefw.h"

namespace {

KeyTable gKeys{0xFC7E};  // the open contexts by their keys

// The newest open context of the instance, or null.
EngineContext *Newest(const CallerInstance *instance) { return static_cast<EngineContext *>(instance->kindRecords); }
void SetNewest(CallerInstance *instance, EngineContext *context) { instance->kindRecords = context; }

}  // namespace

void EmptyContextTable() { gKeys.Clear(); }

EngineContext *ContextOf(const void *handle) {
  if (handle == nullptr) return nullptr;
  // Looked up, never read through: a closed context's key names nothing.
  auto *c = static_cast<EngineContext *>(gKeys.Find(handle));
  return c && c->magic == kFontContextMagic ? c : nullptr;
}

bool LinkContext(EngineContext *context) {
  context->handle = gKeys.Enter(context);
  if (context->handle == nullptr) return false;
  EngineContext *newest = Newest(context->instance);
  context->next = newest;
  context->prev = nullptr;
  if (newest) newest->prev = context;
  SetNewest(context->instance, context);
  return true;
}

// Unlinks the context, lets the engine release it and frees it.
void CloseContext(EngineContext *context) {
  gKeys.Remove(context->handle);
  context->handle = nullptr;
  if (context->next) context->next->prev = context->prev;
  if (context->prev)
    context->prev->next = context->next;
  else
    SetNewest(context->instance, context->next);
  context->next = context->prev = nullptr;
  context->magic = 0;
  kFontEngine.closeContext(context);
}

void InitEngineContext(EngineContext *context, CallerInstance *instance, const FontRequest *request) {
  context->magic = kFontContextMagic;
  context->instance = instance;
  context->xResolution = request->xResolution;
  context->yResolution = request->yResolution;
  context->width = request->width;
  context->height = request->height;
  context->escapement = request->escapement;
  context->face = request->typeface;
  context->handle = nullptr;
  context->next = context->prev = nullptr;
}

int CheckFontContext(const void *handle) {
  // A context is closed with its instance: the instance of a live one is open.
  if (const EngineContext *c = ContextOf(handle)) return CheckInstance(c->instance->handle);
  char text[80];
  if (LoadString(Frame().module, kMsgBadFontContext, text, sizeof text) == 0)
    CopyBounded(text, sizeof text, "Invalid Font Context handle");
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, text, kFontEngine.errorTitle, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
  return 0;
}

// The contexts an instance left open are closed, one note each.
// Newest first; the newest is read again after each note, since the
// caller's callback may have closed another of them.
int EngineCloseInstance(CallerInstance *instance) {
  while (EngineContext *c = Newest(instance)) {
    CloseContext(c);
    ReportToCaller(instance, kFontEngine.interfaceModule, __LINE__, kMsgContextNotClosed, nullptr, ZRMSG_INFO);
  }
  return 1;
}
