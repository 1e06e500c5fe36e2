// Font contexts of the typeface manager, and glyphs through the caches of
// the context's instance.

#include <string.h>

#include <bit>
#include <cstdint>

#include "manager.h"
#include "typemem/typemem.h"

namespace {

TypeMgrContext gRing;
KeyTable gKeys{0xFC7D};  // the open contexts by their keys

// The bytes of the keys are the keys: no padding.
#pragma pack(push, 2)
struct GlyphOutlineKey {
  WORD code;
  WORD typeface;
};
struct GlyphBitmapKey {
  WORD code;
  WORD typeface;
  LONG width;
  LONG height;
  LONG escapement;
};
#pragma pack(pop)
static_assert(sizeof(GlyphOutlineKey) == 4 && sizeof(GlyphBitmapKey) == 16);

// The keys are written whole words at a time, the words the cache reads
// them by: a read spanning several smaller writes just made waits for them.
static_assert(std::endian::native == std::endian::little);
GlyphBitmapKey BitmapKey(WORD code, const TypeMgrContext &c) {
  const uint64_t words[2] = {
      code | uint64_t{c.typeface} << 16 | uint64_t{static_cast<uint32_t>(c.width)} << 32,
      static_cast<uint32_t>(c.height) | uint64_t{static_cast<uint32_t>(c.escapement)} << 32};
  GlyphBitmapKey key;
  memcpy(&key, words, sizeof key);
  return key;
}
GlyphOutlineKey OutlineKey(WORD code, const TypeMgrContext &c) {
  const uint32_t word = code | uint32_t{c.typeface} << 16;
  GlyphOutlineKey key;
  memcpy(&key, &word, sizeof key);
  return key;
}

// Looked up, never read through: a closed context's key names nothing.
TypeMgrContext *ContextOf(const void *handle) {
  if (handle == nullptr) return nullptr;
  auto *c = static_cast<TypeMgrContext *>(gKeys.Find(handle));
  return c && c->magic == ZR_FONTCONTEXT_MAGIC ? c : nullptr;
}

void Unlink(TypeMgrContext *c) {
  gKeys.Remove(c->handle);
  c->handle = nullptr;
  c->prev->next = c->next;
  c->next->prev = c->prev;
  c->next = c->prev = nullptr;
  if (c->newerOfInstance)
    c->newerOfInstance->olderOfInstance = c->olderOfInstance;
  else
    c->instance->contexts = c->olderOfInstance;
  if (c->olderOfInstance) c->olderOfInstance->newerOfInstance = c->newerOfInstance;
  c->newerOfInstance = c->olderOfInstance = nullptr;
  c->magic = 0;
  TypeMgrFree(c);
}

int Close(TypeMgrContext *c) {
  int result = 1;
  if (c->engineContext) {
    const ZFE_TABLE &engine = EngineOf(c->face);
    result = engine.closeFontContext(c->engineContext);
  }
  Unlink(c);
  return result;
}

// The live context of a handle, or null after the message box.
TypeMgrContext *LiveContext(const void *handle) {
  // A context is closed with its instance: the instance of a live one is open.
  if (TypeMgrContext *c = ContextOf(handle)) return CheckInstance(c->instance->base.handle) ? c : nullptr;
  char text[80];
  if (LoadString(Frame().module, kMsgBadContext, text, sizeof text) == 0)
    CopyBounded(text, sizeof text, "Invalid Type Manager Font Context handle");
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(nullptr, text, "Error", MB_TASKMODAL | MB_ICONEXCLAMATION | MB_OK);
  return nullptr;
}

int CheckFontContext(const void *handle) { return LiveContext(handle) != nullptr; }

// A glyph from the cache, else from the engine's slot. A size query that
// misses stores nothing; a glyph the engine fills into the caller's buffer
// is kept.
DWORD Glyph(TypeMgrContext *c, void *cache, const void *key, GetGlyphProc ZFE_TABLE::*engineSlot, WORD code,
            void *buffer) {
  const ZRC_TABLE &zrc = c->instance->cache;
  DWORD held = zrc.fetch(cache, key, buffer) & 0xFFFF;
  if (held) return (held << 16) | 1;
  DWORD result = (EngineOf(c->face).*engineSlot)(c->engineContext, code, buffer);
  if (buffer && (result & 0xFFFF) && (result >> 16)) zrc.store(cache, key, buffer, result >> 16);
  return result;
}

}  // namespace

void EmptyContextList() {
  gRing.next = gRing.prev = &gRing;
  gKeys.Clear();
}

// Newest first. The head is read again after each report: the caller's
// callback may have closed another of them.
void CloseLeftoverContexts(TypeMgrInstance *inst) {
  while (TypeMgrContext *c = inst->contexts) {
    Close(c);
    Report(inst, "zrtcom", __LINE__, kMsgContextOpen, nullptr, ZRMSG_INFO);
  }
}

// Without calling the engines: they go with the process.
void FreeAllContexts() {
  while (gRing.next && gRing.next != &gRing) Unlink(gRing.next);
}

void *WINAPI ZRTOpenFontContext(void *instance, const FontRequest *request) {
  if (!CheckInstance(instance)) return nullptr;
  TypeMgrInstance *inst = AsInstance(instance);
  if (request == nullptr || request->typeface >= State().faceCount) {
    ReportBadParameter(inst, __LINE__);
    return nullptr;
  }
  if (!EnsureTypefaceList(inst)) return nullptr;
  auto *c = static_cast<TypeMgrContext *>(TypeMgrAlloc(sizeof(TypeMgrContext)));
  if (c == nullptr) return nullptr;
  memset(c, 0, sizeof *c);
  c->magic = ZR_FONTCONTEXT_MAGIC;
  c->instance = inst;
  c->xResolution = request->xResolution;
  c->yResolution = request->yResolution;
  c->width = request->width;
  c->height = request->height;
  c->escapement = request->escapement;
  c->typeface = request->typeface;
  c->face = State().faces[request->typeface];

  FontRequest engineRequest = *request;
  engineRequest.typeface = c->face.faceIndex;
  c->engineContext = EngineOf(c->face).openFontContext(inst->engines[c->face.index], &engineRequest);
  c->handle = c->engineContext ? gKeys.Enter(c) : nullptr;
  if (c->handle == nullptr) {
    if (c->engineContext) EngineOf(c->face).closeFontContext(c->engineContext);
    TypeMgrFree(c);
    return nullptr;
  }
  c->next = gRing.next;
  c->prev = &gRing;
  gRing.next->prev = c;
  gRing.next = c;
  c->olderOfInstance = inst->contexts;
  if (inst->contexts) inst->contexts->newerOfInstance = c;
  inst->contexts = c;
  return c->handle;
}

int WINAPI ZRTCloseFontContext(void *context) {
  if (!CheckFontContext(context)) return 0;
  return Close(ContextOf(context));
}

DWORD WINAPI ZRTGetGlyphBitmap(void *context, WORD code, void *buffer) {
  TypeMgrContext *c = LiveContext(context);
  if (c == nullptr) return 0;
  if (code > 255) {
    ReportBadParameter(c->instance, __LINE__);
    return 0;
  }
  const GlyphBitmapKey key = BitmapKey(code, *c);
  return Glyph(c, c->instance->bitmapCache, &key, &ZFE_TABLE::getGlyphBitmap, code, buffer);
}

DWORD WINAPI ZRTGetGlyphOutline(void *context, WORD code, void *buffer) {
  TypeMgrContext *c = LiveContext(context);
  if (c == nullptr) return 0;
  if (code > 255) {
    ReportBadParameter(c->instance, __LINE__);
    return 0;
  }
  const GlyphOutlineKey key = OutlineKey(code, *c);
  return Glyph(c, c->instance->vectorCache, &key, &ZFE_TABLE::getGlyphOutline, code, buffer);
}
