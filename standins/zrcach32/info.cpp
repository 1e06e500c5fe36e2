// The library entry and the information export: the handshake of the
// plug-ins, for version 1.

#include <string.h>

#include "cache.h"
#include "resources.h"

namespace zrc {
namespace {

HINSTANCE gModule = nullptr;

const ZRC_TABLE kTable = {
    CreateInstance, DestroyInstance, ZRC_INFO, CreateCache, DeleteCache, Store, Fetch, SetLimit, {},
};

}  // namespace
}  // namespace zrc

using namespace zrc;

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = module;
  // Whatever the callers left open goes with the library.
  if (reason == DLL_PROCESS_DETACH) DestroyAll();
  return TRUE;
}

// A null record: 0. The version given is written always; any version but
// 1 is refused. Flag 2 loads the internal name, then flag 1 the display
// name over it.
ZR_EXPORT int WINAPI ZRC_INFO(ModuleInfo *info, void *table) {
  if (info == nullptr) return 0;
  info->versionGiven = ZRC_VERSION;
  if (info->versionAsked != ZRC_VERSION) return 0;
  if (info->flags & MI_INTERNALNAME)
    if (LoadString(gModule, kInternalNameId, info->name, sizeof info->name) == 0) return 0;
  if (info->flags & MI_DISPLAYNAME)
    if (LoadString(gModule, kDisplayNameId, info->name, sizeof info->name) == 0) return 0;
  info->kind = 0;
  info->component = 0;  // an outside library: no component of the system
  info->componentClass = 0;
  info->tableSize = ZR_TABLE_BYTES(ZRC_SLOTS);
  if (table) memcpy(table, &kTable, sizeof kTable);
  return 1;
}
