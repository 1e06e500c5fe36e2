// Bounded copies into fixed text buffers.
#pragma once

#include <string.h>

// Copies at most size - 1 characters of `text` (null: none) and terminates;
// the length copied. Nothing is written when size is 0.
inline size_t CopyText(char *buffer, size_t size, const char *text) {
  if (size == 0) return 0;
  size_t n = text ? strnlen(text, size - 1) : 0;
  memcpy(buffer, text ? text : "", n);
  buffer[n] = '\0';
  return n;
}

// Drops a conversion that a cut left unfinished at the end of a format, so
// that the arguments are never misread.
inline void DropUnfinishedConversion(char *format) {
  size_t n = strlen(format);
  for (size_t i = 0; i < n; ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    while (j < n && strchr("-+ #0123456789.*hlLqjzt", format[j])) ++j;
    if (j >= n) {
      format[i] = '\0';
      return;
    }
    i = j;  // the conversion character, or the second '%' of "%%"
  }
}
