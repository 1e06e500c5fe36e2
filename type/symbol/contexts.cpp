// Font contexts of the symbol engine, and their stroke outlines.

#include <string.h>

#include "engine.h"

namespace {

void ForgetOutline(SymbolContext *c) {
  FrameFree(c->lastOutline);
  c->lastOutline = nullptr;
  c->lastCode = -1;
  c->lastSize = c->lastStrokes = 0;
}

// The strokes of `code` into the context's last outline.
int GenerateSymbolOutline(SymbolContext *c, WORD code) {
  SymbolFace *face = FaceAt(c->head.face);
  CallerInstance *instance = c->head.instance;
  if (face->symbols == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgInconsistency, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  const SymbolEntry &e = face->symbols->entries[code];
  // Room for the worst layout: every point a stroke of its own.
  DWORD room = static_cast<DWORD>(e.count) * 12;
  auto *data = static_cast<BYTE *>(FrameAlloc(room ? room : 1));
  if (data == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  c->lastSize = static_cast<WORD>(MakeSymbolStrokes(e.points, e.count, data, &c->lastStrokes));
  c->lastOutline = data;
  return 1;
}

}  // namespace

EngineContext *OpenSymbolContext(CallerInstance *instance, const FontRequest *request) {
  auto *c = static_cast<SymbolContext *>(FrameAlloc(sizeof(SymbolContext)));
  if (c == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  memset(c, 0, sizeof *c);
  InitEngineContext(&c->head, instance, request);
  c->lastCode = -1;
  if (request->typeface >= Faces().count) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgInconsistency, nullptr, ZRMSG_FAILURE);
    FrameFree(c);
    return nullptr;
  }
  if (!AcquireSymbols(instance, FaceAt(request->typeface))) {
    FrameFree(c);
    return nullptr;
  }
  return &c->head;
}

void CloseSymbolContext(EngineContext *context) {
  auto *c = reinterpret_cast<SymbolContext *>(context);
  ReleaseSymbols(FaceAt(context->face));
  ForgetOutline(c);
  FrameFree(c);
}

// The symbol engine makes outlines only.
DWORD SymbolGlyphBitmap(EngineContext *, WORD, void *) { return 0; }

DWORD SymbolGlyphOutline(EngineContext *context, WORD code, void *buffer) {
  auto *c = reinterpret_cast<SymbolContext *>(context);
  if (code > 255) {
    ReportToCaller(context->instance, kInterfaceModule, __LINE__, kMsgBadParameter, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  if (!EnsureFaceList(context->instance)) return 0;
  if (c->lastCode != code) {
    ForgetOutline(c);
    if (!GenerateSymbolOutline(c, code)) return 0;
    c->lastCode = code;
  }
  if (buffer) {
    auto *out = static_cast<BYTE *>(buffer);
    memcpy(out, &c->lastStrokes, sizeof c->lastStrokes);
    if (c->lastSize) memcpy(out + ZR_OUTLINE_HEAD, c->lastOutline, c->lastSize);
  }
  return ZrGlyphResult(c->lastSize + ZR_OUTLINE_HEAD);
}
