// String table of the glyph cache library.

#include "resources.h"
#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {zrc::kDisplayNameId, "Glyph Cache"},
    {zrc::kInternalNameId, "ZRCACH"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
