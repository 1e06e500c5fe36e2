// The DXF processor's device context and what its slot files share.
#pragma once

#include "frame/frame.h"
#include "ima.h"
#include "zro.h"
#include "zroframe.h"
#include "zroslots.h"

// The source module named in reports.
constexpr const char *kDxfModule = "zrodxf";

// Option flags of the device context, in the order of their keys.
enum : DWORD {
  kDxfAscii = 0x01,           // FormatASCII: an ASCII file; binary without
  kDxfScalingFromApp = 0x02,  // ScalingSourceApp: the rectangles of the request
  kDxfSaveScaling = 0x04,     // SaveScalingInfo: the eight values written back
  kDxfAllColorsSame = 0x08,   // no colour group in line entities
  kDxfAllStylesSame = 0x10,   // no line-type group in line entities
  kDxfAllWidthsSame = 0x20,   // no width groups in line entities
  kDxfAllTextToLines = 0x40,  // text comes as lines (capability 10001 answers 0)
  kDxfDefaultFlags = 0x53,
};
constexpr int kDxfFlagKeys = 7;

// Strings of the library.
enum : UINT {
  kDxfSectionId = 1007,  // "Options,ZRODXF"
  kDxfKeyDefaults = 2000,
  kDxfKeyForget = 2001,
  kDxfKeyFirstFlag = 2002,     // FormatASCII .. AllTextToLines: flag 1 << (id - 2002)
  kDxfKeyFirstScaling = 2009,  // the eight scaling values in the order of DxfOdc::scaling
  kDxfNoArea = 15000,          // "Scaling rectangle has no width and/or height"
  kDxfUnknownStyle = 15001,    // "Unknown line style"
};

// Keywords, strings 15100 to 15125.
enum DxfKeyword : UINT {
  kKwEof = 15100,
  kKwSection,
  kKwHeader,
  kKwEndsec,
  kKwEntities,
  kKwSeqend,
  kKwVertex,
  kKwPolyline,
  kKwLayer,
  kKwLine,
  kKwTables,
  kKwTable,
  kKwEndtab,
  kKwLtype,
  kKwContinuous,  // 15114 .. 15118: the names of the five built-in line types
  kKwDashed,
  kKwDotted,
  kKwDashDot,
  kKwDashDotDot,
  kKwSolidText,  // 15119 .. 15123: their descriptions
  kKwDashText,
  kKwDotText,
  kKwDashDotText,
  kKwDashDotDotText,
  kKwCustom,
  kKwText,
};

// The scaling values, in the order of their keys: application lower-left
// x and y, DXF lower-left x and y, application upper-right x and y, DXF
// upper-right x and y.
enum { kAppLLX, kAppLLY, kDxfLLX, kDxfLLY, kAppURX, kAppURY, kDxfURX, kDxfURY, kScalingValues };

// The attribute state that push and pop save and restore.
struct DxfState {
  LONG mapMode;
  POINT windowOrigin;
  SIZE windowExtent;
  COLORREF penColor;
  COLORREF penBkColor;
  LONG penBkMode;
  LONG penStyle;
  LONG penWidth;
  LONG penChanged;
  char lineType[80];  // realised: the name of the line type
  LONG dxfColor;
  double dxfWidth;
  COLORREF brushColor;
  COLORREF brushBkColor;
  LONG brushBkMode;
  LONG brushStyle;
  HGLOBAL pattern;  // packed DIB, the device context's own, or null
  DWORD patternLength;
  POINT brushOrigin;
  LONG brushChanged;
};

struct DxfPushed {
  DxfState state;
  DxfPushed *older;
};

constexpr size_t kDxfBlock = 16384;
enum : LONG { kNoEntity, kPolylineEntity, kTextEntity };

struct DxfOdc {
  ODC head;
  DWORD flags;
  DWORD workFlags;  // the options dialog's working copy
  float scaling[kScalingValues];
  float workScaling[kScalingValues];
  DxfState state;
  DxfPushed *pushed;
  const IMA_TABLE *ima;
  float matrix[16];  // page (device units) to drawing
  LONG userStyles;   // user line styles in the file's line-type table
  bool failed;       // a write failed: nothing more is written
  bool noPump;       // creation and close run: the host's messages wait
  // The entity being written: the host's messages run only between
  // entities and between the vertices of a POLYLINE.
  LONG entity;
  char text[300];  // formatting of group values
  // The keywords as loaded, by id - kKwEof; empty until first used.
  char keywords[kKwText - kKwEof + 1][80];
  // The bytes not yet written; one more for the end of an ASCII block.
  BYTE out[kDxfBlock];
  size_t outUsed;
  // From the request.
  LONG resolution;
  RECT bounds;
  RECT page;
  ZroRectF target;
  float scale;
  float originX;
  float originY;
  void *zdc;
};

extern const ZRO_TABLE kDxfTable;

// The record behind a key, reported when it is not live.
DxfOdc *Dxf(HODC handle, int line);
int Report(const DxfOdc *odc, int line, UINT id, WORD flags);

// ---- options.cpp ----
// Flags and scaling values from the options string and the profile, the
// options dialog when the request asks for it, and what is written back.
// 1 read, 0 the dialog was cancelled (no report), -1 refused after a
// report (a scaling with no area), -2 the host destroyed the device
// context while the dialog ran (the record is gone).
int ReadDxfOptions(DxfOdc *odc);
// The eight values of step 2 for the source the flags name, into `values`.
void ScalingFor(DxfOdc *odc, DWORD flags, float values[kScalingValues]);
// The scaling rectangles have an area in both systems.
bool ScalingHasArea(const float values[kScalingValues]);
// The page units to device units factor; false when it is not a positive
// finite number.
bool PageFactor(const DxfOdc *odc, double *k);
INT_PTR CALLBACK DxfOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- encoding.cpp ----
// snprintf in the C locale, whatever the host's locale is.
int FormatC(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
// The group writers. `odc` is set to null when the host destroyed the
// device context during the pump of a keyword; every writer given a null
// record, and every writer after a failed write, writes nothing and
// answers 0. The first failed write reports 13613 and marks the export
// failed.
int WriteGroupKeyword(DxfOdc *&odc, int code, UINT keyword);
// A keyword's text, loaded once; null after the report 13600.
const char *Keyword(DxfOdc *odc, UINT id);
int WriteGroupString(DxfOdc *odc, int code, const char *text);
int WriteGroupReal(DxfOdc *odc, int code, double value);
int WriteGroupInt(DxfOdc *odc, int code, int value);
// The file opened in its encoding and its start written: the sentinel
// (binary), HEADER, TABLES with the line types, the start of ENTITIES.
bool StartDxfFile(DxfOdc *odc);
// ENDSEC and EOF, then the close; true when all of it worked. A cancelled
// or failed export is dropped: the target stays as it was.
bool FinishDxfFile(DxfOdc *odc);
// Device points to drawing points (count x 2 floats, FrameFree by the
// caller); null after the report 13603.
float *TransformToDrawing(DxfOdc *odc, const POINT *points, int count);
// One point through the page transform.
void ToDrawing(const DxfOdc *odc, double x, double y, float out[2]);

// ---- entities.cpp ----
int WriteLineTypes(DxfOdc *&odc);
int RealizeDxfPen(DxfOdc *odc);
int NearestDxfColor(COLORREF color);

