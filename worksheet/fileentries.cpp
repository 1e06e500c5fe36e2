// The host's file entries of loading documents (those of saving them are
// with the saving, savefile.cpp).

#include <string.h>

#include "entries.h"
#include "report.h"
#include "seams.h"
#include "tables.h"

namespace {
const char kModule[] = "wksfilei";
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
