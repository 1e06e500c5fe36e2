// Message texts from the string table.

#include <stdarg.h>
#include <stdio.h>

#include "format/utils.h"
#include "report.h"
#include "textcopy.h"

// Formats come from the string table into a fixed local buffer and go through vsnprintf into the
// caller's buffer. DropUnfinishedConversion runs in between, since a format cut to its buffer
// could end inside a conversion.
int FormatMessageText(char *buffer, size_t size, UINT id, ...) {
  if (buffer == nullptr || size == 0) return 0;
  va_list args;
  va_start(args, id);
  char format[256];
  if (id == 0) {
    // With id 0 the format itself is the first variable argument; va_arg consumes it, so the rest
    // line up with its conversions.
    CopyText(format, sizeof format, va_arg(args, const char *));
  } else if (LoadString(gWks.module, id, format, sizeof format) == 0) {
    WKS_DIAG("wksutil", "Missing Error String");
    CopyText(format, sizeof format, "Missing Error String");
  }
  DropUnfinishedConversion(format);
  vsnprintf(buffer, size, format, args);
  va_end(args);
  return 0;
}

int LoadFormattedString(char *buffer, size_t size, UINT id, ...) {
  if (buffer == nullptr || size == 0) return 0;
  char format[160];
  if (LoadString(gWks.module, id, format, sizeof format) == 0) {
    buffer[0] = '\0';
    return 0;
  }
  DropUnfinishedConversion(format);
  va_list args;
  va_start(args, id);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0) return 0;
  // vsnprintf returns the uncut length, so a cut text reports size - 1.
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

const char *LoadStaticString(UINT id) {
  // One buffer serves each call, so the next call overwrites the text.
  static char text[80];
  if (LoadString(gWks.module, id, text, sizeof text) == 0) text[0] = '\0';
  return text;
}
