// zrtscr32: a typeface manager whose faces, metrics and failures a test
// scripts, counting the font contexts it has open.

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>

#include "recorder.h"
#include "win/win.h"

namespace {

ScriptState gState;
std::set<uintptr_t> gInstances;
std::set<uintptr_t> gContexts;

struct Context {
  WORD magic;
  FontRequest request;
};

bool LiveInstance(void *instance) { return gInstances.count(reinterpret_cast<uintptr_t>(instance)) != 0; }

void *WINAPI CreateInstance(const CallerInfo *) {
  if (gState.failCreate) return nullptr;
  void *instance = malloc(8);
  gInstances.insert(reinterpret_cast<uintptr_t>(instance));
  ++gState.liveInstances;
  return instance;
}

int WINAPI DestroyInstance(void *instance) {
  if (!gInstances.erase(reinterpret_cast<uintptr_t>(instance))) return 0;
  free(instance);
  --gState.liveInstances;
  return 1;
}

int WINAPI Info(ModuleInfo *info, void *table);

DWORD WINAPI GetTypefaces(void *instance, TypefaceRecord *records) {
  if (!LiveInstance(instance)) return 0;
  if (records) memcpy(records, gState.faces, sizeof(TypefaceRecord) * static_cast<size_t>(gState.faceCount));
  return ZR_TYPEFACE_BYTES * static_cast<DWORD>(gState.faceCount);
}

int WINAPI GetTypeface(void *instance, WORD face, TypefaceRecord *record) {
  if (!LiveInstance(instance) || face >= gState.faceCount || record == nullptr) return 0;
  *record = gState.faces[face];
  return 1;
}

// By name, letter case ignored; an empty name matches nothing.
WORD WINAPI MatchTypeface(void *instance, const TypefaceRecord *request) {
  ++gState.matchCalls;
  if (!LiveInstance(instance) || request == nullptr || request->name[0] == '\0') return ZRT_NOMATCH;
  for (int i = 0; i < gState.faceCount; ++i)
    if (strcasecmp(gState.faces[i].name, request->name) == 0) return static_cast<WORD>(i);
  return ZRT_NOMATCH;
}

int WINAPI GetFontMetrics(void *instance, WORD face, TypefaceMetrics *metrics) {
  if (!LiveInstance(instance) || face >= gState.faceCount || metrics == nullptr) return 0;
  *metrics = gState.metrics[face];
  return 1;
}

int WINAPI GetCharMetrics(void *instance, WORD face, WORD code, CharMetrics *metrics) {
  if (!LiveInstance(instance) || face >= gState.faceCount || metrics == nullptr) return 0;
  const TypefaceMetrics &m = gState.metrics[face];
  *metrics = CharMetrics{static_cast<DWORD>(m.widths[code & 0xFF]), static_cast<DWORD>(m.ascent), 0,
                         static_cast<LONG>(m.ascent), m.widths[code & 0xFF]};
  return 1;
}

int WINAPI GetPairs(void *, WORD, PairEntry *) { return 0; }

void *WINAPI OpenFontContext(void *instance, const FontRequest *request) {
  if (!LiveInstance(instance) || request == nullptr || gState.failOpenContext) return nullptr;
  auto *context = static_cast<Context *>(malloc(sizeof(Context)));
  context->magic = ZR_FONTCONTEXT_MAGIC;
  context->request = *request;
  gContexts.insert(reinterpret_cast<uintptr_t>(context));
  gState.lastRequest = *request;
  ++gState.openContexts;
  ++gState.contextsOpened;
  return context;
}

int WINAPI CloseFontContext(void *context) {
  if (!gContexts.erase(reinterpret_cast<uintptr_t>(context))) return 0;
  free(context);
  --gState.openContexts;
  return 1;
}

// A glyph is a one-by-one bitmap or an empty outline; nothing here draws text.
DWORD WINAPI GetGlyph(void *context, WORD, void *) {
  return gContexts.count(reinterpret_cast<uintptr_t>(context)) ? ZrGlyphResult(ZR_OUTLINE_HEAD) : 0;
}

const ZRT_TABLE kTable = {
    CreateInstance,   DestroyInstance, Info,           GetTypefaces, GetTypeface,
    MatchTypeface,    GetFontMetrics,  GetCharMetrics, GetPairs,     OpenFontContext,
    CloseFontContext, GetGlyph,        GetGlyph,       {},
};

int WINAPI Info(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = ZRT_VERSION;
  info->component = ZR_COMP_TYPEMGR;
  info->componentClass = ZR_CLASS_TYPEMGRINFO;
  info->tableSize = ZR_TABLE_BYTES(ZRT_SLOTS);
  if (gState.failInfo || info->versionAsked != ZRT_VERSION) return 0;
  if (table) memcpy(table, &kTable, sizeof kTable);
  return 1;
}

// Two faces by default: a swiss outline face and a device face.
void DefaultFaces() {
  gState.faceCount = 2;
  const char *names[2] = {"Script Sans", "Script Device"};
  const WORD styles[2] = {0xC104, 0x1104};
  for (int i = 0; i < 2; ++i) {
    TypefaceRecord &f = gState.faces[i];
    strcpy(f.name, names[i]);
    f.style = styles[i];
    f.pitchFamily = 0x22;
    f.aspect = 2.0f;
    f.index = static_cast<WORD>(i);
    TypefaceMetrics &m = gState.metrics[i];
    m.emSize = 1000;
    m.ascent = 800;
    m.descent = 200;
    for (int c = 0; c < 256; ++c) m.widths[c] = 500;
  }
}

}  // namespace

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gState = ScriptState{};
    DefaultFaces();
  }
  return TRUE;
}

ZR_EXPORT int WINAPI ZRT_INFO(ModuleInfo *info, void *table) { return Info(info, table); }

ZR_EXPORT ScriptState *WINAPI ZrtScriptState(void) { return &gState; }
