// The typeface manager's entry, its information export and its table, and
// the frame's constants for it.

#include <string.h>

#include "manager.h"
#include "typemem/typemem.h"

const FrameKind kFrameKind = {
    ZRT_VERSION,
    ZRT_SLOTS,
    kStrInternalName,
    kStrDisplayName,
    10605,
    "Invalid Type Manager caller instance handle",
    1008,  // help file
    0,     // " Line "
    "zrtcom",
    255,
    false,  // registers "ZR_Gauge"
    false,  // unregisters "ZR_Palette"
    false,  // calls the last-instance hook
    0,      // options section: none
    kStrMakerSection,
    kStrDirectoryKey,
    10602,  // out of local memory
    10604,  // internal inconsistency
};

namespace {

TypeMgrState gState;

const ZRT_TABLE kTable = {
    ZRTCreateInstance,
    ZRTDestroyInstance,
    ZRT_INFO,
    ZRTGetTypefaces,
    ZRTGetTypeface,
    ZRTMatchTypeface,
    ZRTGetFontMetrics,
    ZRTGetCharMetrics,
    ZRTGetPairs,
    ZRTOpenFontContext,
    ZRTCloseFontContext,
    ZRTGetGlyphBitmap,
    ZRTGetGlyphOutline,
    {},
};

int Attach(HINSTANCE) {
  gState = TypeMgrState{};
  EmptyContextList();
  return 1;
}

// At process detach the records go without a call to the engines or the
// cache library, which may be gone already.
void Detach() {
  gState.detaching = true;
  FreeAllContexts();
  FreeTypefaceList();
  TypeMgrFree(gState.engines);
  gState.engines = nullptr;
  gState.engineCount = 0;
  gState.enginesBuilt = false;
}

int CloseAtDetach(CallerInstance *) { return 1; }

}  // namespace

TypeMgrState &State() { return gState; }

const FrameLibrary kFrameLibrary = {
    ZR_COMP_TYPEMGR, ZR_CLASS_LIBRARY, 1,       kVersionText, &kTable, Attach, nullptr,
    nullptr,         CloseAtDetach,    nullptr, Detach,
};

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) { return FrameDllMain(module, reason); }

// Writes the version it speaks into the first word, where the caller put
// the one it asks for, and compares nothing.
ZR_EXPORT int WINAPI ZRT_INFO(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionAsked = ZRT_VERSION;
  if (info->flags & MI_INTERNALNAME)
    if (LoadString(Frame().module, kStrInternalName, info->name, sizeof info->name) == 0) return 0;
  if (info->flags & MI_DISPLAYNAME)
    if (LoadString(Frame().module, kStrDisplayName, info->name, sizeof info->name) == 0) return 0;
  info->kind = 1;
  info->component = ZR_COMP_TYPEMGR;
  info->componentClass = ZR_CLASS_TYPEMGRINFO;
  info->tableSize = ZR_TABLE_BYTES(ZRT_SLOTS);
  if (table) memcpy(table, &kTable, sizeof kTable);
  return 1;
}

int Report(const TypeMgrInstance *instance, const char *sourceModule, int line, UINT id, const char *text, WORD flags) {
  return ReportToCaller(instance ? &instance->base : nullptr, sourceModule, line, id, text, flags);
}

void ReportBadParameter(const TypeMgrInstance *instance, int line) {
  Report(instance, "zrtinter", line, kMsgBadParameter, nullptr, ZRMSG_FAILURE);
}
