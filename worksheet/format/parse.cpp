// Numbers typed in fields and cells.

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "format/utils.h"

// Both parsers skip leading white space, store a value even when no digit is found, and return the
// position behind what they consumed.
const char *ParseLong(const char *text, LONG *value) {
  while (isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = *text == '-';
  if (negative) ++text;
  int64_t n = 0;
  while (isdigit(static_cast<unsigned char>(*text))) {
    // Digits past the 32-bit range are skipped but no longer added, so n stays below 2.2 x 10^10.
    if (n <= INT32_MAX) n = n * 10 + (*text - '0');
    ++text;
  }
  if (negative) n = -n;
  *value = static_cast<LONG>(n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : n);
  return text;
}

const char *ParseDouble(const char *text, double *value) {
  while (isspace(static_cast<unsigned char>(*text))) ++text;
  char kept[80];
  size_t n = 0;
  while (*text && (isdigit(static_cast<unsigned char>(*text)) || strchr(".-+Ee", *text))) {
    // Characters beyond 79 are consumed, not kept.
    if (n < sizeof kept - 1) kept[n++] = *text;
    ++text;
  }
  kept[n] = '\0';
  *value = atof(kept);
  return text;
}
