// zrimag32, the imaging system: its records, its library-global state and
// the internal operations its files share.
//
// A device context (ZDC) handed to callers is a key that is never reused,
// found in the library's table of live device contexts; the record behind
// it starts with its magic. Nothing library-global holds scratch across a
// call into a processor or the typeface manager: processors call the
// imaging table back from inside such calls.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "ima.h"
#include "win/win.h"
#include "zro.h"
#include "zrtype.h"

namespace ima {

constexpr DWORD kInstanceMagic = 0x6449;
constexpr DWORD kZdcMagic = 0x445A;
constexpr int kMaxInstances = 10;
constexpr int kMaxProcessors = 20;
constexpr int kMatrixStackDepth = 10;
constexpr int kPointGrowth = 200;
constexpr int kPointLimit = 0x1FFFFFFF;
constexpr DWORD kRecordLimit = 65536;  // a device context with its extra bytes stays below this
constexpr const char *kVersionText = "1.27";
constexpr const char *kInternalName = "ZRIMAGE";
constexpr const char *kTypeManagerFile = "ZRTYPE32.DLL";

// Profile token bounds; a longer token makes the entry bad.
constexpr size_t kMaxFileToken = 255;
constexpr size_t kMaxKey = 39;
constexpr size_t kMaxValue = 335;

enum : UINT {
  kStrMakerSection = 1000,  // "Zarnow Software"
  kStrDirectoryKey = 1001,  // "ZRDirectory"
  kStrOPSection = 1003,     // "Output Processors"
  kStrHelpFile = 1004,      // "ZRIMAGE.HLP"
  kMsgInstanceTable = 10800,
  kMsgLocalMemory = 10801,
  kMsgGlobalMemory = 10802,
  kMsgInternal = 10803,
  kMsgTooManyPoints = 10804,
  kMsgNotFound = 10805,
  kMsgNotLoaded = 10806,
  kMsgNotInitialised = 10807,
  kMsgIncompatible = 10808,
  kMsgNotNative = 10810,
  kMsgNoNative = 10811,
  kMsgTwoNative = 10812,
  kMsgBadEntry = 10813,
  kMsgNoFaces = 10814,
  kMsgCommonDialog = 10816,
  kMsgTooManyLineStyles = 10817,
  kMsgInvalidLineStyle = 10818,
  kMsgNullSlot = 10819,
  kMsgTooManyOPs = 10820,
};

// Device-context kinds as the imaging system counts them.
enum ZdcKind : int { kZdcWindow = 1, kZdcPrinter = 2, kZdcMetafile = 3, kZdcBitmap = 4, kZdcFile = 5 };

// One entry of the output-processor list.
struct OpEntry {
  OpDescriptor descriptor;
  HMODULE module;
  WORD capability;  // the kind word its ZRO_INFO wrote
  DWORD flags;      // kOpNative
  ZRO_TABLE table;
  int loadCount;
};
constexpr DWORD kOpNative = 1;

struct OpAttachment {
  void *instance;  // the processor's caller instance for this process
  int count;
};

struct TextPathSetting {
  WORD presence;  // bit k set: words[k] replaces a device context's own
  WORD words[5];  // window, printer, metafile, bitmap, file
};

struct ImaInstance {
  DWORD magic;
  DWORD processId;
  ULONG_PTR callerValue;
  HWND owner;
  MessageCallback callback;
  HMODULE typeModule;
  void *typeInstance;
  DWORD callerVersion;
  char appName[40];
  char profilePath[256];
  int lineStyleCount;
  int lineStyleCapacity;
  LineStyleDef *lineStyles;
  OpAttachment attachments[kMaxProcessors];
  TextPathSetting textPaths[kMaxProcessors];
  int processorCount;
  OpEntry *processors;
  int defaultFace;  // the default request's match, -1 until it is made
};

struct TextState {
  int stale;
  TypefaceRecord requested;
  int matchedFace;
  TypefaceRecord realised;
  TypefaceMetrics metrics;
  FontRequest request;
  void *fontContext;
  int align;
  COLORREF color;
  float height;
  int deviceHeight;
  int deviceWidth;
  int pathWord;
  int deviceText;
  int positionedText;
  int glyphBitmaps;
};

// A clip chain: blocks of the memory module linked by their first field.
struct ClipNode {
  ClipNode *next;
};

struct ZdcPoint {
  int32_t a, b;
};

struct Zdc {
  DWORD magic;
  ImaInstance *instance;
  int processor;
  void *opInstance;
  int kind;
  TextState text;
  HODC odc;
  float matrix[16];
  int depth;
  float stack[kMatrixStackDepth][16];
  Zdc *pushed;
  float markerSize;
  int markerSymbol;
  int userStyle;
  float lineStyleScale;
  int startLineEnd;
  int endLineEnd;
  float lineEndSize;
  ZRO_TABLE table;
  DWORD extraBytes;
  struct {
    int x, y;
    double remaining;  // logical units to the next dash boundary
    int index;
    int style;
  } dash;
  ClipNode *clip;
  float clipRect[4];
  int pointCount;
  int pointCapacity;
  ZdcPoint *points;
  uintptr_t key;  // this record's handle
  // the caller's extra bytes follow
  BYTE *Extra() { return reinterpret_cast<BYTE *>(this + 1); }
};

// ---- Library-global state -------------------------------------------------------------------
struct Globals {
  HMODULE module;
  ImaInstance *instances[kMaxInstances];
  ImaInstance *cached;
  MessageCallback initCallback;  // the callback of the CallerInfo being opened
  bool memDebugRead;
  ZRT_TABLE typeTable;
};
Globals &G();

// ---- Instances and reports ------------------------------------------------------------------
ImaInstance *CurrentInstance();
// 1 go on, 0 stop. `source` and `line` name the check.
int ReportAt(const char *source, int line, WORD flags, UINT id, ...);
#define IMA_REPORT(flags, id, ...) ::ima::ReportAt(__FILE_NAME__, __LINE__, (flags), (id), ##__VA_ARGS__)
#define IMA_INTERNAL() IMA_REPORT(ZRMSG_INTERNALERROR, ::ima::kMsgInternal)
// The formatted text of a report into `out` (at most size - 1 characters).
void FormatMessageText(char *out, size_t size, UINT id, va_list args);

// ---- Binding libraries ---------------------------------------------------------------------
// Finds, loads and binds `file` through `exportName`; null after a report
// (10805, 10806, 10808). `kind` receives the kind word the export wrote.
HMODULE BindLibrary(const char *file, const char *exportName, WORD version, void *table, WORD *kind);
// The CallerInfo an instance hands to the libraries it opens.
CallerInfo CallerOf(const ImaInstance *instance, WORD version);

// ---- The output-processor list --------------------------------------------------------------
// Parses one value of "Output Processors" into `entry` (key already set); false when bad.
bool ParseOPEntry(const char *value, OpEntry *entry);
int ReadOPList(ImaInstance *instance);
void FreeOPList(ImaInstance *instance);

// ---- The typeface manager and text state ----------------------------------------------------
int LoadTypeManager(ImaInstance *instance);
int UnloadTypeManager(ImaInstance *instance);
int FindFace(ImaInstance *instance, const TypefaceRecord *request);
int InitTextState(Zdc *zdc);
void ReleaseFont(Zdc *zdc);

// ---- Processors and device contexts ---------------------------------------------------------
int LoadOP(ImaInstance *instance, int index);
void UnloadOP(ImaInstance *instance, int index);
void *AttachOP(ImaInstance *instance, int index);
void DetachOP(ImaInstance *instance, int index);
Zdc *AllocZDC(int index, DWORD extra);
// The live device context of a handle, or null after a report.
Zdc *CheckZdc(const void *handle, int line);
inline void *HandleOf(const Zdc *zdc) { return reinterpret_cast<void *>(zdc->key); }
int AddZDCPoint(Zdc *zdc, int32_t a, int32_t b);
// The capacity after growing a full list of `capacity` entries; 0 at the limit.
int NextPointCapacity(int capacity);
// Copies a clip chain block by block; false when memory runs out (nothing kept).
bool CopyClipChain(const ClipNode *chain, ClipNode **copy);
void FreeClipChain(ClipNode *chain);
// Destroys every device context of the instance (ImaTerm's leftovers).
void DestroyInstanceZdcs(ImaInstance *instance);
// Whether the record plus `extra` bytes stays below the limit.
bool ZdcSizeFits(DWORD extra);

// Calls a slot of the device context's processor table; a null slot is
// reported (10819) and answers the slot's zero value.
template <auto Slot, typename... Args>
auto CallOP(Zdc *zdc, Args... args) {
  auto fn = zdc->table.*Slot;
  using Result = decltype(fn(args...));
  if (fn == nullptr) {
    IMA_REPORT(ZRMSG_INTERNALWARN, kMsgNullSlot);
    if constexpr (std::is_void_v<Result>)
      return;
    else
      return Result{};
  }
  return fn(args...);
}

// ---- The export dialogs ---------------------------------------------------------------------
constexpr const char *kExportTemplate = "IMAEXPORTDLG";
constexpr const char *kExportTypeTemplate = "EXPTYPEDLG";
// Overwrite prompt, hide read-only, show help, enable hook and template, path must exist.
constexpr DWORD kExportDialogFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST;
static_assert(kExportDialogFlags == 0x876);
enum : int {
  kExportSelectedBox = 1049,  // "&Selected objects only"
  kExportTypeList = 100,
  kExportTypeName = 101,
};
// The file dialog the export dialog opens; the unit tests put a failing one in.
struct FileDialogCalls {
  BOOL(WINAPI *getSaveFileName)(LPOPENFILENAME ofn);
  DWORD(WINAPI *extendedError)(void);
};
FileDialogCalls &ExportFileDialogCalls();
// What follows the last '/' of a path.
std::string_view FileNamePart(std::string_view path);
std::string ImaFileNamePart(const char *path);
// The text behind the last '.' of the file-name part, unless that dot is
// the part's first character; false when there is none.
bool FileExtension(std::string_view path, std::string_view *extension);
// The one processor whose extension is the file's (any letter case); -1
// when there is no extension, none matches or several do.
int MatchExtension(const ImaInstance *instance, std::string_view path);
// The Save-As filter: its size in bytes, and the bytes written (that many):
// pairs of description and pattern, each ending in a NUL, then one more NUL.
size_t ExportFilterBytes(const ImaInstance *instance);
size_t WriteExportFilter(const ImaInstance *instance, char *block);

// ---- Matrices -------------------------------------------------------------------------------
int IsSkewedTransform(const float m[16]);
float TransformAngle(const float m[16]);
float TransformAxisRatio(const float m[16]);
int IsRotatedTransform(const float m[16]);

// The lanes through which ImaMatrixTransform takes device points under
// an affine matrix: the best the processor has, or two (SSE2) or four
// (AVX2) chosen, as tests do to compare them. False, changing nothing,
// when the processor lacks the lanes asked for.
enum class AffineLanes { kBest, kTwo, kFour };
bool UseAffineLanes(AffineLanes lanes);

}  // namespace ima

// ---- The slots ----------------------------------------------------------------------------------
extern "C" {
int WINAPI ImaTerm(void);
int WINAPI ImaGetOPCount(void);
int WINAPI ImaGetOPInfo(int index, OpInfo *info);
IMA_ZDC WINAPI ImaCreatePaintZDC(HWND window, int index, DWORD extra);
IMA_ZDC WINAPI ImaCreateWindowZDC(HWND window, int index, DWORD extra);
IMA_ZDC WINAPI ImaCreatePrinterZDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE *settings, int index,
                                   DWORD extra);
IMA_ZDC WINAPI ImaCreateMetafileZDC(int index, DWORD extra);
IMA_ZDC WINAPI ImaCreateBitmapZDC(IMA_ZDC other, int index, DWORD extra);
IMA_ZDC WINAPI ImaCreateFileZDC(LPCSTR file, ExportParams *request, int index, DWORD extra);
LONG_PTR WINAPI ImaDestroyZDC(IMA_ZDC zdc);
WORD WINAPI ImaSetUserWord(IMA_ZDC zdc, DWORD offset, WORD value);
WORD WINAPI ImaGetUserWord(IMA_ZDC zdc, DWORD offset);
DWORD WINAPI ImaSetUserLong(IMA_ZDC zdc, DWORD offset, DWORD value);
DWORD WINAPI ImaGetUserLong(IMA_ZDC zdc, DWORD offset);
LONG WINAPI ImaGetDeviceCaps(IMA_ZDC zdc, int index);
HDC WINAPI ImaGetDeviceHandle(IMA_ZDC zdc);
int WINAPI ImaPushZDC(IMA_ZDC zdc);
int WINAPI ImaPopZDC(IMA_ZDC zdc);
int WINAPI ImaGetMatrix(IMA_ZDC zdc, float matrix[16]);
int WINAPI ImaCombineMatrix2D(IMA_ZDC zdc, const float matrix[6], int how);
int WINAPI ImaCombineMatrix3D(IMA_ZDC zdc, const float matrix[16], int how);
int WINAPI ImaPushMatrix(IMA_ZDC zdc);
int WINAPI ImaPopMatrix(IMA_ZDC zdc);
int WINAPI ImaTransformPoints(IMA_ZDC zdc, const void *source, void *destination, int count, int mode);
int WINAPI ImaSetMapMode(IMA_ZDC zdc, int mode);
int WINAPI ImaGetMapMode(IMA_ZDC zdc);
int WINAPI ImaSetWindow(IMA_ZDC zdc, const POINT *origin, const SIZE *extent);
int WINAPI ImaGetWindow(IMA_ZDC zdc, POINT *origin, SIZE *extent);
int WINAPI ImaSetViewport(IMA_ZDC zdc, const POINT *origin, const SIZE *extent);
int WINAPI ImaGetViewport(IMA_ZDC zdc, POINT *origin, SIZE *extent);
int WINAPI ImaLPtoDP(IMA_ZDC zdc, const POINT *source, POINT *destination, int count);
int WINAPI ImaDPtoLP(IMA_ZDC zdc, const POINT *source, POINT *destination, int count);
// Lines (lines.cpp), shapes and fills (shapes.cpp), clipping (clip.cpp).
int WINAPI ImaPolylineDev(IMA_ZDC zdc, const POINT *points, int count);
int WINAPI ImaPolyline(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaPolyline3D(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaBezierDev(IMA_ZDC zdc, const POINT *points, int count);
int WINAPI ImaBezier(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaSetLineColor(IMA_ZDC zdc, COLORREF color);
COLORREF WINAPI ImaGetLineColor(IMA_ZDC zdc);
int WINAPI ImaSetLineBkColor(IMA_ZDC zdc, COLORREF color);
COLORREF WINAPI ImaGetLineBkColor(IMA_ZDC zdc);
int WINAPI ImaSetLineBkMode(IMA_ZDC zdc, int mode);
int WINAPI ImaGetLineBkMode(IMA_ZDC zdc);
int WINAPI ImaSetLineStyle(IMA_ZDC zdc, int style);
int WINAPI ImaGetLineStyle(IMA_ZDC zdc);
int WINAPI ImaSetLineWidth(IMA_ZDC zdc, int width);
int WINAPI ImaGetLineWidth(IMA_ZDC zdc);
int WINAPI ImaDefineLineStyle(const float *lengths, int count);
int WINAPI ImaSetLineStyleScale(IMA_ZDC zdc, float scale);
float WINAPI ImaGetLineStyleScale(IMA_ZDC zdc);
int WINAPI ImaGetLineStyleDef(LineStyleDef *definition, int id);
int WINAPI ImaSetLineEnd(IMA_ZDC zdc, int which, int shape);
int WINAPI ImaGetLineEnd(IMA_ZDC zdc, int which);
int WINAPI ImaSetLineEndSize(IMA_ZDC zdc, float size);
float WINAPI ImaGetLineEndSize(IMA_ZDC zdc);
int WINAPI ImaPolygonDev(IMA_ZDC zdc, const POINT *points, int count);
int WINAPI ImaPolygon(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaPolygon3D(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaPolyPolygon(IMA_ZDC zdc, const float *points, const INT *counts, int rings);
int WINAPI ImaPolyPolygonDev(IMA_ZDC zdc, const POINT *points, const INT *counts, int rings);
int WINAPI ImaPolyPolygon3D(IMA_ZDC zdc, const float *points, const INT *counts, int rings);
int WINAPI ImaRectangle(IMA_ZDC zdc, const float *box);
int WINAPI ImaEllipse(IMA_ZDC zdc, const float *box);
int WINAPI ImaRoundRect(IMA_ZDC zdc, const float box[4], const float radii[2]);
int WINAPI ImaPie(IMA_ZDC zdc, const float box[4], const float start[2], const float end[2]);
int WINAPI ImaFillBezierDev(IMA_ZDC zdc, const POINT *points, int count);
int WINAPI ImaFillBezier(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaSetFillColor(IMA_ZDC zdc, COLORREF color);
COLORREF WINAPI ImaGetFillColor(IMA_ZDC zdc);
int WINAPI ImaSetFillBkColor(IMA_ZDC zdc, COLORREF color);
COLORREF WINAPI ImaGetFillBkColor(IMA_ZDC zdc);
int WINAPI ImaSetFillBkMode(IMA_ZDC zdc, int mode);
int WINAPI ImaGetFillBkMode(IMA_ZDC zdc);
int WINAPI ImaSetFillStyle(IMA_ZDC zdc, int style);
int WINAPI ImaGetFillStyle(IMA_ZDC zdc);
int WINAPI ImaSetFillPattern(IMA_ZDC zdc, const void *data, DWORD length);
DWORD WINAPI ImaGetFillPattern(IMA_ZDC zdc, void *buffer);
int WINAPI ImaSetPatternOrigin(IMA_ZDC zdc, const POINT *origin);
int WINAPI ImaGetPatternOrigin(IMA_ZDC zdc, POINT *origin);
int WINAPI ImaSetClipRect(IMA_ZDC zdc, const float *rect);
int WINAPI ImaGetClipRect(IMA_ZDC zdc, float rect[4]);
void WINAPI ImaIdentity2D(float matrix[6]);
void WINAPI ImaIdentity3D(float matrix[16]);
int WINAPI ImaMultiply2D(float m[6], const float n[6], int post);
int WINAPI ImaMultiply3D2D(float m[16], const float n[6], int post);
int WINAPI ImaMultiply3D(float m[16], const float n[16], int post);
int WINAPI ImaTranslate2D(float m[6], float tx, float ty, int post);
int WINAPI ImaTranslate3D(float m[16], float tx, float ty, float tz, int post);
int WINAPI ImaScale2D(float m[6], float sx, float sy, int post);
int WINAPI ImaScale3D(float m[16], float sx, float sy, float sz, int post);
int WINAPI ImaRotate2D(float m[6], float angle);
int WINAPI ImaRotateX(float m[16], float angle);
int WINAPI ImaRotateY(float m[16], float angle);
int WINAPI ImaRotateZ(float m[16], float angle);
int WINAPI ImaViewAngles(float m[16], float a, float b, float distance);
int WINAPI ImaPerspective(float m[16], float distance);
int WINAPI ImaMatrixTransform(const float m[16], const void *source, void *destination, int count, int mode);
int WINAPI ImaInvertMatrix(const float source[16], float destination[16]);
int WINAPI ImaGetZDCKind(IMA_ZDC zdc);
int WINAPI ImaExportDialog(LPCSTR title, ExportFileChoice *choice);
int WINAPI ImaExportTypeDialog(LPCSTR name, int *index);
UINT_PTR CALLBACK ExportDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ExportTypeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI ImaMarkers(IMA_ZDC zdc, const float *points, int count);
int WINAPI ImaSetMarkerSymbol(IMA_ZDC zdc, int symbol);
int WINAPI ImaGetMarkerSymbol(IMA_ZDC zdc);
int WINAPI ImaSetMarkerSize(IMA_ZDC zdc, float size);
float WINAPI ImaGetMarkerSize(IMA_ZDC zdc);
int WINAPI ImaGetFaceCount(void);
int WINAPI ImaGetFace(int index, TypefaceRecord *record);
int WINAPI ImaSetTextColor(IMA_ZDC zdc, COLORREF color);
COLORREF WINAPI ImaGetTextColor(IMA_ZDC zdc);
int WINAPI ImaSetFaceName(IMA_ZDC zdc, const char *name);
int WINAPI ImaGetFaceName(IMA_ZDC zdc, char *buffer);
int WINAPI ImaSetTextStyle(IMA_ZDC zdc, WORD style);
int WINAPI ImaGetTextStyle(IMA_ZDC zdc);
int WINAPI ImaSetPitchFamily(IMA_ZDC zdc, WORD pitchFamily);
int WINAPI ImaGetPitchFamily(IMA_ZDC zdc);
int WINAPI ImaSetTextHeight(IMA_ZDC zdc, float height);
float WINAPI ImaGetTextHeight(IMA_ZDC zdc);
int WINAPI ImaSetTextAlign(IMA_ZDC zdc, WORD align);
int WINAPI ImaGetTextAlign(IMA_ZDC zdc);
int WINAPI ImaSetTextMode(IMA_ZDC zdc, WORD pathWord);
int WINAPI ImaGetTextMode(IMA_ZDC zdc);
int WINAPI ImaGetFontMetrics(IMA_ZDC zdc, ImaFontMetrics *metrics);
int WINAPI ImaGetCharMetrics(IMA_ZDC zdc, int code, float out[5]);
int WINAPI ImaTextOut(IMA_ZDC zdc, const float point[2], const char *text);
int WINAPI ImaTextOut3D(IMA_ZDC zdc, const float point[3], const float directions[6], const char *text);
int WINAPI ImaGetTextSize(IMA_ZDC zdc, const char *text, float out[2]);
int WINAPI ImaGetTextBox(IMA_ZDC zdc, const char *text, float out[4]);
int WINAPI ImaDrawBitmap(IMA_ZDC zdc, const float rectangle[4], const BitmapDescriptor *bitmap);
}

extern const IMA_TABLE kImaTable;
