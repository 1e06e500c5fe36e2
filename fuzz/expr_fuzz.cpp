// The worksheet's expression language on texts from outside: any bytes,
// read as a variable list and an equation (split at the first newline) or
// as a Transform formula, compile or are refused with a message within its
// bound, and what compiles evaluates without touching memory it does not own.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "entries.h"
#include "expr/expr.h"

namespace {

void CheckText(const char *text) {
  if (strnlen(text, WKS_EQU_TEXTMAX) >= WKS_EQU_TEXTMAX) abort();
}

const double kValues[] = {0,  1,  -2.5, 1e300, -0.0, 3,  1e-300, 7,  0.5, -1, 2,  1e10, 4,  5,  6,  8,  9,
                          10, 11, 12,   13,    14,   15, 16,     17, 18,  19, 20, 21,   22, 23, 24, 25, 26};

void Equation(const std::string &list, const std::string &equation) {
  WORD code = 0;
  char text[WKS_EQU_TEXTMAX + 16];
  memset(text, 0x7F, sizeof text);
  HWKSEQU h = wksEquCreate(equation.c_str(), list.c_str(), &code, text);
  if (h == nullptr) {
    if (code < 1 || code > 5) abort();
    CheckText(text);
    return;
  }
  double values[kVariableMax];
  memcpy(values, kValues, sizeof values);
  wksEquEvaluate(h, values);
  WKS_MATHERR record;
  wksEquGetEvalError(h, text, &record);
  CheckText(text);
  if (wksEquDestroy(h) != 1 || wksEquDestroy(h) != 0) abort();
}

void Formula(const std::string &formula) {
  if (!ALLOCPARSE(nullptr)) return;
  double **slots = nullptr;
  int32_t *columns = nullptr;
  int32_t count = 0;
  if (CompileExpression(formula.c_str(), &slots, &columns, &count, nullptr)) {
    for (int v = 0; v < count; ++v) {
      if (columns[v] < -1 || columns[v] > 255) abort();
      *slots[v] = columns[v] < 0 ? 3 : kValues[columns[v] % 26];
    }
    GuardedEvaluate();
    ReportMathError(3, nullptr);
  }
  FreeParseStruct(nullptr);
}

}  // namespace

// The program holds the worksheet's string table, so the messages are formatted.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gWks.module = GetModuleHandle(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  text = text.substr(0, strnlen(text.c_str(), text.size()));
  if (data[0] & 1) {
    Formula(text);
  } else {
    size_t newline = text.find('\n');
    std::string list = newline == std::string::npos ? "x y" : text.substr(0, newline);
    Equation(list, newline == std::string::npos ? text : text.substr(newline + 1));
  }
  return 0;
}
