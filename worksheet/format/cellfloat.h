// Numbers as a cell keeps them: 32-bit floats. Round to nearest takes a
// double to FLT_MAX up to the halfway point between FLT_MAX and 2^128; that
// point itself goes to infinity (ties go to the even float, and FLT_MAX's
// last bit is odd), as does everything beyond it.
#pragma once

constexpr double kFloatHalfway = 0x1.ffffffp127;

// Whether the float nearest `value` is finite: false for a NaN too.
inline bool FitsFloat(double value) { return value > -kFloatHalfway && value < kFloatHalfway; }

// The float of a number read from `text`, whose double as the C library
// reads it is `value`: the float nearest `value`, or false when that is
// infinite. A decimal just below the halfway point (within half a double's
// ulp, 17 digits or more) reads as the halfway point itself as a double,
// where strtof reads the text as FLT_MAX: the text decides there.
bool TextFloat(const char *text, double value, float *out);
