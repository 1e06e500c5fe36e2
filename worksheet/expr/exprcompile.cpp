// The expression compiler: parse structures, the variable list and the
// destination of an equation, and the recursive-descent compiler of one
// assignment into postfix byte code.

#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "cells/memory.h"
#include "expr/expr.h"
#include "expr/exprnames.h"
#include "expr/fpguard.h"
#include "format/utils.h"
#include "report.h"
#include "textcopy.h"

namespace {

const char kModule[] = "wksparse";

ParseStruct gDefault;

}  // namespace

ParseStruct *gCurrentParse = &gDefault;

namespace {

// The working copy of the text being compiled: room for the longest text,
// the error mark and the terminator; and the parse position in it.
char gCopy[kTextMax + kMarkLength + 1];
int gPos;
int gNesting;

// Character classes of the language: ASCII only, whatever the locale.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

ParseStruct *Select(ParseStruct *ps) { return gCurrentParse = ps ? ps : &gDefault; }

void CopyLower(char *out, size_t size, const char *text) {
  size_t n = CopyText(out, size, text);
  for (size_t i = 0; i < n; ++i) out[i] = Lower(out[i]);
}

// Marks the working copy before `position` and reports the message with it.
bool CompileError(unsigned id, int position) {
  size_t length = strlen(gCopy);
  size_t at = position < 0 ? 0 : static_cast<size_t>(position) > length ? length : static_cast<size_t>(position);
  memmove(gCopy + at + kMarkLength, gCopy + at, length - at + 1);
  memcpy(gCopy + at, " ? ", kMarkLength);
  if (gCurrentParse->mode == 1) {
    if (gCurrentParse->errorText) FormatMessageText(gCurrentParse->errorText, WKS_EQU_TEXTMAX, id, gCopy);
  } else {
    WKS_REPORT(kModule, ZRMSG_FAILURE, id, gCopy);
  }
  return false;
}

bool Emit(int8_t opcode) {
  ParseStruct *ps = gCurrentParse;
  if (ps->codeLength >= kCodeMax) return CompileError(kIdTooComplex, gPos);
  if (opcode >= kOpFirstFunction1 && opcode < kOpFirstRange) ps->calls = 1;
  ps->code[ps->codeLength++] = opcode;
  return true;
}

bool EmitConstant(double value) {
  ParseStruct *ps = gCurrentParse;
  if (ps->valueCount >= kValueMax || ps->codeLength >= kCodeMax) return CompileError(kIdTooComplex, gPos);
  ps->values[ps->valueCount] = value;
  ps->code[ps->codeLength++] = static_cast<int8_t>(ps->valueCount++);
  return true;
}

// A new variable of the column with a value slot of 0.0, and its push.
bool NewVariable(int32_t column, const char *name, int length) {
  ParseStruct *ps = gCurrentParse;
  if (ps->valueCount >= kValueMax || ps->codeLength >= kCodeMax || ps->variableCount >= kVariableMax)
    return CompileError(kIdTooComplex, gPos);
  int v = ps->variableCount++;
  ps->values[ps->valueCount] = 0.0;
  ps->slots[v] = &ps->values[ps->valueCount];
  ps->columns[v] = column;
  ps->names[v] = name;
  ps->nameLengths[v] = static_cast<int8_t>(length);
  ps->code[ps->codeLength++] = static_cast<int8_t>(ps->valueCount++);
  return true;
}

bool EmitSlotOf(int variable) {
  ParseStruct *ps = gCurrentParse;
  return Emit(static_cast<int8_t>(ps->slots[variable] - ps->values));
}

// A name's length in its 8 bits: a name of the longest text (255
// characters) fits them read without a sign.
int NameLength(const ParseStruct *ps, int v) { return static_cast<uint8_t>(ps->nameLengths[v]); }

int FindName(const char *name, int length) {
  const ParseStruct *ps = gCurrentParse;
  for (int v = 0; v < ps->variableCount; ++v)
    if (ps->names[v] && NameLength(ps, v) == length && strncasecmp(ps->names[v], name, length) == 0) return v;
  return -1;
}

bool MatchesCall(const char *name) {
  size_t n = strlen(name);
  return strncmp(gCopy + gPos, name, n) == 0 && gCopy[gPos + n] == '(';
}

const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", nullptr);

bool Sum();

bool Number() {
  const int start = gPos;
  const char *s = gCopy + gPos;
  if (!(IsDigit(s[0]) || (s[0] == '.' && IsDigit(s[1])))) return CompileError(kIdBadNumber, start);
  int i = 0;
  while (IsDigit(s[i])) ++i;
  if (s[i] == '.') ++i;
  while (IsDigit(s[i])) ++i;
  if (s[i] == 'e') {
    ++i;
    if (s[i] == '+' || s[i] == '-') ++i;
    int exponent = 0;
    for (; IsDigit(s[i]); ++i)
      if (exponent <= 298) exponent = exponent * 10 + (s[i] - '0');
    if (exponent > 298) return CompileError(kIdBadNumber, start);
  }
  // The digits stepped over, read in the C locale whatever the host set.
  char digits[kTextMax + 1];
  memcpy(digits, s, static_cast<size_t>(i));
  digits[i] = '\0';
  double value;
  {
    FloatGuard guard(true);  // an overflowing literal raises no flag of the caller's
    value = strtod_l(digits, nullptr, kCLocale);
  }
  // A mantissa long enough carries a number past the largest double.
  if (value > 1.7976931348623157e308) return CompileError(kIdBadNumber, start);
  gPos += i;
  return EmitConstant(value);
}

bool CloseParen() {
  if (gCopy[gPos] != ')') return CompileError(kIdCloseParen, gPos);
  ++gPos;
  return true;
}

// One or two letters; a third letter or a column past IV is no column.
bool ReadColumn(int32_t *column) {
  const char *s = gCopy + gPos;
  if (!IsLetter(s[0])) return false;
  if (!IsLetter(s[1])) {
    *column = s[0] - 'a';
    ++gPos;
    return true;
  }
  if (IsLetter(s[2])) return false;
  int32_t c = (s[0] - 'a' + 1) * 26 + (s[1] - 'a');
  if (c > 255) return false;
  *column = c;
  gPos += 2;
  return true;
}

// The variable of a column, found by its column.
bool ColumnVariable(int32_t column) {
  const ParseStruct *ps = gCurrentParse;
  for (int v = 0; v < ps->variableCount; ++v)
    if (ps->columns[v] == column) return EmitSlotOf(v);
  return NewVariable(column, nullptr, 0);
}

bool RangeFunction(int8_t opcode) {
  int32_t first = 0, last = 0;
  if (!ReadColumn(&first)) return CompileError(kIdBadColumn, gPos);
  for (int dot = 0; dot < 2; ++dot) {
    if (gCopy[gPos] != '.') return CompileError(kIdBadInterval, gPos);
    ++gPos;
  }
  if (!ReadColumn(&last)) return CompileError(kIdBadColumn, gPos);
  if (last < first) {
    int32_t t = first;
    first = last;
    last = t;
  }
  for (int32_t c = first; c <= last; ++c)
    if (!ColumnVariable(c)) return false;
  if (!EmitConstant(last - first + 1)) return false;
  if (!CloseParen()) return false;
  return Emit(opcode);
}

// "min(" and "max(" with at most two letters and ".." behind the parenthesis.
bool LooksLikeRange() {
  const char *s = strchr(gCopy + gPos, '(') + 1;
  int letters = 0;
  while (letters < 3 && IsLetter(s[letters])) ++letters;
  return letters <= 2 && s[letters] == '.' && s[letters + 1] == '.';
}

bool AddVariable2() {
  const int start = gPos;
  const char *s = gCopy + gPos;
  if (!IsLetter(s[0])) return CompileError(kIdExpectedName, start);
  int length = 1;
  while (IsLetter(s[length]) || IsDigit(s[length])) ++length;
  ParseStruct *ps = gCurrentParse;
  int v = FindName(s, length);
  if (v >= 0) {
    if (ps->mode == 1 && v == ps->destination) return CompileError(kIdIllegal, start);
    if (!EmitSlotOf(v)) return false;
  } else if (ps->mode == 1) {
    return CompileError(kIdUndefined, start);
  } else {
    int letters = 0;
    while (letters < length && IsLetter(s[letters])) ++letters;
    int32_t column = letters == 1 ? s[0] - 'a' : letters == 2 ? (s[0] - 'a' + 1) * 26 + (s[1] - 'a') : 256;
    if (column > 255) return CompileError(kIdBadName, start);
    if (!NewVariable(column, s, length)) return false;
  }
  gPos = start + length;
  return true;
}

bool Factor() {
  if (++gNesting > kNestingMax) return CompileError(kIdTooComplex, gPos);
  struct Leave {
    ~Leave() { --gNesting; }
  } leave;
  const char c = gCopy[gPos];
  const bool column = gCurrentParse->mode == 0;
  if (IsDigit(c) || c == '.') return Number();
  if (c == '-') {
    // A run of minus signs opens nothing: its negations follow the one
    // factor they apply to.
    int signs = 0;
    for (; gCopy[gPos] == '-'; ++gPos) ++signs;
    if (!Factor()) return false;
    for (; signs > 0; --signs)
      if (!Emit(kOpNegate)) return false;
    return true;
  }
  if (c == '(') {
    ++gPos;
    return Sum() && CloseParen();
  }
  for (const FunctionName &f : kFunctions1) {
    if (!MatchesCall(f.name)) continue;
    gPos += static_cast<int>(strlen(f.name)) + 1;
    return Sum() && CloseParen() && Emit(f.opcode);
  }
  for (const FunctionName &f : kFunctions2) {
    if (!MatchesCall(f.name)) continue;
    if (column && (f.opcode == kOpMax2 || f.opcode == kOpMin2) && LooksLikeRange()) break;
    gPos += static_cast<int>(strlen(f.name)) + 1;
    if (!Sum()) return false;
    if (gCopy[gPos] != ',') return CompileError(kIdMissingArgument, gPos);
    ++gPos;
    return Sum() && CloseParen() && Emit(f.opcode);
  }
  if (column) {
    for (const FunctionName &f : kRangeFunctions) {
      if (!MatchesCall(f.name)) continue;
      gPos += static_cast<int>(strlen(f.name)) + 1;
      return RangeFunction(f.opcode);
    }
    if (MatchesCall("row")) {
      gPos += 4;
      if (gCopy[gPos] != ')') return CompileError(kIdCloseParen, gPos);
      ++gPos;
      return ColumnVariable(kColumnRow);
    }
  }
  return AddVariable2();
}

bool Term() {
  if (!Factor()) return false;
  for (;;) {
    char c = gCopy[gPos];
    if (c != '*' && c != '/') return true;
    ++gPos;
    if (!Factor() || !Emit(c == '*' ? kOpMultiply : kOpDivide)) return false;
  }
}

bool Sum() {
  if (!Term()) return false;
  for (;;) {
    char c = gCopy[gPos];
    if (c != '+' && c != '-') return true;
    ++gPos;
    if (!Term() || !Emit(c == '+' ? kOpAdd : kOpSubtract)) return false;
  }
}

// Frees the six buffers and clears their references.
void ReleaseBuffers(ParseStruct *ps) {
  LocalFree(ps->code);
  LocalFree(ps->values);
  LocalFree(ps->slots);
  LocalFree(ps->columns);
  LocalFree(const_cast<char **>(ps->names));
  LocalFree(ps->nameLengths);
  ps->code = nullptr;
  ps->values = nullptr;
  ps->slots = nullptr;
  ps->columns = nullptr;
  ps->names = nullptr;
  ps->nameLengths = nullptr;
}

void ReportStructure(const char *text) { WKS_DIAG(kModule, text); }

// The list message: its line, CR LF, and the list marked before `at`, cut
// to the host's bound.
int ListError(int code, const char *line, const char *list, size_t at, char *errorText) {
  if (errorText == nullptr) return code;
  char marked[kTextMax + kMarkLength + 1];
  size_t length = strnlen(list, kTextMax);
  if (at > length) at = length;
  memcpy(marked, list, at);
  memcpy(marked + at, " ? ", kMarkLength);
  memcpy(marked + at + kMarkLength, list + at, length - at);
  marked[length + kMarkLength] = '\0';
  FormatMessageText(errorText, WKS_EQU_TEXTMAX, 0, line, marked);
  return code;
}

}  // namespace

ParseStruct *CurrentParseStruct() { return gCurrentParse; }
void ForgetParseStruct(const ParseStruct *ps) {
  if (gCurrentParse == ps) gCurrentParse = &gDefault;
}
size_t ParseStructSize() { return sizeof(ParseStruct); }

int ALLOCPARSE(ParseStruct *given) {
  ParseStruct *ps = Select(given);
  auto block = [](size_t bytes) { return WksAllocationFails() ? nullptr : LocalAlloc(LPTR, bytes); };
  ps->code = static_cast<int8_t *>(block(kCodeMax));
  ps->values = static_cast<double *>(block(kValueMax * sizeof(double)));
  ps->slots = static_cast<double **>(block(kVariableMax * sizeof(double *)));
  ps->columns = static_cast<int32_t *>(block(kVariableMax * sizeof(int32_t)));
  ps->names = static_cast<const char **>(block(kVariableMax * sizeof(const char *)));
  ps->nameLengths = static_cast<int8_t *>(block(kVariableMax));
  if (!ps->code || !ps->values || !ps->slots || !ps->columns || !ps->names || !ps->nameLengths) {
    ReleaseBuffers(ps);
    WKS_NO_MEMORY(kModule, "ALLOCPARSE");
    ps->magic = 0;
    return 0;
  }
  ps->magic = kParseMagic;
  ps->mode = given ? 1 : 0;
  ps->errorText = nullptr;
  ps->variableCount = 0;
  ps->valueCount = 0;
  ps->codeLength = 0;
  ps->planLength = 0;
  ps->entryWay = kEntryGeneral;
  ps->calls = 0;
  ps->destination = -1;
  for (int v = 0; v < kVariableMax; ++v) ps->columns[v] = -1;
  return 1;
}

int SetParseStruct(ParseStruct *given) {
  ParseStruct *ps = Select(given);
  if (ps->magic != kParseMagic) {
    ReportStructure("SetParseStruct - Invalid math structure");
    return 0;
  }
  return 1;
}

int FreeParseStruct(ParseStruct *given) {
  ParseStruct *ps = Select(given);
  if (ps->magic != kParseMagic) {
    ReportStructure("FreeParseStruct - Invalid math structure");
    return 0;
  }
  ps->armed = 0;
  ReleaseBuffers(ps);
  ps->magic = 0;
  return 1;
}

WKS_MATHERR *GetExceptionPointer(ParseStruct *given) {
  ParseStruct *ps = Select(given);
  if (ps->magic != kParseMagic) {
    ReportStructure("GetExceptionPointer - Invalid math structure");
    return nullptr;
  }
  return &ps->record;
}

int SaveParseStruct(ParseSave *block) {
  if (block == nullptr) return 0;
  block->structure = gCurrentParse;
  block->fields = *gCurrentParse;
  return 1;
}

int RestoreParseStruct(const ParseSave *block) {
  if (block == nullptr || block->structure == nullptr) return 0;
  if (block->structure != &gDefault && !IsLiveEquation(block->structure)) {
    gCurrentParse = &gDefault;
    return 0;
  }
  *block->structure = block->fields;
  gCurrentParse = block->structure;
  return 1;
}

int ParseVariableList(const char *list, char *errorText) {
  ParseStruct *ps = gCurrentParse;
  if (list == nullptr) return ListError(-1, "Variable name must have leading alpha.\r\n%s", "", 0, errorText);
  size_t length = strlen(list);
  if (length > static_cast<size_t>(kTextMax))
    return ListError(-4, "Variable list too long.\r\n%s", list, kTextMax, errorText);
  CopyLower(ps->nameText, sizeof ps->nameText, list);
  const char *text = ps->nameText;
  size_t i = 0;
  for (;;) {
    if (text[i] == '\0') return 1;
    while (text[i] == ' ') ++i;
    const size_t start = i;
    if (!IsLetter(text[i]))
      return ListError(-1, "Variable name must have leading alpha.\r\n%s", list, start, errorText);
    while (text[i] && text[i] != ' ') {
      if (!IsLetter(text[i]) && !IsDigit(text[i]))
        return ListError(-2, "Invalid character in variable name.\r\n%s", list, start, errorText);
      ++i;
    }
    int nameLength = static_cast<int>(i - start);
    if (FindName(text + start, nameLength) >= 0)
      return ListError(-3, "Duplicate variable name.\r\n%s", list, start, errorText);
    if (ps->variableCount >= kVariableMax || ps->valueCount >= kValueMax)
      return ListError(-4, "Too many variable names.\r\n%s", list, start, errorText);
    int v = ps->variableCount++;
    ps->values[ps->valueCount] = 0.0;
    ps->slots[v] = &ps->values[ps->valueCount++];
    ps->columns[v] = kColumnNamed;
    ps->names[v] = text + start;
    ps->nameLengths[v] = static_cast<int8_t>(nameLength);
  }
}

int FindDestination(const char *equation) {
  ParseStruct *ps = gCurrentParse;
  if (equation == nullptr) return 0;
  CopyLower(gCopy, kTextMax + 1, equation);
  if (strchr(gCopy, '=') == nullptr) return 0;
  int i = 0;
  while (IsSpace(gCopy[i])) ++i;
  int start = i;
  while (gCopy[i] && gCopy[i] != '=' && !IsSpace(gCopy[i])) ++i;
  if (i == start) return 0;
  int v = FindName(gCopy + start, i - start);
  if (v < 0) return 0;
  ps->destination = v;
  return 1;
}

int RefuseLongText(const char *text, char *errorText) {
  ParseStruct *ps = gCurrentParse;
  char *kept = ps->errorText;
  ps->errorText = errorText;
  CopyLower(gCopy, kTextMax + 1, text);
  CompileError(kIdTooComplex, kTextMax);
  ps->errorText = kept;
  return 0;
}

int CompileExpression(const char *text, double ***slots, int32_t **columns, int32_t *count, char *errorText) {
  ParseStruct *ps = gCurrentParse;
  if (ps->magic != kParseMagic) {
    ReportStructure("CompileExpression - Invalid math structure");
    return 0;
  }
  ps->errorText = errorText;
  ps->planLength = 0;
  ps->entryWay = kEntryGeneral;
  struct Done {
    ParseStruct *ps;
    ~Done() { ps->errorText = nullptr; }
  } done{ps};
  gNesting = 0;
  if (text == nullptr) text = "";
  if (strlen(text) > static_cast<size_t>(kTextMax)) return RefuseLongText(text, errorText);
  CopyLower(gCopy, kTextMax + 1, text);
  char *equals = strchr(gCopy, '=');
  char *expression = equals ? equals + 1 : gCopy;
  char *out = expression;
  for (char *in = expression; *in; ++in)
    if (!IsSpace(*in)) *out++ = *in;
  *out = '\0';
  gPos = static_cast<int>(expression - gCopy);
  if (*expression == '\0') return CompileError(kIdMissingEquation, gPos);
  if (!Sum()) return 0;
  if (gCopy[gPos] != '\0') return CompileError(kIdIllegal, gPos);
  if (slots) *slots = ps->slots;
  if (columns) *columns = ps->columns;
  if (count) *count = ps->variableCount;
  BuildPlan(ps);
  ps->armed = 1;
  ps->mathError = 0;
  return 1;
}
