// The evaluator: a stack machine over the current structure's byte code,
// the guarded evaluation and the math error messages.

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <optional>

#include "expr/expr.h"
#include "expr/exprfuncs.h"
#include "expr/exprrand.h"
#include "expr/fpguard.h"
#include "format/numformat.h"
#include "format/utils.h"
#include "report.h"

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

// The square root of the C library without its call: the instruction the
// library runs, correctly rounded. The library's domain error is an
// argument below zero (-0 is none), which the callers check for.
inline double SquareRoot(double x) {
#if defined(__x86_64__)
  const __m128d v = _mm_set_sd(x);
  return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
#else
  return sqrt(x);
#endif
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

// The plan's operations. A value pushed and used at once by the next
// arithmetic operation becomes one step with that value as its operand,
// so "a*x + b" is three steps instead of five; so does a value pushed and
// taken at once as the second argument of a C library function
// (pow(x, 2.5)), and a value pushed to be the argument of one (log(x)).
// The last step is followed by a kEnd.
enum PlanKind : uint8_t {
  kPush,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kAddValue,
  kSubtractValue,
  kMultiplyValue,
  kDivideValue,
  kNegate,
  kFunction1,
  kFunction2,
  kCall1,
  kCall2,
  kRange,
  kCall2Value,  // call2(top, value)
  kPushCall1,   // push call1(value)
  kSqrt,        // the square root, as the SSE instruction gives it
  kEnd,
  kPlanKinds
};

// The quick pass over the plan: the same operations in the same order as
// Quick, with the operand counts already known to be there.
[[gnu::noinline]] bool QuickPlan(const ParseStruct *ps, double *result, uint32_t *generator, bool *generatorUsed) {
  double stack[kStackMax];
  double *sp = stack;
  const double *values = ps->values;
  const PlanStep *step = ps->plan;
  int fault = 0;
  if (ps->planRandom) {
    *generator = WksRandState();
    *generatorUsed = true;
  }
  static const void *const kLabels[kPlanKinds] = {
      &&push,        &&add,    &&subtract,  &&multiply,  &&divide, &&addValue, &&subtractValue, &&multiplyValue,
      &&divideValue, &&negate, &&function1, &&function2, &&call1,  &&call2,    &&range,     &&call2Value,
      &&pushCall1,   &&squareRoot, &&done};
#define NEXT() goto *kLabels[(++step)->kind]
  goto *kLabels[step->kind];
push:
  *sp++ = values[step->operand];
  NEXT();
add:
  sp[-2] += sp[-1];
  --sp;
  NEXT();
subtract:
  sp[-2] -= sp[-1];
  --sp;
  NEXT();
multiply:
  sp[-2] *= sp[-1];
  --sp;
  NEXT();
divide:
  sp[-2] /= sp[-1];
  --sp;
  NEXT();
addValue:
  sp[-1] += values[step->operand];
  NEXT();
subtractValue:
  sp[-1] -= values[step->operand];
  NEXT();
multiplyValue:
  sp[-1] *= values[step->operand];
  NEXT();
divideValue:
  sp[-1] /= values[step->operand];
  NEXT();
negate:
  sp[-1] = -sp[-1];
  NEXT();
function1:
  sp[-1] = Function1(step->operand, sp[-1], &fault, false);
  if (fault) return false;
  NEXT();
function2:
  sp[-2] = Function2(step->operand, sp[-2], sp[-1], &fault, false);
  --sp;
  if (fault) return false;
  NEXT();
call1:
  sp[-1] = step->call1(sp[-1]);
  NEXT();
call2:
  sp[-2] = step->call2(sp[-2], sp[-1]);
  --sp;
  NEXT();
call2Value:
  sp[-1] = step->call2(sp[-1], values[step->operand]);
  NEXT();
pushCall1:
  *sp++ = step->call1(values[step->operand]);
  NEXT();
squareRoot:
  if (isless(sp[-1], 0.0)) return false;  // the library's domain error
  sp[-1] = SquareRoot(sp[-1]);
  NEXT();
range : {
  // The count the plan was made for, or the checked pass takes over.
  if (sp[-1] != step->taken) return false;
  const int n = step->taken;
  sp -= 1 + n;
  *sp = Range(step->operand, sp, n);
  ++sp;
  NEXT();
}
#undef NEXT
done:
  if (isnan(stack[0])) return false;
  *result = stack[0];
  return true;
}

// What the quick pass over a plain plan keeps of the magnitudes it met.
// An operation raises divide by zero or overflow only with an infinite
// result, and underflow only with a result no larger than the smallest
// normal number (x86 tells tininess after rounding, so that number itself
// may come of one); a sum or a difference never underflows, a tiny one
// being exact, and a result that is no number raises none of the three.
// A value below the smallest normal number (zero aside, which is kept as
// one too) raises denormal as an operand, and the flag invalid comes only
// with a result that is no number; of arithmetic alone, whose results
// carry a NaN on to the end, inexact is then the only flag left.
struct Magnitudes {
  double low = HUGE_VAL;  // the smallest magnitude of a product or quotient
  double high = 0;        // the largest of any arithmetic result
  // The smallest of any value or sum (kept by the chains alone); a product
  // or quotient below the smallest normal number is no clean result.
  double tiny = HUGE_VAL;
  Magnitudes() {
    // Not known to the compiler: each bound is then kept with one minimum
    // or maximum instruction instead of a branch on its first value.
    __asm__("" : "+x"(low), "+x"(high), "+x"(tiny));
  }
  // A NaN leaves all three as they are.
  [[gnu::always_inline]] void Value(double v) {
    const double m = fabs(v);
    tiny = m < tiny ? m : tiny;
  }
  [[gnu::always_inline]] void Sum(double top, bool all) {
    const double m = fabs(top);
    high = m > high ? m : high;
    if (all) tiny = m < tiny ? m : tiny;
  }
  [[gnu::always_inline]] void Product(double top) {
    const double m = fabs(top);
    low = m < low ? m : low;
    high = m > high ? m : high;
  }
  // The result of a pass ending with `top`; `all` when every value and
  // result went through Value, Sum or Product with tiny kept.
  [[gnu::always_inline]] QuickResult End(double top, bool all) const {
    if (!(low > DBL_MIN && high <= DBL_MAX) || isnan(top)) return {0, kQuickFaulted};
    return {top, all && tiny >= DBL_MIN ? kQuickInexactOnly : kQuickClean};
  }
};

// The quick pass over a plain plan (arithmetic and the C library's
// functions alone), the same operations in the same order as QuickPlan,
// the top of the stack held apart. No flag is read: the arithmetic
// results' magnitudes vouch for the result instead (Magnitudes), and it is
// kQuickFaulted when they cannot. The library's functions tell their
// faults through errno, which the caller reads.
//
// Without `kCalls` (a plan of arithmetic alone) nothing is called, so no
// register needs keeping across a call. The values are not looked at for
// the flags the pass may have raised (the caller's status is written
// back): over a longer plan that costs more than the write.
template <bool kCalls>
[[gnu::noinline]] QuickResult QuickPlain(const ParseStruct *ps) {
  double stack[kStackMax];
  double *sp = stack;  // the values below the top
  double top = 0;      // pushed as the first value goes on
  const double *values = ps->values;
  const PlanStep *step = ps->plan;
  Magnitudes m;
  static const void *const kLabels[kPlanKinds] = {&&push,
                                                  &&add,
                                                  &&subtract,
                                                  &&multiply,
                                                  &&divide,
                                                  &&addValue,
                                                  &&subtractValue,
                                                  &&multiplyValue,
                                                  &&divideValue,
                                                  &&negate,
                                                  &&other,
                                                  &&other,
                                                  kCalls ? &&call1 : &&other,
                                                  kCalls ? &&call2 : &&other,
                                                  &&other,
                                                  kCalls ? &&call2Value : &&other,
                                                  kCalls ? &&pushCall1 : &&other,
                                                  &&squareRoot,
                                                  &&done};
#define NEXT() goto *kLabels[(++step)->kind]
  goto *kLabels[step->kind];
push:
  *sp++ = top;
  top = values[step->operand];
  NEXT();
add:
  top = *--sp + top;
  m.Sum(top, false);
  NEXT();
subtract:
  top = *--sp - top;
  m.Sum(top, false);
  NEXT();
multiply:
  top = *--sp * top;
  m.Product(top);
  NEXT();
divide:
  top = *--sp / top;
  m.Product(top);
  NEXT();
addValue:
  top += values[step->operand];
  m.Sum(top, false);
  NEXT();
subtractValue:
  top -= values[step->operand];
  m.Sum(top, false);
  NEXT();
multiplyValue:
  top *= values[step->operand];
  m.Product(top);
  NEXT();
divideValue:
  top /= values[step->operand];
  m.Product(top);
  NEXT();
negate:
  top = -top;
  NEXT();
call1:
  top = step->call1(top);
  NEXT();
call2 : {
  const double a = *--sp;
  top = step->call2(a, top);
  NEXT();
}
call2Value:
  top = step->call2(top, values[step->operand]);
  NEXT();
pushCall1:
  *sp++ = top;
  top = step->call1(values[step->operand]);
  NEXT();
squareRoot:
  // A NaN need not reach the result (pow(sqrt(-1), 0) is 1): the domain
  // error is told from the argument, as the library tells it. The root of
  // a value at or above the smallest normal number is one too.
  if (isless(top, 0.0)) return {0, kQuickFaulted};
  top = SquareRoot(top);
  NEXT();
other:
  return {0, kQuickFaulted};
#undef NEXT
done:
  return m.End(top, false);
}

// The operation of a step with a value as its operand (kAddValue ...
// kDivideValue) on `top`, as QuickPlain<false> runs it.
template <int kKind>
[[gnu::always_inline]] inline double OnValue(double top, double v, Magnitudes &m) {
  m.Value(v);
  if constexpr (kKind == kAddValue) {
    top += v;
    m.Sum(top, true);
  } else if constexpr (kKind == kSubtractValue) {
    top -= v;
    m.Sum(top, true);
  } else if constexpr (kKind == kMultiplyValue) {
    top *= v;
    m.Product(top);
  } else {
    top /= v;
    m.Product(top);
  }
  return top;
}

// QuickPlain<false> for a plan of a value and one or two operations with
// values (a*x + b): the same operations and magnitudes without the stack
// or a jump per step, and every value looked at for the flags raised
// (kQuickInexactOnly). `kSecond` is kEnd for one operation.
template <int kFirst, int kSecond>
[[gnu::noinline]] QuickResult QuickChain(const ParseStruct *ps) {
  const double *values = ps->values;
  const PlanStep *step = ps->plan;
  Magnitudes m;
  double top = values[step[0].operand];
  m.Value(top);
  top = OnValue<kFirst>(top, values[step[1].operand], m);
  if constexpr (kSecond != kEnd) top = OnValue<kSecond>(top, values[step[2].operand], m);
  return m.End(top, true);
}

// The chains by their operations: [first - kAddValue][second - kAddValue],
// the column past the last for a single operation.
template <int kFirst>
constexpr QuickRunner kChainRow[5] = {QuickChain<kFirst, kAddValue>, QuickChain<kFirst, kSubtractValue>,
                                      QuickChain<kFirst, kMultiplyValue>, QuickChain<kFirst, kDivideValue>,
                                      QuickChain<kFirst, kEnd>};
constexpr const QuickRunner *kChains[4] = {kChainRow<kAddValue>, kChainRow<kSubtractValue>,
                                           kChainRow<kMultiplyValue>, kChainRow<kDivideValue>};

// The quick pass for a plain plan of `steps` steps without calls: a chain
// when it is one, QuickPlain<false> otherwise.
QuickRunner ArithmeticRunner(const PlanStep *plan, int steps) {
  auto onValue = [](int kind) { return kind >= kAddValue && kind <= kDivideValue; };
  if ((steps == 2 || steps == 3) && plan[0].kind == kPush && onValue(plan[1].kind)) {
    if (steps == 2) return kChains[plan[1].kind - kAddValue][4];
    if (onValue(plan[2].kind)) return kChains[plan[1].kind - kAddValue][plan[2].kind - kAddValue];
  }
  return QuickPlain<false>;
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

void BuildPlan(ParseStruct *ps) {
  ps->planLength = 0;
  ps->entryWay = kEntryGeneral;
  ps->quick = nullptr;
  ps->planRandom = 0;
  ps->planPlain = 0;
  ps->planX87 = 0;
  ps->planCalls = 0;
  const int length = ps->codeLength;
  if (length <= 0 || length > kCodeMax) return;
  int depth = 0, steps = 0;
  bool random = false, plain = true, x87 = false, library = false;
  for (int pc = 0; pc < length; ++pc) {
    const int op = ps->code[pc];
    PlanStep step{kPush, 0, 0, {nullptr}};
    int function = op;  // the opcode whose function the step calls
    if (op >= 0 && op < kValueMax) {
      // A value taken at once by the next arithmetic operation or C
      // library function.
      const int next = pc + 1 < length ? ps->code[pc + 1] : 0;
      const LibraryFunction1 call1 =
          next >= kOpFirstFunction1 && next < kOpFirstFunction2 && next != kOpSqrt ? PlainFunction1(next) : nullptr;
      const LibraryFunction2 call2 = next >= kOpFirstFunction2 && next < kOpFirstRange ? PlainFunction2(next) : nullptr;
      if (depth >= 1 && next >= kOpAdd && next <= kOpDivide) {
        step.kind = static_cast<uint8_t>(kAddValue + (next - kOpAdd));
        step.operand = static_cast<uint8_t>(op);
        ++pc;
      } else if (depth >= 1 && call2) {
        step.kind = kCall2Value;
        step.operand = static_cast<uint8_t>(op);
        step.call2 = call2;
        function = next;
        ++pc;
      } else if (call1) {
        step.kind = kPushCall1;
        step.operand = static_cast<uint8_t>(op);
        step.call1 = call1;
        function = next;
        ++depth;
        ++pc;
      } else {
        step.operand = static_cast<uint8_t>(op);
        ++depth;
      }
    } else if (op >= kOpAdd && op <= kOpDivide) {
      step.kind = static_cast<uint8_t>(kAdd + (op - kOpAdd));
      if (depth < 2) return;
      --depth;
    } else if (op == kOpNegate) {
      step.kind = kNegate;
      if (depth < 1) return;
    } else if (op >= kOpFirstFunction1 && op < kOpFirstFunction2) {
      step.operand = static_cast<uint8_t>(op);
      step.call1 = PlainFunction1(op);
      step.kind = op == kOpSqrt ? kSqrt : step.call1 ? kCall1 : kFunction1;
      if (depth < 1) return;
    } else if (op >= kOpFirstFunction2 && op < kOpFirstRange) {
      step.operand = static_cast<uint8_t>(op);
      step.call2 = PlainFunction2(op);
      step.kind = step.call2 ? kCall2 : kFunction2;
      if (depth < 2) return;
      --depth;
    } else if (op >= kOpFirstRange && op <= kOpRangeMax) {
      // The count is the constant the compiler pushed just before; the
      // step takes that many values, and when it runs it checks that the
      // count is still that one.
      if (depth < 2 || pc == 0) return;
      const int countOp = ps->code[pc - 1];
      if (countOp < 0 || countOp >= kValueMax) return;
      for (int v = 0; v < ps->variableCount; ++v)
        if (ps->slots[v] == ps->values + countOp) return;
      const double count = ps->values[countOp];
      if (!(count >= 1 && count <= depth - 1) || count != static_cast<int>(count)) return;
      step.kind = kRange;
      step.operand = static_cast<uint8_t>(op);
      step.taken = static_cast<uint8_t>(count);
      depth -= static_cast<int>(count);
    } else {
      return;
    }
    random = random || op == kOpRandu || op == kOpRandn;
    const bool calls = step.kind == kCall1 || step.kind == kCall2 || step.kind == kCall2Value || step.kind == kPushCall1;
    x87 = x87 || (calls && PlainFunctionUsesX87(function));
    library = library || calls;
    plain = plain && step.kind != kFunction1 && step.kind != kFunction2 && step.kind != kRange;
    ps->plan[steps++] = step;
  }
  if (depth != 1) return;
  ps->plan[steps] = PlanStep{kEnd, 0, 0, {nullptr}};
  ps->planRandom = random;
  ps->planPlain = plain && !random;
  ps->planX87 = x87;
  ps->planCalls = library;
  ps->planLength = steps;
  ps->quick = library ? QuickPlain<true> : ArithmeticRunner(ps->plan, steps);
  // The host's entry puts its values straight into the value table when
  // the variables' slots are its first entries, in order (as the variable
  // list of an equation makes them).
  bool inOrder = ps->variableCount <= kValueMax;
  for (int v = 0; inOrder && v < ps->variableCount; ++v) inOrder = ps->slots[v] == ps->values + v;
  if (ps->planPlain && !x87 && inOrder) ps->entryWay = library ? kEntryCalls : kEntryArithmetic;
}

double GuardedEvaluate() { return EvaluateParseStruct(CurrentParseStruct()); }

namespace {

// The evaluation under the guard: the quick pass, and when it cannot vouch
// for its result the checked one.
[[gnu::noinline]] double Guarded(ParseStruct *ps) {
  FloatGuard guard(ps->calls != 0);
  uint32_t generator = 0;
  bool generatorUsed = false;
  double result;
  // The caller's errno is its own again at the end.
  int &error = errno;
  const int callersError = error;
  error = 0;
  const bool quick = ps->planLength > 0 ? QuickPlan(ps, &result, &generator, &generatorUsed)
                                        : Quick(ps, &result, &generator, &generatorUsed);
  if (quick && error == 0 && !guard.FaultRaised()) {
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

// Arithmetic alone, under the caller's default control settings (the
// usual case): no library function runs, so neither
// errno nor the x87 unit is touched, and the flags it raises are put back
// as they were. False, with the caller's state as it was, when the result
// needs the guarded way.
inline bool Arithmetic(const ParseStruct *ps, double *result) {
#if defined(__x86_64__)
  const unsigned csr = _mm_getcsr();
  if ((csr & ~fpguard::kFlagBits) != fpguard::kSseDefault) return false;
  // Fault flags the caller had up are put aside for the pass: those read
  // after it are its own.
  if (csr & kFaultFlags) _mm_setcsr(csr & ~static_cast<unsigned>(kFaultFlags));
  uint32_t generator = 0;
  bool generatorUsed = false;
  const bool quick = QuickPlan(ps, result, &generator, &generatorUsed);
  const unsigned after = _mm_getcsr();
  if (after != csr) _mm_setcsr(csr);
  return quick && (after & kFaultFlags) == 0;
#else
  (void)ps;
  (void)result;
  return false;
#endif
}

// The caller's SSE control and status `csr` back after a quick pass that
// gave `q`: nothing to write when the pass raised inexact alone and the
// caller's inexact flag is up already.
inline void RestoreAfter(const QuickResult &q, unsigned csr) {
#if defined(__x86_64__)
  if (q.status != kQuickInexactOnly || !(csr & FE_INEXACT)) _mm_setcsr(csr);
#else
  (void)q;
  (void)csr;
#endif
}

// A plain plan under the caller's default SSE control settings (the usual
// case), with `csr` the caller's SSE control and status: they are as they
// were afterwards whatever the evaluation raised; errno is the caller's
// again. The x87 unit matters only when a function of the plan may use it
// (planX87): its control settings must then be the default ones, and its
// status is read around the evaluation and put back when it changed.
// Whether the evaluation faulted comes from its values and errno
// (QuickPlain), so no flag is read after it. False, with the caller's
// state as it was, when the result needs the guarded way.
inline bool Plain(const ParseStruct *ps, double *result, unsigned csr) {
#if defined(__x86_64__)
  using namespace fpguard;
  if ((csr & ~kFlagBits) != kSseDefault) return false;
  const bool calls = ps->planCalls != 0, x87 = ps->planX87 != 0;
  unsigned short status = 0;
  if (x87) {
    if (X87Control() != kX87Default) return false;
    status = X87Status();
  }
  int *error = nullptr, callersError = 0;
  if (calls) {
    error = &errno;
    callersError = *error;
    *error = 0;
  }
  const QuickResult q = ps->quick(ps);
  // After the C library's functions, which raise what flags they will,
  // the status is written back only when it changed (RestoreSse).
  if (calls)
    RestoreSse(csr);
  else
    RestoreAfter(q, csr);
  if (x87 && ((X87Status() ^ status) & kFlagBits)) RestoreX87Flags(status);
  bool clean = q.status != kQuickFaulted;
  if (calls) {
    clean = clean && *error == 0;
    *error = callersError;
  }
  *result = q.value;
  return clean;
#else
  (void)ps;
  (void)result;
  (void)csr;
  return false;
#endif
}

inline unsigned ControlAndStatus() {
#if defined(__x86_64__)
  return _mm_getcsr();
#else
  return 0;
#endif
}

// `csr`: for a plain plan, the SSE control and status as the caller left
// them.
inline double Evaluate(ParseStruct *ps, unsigned csr) {
  if (ps->magic != kParseMagic || !ps->armed) return Internal();
  ps->mathError = 0;
  double result;
  if (ps->planLength > 0) {
    if (ps->planPlain) {
      if (Plain(ps, &result, csr)) return result;
    } else if (!ps->calls && Arithmetic(ps, &result)) {
      return result;
    }
  }
  return Guarded(ps);
}

}  // namespace

double EvaluateParseStruct(ParseStruct *ps) { return Evaluate(ps, ps->planPlain ? ControlAndStatus() : 0); }

namespace {

inline void TakeValues(ParseStruct *ps, const double *values) {
  double **const slots = ps->slots;
  const int32_t count = ps->variableCount;
  for (int32_t v = 0; v < count; ++v) *slots[v] = values[v];
}

// The bits of a result, looked at after the host's SSE status is back: a
// comparison of a subnormal number would raise the denormal flag.
inline uint64_t Bits(double r) {
  uint64_t bits;
  memcpy(&bits, &r, sizeof bits);
  return bits;
}
constexpr uint64_t kDblMaxBits = 0x7FEFFFFFFFFFFFFF, kInfinityBits = 0x7FF0000000000000;

// An evaluation's result into the host's place of the destination: 1, or
// 0 when it is DBL_MAX or no number.
[[gnu::noinline]] int Store(ParseStruct *ps, double *values, double r) {
  values[ps->destination] = r;
  const uint64_t bits = Bits(r);
  return bits == kDblMaxBits || (bits & ~(uint64_t{1} << 63)) > kInfinityBits ? 0 : 1;
}

[[gnu::noinline]] int EvaluateGeneral(ParseStruct *ps, double *values) {
  const unsigned csr = ps->planPlain ? ControlAndStatus() : 0;
  TakeValues(ps, values);
  return Store(ps, values, Evaluate(ps, csr));
}

}  // namespace

#if defined(__x86_64__)
namespace {

// The host's values into the value table, whose first entries are the
// variables' slots, in order. Each is read as the host wrote it, one
// double at a time, so that its store is forwarded to the read (a wider
// read spanning two stores waits for both to land).
// The few variables of most equations are copied without a loop.
inline void CopyValues(double *slots, const double *values, int32_t count) {
  auto copy = [slots, values](int32_t v) {
    double d = values[v];
    __asm__("" : "+x"(d));  // not to be widened
    slots[v] = d;
  };
  switch (count) {
    case 4:
      copy(3);
      [[fallthrough]];
    case 3:
      copy(2);
      [[fallthrough]];
    case 2:
      copy(1);
      [[fallthrough]];
    case 1:
      copy(0);
      [[fallthrough]];
    case 0:
      return;
    default:
      for (int32_t v = 0; v < count; ++v) copy(v);
  }
}

// The usual cases on their own ways (entryWay): a plain plan that leaves
// the x87 unit alone, under the default SSE control settings. They are
// Evaluate and Plain with the checks they share made once. The values go
// in, and errno is found, before the control and status are read: the
// read waits for the caller's floating-point work still under way, and
// this work need not wait with it.
[[gnu::noinline]] int EquationArithmetic(ParseStruct *ps, double *values) {
  CopyValues(ps->values, values, ps->variableCount);
  const unsigned csr = _mm_getcsr();
  if ((csr & ~fpguard::kFlagBits) != fpguard::kSseDefault || ps->magic != kParseMagic || !ps->armed)
    return Store(ps, values, Evaluate(ps, csr));
  ps->mathError = 0;
  const QuickResult q = ps->quick(ps);
  RestoreAfter(q, csr);
  if (q.status == kQuickFaulted) return Store(ps, values, Guarded(ps));
  values[ps->destination] = q.value;  // a number: the quick pass vouches for it
  return Bits(q.value) != kDblMaxBits;
}

[[gnu::noinline]] int EquationCalls(ParseStruct *ps, double *values) {
  CopyValues(ps->values, values, ps->variableCount);
  int *const error = &errno;
  const unsigned csr = _mm_getcsr();
  if ((csr & ~fpguard::kFlagBits) != fpguard::kSseDefault || ps->magic != kParseMagic || !ps->armed)
    return Store(ps, values, Evaluate(ps, csr));
  ps->mathError = 0;
  const int callersError = *error;
  *error = 0;
  const QuickResult q = ps->quick(ps);
  // Written back only when it changed (RestoreSse): the host's next
  // evaluation reads the status at once, and a write on every call would
  // chain each evaluation to the one before, where a read alone lets
  // their library calls overlap.
  fpguard::RestoreSse(csr);
  const bool clean = q.status != kQuickFaulted && *error == 0;
  *error = callersError;
  if (!clean) return Store(ps, values, Guarded(ps));
  values[ps->destination] = q.value;
  return Bits(q.value) != kDblMaxBits;
}

}  // namespace
#endif

int EvaluateEquation(ParseStruct *ps, double *values) {
#if defined(__x86_64__)
  switch (ps->entryWay) {
    case kEntryArithmetic:
      return EquationArithmetic(ps, values);
    case kEntryCalls:
      return EquationCalls(ps, values);
    default:
      break;
  }
#endif
  return EvaluateGeneral(ps, values);
}

namespace {
constexpr int kBatchDepth = 8;  // stack entries EvaluateRows keeps
}  // namespace

bool PlanRunsRows(const ParseStruct *ps) {
#if defined(__x86_64__)
  if (ps == nullptr || ps->magic != kParseMagic || !ps->armed || ps->planRandom || ps->planLength <= 0) return false;
  int depth = 0;
  for (int i = 0; i < ps->planLength; ++i) {
    switch (ps->plan[i].kind) {
      case kPush:
        if (++depth > kBatchDepth) return false;
        break;
      case kAdd:
      case kSubtract:
      case kMultiply:
      case kDivide:
        --depth;
        break;
      case kAddValue:
      case kSubtractValue:
      case kMultiplyValue:
      case kDivideValue:
      case kNegate:
      case kCall1:  // the math library's own function
      case kCall2Value:
      case kSqrt:
        break;
      case kPushCall1:
        if (++depth > kBatchDepth) return false;
        break;
      case kCall2:
        --depth;
        break;
      default:
        return false;  // a function with checks of its own, or a range: one row at a time
    }
  }
  return true;
#else
  (void)ps;
  return false;
#endif
}

namespace {

// a[r] = x[r] op y[r] over n rows, x and y each a row's values or, when
// null, the constant beside them.
template <typename Op>
[[gnu::always_inline]] inline void RowsOnValue(double *a, const double *x, double cx, const double *y, double cy,
                                               int n, Op op) {
  if (x && y)
    for (int r = 0; r < n; ++r) a[r] = op(x[r], y[r]);
  else if (x)
    for (int r = 0; r < n; ++r) a[r] = op(x[r], cy);
  else if (y)
    for (int r = 0; r < n; ++r) a[r] = op(cx, y[r]);
  else
    for (int r = 0; r < n; ++r) a[r] = op(cx, cy);
}

// A push and the step with a value (kAddValue ... kDivideValue) after it.
void PushOnValue(int kind, double *a, const double *x, double cx, const double *y, double cy, int n) {
  switch (kind) {
    case kAddValue:
      RowsOnValue(a, x, cx, y, cy, n, [](double u, double v) { return u + v; });
      break;
    case kSubtractValue:
      RowsOnValue(a, x, cx, y, cy, n, [](double u, double v) { return u - v; });
      break;
    case kMultiplyValue:
      RowsOnValue(a, x, cx, y, cy, n, [](double u, double v) { return u * v; });
      break;
    default:
      RowsOnValue(a, x, cx, y, cy, n, [](double u, double v) { return u / v; });
      break;
  }
}

}  // namespace

bool EvaluateRows(ParseStruct *ps, const double *const *inputs, int count, double *results) {
#if defined(__x86_64__)
  if (count <= 0 || count > kBatchRows || !PlanRunsRows(ps)) return false;
  // Each value's variable, or -1 for a constant.
  int variable[kValueMax];
  for (int k = 0; k < kValueMax; ++k) variable[k] = -1;
  for (int32_t v = 0; v < ps->variableCount; ++v) {
    ptrdiff_t k = ps->slots[v] - ps->values;
    if (k >= 0 && k < kValueMax) variable[k] = v;
  }
  const unsigned csr = _mm_getcsr();
  if ((csr & ~fpguard::kFlagBits) != fpguard::kSseDefault) return false;
  // The math library's functions: under the guard, with the x87 unit as
  // the single evaluation wants it, and errno read at the end. Fault flags
  // the caller had up already are put aside meanwhile (by the guard, or
  // here), so that those raised are the rows' own; the caller's status is
  // written back at the end.
  bool calls = false;
  for (int i = 0; i < ps->planLength; ++i) {
    const int kind = ps->plan[i].kind;
    calls |= kind == kCall1 || kind == kCall2 || kind == kCall2Value || kind == kPushCall1;
  }
  if (calls && (fpguard::X87Control() != fpguard::kX87Default || (fpguard::X87Status() & kFaultFlags))) return false;
  std::optional<FloatGuard> guard;
  if (calls)
    guard.emplace(true);
  else if (csr & kFaultFlags)
    _mm_setcsr(csr & ~static_cast<unsigned>(kFaultFlags));
  int &error = errno;
  const int callersError = error;
  error = 0;
  alignas(64) double lanes[kBatchDepth][kBatchRows];
  int top = 0;           // lanes in use
  bool domain = false;   // a square root of a number below zero
  const double *values = ps->values;
  // The operand of a step: a variable's inputs, or its constant in `c`.
  auto operand = [&](int k, double *c) -> const double * {
    if (variable[k] >= 0) return inputs[variable[k]];
    *c = values[k];
    return nullptr;
  };
  for (int i = 0; i < ps->planLength; ++i) {
    const PlanStep &step = ps->plan[i];
    double *a = lanes[top > 0 ? top - 1 : 0], *b = lanes[top > 1 ? top - 2 : 0];
    double c = 0;
    const double *in = nullptr;
    switch (step.kind) {
      case kPush: {
        a = lanes[top++];
        in = operand(step.operand, &c);
        // A value the next step operates on at once with a value (a*x):
        // both in one pass over the rows.
        const int next = ps->plan[i + 1].kind;
        if (next >= kAddValue && next <= kDivideValue) {
          double c2 = 0;
          const double *in2 = operand(ps->plan[++i].operand, &c2);
          PushOnValue(next, a, in, c, in2, c2, count);
          break;
        }
        if (in)
          for (int r = 0; r < count; ++r) a[r] = in[r];
        else
          for (int r = 0; r < count; ++r) a[r] = c;
        break;
      }
      case kAdd:
        for (int r = 0; r < count; ++r) b[r] += a[r];
        --top;
        break;
      case kSubtract:
        for (int r = 0; r < count; ++r) b[r] -= a[r];
        --top;
        break;
      case kMultiply:
        for (int r = 0; r < count; ++r) b[r] *= a[r];
        --top;
        break;
      case kDivide:
        for (int r = 0; r < count; ++r) b[r] /= a[r];
        --top;
        break;
      case kAddValue:
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] += in[r];
        else
          for (int r = 0; r < count; ++r) a[r] += c;
        break;
      case kSubtractValue:
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] -= in[r];
        else
          for (int r = 0; r < count; ++r) a[r] -= c;
        break;
      case kMultiplyValue:
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] *= in[r];
        else
          for (int r = 0; r < count; ++r) a[r] *= c;
        break;
      case kDivideValue:
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] /= in[r];
        else
          for (int r = 0; r < count; ++r) a[r] /= c;
        break;
      case kNegate:
        for (int r = 0; r < count; ++r) a[r] = -a[r];
        break;
      case kCall1:
        for (int r = 0; r < count; ++r) a[r] = step.call1(a[r]);
        break;
      case kCall2:
        for (int r = 0; r < count; ++r) b[r] = step.call2(b[r], a[r]);
        --top;
        break;
      case kCall2Value:
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] = step.call2(a[r], in[r]);
        else
          for (int r = 0; r < count; ++r) a[r] = step.call2(a[r], c);
        break;
      case kSqrt:
        for (int r = 0; r < count; ++r) {
          domain |= isless(a[r], 0.0);
          a[r] = SquareRoot(a[r]);
        }
        break;
      case kPushCall1:
        a = lanes[top++];
        if ((in = operand(step.operand, &c)))
          for (int r = 0; r < count; ++r) a[r] = step.call1(in[r]);
        else
          for (int r = 0; r < count; ++r) a[r] = step.call1(c);
        break;
      default:
        break;
    }
  }
  const unsigned after = _mm_getcsr();
  if (after != csr) _mm_setcsr(csr);
  const bool failed = error != 0 || domain;
  error = callersError;
  if (top != 1 || (after & kFaultFlags) || failed) return false;
  // Any not-a-number among the results, two at a time.
  __m128d unordered = _mm_setzero_pd();
  int r = 0;
  for (; r + 2 <= count; r += 2) {
    const __m128d v = _mm_load_pd(lanes[0] + r);
    unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(v, v));
  }
  bool nan = _mm_movemask_pd(unordered) != 0;
  for (; r < count; ++r) nan |= isnan(lanes[0][r]);
  if (nan) return false;
  memcpy(results, lanes[0], sizeof(double) * static_cast<size_t>(count));
  ps->mathError = 0;
  return true;
#else
  (void)ps;
  (void)inputs;
  (void)count;
  (void)results;
  return false;
#endif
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
