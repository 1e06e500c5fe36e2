// The host's file entries: loading and saving documents.

#include <stdio.h>
#include <string.h>

#include "documents.h"
#include "entries.h"
#include "report.h"
#include "seams.h"
#include "tables.h"

namespace {
const char kModule[] = "wksfilei";
constexpr UINT kSaveCommand = 10124;
}  // namespace

HWKS WINAPI wksLoadFile(WKSKEY key, HWND owner, const char *path, UINT flags) {
  if (key == 0 || owner == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksLoadFile - null instance or handle passed");
    return nullptr;
  }
  if (path == nullptr || strlen(path) >= sizeof(WksDoc::path)) {
    WKS_INTERNAL(kModule);
    return nullptr;
  }
  return LoadDataFile(key, owner, path, flags);
}

HWKS WINAPI wksQueryLoadFile(WKSKEY key, HWND owner, UINT flags) {
  if (key == 0 || owner == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksQueryLoadFile - null instance or handle passed");
    return nullptr;
  }
  return QueryLoadDataFile(key, owner, flags);
}

int WINAPI wksSaveFile(HWND owner, HWKS handle, const char *path) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksSaveFile - invalid hWks passed");
    return WKS_SAVE_BADHANDLE;
  }
  // A path that does not fit the document's is refused, not cut.
  if (path && strlen(path) >= sizeof doc->path) {
    WKS_INTERNAL_TEXT(kModule, "wksSaveFile - path too long");
    return WKS_SAVE_FAILED;
  }
  return SaveDataFile(owner, doc, kSaveCommand, path) ? 1 : WKS_SAVE_FAILED;
}

int WINAPI wksQuerySaveFile(HWND owner, HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksQuerySaveFile - invalid hWks passed");
    return WKS_SAVE_BADHANDLE;
  }
  int type = doc->fileType ? static_cast<int>(doc->fileType) : 'A';
  if (!(doc->flags & kDocModified)) return type;
  char question[320];
  snprintf(question, sizeof question, "Save changes to worksheet  %s ?", DocTitle(doc).c_str());
  const char *caption = doc->instance ? doc->instance->appName : "";
  switch (MessageBox(owner, question, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return SaveDataFile(owner, doc, kSaveCommand, nullptr) ? type : WKS_SAVE_FAILED;
    case IDNO:
      return WKS_SAVE_NO;
    default:
      return 0;
  }
}
