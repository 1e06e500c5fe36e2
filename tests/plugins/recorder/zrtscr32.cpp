// zrtscr32: a typeface manager whose faces, metrics and failures a test
// scripts, counting the font contexts it has open.

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <set>
#include <vector>

#include "glyph/glyph.h"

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

// A black box 128 units in from each side of the advance; 'j' reaches 256
// units left of its pen position, 'k' 256 units beyond its advance.
int WINAPI GetCharMetrics(void *instance, WORD face, WORD code, CharMetrics *metrics) {
  if (!LiveInstance(instance) || face >= gState.faceCount || metrics == nullptr || code > 255) return 0;
  const TypefaceMetrics &m = gState.metrics[face];
  const LONG advance = m.widths[code];
  LONG left = 128, width = advance > 256 ? advance - 256 : 0;
  if (code == 'j') left = -256, width = advance + 256;
  if (code == 'k') left = 0, width = advance + 256;
  *metrics = CharMetrics{static_cast<DWORD>(width), static_cast<DWORD>(m.ascent), left, m.ascent, advance};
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

Context *LiveContext(void *context) {
  return gContexts.count(reinterpret_cast<uintptr_t>(context)) ? static_cast<Context *>(context) : nullptr;
}

// The outline of a code: a space has none, 'o' and 'b' an outer and an
// inner square, 'u' a rectangle and a contour of one point, other codes a
// rectangle inside the advance.
std::vector<OutlinePath> OutlineOf(WORD code) {
  if (code == ' ') return {};
  std::vector<OutlinePath> paths = {{{128, 0}, {896, 0}, {896, 1536}, {128, 1536}}};
  if (code == 'o' || code == 'b') paths.push_back({{256, 256}, {256, 1280}, {768, 1280}, {768, 256}});
  if (code == 'u') paths.push_back({{512, 512}});  // a stray point, as some faces have
  return paths;
}

DWORD WINAPI GetGlyphOutline(void *handle, WORD code, void *buffer) {
  Context *context = LiveContext(handle);
  if (context == nullptr) return 0;
  ++gState.outlineCalls;
  if (code == gState.failOutlineCode) return 0;
  WORD face = context->request.typeface;
  OutlineLayout layout = face < gState.faceCount ? LayoutOfStyle(gState.faces[face].style) : OutlineLayout::kFilled;
  std::vector<OutlinePath> paths = OutlineOf(code);
  DWORD result = DeliverGlyphOutline(paths, layout, buffer);
  if (buffer && result && code == gState.badOutlineCode) {
    LONG claimed = 1000;  // more points than the bytes hold
    memcpy(static_cast<BYTE *>(buffer) + ZR_OUTLINE_HEAD, &claimed, 4);
  }
  return result;
}

DWORD WINAPI GetGlyphBitmap(void *handle, WORD code, void *buffer) {
  if (LiveContext(handle) == nullptr) return 0;
  ++gState.bitmapCalls;
  if (code == gState.refuseBitmapCode) return 0;
  const DWORD result = ZrGlyphResult(ZrGlyphBitmapReportedSize(3, 2));
  if (buffer == nullptr) return result;
  if (!InitGlyphBitmap(buffer, ZrGlyphResultSize(result), 3, 2, 1, 5)) return 0;
  SetGlyphPixel(buffer, 0, 0);
  SetGlyphPixel(buffer, 2, 1);
  if (code == gState.badBitmapCode) {
    WORD depth = 8;
    memcpy(static_cast<BYTE *>(buffer) + offsetof(GlyphBitmapInfo, bitCount), &depth, 2);
  }
  return result;
}

const ZRT_TABLE kTable = {
    CreateInstance,
    DestroyInstance,
    Info,
    GetTypefaces,
    GetTypeface,
    MatchTypeface,
    GetFontMetrics,
    GetCharMetrics,
    GetPairs,
    OpenFontContext,
    CloseFontContext,
    GetGlyphBitmap,
    GetGlyphOutline,
    {},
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
    // Dyadic numbers: at the default height of 16 a font unit is 1/128.
    TypefaceMetrics &m = gState.metrics[i];
    m.emSize = 2048;
    m.ascent = 1536;
    m.descent = 512;
    m.internalLeading = 256;
    m.averageWidth = 1024;
    m.maximumWidth = 1536;
    m.italicAngle = 0;
    m.obliqueAngle = -150;
    m.strikeoutThickness = 128;
    m.strikeoutPosition = 640;
    m.underlineThickness = 128;
    m.underlinePosition = -256;
    m.defaultChar = '?';
    m.breakChar = ' ';
    for (int c = 0; c < 256; ++c) m.widths[c] = 1024;
    m.widths['i'] = 512;
    m.widths['m'] = 1536;
  }
  gState.failOutlineCode = gState.badOutlineCode = gState.refuseBitmapCode = gState.badBitmapCode = -1;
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
