// The symbol engine zfesym32, bound by name around every import: it gives
// the texts of a symbol set their face. Every failure to bind it is a
// warning; the texts then carry the fallback face.

#include <string.h>

#include "findfile/findfile.h"
#include "vectrine.h"

namespace vct {
namespace {

void Warn(ZriImportContext &c, int line, UINT id) { ZriReport(c, line, id, nullptr, ZRMSG_WARNING); }

// The slots the filter calls: create, destroy, typefaces, metrics, find.
bool HasSlots(const ZFE_TABLE &t) {
  return t.createInstance && t.destroyInstance && t.getTypefaces && t.getFontMetrics && t.findTypeface;
}

void Drop(Fields &f) {
  FreeLibrary(f.engineModule);
  f.engineModule = nullptr;
  memset(&f.engine, 0, sizeof f.engine);
}

}  // namespace

void BindEngine(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  char name[80], path[256];
  if (LoadResString(kEngineFileId, name, sizeof name) == 0) return Warn(c, __LINE__, ZRIE_RESOURCE);
  if (!FindSystemFile(Frame().module, name, path, sizeof path, kZriSectionId, kZriDirectoryKeyId))
    return Warn(c, __LINE__, kNoEngineId);
  f.engineModule = LoadLibrary(path);
  if (f.engineModule == nullptr) return Warn(c, __LINE__, kEngineLoadId);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(f.engineModule, "ZFE_INFO"));
  if (info == nullptr) {
    Drop(f);
    return Warn(c, __LINE__, kEngineEntryId);
  }
  ModuleInfo mi{};
  mi.versionAsked = ZFE_VERSION;
  ZFE_TABLE table{};
  // The table is taken only when it fits the buffer and holds every slot used.
  if (info(&mi, nullptr) != 1 || mi.tableSize != sizeof table || info(&mi, &table) != 1 || !HasSlots(table)) {
    Drop(f);
    return Warn(c, __LINE__, kEngineVersionId);
  }
  f.engine = table;
  if (!InstanceAlive(c)) return Drop(f);
  const CallerInstance &in = *c.instance;
  CallerInfo caller{in.callerVersion, in.callerValue, in.appName, in.profilePath, in.callback, in.owner};
  f.engineInstance = f.engine.createInstance(&caller);
  if (f.engineInstance == nullptr) {
    Drop(f);
    return Warn(c, __LINE__, kEngineInstanceId);
  }
}

void UnbindEngine(ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  if (f.engineInstance) f.engine.destroyInstance(f.engineInstance);
  f.engineInstance = nullptr;
  if (f.engineModule) Drop(f);
}

}  // namespace vct
