// The function library of the expression language: what opcodes 64 to 94
// compute, each with its fault (0 none, 1 to 6 the math library's error
// types, 0x83 to 0x85 arithmetic faults).
#pragma once

// Opcodes 64 to 86 on the argument x. Checked, the fault is read from
// errno and the flags after the operation; unchecked (the first, quick pass
// of an evaluation) it is only nonzero when errno was set or the function
// refused its argument, and errno and the flags are left as they are (the
// quick pass clears errno before it and reads it after).
double Function1(int opcode, double x, int *fault, bool checked);
// Opcodes 87 to 94 on the arguments a (first) and b (second).
double Function2(int opcode, double a, double b, int *fault, bool checked);
// The order of jn and yn: a truncated toward zero and saturated to
// -2147483647 .. 2147483647 (the magnitude of an int).
int BesselOrder(double a);

// Orders above this, at arguments where the result is not negligible, are
// answered with type 5 ("Total loss of precision") instead of the
// library's recurrence, which takes time proportional to the order.
constexpr int kBesselOrderMax = 1000000;

// The C library function that opcode 64 to 94 calls as it stands when no
// fault is read (the quick pass), or null for one computed here.
using LibraryFunction1 = double (*)(double);
using LibraryFunction2 = double (*)(double, double);
LibraryFunction1 PlainFunction1(int opcode);
LibraryFunction2 PlainFunction2(int opcode);

// Whether the C library function of opcode 64 to 94 may use the x87 unit
// (its control word, flags or registers). On x86-64 with glibc the double
// functions are SSE code: the library's x87 code serves long double, and
// its feraiseexcept uses the x87 unit only for the overflow, underflow and
// inexact flags, which none of these functions raises through it. True
// elsewhere, and for opcodes that call no C library function.
bool PlainFunctionUsesX87(int opcode);
