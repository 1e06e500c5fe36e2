// The engine table: the font engines that section "Font Engines" of the
// caller's profile names, located, loaded and bound.

#include <stdio.h>
#include <string.h>

#include "findfile/findfile.h"
#include "manager.h"
#include "sectionkeys.h"
#include "typemem/typemem.h"

namespace {

const BlockOps kTypeMgrBlocks = {TypeMgrAlloc, TypeMgrRealloc, TypeMgrFree};

// "<message><suffix>", the message from the table (the literal when the
// string is missing).
int ReportWithPath(const TypeMgrInstance *inst, const char *module, int line, UINT id, const char *literal,
                   const char *suffix, WORD flags) {
  char message[336];
  if (LoadString(Frame().module, id, message, sizeof message) == 0) CopyBounded(message, sizeof message, literal);
  char text[336 + 300];
  snprintf(text, sizeof text, "%s%s", message, suffix);
  return Report(inst, module, line, id, text, flags);
}

int EngineFailure(const TypeMgrInstance *inst, EngineRecord &e, UINT id, const char *literal) {
  ReportWithPath(inst, "zrtfe", __LINE__, id, literal, e.path, ZRMSG_FAILURE);
  if (e.module) FreeLibrary(e.module);
  e.module = nullptr;
  return 0;
}

int LoadEngine(const TypeMgrInstance *inst, EngineRecord &e) {
  e.module = LoadLibrary(e.path);
  if (e.module == nullptr) return EngineFailure(inst, e, kMsgEngineLoad, "Problem loading font engine\n");
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(e.module, "ZFE_INFO"));
  if (info == nullptr) return EngineFailure(inst, e, kMsgNoEngineInfo, "GetProcAddress failure for ZFE_INFO\n");
  ModuleInfo mi{};
  mi.versionAsked = ZFE_VERSION;
  memset(&e.table, 0, sizeof e.table);
  // An engine that binds without every slot called here is as incompatible
  // as one that refuses the version: a null slot would be called later.
  const ZFE_TABLE &t = e.table;
  if (info(&mi, &e.table) == 0 || !t.createInstance || !t.destroyInstance || !t.getTypefaces || !t.getFontMetrics ||
      !t.getCharMetrics || !t.openFontContext || !t.closeFontContext || !t.getGlyphBitmap || !t.getGlyphOutline)
    return EngineFailure(inst, e, kMsgEngineVersion, "Font engine not compatible with Type Manager\n");
  return 1;
}

void Discard() {
  TypeMgrState &s = State();
  UnloadEngines();
  TypeMgrFree(s.engines);
  s.engines = nullptr;
  s.engineCount = 0;
  s.enginesBuilt = false;
}

}  // namespace

int BuildEngineTable(TypeMgrInstance *inst) {
  TypeMgrState &s = State();
  char section[80];
  if (LoadString(Frame().module, kStrEngineSection, section, sizeof section) == 0) section[0] = '\0';
  char *keys = nullptr;
  if (section[0] && inst->base.profilePath[0]) {
    keys = ReadSectionKeys(inst->base.profilePath, section, kTypeMgrBlocks);
    if (keys == nullptr) {
      Report(inst, "zrtbuild", __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
      return 0;
    }
  }
  // Counted in full; records for the engines an instance has room for and
  // one more, in which the search of each further key is made.
  DWORD listed = 0;
  for (const char *k = keys; k && *k; k += strlen(k) + 1)
    if (*k != '%') ++listed;
  if (listed > kMaxEngines + 1) listed = kMaxEngines + 1;
  s.engines = nullptr;
  s.engineCount = 0;
  if (listed > 0) {
    s.engines = static_cast<EngineRecord *>(TypeMgrAlloc(static_cast<DWORD>(listed * sizeof(EngineRecord))));
    if (s.engines == nullptr) {
      TypeMgrFree(keys);
      Report(inst, "zrtbuild", __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
      return 0;
    }
    memset(s.engines, 0, listed * sizeof(EngineRecord));
  }
  for (const char *k = keys; k && *k; k += strlen(k) + 1) {
    if (*k == '%') continue;
    char file[80];
    GetPrivateProfileString(section, k, "", file, sizeof file, inst->base.profilePath);
    EngineRecord &e = s.engines[s.engineCount];
    if (!FindSystemFile(Frame().module, file, e.path, sizeof e.path, kStrMakerSection, kStrDirectoryKey)) {
      // The search leaves no path behind: the report names the file looked for.
      ReportWithPath(inst, "zrtbuild", __LINE__, kMsgNoEngineFile, "Can't locate font engine\n", file, ZRMSG_WARNING);
      continue;
    }
    // An instance has room for so many engines; the rest are left out.
    if (s.engineCount == kMaxEngines) {
      char line[84];
      snprintf(line, sizeof line, "\n%s", file);
      ReportWithPath(inst, "zrtbuild", __LINE__, kMsgProfile, "Error reading Type Manager profile information", line,
                     ZRMSG_WARNING);
      continue;
    }
    e.module = nullptr;
    ++s.engineCount;
  }
  TypeMgrFree(keys);
  s.enginesBuilt = true;
  for (WORD i = 0; i < s.engineCount; ++i) {
    if (!LoadEngine(inst, s.engines[i])) {
      Discard();
      return 0;
    }
  }
  return 1;
}

int OpenEngineInstances(TypeMgrInstance *inst, const CallerInfo *info) {
  TypeMgrState &s = State();
  for (WORD i = 0; i < s.engineCount; ++i) {
    inst->engines[i] = s.engines[i].table.createInstance(info);
    if (inst->engines[i] == nullptr) return 0;
  }
  return 1;
}

int CloseEngineInstances(TypeMgrInstance *inst) {
  TypeMgrState &s = State();
  int result = 1;
  for (WORD i = 0; i < s.engineCount; ++i) {
    if (inst->engines[i] == nullptr) continue;
    if (s.engines[i].table.destroyInstance(inst->engines[i]) == 0) {
      Report(inst, "zrtinter", __LINE__, kMsgEngineClose, nullptr, ZRMSG_INFO);
      result = 0;
    }
    inst->engines[i] = nullptr;
  }
  return result;
}

void UnloadEngines() {
  TypeMgrState &s = State();
  for (WORD i = 0; i < s.engineCount; ++i) {
    if (s.engines[i].module) FreeLibrary(s.engines[i].module);
    s.engines[i].module = nullptr;
  }
}

const ZFE_TABLE &EngineOf(const TypefaceRecord &face) { return State().engines[face.index].table; }
