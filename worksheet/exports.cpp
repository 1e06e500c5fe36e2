// The library's exports: the entry point and the two binding exports.

#include "entries.h"

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) gWks.module = module;
  if (reason == DLL_PROCESS_DETACH) WksDetach();
  return TRUE;
}

ZR_EXPORT int WINAPI wksGetInfo(WKS_INFO *info) { return WksGetInfoEntry(info); }

ZR_EXPORT int WINAPI wksInit(WksInitRec *record, void *table) { return WksInitEntry(record, table); }
