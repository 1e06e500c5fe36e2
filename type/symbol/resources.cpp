// String table of the symbol engine.

#include "engine.h"
#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {1000, "Zarnow Software Symbol"},
    {1001, "ZFESYM"},
    {kStrExtension, "SYM"},
    {kStrFaceSection, "Typefaces,ZFESYM"},
    {1007, "ZFESYM.HLP"},
    {kStrSymbolPath, "%SymbolPath"},
    {kMsgDuplicate, "Duplicate symbols found: "},
    {kMsgNoFile, "Symbol file not found: "},
    {kMsgBadLine, "Error parsing .INI file line: "},
    {kMsgCannotOpen, "Can't open symbol file: "},
    {kMsgInvalidFile, "Invalid symbol file: "},
    ZFE_ENGINE_STRINGS,
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
