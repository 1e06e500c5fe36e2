// The engine's font contexts: a ring through a sentinel, newest first.

#include <string.h>

#include "enginefw.h"

namespace {

EngineContext gRing;

bool IsLinked(const void *handle) {
  if (handle == nullptr || gRing.next == nullptr) return false;
  // Membership first: a pointer that is not one of ours is never read.
  for (const EngineContext *c = gRing.next; c != &gRing; c = c->next)
    if (c == handle) return c->magic == kFontContextMagic;
  return false;
}

}  // namespace

void EmptyContextRing() { gRing.next = gRing.prev = &gRing; }

void LinkContext(EngineContext *context) {
  context->next = gRing.next;
  context->prev = &gRing;
  gRing.next->prev = context;
  gRing.next = context;
}

// Unlinks the context, lets the engine release it and frees it.
void CloseContext(EngineContext *context) {
  context->prev->next = context->next;
  context->next->prev = context->prev;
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
  context->next = context->prev = nullptr;
}

int CheckFontContext(const void *handle) {
  if (IsLinked(handle)) return CheckInstance(static_cast<const EngineContext *>(handle)->instance);
  char text[80];
  if (LoadString(Frame().module, kMsgBadFontContext, text, sizeof text) == 0)
    CopyBounded(text, sizeof text, "Invalid Font Context handle");
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, text, kFontEngine.errorTitle, MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
  return 0;
}

// The contexts an instance left open are closed, one note each.
int EngineCloseInstance(CallerInstance *instance) {
  EngineContext *c = gRing.next;
  while (c != nullptr && c != &gRing) {
    EngineContext *next = c->next;
    if (c->instance == instance) {
      CloseContext(c);
      ReportToCaller(instance, kFontEngine.interfaceModule, __LINE__, kMsgContextNotClosed, nullptr, ZRMSG_INFO);
    }
    c = next;
  }
  return 1;
}
