// Resources of zrogdi32.

#include "templates.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRO_KIND_STRINGS,
    {1003, "Windows GDI"},
    {1004, "ZROGDI"},
    {1006, "Native output processor of the Zarnow Software imaging system."},
    {1007, "Options,ZROGDI"},
    {1008, "ZROGDI.HLP"},
    {1010, "1.17"},
    {2001, "CLP"},
    {11000, "Pen out of sync"},
    {11001, "Brush out of sync"},
    {11002, "Can't create pen"},
    {11003, "Can't create brush"},
    {11004, "Device can't support non-monochrome bitmap brush"},
    {11005, "Problem closing metafile"},
};

const ZrResource kItems[] = {ZR_ZRO_DIALOGS};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
