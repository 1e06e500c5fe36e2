// The typeface manager zrtype32: caller instances, the font engines the
// caller's profile lists, the merged typeface list and matching, font
// contexts, metrics, and glyphs kept in the glyph cache library's caches.
//
// It carries the plug-in frame's core for its instance list, handle check,
// version report and reporter, with constants of its own.
#pragma once

#include "frame/frame.h"
#include "zrcache.h"
#include "zrtype.h"

constexpr int kMaxEngines = 8;  // engine instances an instance has room for
constexpr const char *kVersionText = "1.07";

// Strings of the library.
enum : UINT {
  kStrDisplayName = 1000,
  kStrInternalName = 1001,
  kStrMakerSection = 1002,   // "Zarnow Software"
  kStrDirectoryKey = 1003,   // "ZRDirectory"
  kStrEngineSection = 1004,  // "Font Engines"
  kMsgProfile = 10601,
  kMsgGlobalMemory = 10603,
  kMsgBadContext = 10606,
  kMsgNoEngineFile = 10607,
  kMsgEngineLoad = 10608,
  kMsgEngineVersion = 10609,
  kMsgEngineInstance = 10610,
  kMsgEngineClose = 10611,
  kMsgNoEngineInfo = 10612,
  kMsgContextOpen = 10613,
  kMsgBadParameter = 10614,
  // The glyph cache loader's.
  kStrCacheFile = 16400,     // "ZRCACH32.DLL"
  kStrCacheSection = 16401,  // "Zarnow Software"
  kStrCacheKey = 16402,      // "ZRDirectory"
  kStrCacheHelp = 16403,     // "ZRCLOAD.HLP"
  kMsgNoString = 16502,
  kMsgNoCacheFile = 16503,
  kMsgCacheLoad = 16504,
  kMsgNoCacheInfo = 16505,
  kMsgCacheVersion = 16506,
  kMsgCacheInstance = 16507,
};

struct TypeMgrContext;

// One caller of the typeface manager.
struct TypeMgrInstance {
  CallerInstance base;  // magic, the caller's fields, component and class, links
  HMODULE cacheModule;  // the glyph cache library, loaded for this instance
  void *cacheInstance;
  ZRC_TABLE cache;
  void *vectorCache;           // "ZRTVectorGlyphs": outlines by code and typeface
  void *bitmapCache;           // "ZRTBitmapGlyphs": bitmaps by code, typeface and size
  void *engines[kMaxEngines];  // one engine instance per engine of the table
  // Its open font contexts, newest first: closing the instance closes these
  // without passing over the contexts of the others.
  TypeMgrContext *contexts;
};

// A loaded font engine.
struct EngineRecord {
  char path[256];
  HMODULE module;
  ZFE_TABLE table;
};

// A font context of the typeface manager.
struct TypeMgrContext {
  WORD magic;  // ZR_FONTCONTEXT_MAGIC while open, cleared when closed
  TypeMgrInstance *instance;
  LONG xResolution;
  LONG yResolution;
  LONG width;
  LONG height;
  LONG escapement;
  TypefaceRecord face;  // the merged list's record: engine index at 40, engine face at 42
  WORD typeface;        // its index in the merged list
  void *engineContext;
  void *handle;          // the key the caller holds
  TypeMgrContext *next;  // every open context, in a ring
  TypeMgrContext *prev;
  TypeMgrContext *newerOfInstance;  // the instance's own, newest first
  TypeMgrContext *olderOfInstance;
};

// What the process shares: the engine table, built by the first instance
// that finds it missing, and the merged typeface list, built on first use;
// both go when the last instance closes.
struct TypeMgrState {
  EngineRecord *engines;
  WORD engineCount;
  bool enginesBuilt;
  TypefaceRecord *faces;
  WORD faceCount;
  bool facesBuilt;
  bool detaching;
};
TypeMgrState &State();

// The open instance a caller's key names, or null.
inline TypeMgrInstance *AsInstance(void *handle) { return reinterpret_cast<TypeMgrInstance *>(InstanceOf(handle)); }
int Report(const TypeMgrInstance *instance, const char *sourceModule, int line, UINT id, const char *text, WORD flags);
void ReportBadParameter(const TypeMgrInstance *instance, int line);

// Engines.
int BuildEngineTable(TypeMgrInstance *instance);
int OpenEngineInstances(TypeMgrInstance *instance, const CallerInfo *info);
int CloseEngineInstances(TypeMgrInstance *instance);
void UnloadEngines();
const ZFE_TABLE &EngineOf(const TypefaceRecord &face);

// The typeface list.
int EnsureTypefaceList(TypeMgrInstance *instance);
void FreeTypefaceList();

// Font contexts.
void EmptyContextList();
void CloseLeftoverContexts(TypeMgrInstance *instance);
void FreeAllContexts();

// The glyph cache library.
void *LoadCacheLibrary(HMODULE module, const CallerInfo *info, TypeMgrInstance *instance);
void UnloadCacheLibrary(TypeMgrInstance *instance);

extern "C" int WINAPI ZRT_INFO(ModuleInfo *info, void *table);
void *WINAPI ZRTCreateInstance(const CallerInfo *info);
int WINAPI ZRTDestroyInstance(void *instance);
DWORD WINAPI ZRTGetTypefaces(void *instance, TypefaceRecord *records);
int WINAPI ZRTGetTypeface(void *instance, WORD typeface, TypefaceRecord *record);
WORD WINAPI ZRTMatchTypeface(void *instance, const TypefaceRecord *request);
int WINAPI ZRTGetFontMetrics(void *instance, WORD typeface, TypefaceMetrics *metrics);
int WINAPI ZRTGetCharMetrics(void *instance, WORD typeface, WORD code, CharMetrics *metrics);
int WINAPI ZRTGetPairs(void *instance, WORD typeface, PairEntry *pairs);
void *WINAPI ZRTOpenFontContext(void *instance, const FontRequest *request);
int WINAPI ZRTCloseFontContext(void *context);
DWORD WINAPI ZRTGetGlyphBitmap(void *context, WORD code, void *buffer);
DWORD WINAPI ZRTGetGlyphOutline(void *context, WORD code, void *buffer);

// Scores a face against a request; kBestScore is the most there is.
constexpr int kBestScore = 1510;
int MatchScore(const TypefaceRecord &request, const TypefaceRecord &face);
