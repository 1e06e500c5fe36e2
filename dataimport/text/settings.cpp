// The delimited-text filter's settings: read from the caller's profile,
// edited in the options dialog, written back after the dialog was
// confirmed unless "ForgetOptions" says not to.

#include <stdio.h>

#include "options/options.h"
#include "textfields.h"
#include "textimport.h"

namespace {

void WriteSetting(const CallerInstance *instance, UINT keyId, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  WriteProfileText(instance, kTextOptionsSectionId, keyId, text);
}

}  // namespace

int TextSettings(WsiImportContext &context) {
  TextFields &fields = FieldsOf(context);
  const CallerInstance *instance = context.instance;
  fields.flags = GetProfileIntById(instance, kTextOptionsSectionId, kTextFlagsKeyId, 0);
  fields.delimiter = GetProfileIntById(instance, kTextOptionsSectionId, kTextDelimiterKeyId, kDefaultDelimiter);
  if (context.flags & WSIF_OPTIONS) {
    if (!RunTextOptionsDialog(context)) return WSIR_OPTIONSCANCELLED;
    int forget = GetProfileIntById(instance, kTextOptionsSectionId, kTextForgetKeyId, 0);
    if ((forget & 0xFFFF) == 0) {
      WriteSetting(instance, kTextFlagsKeyId, fields.flags);
      WriteSetting(instance, kTextDelimiterKeyId, fields.delimiter);
    }
  }
  // A delimiter that is a line end would never let a row end (or split
  // rows inside lines); one outside the character codes would never match.
  if (!IsValidDelimiter(fields.delimiter)) {
    char message[80], text[200];
    if (LoadString(Frame().module, WSIE_PROFILE, message, sizeof message) == 0) message[0] = '\0';
    snprintf(text, sizeof text, "%s\r\nDelimiter=%d", message, fields.delimiter);
    WsiReport(context, __LINE__, WSIE_PROFILE, text, ZRMSG_FAILURE);
    return WSIE_PROFILE;
  }
  return WSIR_DONE;
}
