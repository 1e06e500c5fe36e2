// The frame's reporter: the two-phase message protocol with the host.

#include <stdio.h>
#include <string.h>

#include "frame/frame.h"

int ReportToCaller(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *text,
                   WORD flags) {
  MessageCallback callback = instance ? instance->callback : nullptr;
  if (callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;
  // Taken before the first call: the host may close the instance from
  // inside its callback, and the second phase must not read it.
  const WORD component = instance->component;
  const WORD componentClass = instance->componentClass;
  instance = nullptr;

  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  record.component = component;
  record.componentClass = componentClass;
  int answer = callback(&record);

  if (answer == ZRMSG_WANTTEXT) {
    char loaded[80];
    char help[256];
    if (text == nullptr) {
      if (LoadString(Frame().module, id, loaded, sizeof loaded) == 0) loaded[0] = '\0';
      text = loaded;
    }
    bool hasHelp = LoadString(Frame().module, kFrameKind.helpFileId, help, sizeof help) > 0;
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.component = component;
    record.componentClass = componentClass;
    record.module = Frame().module;
    record.internalName = Frame().internalName;
    record.sourceModule = sourceModule;
    record.line = line;
    record.text = text;
    record.helpFile = hasHelp ? help : nullptr;
    answer = callback(&record);
  }
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}

int ReportFileError(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *path,
                    long fileLine, WORD flags) {
  char message[80];
  if (LoadString(Frame().module, id, message, sizeof message) == 0)
    CopyBounded(message, sizeof message, "Unable to load error message string");
  char lineText[80] = "";
  if (fileLine != 0) {
    char word[40];
    if (kFrameKind.lineStringId == 0 || LoadString(Frame().module, kFrameKind.lineStringId, word, sizeof word) == 0)
      CopyBounded(word, sizeof word, " Line ");
    snprintf(lineText, sizeof lineText, "%s%ld", word, fileLine);
  }
  // Bounded: a text that does not fit is cut.
  char text[512];
  snprintf(text, sizeof text, "%s\r\n%s%s", message, path ? path : "", lineText);
  return ReportToCaller(instance, sourceModule, line, id, text, flags);
}
