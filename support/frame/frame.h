// The plug-in frame: the library entry point, the information export with
// the version handshake, caller instances, the instance check, the version
// report and the two-phase reporter.
//
// Every plug-in links its own copy, configured by the constants of its kind
// (kFrameKind, from the kind's part of the frame) and by what the library
// gives it (kFrameLibrary, defined by the library itself).
#pragma once

#include "frame/keys.h"
#include "win/win.h"
#include "zrmodule.h"

constexpr WORD kInstanceMagic = 0x4E49;

// One open caller of the library, from slot 0 to slot 1.
struct CallerInstance {
  WORD magic;    // kInstanceMagic while open, cleared when freed
  void *handle;  // the key the caller holds: never the record's address
  ULONG_PTR callerValue;
  char appName[40];
  char profilePath[256];
  MessageCallback callback;
  HWND owner;
  WORD component;
  WORD componentClass;
  WORD callerVersion;
  CallerInstance *next;
  CallerInstance *prev;
  // The newest of the records a kind ties to the instance (a font engine's
  // open contexts), null while there are none: the kind's frame closes them
  // with the instance without looking through the records of the others.
  void *kindRecords;
};

// The library's instances, newest first, in a ring through a sentinel.
struct InstanceList {
  CallerInstance sentinel;
  WORD count;
};

// The constants of a plug-in kind.
struct FrameKind {
  WORD interfaceVersion;
  WORD slots;
  UINT internalNameId;
  UINT displayNameId;
  UINT badInstanceId;
  const char *badInstanceText;  // when the string is missing
  UINT helpFileId;
  UINT lineStringId;           // " Line " of file errors; 0 where the kind has none
  const char *reportModule;    // source module named in the frame's own reports
  DWORD modulePathMax;         // characters of the module path in the version report
  bool registersGauge;         // "ZR_Gauge" from attach to detach
  bool unregistersPalette;     // "ZR_Palette" unregistered at detach
  bool callsLastInstanceHook;  // when the last instance is gone
  UINT optionsSectionId;       // "Options," + internal name
  UINT companionSectionId;     // WIN.INI section of the companion-file search; 0 where the kind has none
  UINT companionKeyId;         // its directory key "ZRDirectory"; 0 where the kind has none
  UINT localMemoryId;          // "Out of local memory"
  UINT inconsistencyId;        // "Internal inconsistency ..." (closing a source that is not open)
};

// What a library gives its frame. Hooks left null take the frame's default.
struct FrameLibrary {
  WORD component;
  WORD componentClass;
  WORD kindWord;
  const char *versionText;
  const void *table;  // the library's entry table (kFrameKind.slots pointers)
  // Last step of attach; 0 makes the library fail to load. Default 1.
  int (*attach)(HINSTANCE module);
  // Fills kind word, component, class and table size and copies the table.
  int (*fillModuleInfo)(ModuleInfo *info, void *table);
  // Sets component and class and reports the version; 0 fails the creation.
  int (*initInstance)(CallerInstance *instance);
  // Before an instance is freed; its result is slot 1's. Default 1.
  int (*closeInstance)(CallerInstance *instance);
  // When the last instance is gone (kinds that call it).
  void (*lastInstance)();
  // At detach, before the instances left open are closed.
  void (*detach)();
};

extern const FrameKind kFrameKind;
extern const FrameLibrary kFrameLibrary;

// Process-wide state of the frame.
struct FrameState {
  HINSTANCE module;
  WORD osVersion;  // (major << 8) + minor
  char internalName[80];
  InstanceList instances;
  KeyTable instanceKeys{0x1A5E};  // the open instances by their keys
  bool detached;
};
FrameState &Frame();

BOOL FrameDllMain(HINSTANCE module, DWORD reason);
int AttachProcess(HINSTANCE module);
void DetachProcess();
int FrameInfoExport(ModuleInfo *info, void *table);
int DefaultFillModuleInfo(ModuleInfo *info, void *table);
// A new instance, entered in the list and table (its key in `handle`), or
// null.
CallerInstance *CreateCallerInstance(const CallerInfo *info);
// The kinds' creation entry: the new instance's key, or null.
void *CreateInstanceKey(const CallerInfo *info);
int DestroyCallerInstance(void *handle);
// Enters a new instance at the head of the list and in the table, and
// gives it its key; false (nothing entered) when memory runs out.
bool EnterInstance(CallerInstance *instance);
// The open instance of this library that a caller's key names, or null.
// The key is looked up, never read through.
CallerInstance *InstanceOf(const void *handle);
// 1 for an open instance of this library; else the warning box and 0.
int CheckInstance(const void *handle);
// True for an open instance of this library, without any box.
bool IsLiveInstance(const void *handle);
void ReportModuleVersion(CallerInstance *instance, const char *versionText);
void DestroyAllInstances();
// Takes the instance out of the list and the table and frees it.
void UnlinkInstance(CallerInstance *instance);

// Reports to the caller's host (two phases). `text` null takes the text of
// string `id`. Returns 1 to go on, 0 to stop. A null instance reports
// nothing and answers as a host without callback would.
int ReportToCaller(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *text,
                   WORD flags);
// A failure tied to a file: "<message>\r\n<path>[ Line <n>]".
int ReportFileError(const CallerInstance *instance, const char *sourceModule, int line, UINT id, const char *path,
                    long fileLine, WORD flags);

// Copies at most size - 1 characters of `text` and terminates (size > 0).
void CopyBounded(char *destination, size_t size, const char *text);

// Frame entries over the memory module.
void *FrameAlloc(DWORD size);
void FrameFree(void *block);
void *FrameRealloc(void *block, DWORD size);
DWORD FrameMemTotal();
void FrameCopy(void *destination, const void *source, DWORD count);

// The kinds' entries (each library links the one of its kind).
extern "C" {
int WINAPI ZRI_INFO(ModuleInfo *info, void *table);
int WINAPI ZRO_INFO(ModuleInfo *info, void *table);
int WINAPI WSI_INFO(ModuleInfo *info, void *table);
int WINAPI ZFE_INFO(ModuleInfo *info, void *table);
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}
void *WINAPI ZRICreateInstance(const CallerInfo *info);
int WINAPI ZRIDestroyInstance(void *instance);
void *WINAPI ZROCreateInstance(const CallerInfo *info);
int WINAPI ZRODestroyInstance(void *instance);
void *WINAPI WSICreateInstance(const CallerInfo *info);
int WINAPI WSIDestroyInstance(void *instance);
void *WINAPI ZFECreateInstance(const CallerInfo *info);
int WINAPI ZFEDestroyInstance(void *instance);
