// Column names, number parsing and message texts.
#pragma once

#include <stddef.h>

#include "records.h"

// "A" to "Z", "AA" to "IV"; the empty text for a column outside 0 to 255.
// The buffer holds at least 3 characters.
void ColumnToLetters(char *buffer, LONG column);
// 1 and the column when the text starts with a column name, else 0.
int LettersToColumn(const char *text, LONG *column);
// Skips white space, takes an optional '-' and decimal digits (no digits
// give 0; a value past 32 bits stops at the limit); the position behind.
const char *ParseLong(const char *text, LONG *value);
// Skips white space and converts the following digits, '.', '-', '+', 'E'
// and 'e' (up to 79 of them); the position behind all of them.
const char *ParseDouble(const char *text, double *value);

// The string resource (at most 255 characters) formatted with the
// arguments; with id 0 the first argument is the format. A missing string
// is reported and "Missing Error String" stands for it. Returns 0.
int FormatMessageText(char *buffer, size_t size, UINT id, ...);
// The string resource (at most 159 characters) formatted with the
// arguments; the length written, or 0 when the string does not exist.
int LoadFormattedString(char *buffer, size_t size, UINT id, ...);
// The string resource (at most 79 characters), in one buffer of the
// library that the next call overwrites; empty when it does not exist.
const char *LoadStaticString(UINT id);

// On: the hourglass, remembering the cursor it replaces; off: that cursor
// again. Calls nest (a command showing it around a short progress run):
// the last off gives the cursor back; an off without an on does nothing.
// The window is not used.
void ShowWaitCursor(HWND window, BOOL on);
