// The function names of the expression language, each with its opcode, in
// the order the compiler tries them (so "cos(" is never taken for "cosh("):
// the compiler's own tables, which the tests also hold the help of zrhost
// eval to.
#pragma once

#include <stdint.h>

struct FunctionName {
  const char *name;
  int8_t opcode;
};

// One argument.
inline constexpr FunctionName kFunctions1[] = {
    {"acos", 64},  {"asin", 65}, {"atan", 66},  {"ceil", 67}, {"cos", 68},   {"cosh", 69}, {"exp", 70}, {"fabs", 71},
    {"floor", 72}, {"log", 73},  {"log10", 74}, {"sin", 75},  {"sinh", 76},  {"sqrt", 77}, {"tan", 78}, {"tanh", 79},
    {"j0", 80},    {"j1", 81},   {"y0", 82},    {"y1", 83},   {"randu", 84}, {"d2r", 85},  {"r2d", 86},
};
// Two arguments.
inline constexpr FunctionName kFunctions2[] = {
    {"atan2", 87}, {"fmod", 88}, {"pow", 89}, {"max", 90}, {"min", 91}, {"jn", 92}, {"yn", 93}, {"randn", 94},
};
// A range of columns (column mode only, as row() is).
inline constexpr FunctionName kRangeFunctions[] = {
    {"sum", 95}, {"avg", 96}, {"std", 97}, {"min", 98}, {"max", 99},
};
