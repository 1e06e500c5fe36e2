// The frame's constants and entries for the font engine kind.

#include "frame/frame.h"

// The module path of the version report is capped at 255 characters in
// every kind, always terminated.
const FrameKind kFrameKind = {
    2,    // interface version
    19,   // table slots
    1001, // internal name
    1000, // display name
    13405, "Invalid Font Engine caller instance handle",
    1007, // help file
    0,  // " Line "
    "zfecom",
    255,
    false,  // registers "ZR_Gauge"
    false, // unregisters "ZR_Palette"
    true, // calls the last-instance hook
    1006,  // options section
    0, 0,  // companion-file section and directory key
    13402,  // out of local memory
    13404,  // internal inconsistency
};

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) { return FrameDllMain(module, reason); }

ZR_EXPORT int WINAPI ZFE_INFO(ModuleInfo *info, void *table) { return FrameInfoExport(info, table); }

void *WINAPI ZFECreateInstance(const CallerInfo *info) { return CreateInstanceKey(info); }

int WINAPI ZFEDestroyInstance(void *instance) { return DestroyCallerInstance(instance); }
