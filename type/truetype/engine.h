// The TrueType engine: the system's TrueType faces, measured once per face
// and rendered one character at a time through the graphics interface.
#pragma once

#include "decode.h"
#include "enginefw.h"
#include "logfont.h"

// Strings and messages of the engine.
enum : UINT {
  kMsgNoMemoryDc = 10400,
  kMsgNoLogFont = 10401,
  kMsgNoFontSelect = 10402,
  kMsgNoBitmapSelect = 10403,
  kMsgNoBitmap = 10404,
  kMsgNoTextMetrics = 10405,
  kMsgTooComplex = 10406,
  kMsgBadMetrics = 10407,
  kMsgNoOutline = 10408,
  kMsgFilePassedOver = 10409,
  kMsgBitmapTooLarge = 10410,
};

constexpr const char *kInterfaceModule = "ttpinter";
constexpr const char *kCommonModule = "ttpcom";
constexpr const char *kGenerateModule = "ttpgen";
constexpr const char *kOutlineModule = "ttpotl";

// A face's metrics, measured once from the system's font.
struct MetricTable {
  CharMetrics chars[256];  // of each code after MapCharCode
  WORD firstChar;
  WORD lastChar;
  WORD replySize;  // of the font metrics reply: 1088
  FontMetrics font;
};

struct TrueTypeFace {
  char name[32];
  WORD style;
  WORD pitchFamily;
  LONG emSize;  // design units per em, as enumerated
  float aspect;
  MetricTable *metrics;  // from the first request that needs it until the faces go
};

// A memory DC compatible with the screen with the face's font selected, and
// what that font replaced; released by Release or its destructor.
struct FontDc {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  FontDc() = default;
  FontDc(const FontDc &) = delete;
  FontDc &operator=(const FontDc &) = delete;
  ~FontDc() { Release(); }
  bool Ready() const { return previous != nullptr; }
  // Selects the replaced font back and deletes what was made; safe on a
  // part-made or empty one.
  void Release();
};

// Made by OpenTrueTypeContext with placement new over the frame's memory
// and destroyed by CloseTrueTypeContext. Each context keeps the fonts it
// renders with, made on its first glyph of each kind: one system font and
// one memory DC per context instead of per glyph.
struct TrueTypeContext {
  EngineContext head;
  GlyphBitmapInfo bitmapInfo;  // template of every glyph bitmap's header
  GlyphPaletteEntry palette[2];
  int lastBitmapCode;  // -1: none
  BYTE *lastBitmap;
  WORD lastBitmapSize;
  int lastOutlineCode;  // -1: none
  BYTE *lastOutline;    // the point counts, then the points, within the room
  BYTE *outlineBase;    // the room: counts' room, then the decoder's points
  DWORD outlineRoom;    // bytes allocated at outlineBase, kept from glyph to glyph
  WORD lastOutlineSize;
  WORD lastContours;
  FontDc bitmapFont;   // the context's height, width and escapement
  FontDc outlineFont;  // the em size at the natural width, upright
};

// Reports `id`'s text formatted with the arguments (a code, a face name).
int ReportFormatted(const CallerInstance *instance, const char *sourceModule, int line, UINT id, WORD flags, ...);

inline TrueTypeFace *FaceAt(WORD index) { return static_cast<TrueTypeFace *>(Faces().records) + index; }

// The face list.
int BuildFaceList(CallerInstance *instance);
void FillTypeface(WORD face, TypefaceRecord *record);
void FreeFaces();
WORD FindTrueTypeTypeface(CallerInstance *instance, const char *file);

// Makes the font on a new memory DC into `out` (empty); after a failure
// (reported) `out` holds what was made, for its Release.
int CreateFontOnMemoryDC(CallerInstance *instance, const TrueTypeFace &face, LONG height, LONG width, LONG escapement,
                         FontDc *out);
// The em size over the aspect, rounded: the natural width of a font whose
// cell height is the em size.
LONG NaturalWidth(const TrueTypeFace &face);

// The face's metric table, built on first use; null after a report.
MetricTable *EnsureMetrics(CallerInstance *instance, WORD face);
WORD MapCharCode(const MetricTable &table, WORD code);
DWORD FontMetricsOf(CallerInstance *instance, WORD face, void *buffer);
int CharMetricsOf(CallerInstance *instance, WORD face, WORD code, CharMetrics *metrics);

EngineContext *OpenTrueTypeContext(CallerInstance *instance, const FontRequest *request);
void CloseTrueTypeContext(EngineContext *context);
DWORD TrueTypeGlyphBitmap(EngineContext *context, WORD code, void *buffer);
DWORD TrueTypeGlyphOutline(EngineContext *context, WORD code, void *buffer);
void ForgetBitmap(TrueTypeContext *c);
// Marks no last outline; its room stays for the next one.
void ForgetOutline(TrueTypeContext *c);
void FreeOutline(TrueTypeContext *c);

// Integer points rotated by `angle` tenths of a degree, each coordinate
// + 0.5 truncated toward zero.
void RotatePoints(POINT *points, int count, LONG angle);

// Fetches the code's native outline from the DC's font and decodes it
// into the context's room, lent to `out`; the number of contours, 0 for no
// contour or a failure of the outline (reported), -1 when the room could
// not be made (reported).
int GetNativeOutline(TrueTypeContext *c, HDC dc, WORD code, const char *faceName, FlatOutline *out, int maxContours,
                     int depth);
// Lends `out` the context's room for the points of a native outline of
// `size` bytes, placed after room for `maxContours` point counts, growing
// it as needed; false after a report (the room is then none).
bool LendOutlineRoom(TrueTypeContext *c, DWORD size, int maxContours, FlatOutline *out);
