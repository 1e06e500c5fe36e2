// The library's exports: the entry point and the two binding exports.

#include "imaging.h"

namespace ima {
int InitEntry(const CallerInfo *ci, void *tableBuffer);
}

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ima::G().module = module;
  return TRUE;
}

ZR_EXPORT int WINAPI ImaGetInfo(ModuleInfo *info) {
  if (info == nullptr) return 0;
  int asked = info->versionAsked;
  info->versionGiven = IMA_VERSION;
  return asked == IMA_VERSION ? 1 : 0;
}

ZR_EXPORT int WINAPI ImaInit(const CallerInfo *info, void *table) { return ima::InitEntry(info, table); }
