// The evaluator: a stack machine over the current structure's byte code,
// the guarded evaluation and the math error messages.

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "expr.h"
#include "exprfuncs.h"
#include "fpguard.h"
#include "numformat.h"
#include "report.h"
#include "utils.h"

namespace {

const char kModule[] = "wksparse";

// Every byte of a code pushes at most one value, so a stack as long as the
// longest code is never overrun, whatever the compiler accepted.
constexpr int kStackMax = kCodeMax;

const char *const kNames[] = {
    "acos", "asin", "atan", "ceil", "cos", "cosh", "exp",   "fabs", "floor", "log", "log10", "sin",
    "sinh", "sqrt", "tan",  "tanh", "j0",  "j1",   "y0",    "y1",   "randu", "d2r", "r2d",   "atan2",
    "fmod", "pow",  "max",  "min",  "jn",  "yn",   "randn", "sum",  "avg",   "std", "min",   "max",
};

bool Fail(ParseStruct *ps, int type, double result) {
  ps->record.type = type;
  ps->record.result = result;
  ps->mathError = 1;
  return false;
}

// After an operation: its fault, or a result that is not a number.
bool Check(ParseStruct *ps, int fault, double r, double libraryResult) {
  if (fault) return Fail(ps, fault, fault < 0x80 ? libraryResult : DBL_MAX);
  if (isnan(r)) return Fail(ps, WKSE_INVALID, DBL_MAX);
  return true;
}

// The range functions over the n values at stack[0..n-1], the first column
// deepest; the sums run from the top (the last column) down.
double Range(int opcode, const double *v, int n) {
  double result = v[n - 1];
  switch (opcode) {
    case kOpSum:
    case kOpAvg: {
      double s = 0.0;
      for (int i = n - 1; i >= 0; --i) s += v[i];
      return opcode == kOpSum ? s : s / n;
    }
    case kOpStd: {
      if (n <= 1) return 0.0;
      // Two passes: the sum of squared deviations cannot come out negative.
      double s = 0.0;
      for (int i = n - 1; i >= 0; --i) s += v[i];
      double mean = s / n;
      double q = 0.0;
      for (int i = n - 1; i >= 0; --i) q += (v[i] - mean) * (v[i] - mean);
      return sqrt(q / (n - 1.0));
    }
    case kOpRangeMin:
      for (int i = n - 2; i >= 0; --i)
        if (v[i] < result) result = v[i];
      return result;
    default:
      for (int i = n - 2; i >= 0; --i)
        if (v[i] > result) result = v[i];
      return result;
  }
}

double Internal() {
  WKS_INTERNAL(kModule);
  return DBL_MAX;
}

double EvaluateExpression() {
  ParseStruct *ps = CurrentParseStruct();
  ps->mathError = 0;
  double stack[kStackMax];
  int top = 0;  // values on the stack
  const int8_t *code = ps->code;
  const int length = ps->codeLength < kCodeMax ? ps->codeLength : kCodeMax;
  WKS_MATHERR &record = ps->record;
  for (int pc = 0; pc < length; ++pc) {
    const int op = code[pc];
    if (op >= 0 && op < 64) {
      if (op >= kValueMax || top >= kStackMax) return Internal();
      stack[top++] = ps->values[op];
      continue;
    }
    const bool unary = (op >= kOpFirstFunction1 && op < kOpFirstFunction2) || op == kOpNegate;
    if (top < (unary ? 1 : 2)) return Internal();
    record.name = OperationName(op);
    record.arg2 = stack[top - 1];
    record.arg1 = unary ? stack[top - 1] : stack[top - 2];
    int fault = 0;
    double r;
    if (op >= kOpFirstFunction1 && op < kOpFirstFunction2) {
      r = Function1(op, stack[top - 1], &fault);
      if (!Check(ps, fault, r, r)) return DBL_MAX;
      stack[top - 1] = r;
      continue;
    }
    if (op >= kOpFirstFunction2 && op < kOpFirstRange) {
      r = Function2(op, stack[top - 2], stack[top - 1], &fault);
      if (!Check(ps, fault, r, r)) return DBL_MAX;
      stack[top - 2] = r;
      --top;
      continue;
    }
    if (op >= kOpFirstRange && op <= kOpRangeMax) {
      double count = stack[top - 1];
      if (!(count >= 1 && count <= top - 1)) return Internal();
      int n = static_cast<int>(count);
      top -= 1 + n;
      r = Range(op, stack + top, n);
      if (!Check(ps, ArithmeticFault(), r, r)) return DBL_MAX;
      stack[top++] = r;
      continue;
    }
    const double a = stack[top - 2 < 0 ? 0 : top - 2], b = stack[top - 1];
    switch (op) {
      case kOpNegate:
        r = -b;
        break;
      case kOpAdd:
        r = a + b;
        break;
      case kOpSubtract:
        r = a - b;
        break;
      case kOpMultiply:
        r = a * b;
        break;
      case kOpDivide:
        r = a / b;
        break;
      default:
        return Internal();
    }
    if (!Check(ps, ArithmeticFault(), r, r)) return DBL_MAX;
    if (op == kOpNegate) {
      stack[top - 1] = r;
    } else {
      stack[top - 2] = r;
      --top;
    }
  }
  if (top != 1) return Internal();
  if (isnan(stack[0])) {
    // A value that is no number, pushed as it stands.
    record.name = OperationName(-1);
    record.arg1 = record.arg2 = stack[0];
    Fail(ps, WKSE_INVALID, DBL_MAX);
    return DBL_MAX;
  }
  return stack[0];
}

}  // namespace

double GuardedEvaluate() {
  ParseStruct *ps = CurrentParseStruct();
  if (ps->magic != kParseMagic || !ps->armed) return Internal();
  FloatGuard guard;
  return EvaluateExpression();
}

const char *OperationName(int opcode) {
  if (opcode >= kOpFirstFunction1 && opcode <= kOpRangeMax) return kNames[opcode - kOpFirstFunction1];
  switch (opcode) {
    case kOpNegate:
      return "Unary Negation";
    case kOpAdd:
      return "Add";
    case kOpSubtract:
      return "Subtract";
    case kOpMultiply:
      return "Multiply";
    case kOpDivide:
      return "Divide";
    default:
      return "Unknown Function";
  }
}

const char *MathErrorText(int type) {
  switch (type) {
    case 1:
      return "Argument domain";
    case 2:
      return "Argument singularity";
    case 3:
      return "Overflow range";
    case 4:
      return "Underflow range";
    case 5:
      return "Total loss of precision";
    case 6:
      return "Partial loss of precision";
    case 0x81:
      return "Invalid Number";
    case 0x82:
      return "Denormalized Number";
    case 0x83:
      return "Divide by 0";
    case 0x84:
      return "Overflow";
    case 0x85:
      return "Underflow";
    case 0x86:
      return "Inexact";
    case 0x87:
      return "Unemulated";
    case 0x88:
      return "Negative sq root";
    case 0x8A:
      return "Stack overflow";
    case 0x8B:
      return "Stack underflow";
    case 0x8C:
      return "Raise SIGFPE";
    default:
      return "Unknown";
  }
}

int ReportMathError(LONG row, char *buffer) {
  ParseStruct *ps = CurrentParseStruct();
  if (!ps->mathError) {
    if (buffer) buffer[0] = '\0';
    return 1;
  }
  const WKS_MATHERR &record = ps->record;
  const char *name = record.name ? record.name : OperationName(-1);
  if (name[0] == '_') ++name;
  static const char *const kTwoArguments[] = {"atan2", "fmod",  "pow", "max",      "min",      "jn",
                                              "yn",    "randn", "Add", "Subtract", "Multiply", "Divide"};
  bool two = false;
  for (const char *n : kTwoArguments) two = two || strcasecmp(name, n) == 0;
  char rowText[32] = "";
  if (ps->mode == 0) snprintf(rowText, sizeof rowText, "\r\nRow %ld", static_cast<long>(row));
  char first[kNumberTextMax + 1], second[kNumberTextMax + 1];
  FormatNumber(first, sizeof first, WKSF_DEFAULT, record.arg1);
  FormatNumber(second, sizeof second, WKSF_DEFAULT, record.arg2);
  const char *typeText = MathErrorText(record.type);
  if (ps->mode == 0) {
    if (two)
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdMathError2, name, first, second, typeText, rowText);
    else
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdMathError1, name, first, typeText, rowText);
  } else if (buffer) {
    if (two)
      FormatMessageText(buffer, WKS_EQU_TEXTMAX, kIdMathError2, name, first, second, typeText, rowText);
    else
      FormatMessageText(buffer, WKS_EQU_TEXTMAX, kIdMathError1, name, first, typeText, rowText);
  }
  ps->mathError = 0;
  return 0;
}
