// The frame's constants and entries for the graphics import filter kind.

#include "frame/frame.h"

// The module path of the version report is capped at 255 characters in
// every kind, always terminated.
const FrameKind kFrameKind = {
    2,    // interface version
    21,   // table slots
    14003, // internal name
    14002, // display name
    14105, "Invalid Import Filter instance handle",
    14007, // help file
    14012,  // " Line "
    "zricom",
    255,
    true,  // registers "ZR_Gauge"
    true, // unregisters "ZR_Palette"
    false, // calls the last-instance hook
    14006,  // options section
    14000, 14001,  // companion-file section and directory key
    14102,  // out of local memory
    14104,  // internal inconsistency
};

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) { return FrameDllMain(module, reason); }

ZR_EXPORT int WINAPI ZRI_INFO(ModuleInfo *info, void *table) { return FrameInfoExport(info, table); }

void *WINAPI ZRICreateInstance(const CallerInfo *info) { return CreateInstanceKey(info); }

int WINAPI ZRIDestroyInstance(void *instance) { return DestroyCallerInstance(instance); }
