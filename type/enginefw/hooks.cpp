// The engine's attach and last-instance steps, its face list, and the
// reports the engines share.

#include <stdio.h>
#include <string.h>

#include "enginefw.h"

void EmptyContextTable();

namespace {
FaceList gFaces;
}

FaceList &Faces() { return gFaces; }

int EngineAttach(HINSTANCE) {
  EmptyContextTable();
  gFaces = FaceList{};
  return 1;
}

void EngineLastInstance() {
  if (!gFaces.present) return;
  kFontEngine.freeFaces();
  gFaces = FaceList{};
}

int EnsureFaceList(CallerInstance *instance) {
  if (gFaces.present) return 1;
  if (!kFontEngine.buildFaceList(instance)) return 0;
  gFaces.present = true;
  return 1;
}

int ReportWithSuffix(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *suffix,
                     WORD flags) {
  char message[336];
  if (LoadString(Frame().module, id, message, sizeof message) == 0) message[0] = '\0';
  char text[336 + 300];
  snprintf(text, sizeof text, "%s%s", message, suffix ? suffix : "");
  return ReportToCaller(instance, sourceModule, line, id, text, flags);
}

void ReportBadParameter(const CallerInstance *instance, int line) {
  ReportToCaller(instance, "zfeinter", line, kMsgBadParameter, nullptr, ZRMSG_FAILURE);
}
