// The symbol engine: stroke faces read from symbol files, declared in the
// caller's profile, section "Typefaces,ZFESYM".
#pragma once

#include "declare.h"
#include "enginefw.h"
#include "symfile.h"

// Strings of the engine.
enum : UINT {
  kStrExtension = 1002,    // "SYM"
  kStrFaceSection = 1003,  // "Typefaces,ZFESYM"
  kStrSymbolPath = 2000,   // "%SymbolPath"
  kMsgDuplicate = 10200,
  kMsgNoFile = 10201,
  kMsgBadLine = 10202,
  kMsgCannotOpen = 10203,
  kMsgInvalidFile = 10204,
};

constexpr const char *kInterfaceModule = "syminter";
constexpr const char *kFileModule = "symio";

// The metrics of a face, built once from its symbols.
struct MetricTable {
  CharMetrics chars[256];
  WORD replySize;  // of the font metrics reply
  FontMetrics font;
};

struct SymbolFace {
  FaceDeclaration decl;
  WORD useCount;         // open contexts and running metric builds that need the symbols
  SymbolTable *symbols;  // while the use count is above 0
  MetricTable *metrics;  // from the first metrics request until the faces go
};

struct SymbolContext {
  EngineContext head;
  int lastCode;       // -1: none
  BYTE *lastOutline;  // the stroke data after the count
  WORD lastSize;
  WORD lastStrokes;
};

inline SymbolFace *FaceAt(WORD index) { return static_cast<SymbolFace *>(Faces().records) + index; }

// The face list.
int BuildFaceList(CallerInstance *instance);
void FillTypeface(WORD face, TypefaceRecord *record);
void FreeFaces();
WORD FindSymbolTypeface(CallerInstance *instance, const char *file);

// The face's symbols: read when the use count rises from 0 (1, or 0 after
// a report, the count unchanged), freed when it falls to 0.
int AcquireSymbols(CallerInstance *instance, SymbolFace *face);
void ReleaseSymbols(SymbolFace *face);

DWORD FontMetricsOf(CallerInstance *instance, WORD face, void *buffer);
int CharMetricsOf(CallerInstance *instance, WORD face, WORD code, CharMetrics *metrics);

EngineContext *OpenSymbolContext(CallerInstance *instance, const FontRequest *request);
void CloseSymbolContext(EngineContext *context);
DWORD SymbolGlyphBitmap(EngineContext *context, WORD code, void *buffer);
DWORD SymbolGlyphOutline(EngineContext *context, WORD code, void *buffer);
