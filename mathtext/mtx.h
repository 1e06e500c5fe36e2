// Shared state and records of zrmath32: the instance and context tables,
// the markup characters and keywords, and the layout context a call works
// on.
#pragma once

#include <stddef.h>

#include "win/win.h"
#include "zrmath.h"

namespace mtx {

// Mode flags of a pass.
enum : WORD {
  kDraw = 0x01,     // draw each run
  kBoxes = 0x02,    // collect run boxes into the line's bounds
  kAdvance = 0x04,  // advance the pen by each run
  kTrackX = 0x08,   // track the largest pen x
  kReport = 0x10,   // report markup errors
};

// Layout codes; any nonzero one makes the entry draw or measure the error text.
enum : int {
  kCodeDone = 0,
  kCodeNoContext = 2,
  kCodePushFailed = 3,
  kCodeNoMemory = 4,
  kCodeRunFailed = 5,
  kCodeBraces = 6,
  kCodeUnknown = 7,
  kCodeInstruction = 8,
};

constexpr int kSavedPositions = 20;
// Groups nest this deep at most; each level holds one pushed text state.
constexpr int kMaxGroupDepth = 64;
constexpr int kKeywords = 26;
constexpr int kKeywordSize = 20;  // 19 letters and the terminator

// Message ids.
enum : UINT {
  kMsgBadContext = 11200,
  kMsgNoMemory = 11203,
  kMsgNoTable = 11204,
  kMsgNotClosed = 11205,
  kMsgBadInfo = 11206,
  kMsgBraces = 11208,
  kMsgUnknown = 11209,
  kMsgTerminator = 11210,
  kMsgRange = 11211,
  kMsgQuotes = 11212,
};

// The imaging slots, typed as the library calls them.
struct Slots {
  MtxZdcProc push, pop;
  MtxGetMatrixProc getMatrix;
  MtxSetDwordProc setColor;
  MtxGetDwordProc getColor;
  MtxSetTextProc setFace;
  MtxSetWordProc setStyle;
  MtxGetWordProc getStyle;
  MtxSetWordProc setPitchFamily;
  MtxSetFloatProc setHeight;
  MtxGetFloatProc getHeight;
  MtxSetWordProc setAlign;
  MtxGetWordProc getAlign;
  ImaGetFontMetricsProc getFontMetrics;
  MtxTextOutSlot textOut;
  MtxMeasureSlot getSize, getBox;
};
// False when the table is null or lacks one of the slots.
bool BindSlots(const IMA_TABLE *table, Slots *slots);

struct MtxInstance {
  DWORD inUse;
  ULONG_PTR callerValue;
  char appName[40];
  char profilePath[256];
  MessageCallback callback;
  WORD component;
  WORD componentClass;
  WORD callerVersion;
  const IMA_TABLE *table;
  WORD reuse;  // how often the entry was taken before; the handle's high word
};

// What the passes of one MTX_TEXTOUT learnt of its runs. Every pass over
// a line starts from the same text state and performs the same
// instructions, so the k-th run of a line meets the same text state in
// each pass; its size and box, which the imaging system measures from the
// run's point before alignment, are those the first measuring pass got.
// A run is recalled only when its characters are the same as then, since
// "\date" and "\time" read the clock afresh in each pass. It lives on the
// stack of one call and never outlasts it: between calls the host may
// change the text state, the face or the transform.
struct RunMemo {
  static constexpr int kRuns = 64;
  static constexpr unsigned kChars = 2048;
  struct Entry {
    const char *line;         // where the run's line starts in the text
    int ordinal;              // the run's place in its line, from 0
    unsigned offset, length;  // its characters in `chars`
    bool hasBox, hasSize;
    float box[4];
    float size[2];
  };
  int count = 0;
  unsigned used = 0;
  int next = 0;  // where the next lookup is likely to find its entry
  Entry entries[kRuns];
  char chars[kChars];
};

// A context of one ZDC. Coordinates are kept in a y-down frame whose
// origin is the point of the call; `mirror` maps them into a y-up world
// (the frame reflected about the point).
struct MtxContext {
  MTX_ZDC zdc;  // null: a free entry
  MTX_HANDLE instance;
  const IMA_TABLE *table;
  WORD modes;
  bool mirror;
  const char *start;
  const char *pos;
  float tabWidth;
  float tabStep;
  float originX, originY;
  float penX, penY;
  float minX, minY, maxX, maxY;
  float largestX;
  float saved[kSavedPositions][2];
  // Per call, not per line.
  Slots ima;
  float pointX, pointY;  // the world point of the frame's origin
  int depth;
  char *run;         // the run buffer of the line being parsed, shared by its groups
  RunMemo *memo;     // null: every run is measured by the imaging system
  const char *line;  // the start of the line being parsed
  int runOrdinal;    // the runs output so far in that line
};

struct MarkupChars {
  char open, close, escape, space, quote, cr, lf, tab;
  char set[16];
  char keywords[kKeywords + 1][kKeywordSize];
};

struct Library {
  HINSTANCE module = nullptr;
  WORD osVersion = 0;  // major in the high byte
  int instances = 0;
  MtxInstance *instanceTable = nullptr;
  WORD instanceCount = 0;
  MtxContext *contextTable = nullptr;
  WORD contextCount = 0;
  MarkupChars markup{};
  char internalName[32] = "";
  bool detached = false;
};
Library &Lib();

// The reporter: through a valid instance, the two-phase message protocol.
int Report(MTX_HANDLE instance, const char *sourceModule, int line, UINT id, const char *text, WORD flags);
// A markup error of the pass at the context's parse position (only with
// kReport): the message, then the 40 characters before the position.
int ReportMarkup(const MtxContext &c, const char *sourceModule, int line, UINT id);

// The run parser: from the parse position to the end of the line, a
// closing brace or the end of the text.
int ParseRuns(MtxContext &c);

// The passes over a whole text; each answers a layout code.
void ResetLine(MtxContext &c);
void SetTabStep(MtxContext &c);
int CheckText(MtxContext &c, WORD modes);
// The bounds relative to the first line's origin, in the frame.
int ComputeBounds(MtxContext &c, bool report, float box[4]);
int LayOut(MtxContext &c, const float *givenBox);
int FirstLineExtent(MtxContext &c, float size[2]);

}  // namespace mtx
