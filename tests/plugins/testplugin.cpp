// A test plug-in: the frame configured for one kind (ZRTEST_KIND_*), with
// hooks a test can steer.
//
// - WIN.INI [ZrTestPlugin] FailAttach=1 makes the attach hook refuse.
// - A caller named "FailInit" makes the instance hook refuse.
// - The close hook reports "Closing <caller>" (id 0, flags 4), so the order
//   of closing is seen by the host, also at detach; for a caller named
//   "ById" it reports string 100 by its id instead.
// - Slot 3 answers the number of instances created since the module loaded,
//   slot 4 the number of last-instance calls (font-engine kind), slot 5 the
//   memory module's total, slot 6 reports through the frame's reporter,
//   slot 7 reports a file error and slot 8 copies an open instance's
//   profile path.

#include <stdio.h>
#include <string.h>

#include "frame/frame.h"
#include "testplugin.h"

namespace {

int gCreated = 0;
int gLastInstance = 0;

int WINAPI CreatedCount() { return gCreated; }
int WINAPI LastInstanceCount() { return gLastInstance; }
DWORD WINAPI MemoryTotal() { return FrameMemTotal(); }

int WINAPI Report(void *instance, UINT id, const char *text, WORD flags) {
  if (instance && !CheckInstance(instance)) return -1;
  return ReportToCaller(InstanceOf(instance), "testplug", 42, id, text, flags);
}

int WINAPI ReportFile(void *instance, UINT id, const char *path, long fileLine, WORD flags) {
  if (!CheckInstance(instance)) return -1;
  return ReportFileError(InstanceOf(instance), "testplug", 43, id, path, fileLine, flags);
}

// Copies the profile path the instance keeps; its length, or -1 for a
// handle that is not an open instance.
int WINAPI ProfilePathOf(void *instance, char *buffer, DWORD size) {
  if (!CheckInstance(instance)) return -1;
  const char *path = InstanceOf(instance)->profilePath;
  CopyBounded(buffer, size, path);
  return static_cast<int>(strlen(path));
}

int Attach(HINSTANCE) { return GetProfileInt("ZrTestPlugin", "FailAttach", 0) ? 0 : 1; }

int InitInstance(CallerInstance *instance) {
  if (strcmp(instance->appName, "FailInit") == 0) return 0;
  ++gCreated;
  ReportModuleVersion(instance, kTestVersion);
  return 1;
}

int CloseInstance(CallerInstance *instance) {
  if (strcmp(instance->appName, "ById") == 0) {
    ReportToCaller(instance, "testplug", __LINE__, 100, nullptr, ZRMSG_INFO);
    return 1;
  }
  char text[80];
  snprintf(text, sizeof text, "Closing %s", instance->appName);
  ReportToCaller(instance, "testplug", __LINE__, 0, text, ZRMSG_INFO);
  return 1;
}

// Each call is also noted in WIN.INI, where a test reads it after the
// module is gone.
void LastInstance() {
  ++gLastInstance;
  char calls[16];
  snprintf(calls, sizeof calls, "%d", GetProfileInt("ZrTestPlugin", "LastInstanceCalls", 0) + 1);
  WriteProfileString("ZrTestPlugin", "LastInstanceCalls", calls);
}

#if ZRTEST_KIND_ZRI
#define KIND_ENTRY(name) ZRI##name
#define KIND_INFO ZRI_INFO
#elif ZRTEST_KIND_ZRO
#define KIND_ENTRY(name) ZRO##name
#define KIND_INFO ZRO_INFO
#elif ZRTEST_KIND_WSI
#define KIND_ENTRY(name) WSI##name
#define KIND_INFO WSI_INFO
#else
#define KIND_ENTRY(name) ZFE##name
#define KIND_INFO ZFE_INFO
#endif

void *const kTable[kTestSlots] = {
    reinterpret_cast<void *>(KIND_ENTRY(CreateInstance)),
    reinterpret_cast<void *>(KIND_ENTRY(DestroyInstance)),
    reinterpret_cast<void *>(KIND_INFO),
    reinterpret_cast<void *>(CreatedCount),
    reinterpret_cast<void *>(LastInstanceCount),
    reinterpret_cast<void *>(MemoryTotal),
    reinterpret_cast<void *>(Report),
    reinterpret_cast<void *>(ReportFile),
    reinterpret_cast<void *>(ProfilePathOf),
};

}  // namespace

const FrameLibrary kFrameLibrary = {
    kTestComponent, kTestClass,   kTestKindWord, kTestVersion, kTable,  Attach,
    nullptr,        InitInstance, CloseInstance, LastInstance, nullptr,
};
