// Font contexts of the TrueType engine.

#include <new>

#include "engine.h"

EngineContext *OpenTrueTypeContext(CallerInstance *instance, const FontRequest *request) {
  void *memory = FrameAlloc(sizeof(TrueTypeContext));
  if (memory == nullptr) return nullptr;
  auto *c = new (memory) TrueTypeContext();  // value-initialized: zeroed
  InitEngineContext(&c->head, instance, request);
  c->lastBitmapCode = c->lastOutlineCode = -1;
  if (request->typeface >= Faces().count) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgInconsistency, nullptr, ZRMSG_FAILURE);
    c->~TrueTypeContext();
    FrameFree(c);
    return nullptr;
  }
  c->bitmapInfo.size = sizeof(GlyphBitmapInfo);
  c->bitmapInfo.planes = 1;
  c->bitmapInfo.bitCount = 1;
  c->palette[1] = GlyphPaletteEntry{255, 255, 255, 0};
  return &c->head;
}

void ForgetBitmap(TrueTypeContext *c) {
  FrameFree(c->lastBitmap);
  c->lastBitmap = nullptr;
  c->lastBitmapCode = -1;
  c->lastBitmapSize = 0;
}

void ForgetOutline(TrueTypeContext *c) {
  c->lastOutlineCode = -1;
  c->lastOutlineSize = c->lastContours = 0;
}

void FreeOutline(TrueTypeContext *c) {
  ForgetOutline(c);
  FrameFree(c->outlineBase);
  c->outlineBase = c->lastOutline = nullptr;
  c->outlineRoom = 0;
}

void CloseTrueTypeContext(EngineContext *context) {
  auto *c = reinterpret_cast<TrueTypeContext *>(context);
  ForgetBitmap(c);
  FreeOutline(c);
  c->~TrueTypeContext();  // releases the kept fonts and their DCs
  FrameFree(c);
}
