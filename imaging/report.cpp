// The reporter: the two-phase message protocol with the host. Texts are
// formatted into bounded buffers and cut at 199 characters.

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "imaging.h"

namespace ima {
namespace {

constexpr size_t kFormatMax = 79;
constexpr size_t kTextMax = 199;

// The first 79 characters of a format, without a conversion the cut left unfinished.
void CutFormat(char *out, const char *format) {
  snprintf(out, kFormatMax + 1, "%s", format);
  size_t length = strlen(out);
  if (length < strlen(format)) {
    // Find the last '%' that starts a conversion not finished by a letter.
    for (size_t i = length; i-- > 0;) {
      if (out[i] != '%') continue;
      size_t percents = 0;
      for (size_t j = i + 1; j-- > 0 && out[j] == '%';) ++percents;
      if (percents % 2 == 0) break;  // "%%" is a literal
      bool finished = false;
      for (size_t j = i + 1; j < length; ++j)
        if ((out[j] >= 'a' && out[j] <= 'z') || (out[j] >= 'A' && out[j] <= 'Z')) {
          finished = true;
          break;
        }
      if (!finished) out[i] = '\0';
      break;
    }
  }
}

}  // namespace

void FormatMessageText(char *out, size_t size, UINT id, va_list args) {
  char format[kFormatMax + 1];
  if (id != 0) {
    char loaded[256];
    if (LoadString(G().module, id, loaded, sizeof loaded) == 0) {
      snprintf(out, size, "%s", "Unable to load error message");
      return;
    }
    CutFormat(format, loaded);
  } else {
    const char *given = va_arg(args, const char *);
    CutFormat(format, given ? given : "");
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(out, size, format, args);
#pragma GCC diagnostic pop
}

int ReportAt(const char *source, int line, WORD flags, UINT id, ...) {
  ImaInstance *instance = CurrentInstance();
  MessageCallback callback = instance ? instance->callback : G().initCallback;
  if (callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;

  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  record.component = ZR_COMP_IMAGING;
  record.componentClass = ZR_CLASS_LIBRARY;
  int answer = callback(&record);
  if (answer == ZRMSG_WANTTEXT) {
    char text[kTextMax + 1];
    va_list args;
    va_start(args, id);
    FormatMessageText(text, sizeof text, id, args);
    va_end(args);
    char help[kFormatMax + 1];
    bool hasHelp = LoadString(G().module, kStrHelpFile, help, sizeof help) > 0;
    memset(&record, 0, sizeof record);
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.component = ZR_COMP_IMAGING;
    record.componentClass = ZR_CLASS_LIBRARY;
    record.module = G().module;
    record.internalName = kInternalName;
    record.sourceModule = source;
    record.line = line;
    record.text = text;
    record.helpFile = hasHelp ? help : nullptr;
    answer = callback(&record);
  }
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}

}  // namespace ima
