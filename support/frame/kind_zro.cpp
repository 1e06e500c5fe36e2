// The frame's constants and entries for the output processor kind.

#include "frame/frame.h"

// The module path of the version report is capped at 255 characters in
// every kind, always terminated.
const FrameKind kFrameKind = {
    3,    // interface version
    64,   // table slots
    1004, // internal name
    1003, // display name
    13605, "Invalid Output Processor caller instance handle",
    1008, // help file
    0,  // " Line "
    "zrocom",
    255,
    true,  // registers "ZR_Gauge"
    false, // unregisters "ZR_Palette"
    false, // calls the last-instance hook
    1007,  // options section
    1000, 1001,  // companion-file section and directory key
    13602,  // out of local memory
    13604,  // internal inconsistency
};

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) { return FrameDllMain(module, reason); }

ZR_EXPORT int WINAPI ZRO_INFO(ModuleInfo *info, void *table) { return FrameInfoExport(info, table); }

void *WINAPI ZROCreateInstance(const CallerInfo *info) { return CreateInstanceKey(info); }

int WINAPI ZRODestroyInstance(void *instance) { return DestroyCallerInstance(instance); }
