// The worksheet's expression language: a parse structure holds one compiled
// assignment (byte code, value table, variables) and the state of its last
// evaluation. The compiler (exprcompile.cpp) fills it, the evaluator
// (expreval.cpp) runs it. Column mode serves the Transform command (columns
// A to IV, ranges, row()); equation mode serves the host's equations
// (declared names).
#pragma once

#include <stdint.h>

#include "records.h"
#include "wks.h"

constexpr int32_t kParseMagic = 37;
constexpr int kCodeMax = 75;      // bytes of byte code
constexpr int kValueMax = 32;     // constants and variables
constexpr int kVariableMax = 26;  // variables
constexpr int kTextMax = 255;     // characters of a formula (and of a variable list)
constexpr int kMarkLength = 3;    // " ? "
// Factors inside each other (groups, calls, minus signs): each steps over
// at least one character of the text before the next begins, so no text
// the compiler takes reaches this bound; it bounds the recursion's stack.
constexpr int kNestingMax = kTextMax + 1;

// Columns of variables besides 0 to 255.
constexpr int32_t kColumnRow = -1;    // row()
constexpr int32_t kColumnNamed = -2;  // a declared name (equation mode)

// Opcodes.
enum : int8_t {
  kOpFirstFunction1 = 64,  // acos ... r2d
  kOpSqrt = 77,
  kOpRandu = 84,
  kOpD2r = 85,
  kOpR2d = 86,
  kOpFirstFunction2 = 87,  // atan2 ... randn
  kOpMax2 = 90,
  kOpMin2 = 91,
  kOpJn = 92,
  kOpYn = 93,
  kOpRandn = 94,
  kOpFirstRange = 95,  // sum avg std min max
  kOpSum = 95,
  kOpAvg = 96,
  kOpStd = 97,
  kOpRangeMin = 98,
  kOpRangeMax = 99,
  kOpNegate = 101,
  kOpAdd = 102,
  kOpSubtract = 103,
  kOpMultiply = 104,
  kOpDivide = 105,
};

// One step of the evaluator's own form of the byte code (BuildPlan): an
// operation, its operand (a value's index or an opcode), for a range
// function the number of values it takes, and for a function of the C
// library the function itself.
struct PlanStep {
  uint8_t kind;
  uint8_t operand;
  uint8_t taken;
  union {
    double (*call1)(double);
    double (*call2)(double, double);
  };
};

struct ParseStruct;

// What a quick pass over a plain plan gives: the value, and whether it can
// vouch for it (kQuickClean), and also that the evaluation raised no flag
// but inexact (kQuickInexactOnly, a short chain of arithmetic), so that a caller
// whose inexact flag is up already finds its SSE status as it was.
enum : int32_t { kQuickFaulted = 0, kQuickClean = 1, kQuickInexactOnly = 2 };
struct QuickResult {
  double value;
  int32_t status;
};
using QuickRunner = QuickResult (*)(const ParseStruct *);

// How the host's entry evaluates an equation (EvaluateEquation).
enum : int32_t {
  kEntryGeneral = 0,     // the values through the slots, then Evaluate
  kEntryArithmetic = 1,  // a plain plan of arithmetic alone, its slots values[0 ..]
  kEntryCalls = 2,       // a plain plan with C library functions that leave the x87 unit alone, likewise
};

struct ParseStruct {
  int32_t magic;        // kParseMagic while the buffers are held
  int32_t mode;         // 0 column, 1 equation
  char *errorText;      // equation mode: where compile errors go (during one compilation)
  int8_t *code;         // kCodeMax
  double *values;       // kValueMax
  double **slots;       // kVariableMax: each variable's value slot
  int32_t *columns;     // kVariableMax: 0..255, kColumnRow, kColumnNamed; -1 unused
  const char **names;   // kVariableMax: into nameText (equation mode) or the working copy
  int8_t *nameLengths;  // kVariableMax
  int32_t variableCount;
  int32_t valueCount;
  int32_t codeLength;
  int32_t destination;  // equation mode: the variable left of "="
  int32_t mathError;    // an evaluation met a math error not yet reported
  int32_t armed;        // compiled and not freed
  int32_t calls;        // the code calls a function (opcodes 64 to 94)
  WKS_MATHERR record;   // the last math error
  // The code as the evaluator's quick pass runs it: built when a
  // compilation succeeds, with the operand counts checked once; 0 steps
  // when there is none (the code itself is then run).
  int32_t planLength;
  int32_t planRandom;  // the plan draws from the generator
  // The plan holds only arithmetic and functions of the C library: whether
  // an evaluation faulted can be told from its values and errno, without
  // reading the floating-point flags.
  int32_t planPlain;
  // A function of the plan may use the x87 unit, whose state is then read
  // and put back around a plain evaluation (exprfuncs.h).
  int32_t planX87;
  // The plan calls a C library function, which may set errno.
  int32_t planCalls;
  // kEntry...: set with the plan, kEntryGeneral without one.
  int32_t entryWay;
  // The quick pass of a plain plan: QuickPlain, or one made for the plan's
  // shape (a value and one or two operations on values).
  QuickRunner quick;
  // The steps, and after the last one a step that ends the plan.
  PlanStep plan[kCodeMax + 1];
  // Equation mode: the variable list as the structure keeps it; the names
  // point into it, never into the host's text.
  char nameText[kTextMax + 1];
};

// The block a running operation keeps the current structure in while it
// lets other work run (SaveParseStruct, RestoreParseStruct).
struct ParseSave {
  ParseStruct *structure;  // the structure that was current
  ParseStruct fields;
};

// ---- Structures (exprcompile.cpp) --------------------------------------------

// Makes the structure (null: the library's default) current and allocates
// its buffers: 1, or 0 after "Insufficient memory:  ALLOCPARSE".
int ALLOCPARSE(ParseStruct *ps);
// Makes it current: 1, or 0 after the diagnostic when it is not allocated.
int SetParseStruct(ParseStruct *ps);
// Frees its buffers and disarms it: 1, or 0 after the diagnostic.
int FreeParseStruct(ParseStruct *ps);
WKS_MATHERR *GetExceptionPointer(ParseStruct *ps);
size_t ParseStructSize();
ParseStruct *CurrentParseStruct();
// The current structure itself, for an entry's check that the one it runs
// is current already; set through the functions above.
extern ParseStruct *gCurrentParse;
// A structure about to be freed stops being current (the default is).
void ForgetParseStruct(const ParseStruct *ps);
// The current structure into the block and back (1; 0 for a null block).
// A structure freed meanwhile (an equation the host destroyed) is not
// written: the default structure becomes current and the answer is 0.
int SaveParseStruct(ParseSave *block);
int RestoreParseStruct(const ParseSave *block);
// True for the structure of an equation the host has not destroyed
// (equations.cpp).
bool IsLiveEquation(const ParseStruct *ps);

// ---- Compilation (exprcompile.cpp; equation mode for the first two) ----------

// 1, or -1, -2, -3 for a list error; -4 for more names than the tables
// hold. The message (at most WKS_EQU_TEXTMAX characters with the
// terminator) goes into `errorText` when given.
int ParseVariableList(const char *list, char *errorText);
// 1 and the destination set, or 0.
int FindDestination(const char *equation);
// A text longer than kTextMax: "Equation too complex!" with its first
// kTextMax characters marked at the end, reported or written as a compile
// error is. 0.
int RefuseLongText(const char *text, char *errorText);
// 1 when compiled, 0 after the error has been reported (column mode) or
// written into `errorText` (equation mode). The outputs may be null.
int CompileExpression(const char *text, double ***slots, int32_t **columns, int32_t *count, char *errorText);

// ---- Evaluation (expreval.cpp) ------------------------------------------------

// Builds the structure's plan from its code, or leaves it without one
// when the code is not what the compiler makes.
void BuildPlan(ParseStruct *ps);

// Runs the current structure's code with the floating-point state of the
// caller put aside: the value, or DBL_MAX with the math error flag and
// record set.
double GuardedEvaluate();
// The same for a structure the caller has made current.
double EvaluateParseStruct(ParseStruct *ps);
// An equation made current, evaluated on the host's values: each variable
// takes the host's value of its place in the list, the result goes into
// the destination's place. 1, or 0 when the result is DBL_MAX or no number.
int EvaluateEquation(ParseStruct *ps, double *values);

// Rows evaluated together: the structure's plan run over `count` rows (at
// most kBatchRows), variable v taking inputs[v][i] in row i, into
// results[i]. Only a plan of arithmetic and the C library's functions runs
// so, under the default control settings (fault flags the caller has up
// stay up, and do not stop it); each row's result is the one
// EvaluateParseStruct gives. False, nothing written and the caller's state
// as it was, for any other plan, or when a row faulted or made a NaN: the
// caller then evaluates those rows one by one (for their error records).
constexpr int kBatchRows = 256;
// Whether the structure's plan can run rows together at all.
bool PlanRunsRows(const ParseStruct *ps);
bool EvaluateRows(ParseStruct *ps, const double *const *inputs, int count, double *results);
// 1 when no error was pending (the buffer emptied), 0 when the pending one
// has been reported (column mode, with the row) or written (equation mode).
int ReportMathError(LONG row, char *buffer);
const char *OperationName(int opcode);
const char *MathErrorText(int type);
