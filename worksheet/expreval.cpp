// The evaluator: a stack machine over the current structure's byte code,
// the guarded evaluation and the math error messages.

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "expr.h"
#include "exprfuncs.h"
#include "exprrand.h"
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

// The quick pass: the code run with no flag read, the way nearly every
// evaluation goes. False when it cannot vouch for the result: a library
// function set errno or refused its argument, the result is no number, or
// the code is not what the compiler makes; the caller also reads the fault
// flags once at the end. `generator` keeps the generator's state from
// before the first randu or randn, for a second pass.
[[gnu::always_inline]] inline bool Quick(const ParseStruct *ps, double *result, uint32_t *generator,
                                         bool *generatorUsed) {
  double stack[kStackMax];
  double *sp = stack;  // past the top
  const int8_t *pc = ps->code;
  const int8_t *const end = pc + (ps->codeLength < kCodeMax ? ps->codeLength : kCodeMax);
  const double *values = ps->values;
  int fault = 0;
  // Every byte pushes at most one value, so the stack is never overrun;
  // only too few operands need checking.
  for (; pc < end; ++pc) {
    const int op = *pc;
    if (static_cast<unsigned>(op) < static_cast<unsigned>(kValueMax)) {
      *sp++ = values[op];
      continue;
    }
    const long depth = sp - stack;
    switch (op) {
      case kOpAdd:
        if (depth < 2) return false;
        sp[-2] += sp[-1];
        --sp;
        continue;
      case kOpSubtract:
        if (depth < 2) return false;
        sp[-2] -= sp[-1];
        --sp;
        continue;
      case kOpMultiply:
        if (depth < 2) return false;
        sp[-2] *= sp[-1];
        --sp;
        continue;
      case kOpDivide:
        if (depth < 2) return false;
        sp[-2] /= sp[-1];
        --sp;
        continue;
      case kOpNegate:
        if (depth < 1) return false;
        sp[-1] = -sp[-1];
        continue;
      default:
        break;
    }
    if ((op == kOpRandu || op == kOpRandn) && !*generatorUsed) {
      *generator = WksRandState();
      *generatorUsed = true;
    }
    if (op >= kOpFirstFunction1 && op < kOpFirstFunction2) {
      if (depth < 1) return false;
      sp[-1] = Function1(op, sp[-1], &fault, false);
    } else if (op >= kOpFirstFunction2 && op < kOpFirstRange) {
      if (depth < 2) return false;
      sp[-2] = Function2(op, sp[-2], sp[-1], &fault, false);
      --sp;
    } else if (op >= kOpFirstRange && op <= kOpRangeMax) {
      if (depth < 1) return false;
      const double count = sp[-1];
      if (!(count >= 1 && count <= depth - 1)) return false;
      const int n = static_cast<int>(count);
      sp -= 1 + n;
      *sp = Range(op, sp, n);
      ++sp;
    } else {
      return false;
    }
    if (fault) return false;
  }
  if (sp - stack != 1 || isnan(stack[0])) return false;
  *result = stack[0];
  return true;
}

// The checked pass: the flags and errno read after each operation. It
// records the error that ends it (the record then holds that error as a
// whole: type, name, arguments and result) and reports internal ones.
double Checked(ParseStruct *ps) {
  double stack[kStackMax];
  int top = 0;  // values on the stack
  const int8_t *code = ps->code;
  const double *values = ps->values;
  const int length = ps->codeLength < kCodeMax ? ps->codeLength : kCodeMax;
  // The operation running, and the first one whose result was no number.
  WKS_MATHERR current = {0, 0, nullptr, 0, 0, 0};
  WKS_MATHERR firstNan = {0, 0, nullptr, 0, 0, 0};
  auto fail = [&](int type, double libraryResult) {
    current.type = type;
    current.result = type < 0x80 ? libraryResult : DBL_MAX;
    ps->record = current;
    ps->mathError = 1;
    return DBL_MAX;
  };
  for (int pc = 0; pc < length; ++pc) {
    const int op = code[pc];
    if (op >= 0 && op < 64) {
      if (op >= kValueMax || top >= kStackMax) return Internal();
      stack[top++] = values[op];
      continue;
    }
    const bool unary = (op >= kOpFirstFunction1 && op < kOpFirstFunction2) || op == kOpNegate;
    if (top < (unary ? 1 : 2)) return Internal();
    current.name = OperationName(op);
    current.arg2 = stack[top - 1];
    current.arg1 = unary ? stack[top - 1] : stack[top - 2];
    int fault = 0;
    double r;
    int consumed = unary ? 1 : 2;
    if (op >= kOpFirstFunction1 && op < kOpFirstFunction2) {
      r = Function1(op, stack[top - 1], &fault, true);
    } else if (op >= kOpFirstFunction2 && op < kOpFirstRange) {
      r = Function2(op, stack[top - 2], stack[top - 1], &fault, true);
    } else if (op >= kOpFirstRange && op <= kOpRangeMax) {
      double count = stack[top - 1];
      if (!(count >= 1 && count <= top - 1)) return Internal();
      consumed = 1 + static_cast<int>(count);
      r = Range(op, stack + top - consumed, consumed - 1);
      fault = ArithmeticFault();
    } else {
      const double b = stack[top - 1];
      switch (op) {
        case kOpNegate:
          r = -b;
          break;
        case kOpAdd:
          r = stack[top - 2] + b;
          break;
        case kOpSubtract:
          r = stack[top - 2] - b;
          break;
        case kOpMultiply:
          r = stack[top - 2] * b;
          break;
        case kOpDivide:
          r = stack[top - 2] / b;
          break;
        default:
          return Internal();
      }
      fault = ArithmeticFault();
    }
    if (fault) return fail(fault, r);
    if (isnan(r) && firstNan.name == nullptr) firstNan = current;
    top -= consumed;
    stack[top++] = r;
  }
  if (top != 1) return Internal();
  if (isnan(stack[0])) {
    // Invalid operations stay masked, so their NaN carries on to the end;
    // the record names the operation that made it (a NaN pushed as it
    // stands names none).
    current = firstNan;
    if (current.name == nullptr) {
      current.name = OperationName(-1);
      current.arg1 = current.arg2 = stack[0];
    }
    return fail(WKSE_INVALID, DBL_MAX);
  }
  return stack[0];
}

}  // namespace

double GuardedEvaluate() { return EvaluateParseStruct(CurrentParseStruct()); }

double EvaluateParseStruct(ParseStruct *ps) {
  if (ps->magic != kParseMagic || !ps->armed) return Internal();
  ps->mathError = 0;
  FloatGuard guard(ps->calls != 0);
  uint32_t generator = 0;
  bool generatorUsed = false;
  double result;
  // The caller's errno is its own again at the end.
  int &error = errno;
  const int callersError = error;
  error = 0;
  if (Quick(ps, &result, &generator, &generatorUsed) && error == 0 && !guard.FaultRaised()) {
    error = callersError;
    return result;
  }
  // Something may have gone wrong: again, with the generator where it was
  // and the flags clear, reading them after each operation.
  if (generatorUsed) SetWksRandState(generator);
  guard.ClearFaults();
  result = Checked(ps);
  error = callersError;
  return result;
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
