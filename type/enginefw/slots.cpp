// Slots 3 to 10 of a font engine's table: the checks every engine shares,
// then the engine's own routine.

#include <string.h>

#include "enginefw.h"

bool LinkContext(EngineContext *context);
void CloseContext(EngineContext *context);

namespace {

CallerInstance *Instance(void *handle) { return InstanceOf(handle); }

DWORD WINAPI GetTypefaces(void *instance, TypefaceRecord *records) {
  if (!CheckInstance(instance) || !EnsureFaceList(Instance(instance))) return 0;
  WORD count = Faces().count;
  if (records == nullptr) return ZR_TYPEFACE_BYTES * count;
  for (WORD i = 0; i < count; ++i) kFontEngine.fillTypeface(i, &records[i]);
  return count;
}

// Before a listing every face index is out of range: the metrics slot does
// not build the face list.
DWORD WINAPI GetFontMetrics(void *instance, WORD face, void *buffer) {
  if (!CheckInstance(instance)) return 0;
  if (face >= Faces().count) {
    ReportBadParameter(Instance(instance), __LINE__);
    return 0;
  }
  return kFontEngine.fontMetrics(Instance(instance), face, buffer);
}

int WINAPI GetCharMetrics(void *instance, WORD face, WORD code, CharMetrics *metrics) {
  if (!CheckInstance(instance)) return 0;
  if (metrics == nullptr || face >= Faces().count || code > 255) {
    ReportBadParameter(Instance(instance), __LINE__);
    return 0;
  }
  return kFontEngine.charMetrics(Instance(instance), face, code, metrics);
}

void *WINAPI OpenFontContext(void *instance, const FontRequest *request) {
  if (!CheckInstance(instance) || !EnsureFaceList(Instance(instance))) return nullptr;
  if (request == nullptr) {
    ReportBadParameter(Instance(instance), __LINE__);
    return nullptr;
  }
  EngineContext *context = kFontEngine.openContext(Instance(instance), request);
  if (context == nullptr) return nullptr;
  if (!LinkContext(context)) {
    context->magic = 0;
    kFontEngine.closeContext(context);
    return nullptr;
  }
  return context->handle;
}

int WINAPI CloseFontContext(void *context) {
  if (!CheckFontContext(context)) return 0;
  CloseContext(ContextOf(context));
  return 1;
}

// A bitmap has the context's height in device pixels: none can be made for
// a height of 0 or less.
DWORD WINAPI GetGlyphBitmap(void *context, WORD code, void *buffer) {
  if (!CheckFontContext(context)) return 0;
  EngineContext *c = ContextOf(context);
  if (c->height <= 0) {
    ReportBadParameter(c->instance, __LINE__);
    return 0;
  }
  return kFontEngine.glyphBitmap(c, code, buffer);
}

DWORD WINAPI GetGlyphOutline(void *context, WORD code, void *buffer) {
  if (!CheckFontContext(context)) return 0;
  return kFontEngine.glyphOutline(ContextOf(context), code, buffer);
}

WORD WINAPI FindTypeface(void *instance, const char *file) {
  if (!CheckInstance(instance)) return ZRT_NOMATCH;
  return kFontEngine.findTypeface(Instance(instance), file);
}

}  // namespace

const ZFE_TABLE kEngineTable = {
    ZFECreateInstance, ZFEDestroyInstance, ZFE_INFO,       GetTypefaces,    GetFontMetrics, GetCharMetrics,
    OpenFontContext,   CloseFontContext,   GetGlyphBitmap, GetGlyphOutline, FindTypeface,   {},
};
