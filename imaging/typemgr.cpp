// The typeface manager: loaded for each instance with a caller instance of
// its own, and the parts of a device context's text state that creation,
// destruction and push need.

#include <string.h>

#include "imaging.h"

namespace ima {
namespace {

// The default request: any name, outline and bitmap glyphs, ANSI, normal
// weight; variable pitch, swiss family.
TypefaceRecord DefaultRequest() {
  TypefaceRecord request{};
  request.style = 0xC104;
  request.pitchFamily = 0x22;
  return request;
}

}  // namespace

int LoadTypeManager(ImaInstance *instance) {
  ZRT_TABLE table{};
  HMODULE module = BindLibrary(kTypeManagerFile, "ZRT_INFO", ZRT_VERSION, &table, nullptr);
  if (module == nullptr) return 0;
  G().typeTable = table;
  CallerInfo caller = CallerOf(instance, ZRT_VERSION);
  void *typeInstance = table.createInstance ? table.createInstance(&caller) : nullptr;
  if (typeInstance == nullptr) {
    FreeLibrary(module);
    IMA_REPORT(ZRMSG_FAILURE, kMsgNotInitialised, kTypeManagerFile);
    return 0;
  }
  instance->typeModule = module;
  instance->typeInstance = typeInstance;
  return 1;
}

int UnloadTypeManager(ImaInstance *instance) {
  int result = 0;
  if (instance->typeInstance && G().typeTable.destroyInstance)
    result = G().typeTable.destroyInstance(instance->typeInstance);
  instance->typeInstance = nullptr;
  if (instance->typeModule) FreeLibrary(instance->typeModule);
  instance->typeModule = nullptr;
  return result;
}

int FindFace(ImaInstance *instance, const TypefaceRecord *request) {
  const ZRT_TABLE &t = G().typeTable;
  if (t.matchTypeface) {
    WORD match = t.matchTypeface(instance->typeInstance, request);
    if (match != ZRT_NOMATCH) return match;
  }
  if (t.getTypefaces && t.getTypefaces(instance->typeInstance, nullptr) != 0) return 0;
  IMA_REPORT(ZRMSG_FAILURE, kMsgNoFaces);
  return -1;
}

int InitTextState(Zdc *zdc) {
  ImaInstance *instance = zdc->instance;
  // Matched once per instance; a failed match is tried again next time.
  if (instance->defaultFace < 0) {
    TypefaceRecord request = DefaultRequest();
    int face = FindFace(instance, &request);
    if (face < 0) return 0;
    instance->defaultFace = face;
  }
  TextState &text = zdc->text;
  text = TextState{};
  const ZRT_TABLE &t = G().typeTable;
  if (t.getTypeface == nullptr ||
      !t.getTypeface(instance->typeInstance, static_cast<WORD>(instance->defaultFace), &text.requested))
    return 0;
  text.matchedFace = -1;
  LONG perInch = CallOP<&ZRO_TABLE::getOutputCaps>(zdc, zdc->odc, ZROCAP_LOGPIXELSY);
  text.height = static_cast<float>(perInch) / 72.0f * 12.0f;
  text.color = 0;
  text.align = 0x101;
  text.pathWord = 0x80;
  text.fontContext = nullptr;
  text.stale = 1;
  return 1;
}

void ReleaseFont(Zdc *zdc) {
  if (zdc->text.fontContext && G().typeTable.closeFontContext) G().typeTable.closeFontContext(zdc->text.fontContext);
  zdc->text.fontContext = nullptr;
}

}  // namespace ima
