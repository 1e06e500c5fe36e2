// The recording output processor zrorec32 and the scripted typeface
// manager zrtscr32: test plug-ins that the imaging system loads by name.
// A test reaches each one's state through its extra export (ZroRecState,
// ZrtScriptState) while it holds the module loaded itself.
#pragma once

#include "zro.h"
#include "zrtype.h"

// ---- The recording output processor ----------------------------------------------------------
constexpr int kRecMaxCalls = 512;
constexpr int kRecMaxArgs = 8;
constexpr int kRecMaxPoints = 16384;
constexpr int kRecMaxRings = 256;
constexpr int kRecMaxText = 32;
// One call of a slot: its arguments as pointer-sized integers, in order
// (points by address), and for slot 8 the ExportParams' zdc at the call.
// The drawing slots keep a copy of their points: slots 44, 46 and 48 their
// point arrays, 49 and 50 the rectangle's corners, 51 the corners and the
// radii, 55 the corners, start and end; slot 48 its ring counts as well.
// pointCount is -1 when the store was full.
struct RecCall {
  int slot;
  int argc;
  LONG_PTR args[kRecMaxArgs];
  void *exportZdc;
  HODC result;  // the device context a creator answered
  int firstPoint, pointCount;
  int firstRing, ringCount;
  // Slots 53 and 54: the text and its steps (the first kRecMaxText - 1),
  // the width, escapement and colour. Slot 52: the viewport origin and the
  // brush colour in force. Slot 56 keeps its rectangle's corners as points
  // and a copy of its descriptor.
  char text[kRecMaxText];
  INT stepsX[kRecMaxText], stepsY[kRecMaxText];
  int width, escapement;
  COLORREF color;
  POINT viewportOrigin;
  COLORREF brushColor;
  BitmapDescriptor bitmap;
};

struct RecState {
  WORD kind;                   // the kind word ZRO_INFO answers; ZRO_KIND_NATIVE by default
  unsigned long long absent;   // bit n: slot n is null in the table ZRO_INFO gives
  unsigned long long failing;  // bit n: slot n answers 0 (or null)
  LONG caps[5];                // capabilities 2, 88, 90, 10000, 10001
  int infoCalls;               // ZRO_INFO calls since the module loaded (with a table)
  int liveInstances;           // caller instances not yet destroyed
  int liveOdcs;                // device contexts not yet deleted
  int mapMode;
  POINT windowOrigin, viewportOrigin;
  SIZE windowExtent, viewportExtent;
  LONG values[64];  // the last value set through attribute slots 22 to 39, answered by their getters
  // When set, slot 54 asks the imaging system for the font metrics of the
  // export ZDC it was created for, as the file processors do.
  int metricsInText;
  int metricsResult;
  float metricsAscent;
  int callCount;
  RecCall calls[kRecMaxCalls];
  int pointsUsed;  // reset with callCount
  POINT points[kRecMaxPoints];
  int ringsUsed;
  INT rings[kRecMaxRings];
};
typedef RecState *(WINAPI *RecStateProc)(void);
// Indexes into RecState::caps.
inline int RecCapIndex(int cap) {
  switch (cap) {
    case 2:
      return 0;
    case 88:
      return 1;
    case 90:
      return 2;
    case 10000:
      return 3;
    case 10001:
      return 4;
  }
  return -1;
}

// ---- The scripted typeface manager ---------------------------------------------------------
constexpr int kScriptMaxFaces = 8;
struct ScriptState {
  int faceCount;
  TypefaceRecord faces[kScriptMaxFaces];
  TypefaceMetrics metrics[kScriptMaxFaces];
  int failInfo;         // ZRT_INFO answers 0
  int failCreate;       // ZRTCreateInstance answers null
  int failOpenContext;  // ZRTOpenFontContext answers null
  int liveInstances;
  int openContexts;         // font contexts open now
  int contextsOpened;       // font contexts opened since the module loaded
  FontRequest lastRequest;  // of the last context opened
  int matchCalls;
  // Glyphs (any face): a space has no contours; 'o' and 'b' two, 'u' a
  // rectangle and a stray point, other codes one, in the layout of the
  // context's face. Each bitmap is 3 by 2 pixels, its top-left at (1, 5)
  // from the reference point.
  int failOutlineCode;   // -1 or a code whose outline cannot be fetched
  int badOutlineCode;    // -1 or a code whose outline claims more points than it holds
  int refuseBitmapCode;  // -1 or a code whose bitmap is too large to deliver
  int badBitmapCode;     // -1 or a code whose bitmap head is not one bit deep
  int outlineCalls, bitmapCalls;
};
typedef ScriptState *(WINAPI *ScriptStateProc)(void);
