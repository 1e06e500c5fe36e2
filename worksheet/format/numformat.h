// The text of a number under a column's format word.
#pragma once

#include <string>

#include "records.h"

// The longest text FormatNumber makes: every integer digit of the largest
// double with its separators, 9 decimals, sign, '$' and '%'.
constexpr int kNumberTextMax = 448;

std::string FormatNumberText(WORD format, double value);
// Writes at most size - 1 characters and a terminator (nothing for size 0);
// the length written.
int FormatNumber(char *buffer, int size, WORD format, double value);
// The text into `out`, which holds kNumberTextMax characters; its length
// (no terminator is written).
int FormatNumberChars(char *out, WORD format, double value);

// A stored float as a file keeps it: its General text of 7 digits when
// that reads back as the same float, else the one of 8 or 9 digits that
// does (9 always do). Into `out` as FormatNumberChars.
int FileNumberChars(char *out, float value);
