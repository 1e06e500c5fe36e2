// The frame's constants and entries for the worksheet import filter kind.

#include "frame/frame.h"

// The module path of the version report is capped at 255 characters in
// every kind, always terminated.
const FrameKind kFrameKind = {
    4,    // interface version
    16,   // table slots
    13803, // internal name
    13802, // display name
    13905, "Invalid Worksheet Import Filter instance handle",
    13807, // help file
    13812,  // " Line "
    "wsicom",
    255,
    true,  // registers "ZR_Gauge"
    false, // unregisters "ZR_Palette"
    false, // calls the last-instance hook
    13806,  // options section
    13800, 13801,  // companion-file section and directory key
    13902,  // out of local memory
    13904,  // internal inconsistency
};

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) { return FrameDllMain(module, reason); }

ZR_EXPORT int WINAPI WSI_INFO(ModuleInfo *info, void *table) { return FrameInfoExport(info, table); }

void *WINAPI WSICreateInstance(const CallerInfo *info) { return CreateInstanceKey(info); }

int WINAPI WSIDestroyInstance(void *instance) { return DestroyCallerInstance(instance); }
