// Reading and writing data files, as the library's entries reach them.
//
// The file output comes later; until then a save fails with a diagnostic
// that says so.

#include "report.h"
#include "seams.h"

namespace {
const char kModule[] = "wksfilei";
}

int SaveDataFile(HWND owner, WksDoc *doc, UINT command, const char *path) {
  (void)owner;
  (void)doc;
  (void)command;
  (void)path;
  WKS_DIAG(kModule, "SaveDataFile - data files cannot be written yet\r\n");
  return 0;
}
