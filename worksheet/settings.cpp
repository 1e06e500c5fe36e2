// The per-instance records of the commands and the instance's import-filter
// loader. The commands (statistics, Transform, sort, undo) and the loader
// make their records here as they are built.

#include "commands/sort.h"
#include "commands/stats.h"
#include "commands/transform.h"
#include "commands/undo.h"
#include "loading/wsiload.h"
#include "seams.h"

int MakeInstanceSettings(WksInstance *instance) {
  instance->statistics = nullptr;
  instance->transform = nullptr;
  instance->sort = nullptr;
  instance->undo = nullptr;
  instance->statistics = OpenPermStatMem();
  if (instance->statistics != nullptr) instance->transform = OpenPermMathMem();
  if (instance->transform != nullptr) instance->sort = OpenPermSortMem();
  if (instance->sort != nullptr) instance->undo = OpenPermUndoMem();
  if (instance->undo == nullptr) {
    FreeInstanceSettings(instance);
    return 0;
  }
  return 1;
}

void FreeInstanceSettings(WksInstance *instance) {
  ClosePermStatMem(static_cast<WORD *>(instance->statistics));
  ClosePermMathMem(static_cast<PermMathMem *>(instance->transform));
  ClosePermSortMem(static_cast<SortSettings *>(instance->sort));
  ClosePermUndoMem(static_cast<UndoState *>(instance->undo));
  instance->statistics = instance->transform = instance->sort = instance->undo = nullptr;
}

int MakeImportLoader(WksInstance *instance, const WksInitRec *record) {
  CallerInfo caller{};
  caller.version = kWsiVersion;
  caller.callerValue = record->hostKey;
  caller.appName = record->appName;
  caller.profilePath = record->profilePath;
  caller.callback = record->callback;
  caller.owner = record->mainWindow;
  instance->loader = CreateWsiLoader(gWks.module, caller);
  return instance->loader != nullptr;
}

void FreeImportLoader(WksInstance *instance) {
  FreeWsiLoader(static_cast<WsiLoader *>(instance->loader));
  instance->loader = nullptr;
}
