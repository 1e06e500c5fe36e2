// The library entry: the handshake, wksInit and wksDone, and what process
// detach leaves behind.

#include <stdio.h>
#include <string.h>

#include "cells/globalstore.h"
#include "commands/progress.h"
#include "documents/clipboard.h"
#include "documents/documents.h"
#include "entries.h"
#include "format/dates.h"
#include "report.h"
#include "seams.h"
#include "tables.h"
#include "textcopy.h"

namespace {

// Creates and ends worksheet instances for a host. WksInitEntry lends the caller's callback to
// reporting while Initialize builds an instance, enters it in gWks.instances and copies the
// function table out. wksDone finds the instance by key, destroys its documents and frees it. The
// shared metrics come with the first instance and go with the last, with gWks.classesRegistered
// marking that span. WksDetach sweeps up whatever the tables still hold.
const char kModule[] = "wksinter";
const char kVersion[] = "2.24";

// GetModuleFileName answers the full buffer size for a path it had to cut, so 1024 counts as
// failure. The 32 spare bytes hold the 15 characters before the path, "Version: 2.24" and a line
// break.
void SendVersionReport() {
  char path[1024];
  DWORD n = GetModuleFileName(gWks.module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;  // nothing is sent without the module's path
  char text[sizeof path + 32];
  snprintf(text, sizeof text, "Version: %s\r\n%s", kVersion, path);
  WksSetReportSource(kModule, __LINE__);
  WksReportText(ZRMSG_STOPINFO, 0, text);
}

// Grey dialogs: "DlgStyle" 1; or, when it is -1 or missing, "GrayDialogs" nonzero.
DWORD GreyDialogs(const char *profile) {
  // The unsigned answer is cast back so that the default compares equal to -1. GrayDialogs counts
  // only then: DlgStyle 0 with GrayDialogs 1 gives 0, and so does DlgStyle 2.
  int style = static_cast<int>(GetPrivateProfileInt("Worksheet", "DlgStyle", -1, profile));
  if (style == -1) style = GetPrivateProfileInt("Worksheet", "GrayDialogs", 0, profile) != 0 ? 1 : 0;
  return style == 1 ? 1 : 0;
}

// Copes with an instance that has no accelerators yet, as when class registration fails in
// Initialize. The table entry goes before the memory, so no lookup can find a freed instance.
void FreeInstance(WksInstance *instance) {
  if (instance->accelerators) DestroyAcceleratorTable(instance->accelerators);
  FreeImportLoader(instance);
  FreeInstanceSettings(instance);
  RemoveFromTable(gWks.instances, instance);
  memset(instance, 0, sizeof *instance);
  LocalFree(instance);
}

int Initialize(WksInitRec *record, void *table) {
  if (table == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (!gWks.classesRegistered && !RegisterUpDownClass(gWks.module)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdUnableToLoad, "ZR_UpDown");
    return 0;
  }
  if (gWks.instances.count >= gWks.instances.capacity && !GrowTable(gWks.instances, kInstanceGrowth)) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdInstanceTableFull);
    return 0;
  }
  int slot = FirstFreeSlot(gWks.instances);
  if (slot < 0) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  auto *instance = static_cast<WksInstance *>(LocalAlloc(LPTR, sizeof(WksInstance)));
  if (instance == nullptr) {
    WKS_NO_MEMORY(kModule, "wksInit");
    return 0;
  }
  instance->callerWord = record->callerWord;
  instance->hostKey = record->hostKey;
  instance->mdiClient = record->mdiClient;
  instance->frame = record->frame;
  instance->mainWindow = record->mainWindow;
  instance->callback = record->callback;
  CopyText(instance->appName, sizeof instance->appName, record->appName);
  CopyText(instance->profilePath, sizeof instance->profilePath, record->profilePath);
  instance->processId = GetCurrentProcessId();
  instance->greyDialogs = GreyDialogs(instance->profilePath);
  instance->saveOptions = 9;
  if (!MakeInstanceSettings(instance)) {
    LocalFree(instance);
    WKS_NO_MEMORY(kModule, "wksInit");
    return 0;
  }

  // Until here LocalFree alone undoes a failure; from here the instance must also leave the table
  // and its settings be freed.
  EnterInTable(gWks.instances, slot, instance);
  SendVersionReport();
  if (!MakeImportLoader(instance, record)) {
    WKS_INTERNAL(kModule);
    FreeInstanceSettings(instance);
    RemoveFromTable(gWks.instances, instance);
    LocalFree(instance);
    return 0;
  }
  gWks.transientCallback = nullptr;

  if (!gWks.classesRegistered) {
    if (!RegisterWindowClasses(gWks.module)) {
      WKS_INTERNAL(kModule);
      FreeInstance(instance);
      return 0;
    }
    MakeSharedMetrics(instance);
    gWks.classesRegistered = true;
  }
  instance->accelerators = LoadWorksheetAccelerators(gWks.module);
  record->accelerators = instance->accelerators;
  // Written only on success; the caller's buffer must hold sizeof kWksTable bytes.
  memcpy(table, &kWksTable, sizeof kWksTable);
  return 1;
}

}  // namespace

int WksGetInfoEntry(WKS_INFO *info) {
  if (info == nullptr) return 0;
  // Filled in before the comparison, so a host asking for another version still learns this one.
  info->versionGiven = WKS_VERSION;
  return info->versionAsked == WKS_VERSION ? 1 : 0;
}

int WksInitEntry(WksInitRec *record, void *table) {
  if (record == nullptr) return 0;
  // Reports made before the instance exists reach the host through this.
  gWks.transientCallback = record->callback;
  int result = Initialize(record, table);
  // Initialize clears this itself only once the import loader exists; its earlier returns rely on
  // this line.
  gWks.transientCallback = nullptr;
  return result;
}

int WINAPI wksDone(WKSKEY key) {
  if (key == 0) {
    WKS_INTERNAL_TEXT(kModule, "Null instance");
    return 0;
  }
  if (!gWks.classesRegistered) {
    WKS_CHECK_FAILED(kModule, "wksDone - classes were not registered");
    return 0;
  }
  WksInstance *instance = FindInstance(key);
  if (instance == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksDone - Cannot find instance");
    return 0;
  }
  // A long operation of the instance is pumping messages: its records stay.
  if (ProgressRunning(instance)) {
    WKS_CHECK_FAILED(kModule, "wksDone - an operation is running");
    return 0;
  }
  int answer = 1, outstanding = 0;
  for (WORD i = 0; i < gWks.docs.capacity; ++i) {
    auto *doc = static_cast<WksDoc *>(gWks.docs.slots[i]);
    if (doc == nullptr || doc->instance != instance) continue;
    doc->locks = 0;
    wksDestroy(doc->handle);
    ++outstanding;
  }
  if (outstanding > 0) {
    WKS_REPORT(kModule, ZRMSG_STOPWARNING, kIdOutstanding, outstanding);
    answer = 2;
  }
  // This is the last instance, so nothing may remain in the shared tables. A refusal here answers
  // 0 and keeps the instance, with its own documents already destroyed.
  if (gWks.instances.count == 1) {
    if (gWks.docs.count != 0 || gWks.docsLive != 0) {
      WKS_CHECK_FAILED(kModule, "wksDone failed - worksheets extant");
      return 0;
    }
    if (gWks.windows.count != 0) {
      WKS_CHECK_FAILED(kModule, "wksDone failed - windows extant");
      return 0;
    }
    FreeSharedMetrics();
    gWks.classesRegistered = false;
  }
  FreeInstance(instance);
  return answer;
}

// Callbacks are cleared before anything that might report. Windows go before documents and
// documents before instances, because a window points at its document and a document at its
// instance; the tables are freed once their entries are gone.
void WksDetach() {
  // A host that unloads the library without wksDone leaves its records;
  // they are freed here, silently.
  for (WORD i = 0; i < gWks.instances.capacity; ++i)
    if (gWks.instances.slots[i]) static_cast<WksInstance *>(gWks.instances.slots[i])->callback = nullptr;
  gWks.transientCallback = nullptr;
  ResetProgress();
  for (WORD i = 0; i < gWks.windows.capacity; ++i)
    if (gWks.windows.slots[i]) ZapWksWnd(static_cast<WksWnd *>(gWks.windows.slots[i]));
  for (WORD i = 0; i < gWks.docs.capacity; ++i)
    if (gWks.docs.slots[i]) DestroyDocument(static_cast<WksDoc *>(gWks.docs.slots[i]));
  for (WORD i = 0; i < gWks.instances.capacity; ++i)
    if (gWks.instances.slots[i]) FreeInstance(static_cast<WksInstance *>(gWks.instances.slots[i]));
  FreeEquations();
  FreeTable(gWks.windows);
  FreeTable(gWks.docs);
  FreeTable(gWks.instances);
  DiscardGlobalStore();
  FreeKeptBlock();
  ResetDateState();
  FreeSharedMetrics();
  UnregisterWindowClasses(gWks.module);
  HINSTANCE module = gWks.module;
  // Clears every stale pointer at once; only the module handle is carried across.
  memset(&gWks, 0, sizeof gWks);
  gWks.module = module;
}
