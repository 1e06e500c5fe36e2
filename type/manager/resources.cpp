// String table of the typeface manager.

#include "manager.h"
#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {kStrDisplayName, "ZR Typeface Manager"},
    {kStrInternalName, "ZRTYPE"},
    {kStrMakerSection, "Zarnow Software"},
    {kStrDirectoryKey, "ZRDirectory"},
    {kStrEngineSection, "Font Engines"},
    {1008, "ZRTYPE.HLP"},
    {10601, "Error reading Type Manager profile information"},
    {10602, "Out of local memory"},
    {10603, "Out of global memory"},
    {10604, "Internal inconsistency in Type Manager"},
    {10605, "Invalid Type Manager caller instance handle"},
    {10606, "Invalid Type Manager Font Context handle"},
    {10607, "Can't locate font engine\n"},
    {10608, "Problem loading font engine\n"},
    {10609, "Font engine not compatible with Type Manager\n"},
    {10610, "Could not establish a font engine instance"},
    {10611, "Error closing font engine instance"},
    {10612, "GetProcAddress failure for ZFE_INFO\n"},
    {10613, "Font context not properly closed"},
    {10614, "Type Manager passed bad parameter"},
    {kStrCacheFile, "ZRCACH32.DLL"},
    {kStrCacheSection, "Zarnow Software"},
    {kStrCacheKey, "ZRDirectory"},
    {kStrCacheHelp, "ZRCLOAD.HLP"},
    {16500, "Out of global memory"},
    {16501, "Out of local memory"},
    {16502, "Can't load string resource"},
    {16503, "Can't locate Caching DLL"},
    {16504, "Can't load Caching DLL"},
    {16505, "GetProcAddress failure for ZRC_INFO\n"},
    {16506, "Incompatible Caching DLL"},
    {16507, "Can't establish Caching DLL caller instance"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
