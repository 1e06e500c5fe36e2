// The number test of the data filters and the value of a number field.
#pragma once

#include <stddef.h>

// True when `text` (terminated, `length` characters) passes IsNumber, with
// its value as the C library reads it (a 'D' exponent letter included).
// `text` is a field buffer of kFieldMax + 1 characters, all initialised:
// short fields are read several characters at a time.
bool FieldNumber(const char *text, size_t length, double *value);
