// A module for the loader's tests. It logs its attach and detach calls, and
// the destruction of its static data, to the file named by the environment
// variable ZRKMOD_LOG (nothing without it); it refuses to attach when its name string (1) cannot be
// loaded; its detach checks that its strings, file name and handle still
// answer; and it keeps static data that a fresh load finds initialised
// again.

#include <stdio.h>
#include <stdlib.h>

#include "win/kernel.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

int gAttachCount = 0;  // attach calls seen by this copy of the static data
HINSTANCE gModule = nullptr;
char gName[32] = "";
void (*gDetachCallback)(void) = nullptr;

void Log(const char *event) {
  const char *path = getenv("ZRKMOD_LOG");
  if (path == nullptr) return;
  if (FILE *f = fopen(path, "a")) {
    fprintf(f, "%s %s\n", ZRKMOD_NAME, event);
    fclose(f);
  }
}

// Static data with a destructor, which must run after the detach call.
struct Tail {
  ~Tail() { Log("static data destroyed"); }
} gTail;

const ZrStringResource kStrings[] = {
    {1, ZRKMOD_NAME},
    {2, "0123456789"},
    {40000, "high id"},
};

const ZrResource kItems[] = {
    {RT_RCDATA, "BLOB", 0, "abc", 3},
    {RT_RCDATA, nullptr, 7, "seven", 5},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  char line[96];
  if (reason == DLL_PROCESS_ATTACH) {
    ++gAttachCount;
    gModule = module;
    bool named = LoadString(module, 1, gName, sizeof gName) > 0;
    snprintf(line, sizeof line, "attach %d %s", gAttachCount, named ? gName : "(no name)");
    Log(line);
    return named;
  }
  if (reason == DLL_PROCESS_DETACH) {
    // The module is still itself while it detaches: its strings, its file
    // name and its handle by name answer.
    char name[32];
    char path[4096];
    snprintf(line, sizeof line, "detach%s%s%s%s", reserved ? " at exit" : "",
             LoadString(module, 1, name, sizeof name) > 0 ? "" : " (no name)",
             GetModuleFileName(module, path, sizeof path) > 0 ? "" : " (no file name)",
             GetModuleHandle(ZRKMOD_NAME) == module ? "" : " (no handle)");
    Log(line);
    if (gDetachCallback) gDetachCallback();
  }
  return TRUE;
}

ZR_EXPORT int KmAttachCount(void) { return gAttachCount; }
ZR_EXPORT HINSTANCE KmModule(void) { return gModule; }
ZR_EXPORT const char *KmLoadedName(void) { return gName; }
ZR_EXPORT void KmSetDetachCallback(void (*callback)(void)) { gDetachCallback = callback; }

// Marked for export but left out of the version script: it must stay hidden.
ZR_EXPORT int KmHidden(void) { return 1; }
