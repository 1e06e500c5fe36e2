// Reading and writing data files, as the library's entries reach them.
//
// The file output, the open dialog and the import bridge to the worksheet
// import filters come later; until then each of these fails with a
// diagnostic that says so.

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

HWKS LoadDataFile(WKSKEY key, HWND owner, const char *path, UINT flags) {
  (void)key;
  (void)owner;
  (void)path;
  (void)flags;
  WKS_DIAG(kModule, "wksLoadFile - data files cannot be read yet\r\n");
  return nullptr;
}

HWKS QueryLoadDataFile(WKSKEY key, HWND owner, UINT flags) {
  (void)key;
  (void)owner;
  (void)flags;
  WKS_DIAG(kModule, "wksQueryLoadFile - data files cannot be read yet\r\n");
  return nullptr;
}
