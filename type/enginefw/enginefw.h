// The font-engine frame: what every font engine needs on top of the
// plug-in frame. It keeps the engine's face list and its font
// contexts, dispatches slots 3 to 10 of the engine's table with the
// argument checks they share, checks font-context handles, closes the
// contexts a caller leaves open and frees the face list when the last
// caller goes.
//
// An engine gives the frame its routines in kFontEngine, and its frame
// configuration in kFrameLibrary, built from the hooks below:
//
//   const FrameLibrary kFrameLibrary = {
//       component, ZR_CLASS_FONTENGINE, 0, "1.07", &kEngineTable,
//       EngineAttach, nullptr, nullptr, EngineCloseInstance, EngineLastInstance, nullptr};
#pragma once

#include "frame/frame.h"
#include "zrtype.h"

constexpr WORD kFontContextMagic = ZR_FONTCONTEXT_MAGIC;

// Messages of every font engine (each engine's string table holds them).
enum : UINT {
  kMsgGlobalMemory = 13403,
  kMsgInconsistency = 13404,
  kMsgBadFontContext = 13406,
  kMsgBadCode = 13407,
  kMsgUnavailable = 13408,
  kMsgBadParameter = 13409,
  kMsgContextNotClosed = 13410,
};

// The rows of those strings, for the engine's string table.
#define ZFE_ENGINE_STRINGS                                                                                      \
  {13400, "Can't load Font Engine resource"}, {13401, "Error reading Font Engine profile information"},         \
      {13402, "Out of local memory"}, {13403, "Out of global memory"},                                          \
      {13404, "Internal inconsistency detected in Font Engine"},                                                \
      {13405, "Invalid Font Engine caller instance handle"}, {13406, "Invalid Font Context handle"},            \
      {13407, "Invalid character code: %d\r\nTypeface: %s"},                                                    \
      {13408, "Character code %d unavailable.\r\nTypeface: %s"}, {13409, "Font Engine passed bad parameter"}, { \
    13410, "Font Context not closed by caller"                                                                  \
  }

// The head of every engine font context; the engine's own fields follow.
struct EngineContext {
  WORD magic;  // kFontContextMagic while open, cleared when closed
  CallerInstance *instance;
  LONG xResolution;
  LONG yResolution;
  LONG width;
  LONG height;
  LONG escapement;
  WORD face;
  void *handle;         // the key the caller holds, given when it is linked
  EngineContext *next;  // the instance's next older context
  EngineContext *prev;  // and its next newer one
};

// The engine's face list: its records (layout private to the engine) and
// their count. Absent until first needed.
struct FaceList {
  void *records;
  WORD count;
  bool present;
};
FaceList &Faces();

// What an engine gives the frame.
struct FontEngine {
  const char *errorTitle;       // caption of the bad font-context box
  const char *interfaceModule;  // source module of the frame's reports
  // Builds the face list into Faces() (records, count, present); 0 on failure.
  int (*buildFaceList)(CallerInstance *instance);
  // Name, style, pitch and family, aspect and the face index of one face.
  void (*fillTypeface)(WORD face, TypefaceRecord *record);
  // The metrics reply: its size for a null buffer, else 1; 0 on failure.
  DWORD (*fontMetrics)(CallerInstance *instance, WORD face, void *buffer);
  int (*charMetrics)(CallerInstance *instance, WORD face, WORD code, CharMetrics *metrics);
  // A new context (its head filled with InitEngineContext), or null after
  // a report. The frame links it.
  EngineContext *(*openContext)(CallerInstance *instance, const FontRequest *request);
  // Releases what the context holds and frees it; it is unlinked already.
  void (*closeContext)(EngineContext *context);
  DWORD (*glyphBitmap)(EngineContext *context, WORD code, void *buffer);
  DWORD (*glyphOutline)(EngineContext *context, WORD code, void *buffer);
  WORD (*findTypeface)(CallerInstance *instance, const char *file);
  // Frees each face's tables and the records; the frame marks the list absent.
  void (*freeFaces)();
};
extern const FontEngine kFontEngine;
extern const ZFE_TABLE kEngineTable;

// Frame hooks for kFrameLibrary.
int EngineAttach(HINSTANCE module);
int EngineCloseInstance(CallerInstance *instance);
void EngineLastInstance();

// Builds the face list when it is absent; 1 when it exists.
int EnsureFaceList(CallerInstance *instance);
// Writes the head of a new context: magic, instance, the request's five
// integers and its face index, unlinked.
void InitEngineContext(EngineContext *context, CallerInstance *instance, const FontRequest *request);
// 1 for an open context of this engine whose instance is open; else the
// warning box (the instance's own box for a closed instance) and 0.
int CheckFontContext(const void *handle);
// The open context a caller's key names, or null.
EngineContext *ContextOf(const void *handle);

// Reports `id`'s text followed by `suffix` (a path, a key).
int ReportWithSuffix(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *suffix,
                     WORD flags);
// Reports 13409 through the interface module.
void ReportBadParameter(const CallerInstance *instance, int line);
