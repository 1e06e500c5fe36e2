// Numbers typed into cells and dialog fields: any text of the edit line's
// length reads as a number or not, a quoted number loses its quote and
// then reads as a number without it, and the field parsers stop inside
// the text with a value in range.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>

#include "format/utils.h"
#include "grid/gridedit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char text[kEditMax + 2];
  size_t n = size < static_cast<size_t>(kEditMax) ? size : kEditMax;
  memcpy(text, data, n);
  text[n] = '\0';
  size_t length = strlen(text);

  char plain[kEditMax + 2];
  memcpy(plain, text, length + 1);
  bool number = ReadsAsNumber(plain, false);
  if (strcmp(plain, text) != 0) abort();  // without quotes nothing changes
  if (number && (text[0] == '"' || text[0] == '\'')) abort();
  if (number) {
    // As the edit line's commit converts it: finite or out of the cell's
    // range, never NaN.
    double value = strtod(text, nullptr);
    if (std::isnan(value)) abort();
  }

  char quoted[kEditMax + 2];
  memcpy(quoted, text, length + 1);
  bool asNumber = ReadsAsNumber(quoted, true);
  if (text[0] == '"' || text[0] == '\'') {
    if (asNumber) abort();  // a quoted text is kept as a text
    if (strcmp(quoted, text) != 0) {
      // It lost its quote, so the rest reads as a number.
      if (strcmp(quoted, text + 1) != 0) abort();
      char rest[kEditMax + 2];
      memcpy(rest, quoted, strlen(quoted) + 1);
      if (!ReadsAsNumber(rest, false)) abort();
    }
  } else if (asNumber != number || strcmp(quoted, text) != 0) {
    abort();
  }

  LONG whole = 0;
  const char *end = ParseLong(text, &whole);
  if (end < text || end > text + length) abort();
  double real = 0;
  end = ParseDouble(text, &real);
  if (end < text || end > text + length) abort();
  return 0;
}
