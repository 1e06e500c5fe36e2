// The number test of the data filters and the value of a number field.
#pragma once

#include <stddef.h>

// True when `text` (terminated, `length` characters) passes IsNumber, with
// its value as the C library reads it (a 'D' exponent letter included).
// `text` is a field buffer of kFieldMax + 1 characters, all initialised.
// `source`, when not null, holds the same characters with
// ByteStream::kSourceReadable bytes readable from it (Field::source): short numbers are then read from there
// several characters at a time.
bool FieldNumber(const char *text, size_t length, double *value, const char *source = nullptr);

// The same, for a field whose `source` is not null and that EightAtATime
// (decimal.h) did not read: the conversions that come after that one.
bool OtherFieldNumber(const char *text, size_t length, double *value, const char *source);
