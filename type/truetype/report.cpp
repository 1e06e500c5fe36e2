// Reports whose texts take the character code and the face name.

#include <stdarg.h>
#include <stdio.h>

#include "engine.h"

int ReportFormatted(const CallerInstance *instance, const char *sourceModule, int line, UINT id, WORD flags, ...) {
  char format[256];
  if (LoadString(Frame().module, id, format, sizeof format) == 0) format[0] = '\0';
  char text[512];
  va_list args;
  va_start(args, flags);
  vsnprintf(text, sizeof text, format, args);  // our own string resources
  va_end(args);
  return ReportToCaller(instance, sourceModule, line, id, text, flags);
}
