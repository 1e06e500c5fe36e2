// Binding the libraries an instance loads: the typeface manager and the
// output processors, found by the companion-file search and bound through
// their information export.

#include "findfile/findfile.h"
#include "imaging.h"

namespace ima {

HMODULE BindLibrary(const char *file, const char *exportName, WORD version, void *table, WORD *kind) {
  char path[256];
  if (!FindSystemFile(G().module, file, path, sizeof path, kStrMakerSection, kStrDirectoryKey)) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgNotFound, file);
    return nullptr;
  }
  HMODULE module = LoadLibrary(path);
  if (module == nullptr) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgNotLoaded, path);
    return nullptr;
  }
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, exportName));
  ModuleInfo asked{};
  asked.versionAsked = version;
  if (info == nullptr || info(&asked, table) == 0) {
    FreeLibrary(module);
    IMA_REPORT(ZRMSG_FAILURE, kMsgIncompatible, file);
    return nullptr;
  }
  if (kind) *kind = asked.kind;
  return module;
}

CallerInfo CallerOf(const ImaInstance *instance, WORD version) {
  CallerInfo caller{};
  caller.version = version;
  caller.callerValue = instance->callerValue;
  caller.appName = instance->appName;
  caller.profilePath = instance->profilePath;
  caller.callback = instance->callback;
  caller.owner = instance->owner;
  return caller;
}

}  // namespace ima
