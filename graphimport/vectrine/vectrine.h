// The Vectrine plot-file import filter zrivct32: the pens, the symbol
// engine that gives texts their faces, the plot-file interpreter and the
// dialogs, on the graphics-import frame.
#pragma once

#include "zri/zriframe.h"
#include "zrtype.h"

namespace vct {

// Strings of the filter's own.
enum : UINT {
  kPenStemId = 2000,  // "Pen": the keys Pen1 to Pen16
  kPenWordId = 2001,  // "Pen" of the information dialog's list
  kPenCellId = 2003,  // "Pen %2d:  "
  kInvalidTitleId = 2004,
  kWidthRangeId = 2005,  // "Pen width must be >= 0.0 and <= 0.5"
  kColorRangeId = 2006,  // "RGB element value must be >= 0 and <= 255"
  kEngineFileId = 2007,  // "ZFESYM32.DLL"
  kDefaultsKeyId = 2008,
  kForgetKeyId = 2009,
  kFileInfoStatusId = 2010,  // "Getting File Info"
  kWriteFailedId = 14114,
  kNoEngineId = 14600,
  kEngineLoadId = 14601,
  kEngineEntryId = 14602,
  kEngineVersionId = 14603,
  kEngineInstanceId = 14604,
};

// Items of the dialogs.
enum : int {
  kDefaultPensButton = 100,
  kPaletteId = 101,
  kFileInfoButton = 102,
  kInfoClosed = 200,  // the command the information dialog sends as it closes
  kInfoBottom = 110,
  kInfoTop = 111,
  kInfoLeft = 112,
  kInfoRight = 113,
  kInfoPens = 114,
  kWidthEdit = 120,
};

constexpr int kPens = 16;
constexpr int kLineRoom = 256;  // 254 characters of a line, its line feed and the terminator
constexpr int kNameMax = 255;   // symbol-set names and texts
constexpr int kFaceMax = 79;    // of the text record's face name
constexpr double kDegree = 0.017453293;

// ---- The plot file's commands ---------------------------------------------------
enum class Op { kPA = 1, kMA, kTR, kPS, kSC, kSS, kSP, kFL, kMR, kPR, kPI, kRO };

struct Command {
  Op op;
  double v[4];              // the numbers, in their order
  int pen;                  // SP
  char text[kNameMax + 1];  // SS name, PS text
  DWORD start, end;         // byte positions of the command in the source
};

// ---- The interpreter state ---------------------------------------------------------
enum Pending { kPolyline = 1, kText = 2, kNone = 3 };

struct Interpreter {
  double a, b, c, d, e, f;  // x' = a x + c y + e, y' = b x + d y + f
  double moveX, moveY, plotX, plotY;
  double startX, startY;  // the transformed move position
  double rotation, pivotX, pivotY;
  DWORD count;  // points of the run, its start point included
  bool run;
  int pending;
  double textX, textY, textHeight, textAngle;
  char text[kNameMax + 1];
  long line;
};

struct TextState {
  char face[kFaceMax + 1];
  WORD style;
  WORD pitchFamily;
  double widthFactor;
  double em;
  WORD alignment;
};

// The byte stream under the reader: a buffer over the source, so that the
// binary variant reads a command without a call per field.
struct Reader {
  bool binary;
  bool open;
  bool ended;  // the end of the file was read: nothing more comes
  BYTE buffer[65536];
  DWORD fill, at;  // bytes in the buffer, the next one
  DWORD base;      // source position of the buffer's first byte
  DWORD position;  // the logical position: after the last command taken
  bool held;       // a command put back
  Command heldCommand;
  int error;  // a format error found after a run, sent after it
  char line[kLineRoom];
};

struct Fields {
  Interpreter st;
  Reader reader;
  double *points;  // global block, capacity points of two doubles
  DWORD capacity;
  LineAttr pens[kPens];
  int pen;  // current pen index
  bool used[kPens];
  ImportExtents extents;
  bool extentsKnown;
  bool discard;  // records of a File Info run go nowhere
  HWND optionsDialog, infoDialog;
  TextState text;
  HMODULE engineModule;
  ZFE_TABLE engine;
  void *engineInstance;
  char work[80];
};

inline Fields &FieldsOf(ZriImportContext &c) { return *static_cast<Fields *>(c.filterFields); }

// ---- Pens (pens.cpp) -----------------------------------------------------------------
const LineAttr &BuiltinPen(int index);
void CopyBuiltinPens(LineAttr *pens);
// Parses one pen value; ZRIR_DONE, or the string id of the fault found.
int ParsePen(const char *value, LineAttr &pen);
int ReadPens(ZriImportContext &c);
// 1 when every write succeeded.
int WritePens(ZriImportContext &c);
// A pen value as written back ("r;g;b;style;width;count;dashes;").
void FormatPen(const LineAttr &pen, char *out, size_t size);
bool SamePen(const LineAttr &a, const LineAttr &b);

// ---- Symbol engine and text state (engine.cpp, textstate.cpp) ------------------------
void BindEngine(ZriImportContext &c);
void UnbindEngine(ZriImportContext &c);
void SelectSymbolSet(ZriImportContext &c, const char *name);

// ---- Interpreter (reader.cpp, interp.cpp) -----------------------------------------
void ResetInterpreter(ZriImportContext &c);
// A fresh interpreter that keeps the extents and the pens used.
void ResetAfterFileInfo(ZriImportContext &c);
// 1 open; 0 the source does not open; ZRIE_FORMAT a binary file shorter than its header.
int OpenPlot(ZriImportContext &c);
void ClosePlot(ZriImportContext &c);
// 1 a command, 0 the end, ZRIE_FORMAT a format error (not reported yet).
int ReadCommand(ZriImportContext &c, Command &cmd);
void PutBack(ZriImportContext &c, const Command &cmd);
// Parsers of one command, for the tests of the reader through the module
// and for the fuzz target: the text line, or the binary bytes.
int ParseTextLine(const char *line, Command &cmd);
int NextElement(ZriImportContext &c);
int SendPending(ZriImportContext &c);
int RunImport(ZriImportContext &c);
int Precheck(ZriImportContext &c);

// ---- Palette control (palette.cpp) ---------------------------------------------------
enum : UINT {
  kPalShape = WM_USER,
  kPalSetCount = WM_USER + 1,
  kPalGetCount = WM_USER + 2,
  kPalSelect = WM_USER + 3,
  kPalGetSelection = WM_USER + 4,
  kPalWidths = WM_USER + 5,
  kPalRepaintCell = WM_USER + 6,
};
enum : WPARAM { kPalDraw = 100, kPalSelected = 101, kPalActivated = 102, kPalBegin = 103, kPalEnd = 104 };
// The draw block of notification 100: fields in order, naturally aligned.
struct PaletteDraw {
  HWND window;
  HDC dc;
  RECT rect;
  LONG cell;
};
BOOL RegisterPaletteClass(HINSTANCE module);

// ---- Dialogs (optionsdlg.cpp, infodlg.cpp, widthdlg.cpp) ----------------------------
// 1 confirmed, 0 cancelled, -1 not shown.
INT_PTR RunOptionsDialog(ZriImportContext &c);
HWND OpenInfoDialog(ZriImportContext &c);
INT_PTR RunWidthDialog(ZriImportContext &c, HWND owner);
// "%lf" cut to 4 characters. Extents as "%lf", the exponent form when that
// does not fit, and "1.79e+308" or "-1.79e+308" for an empty side.
void WidthText(double width, char *out, size_t size);
void ExtentText(double value, char *out, size_t size);

}  // namespace vct
