// Resources of zrimag32: its string table.

#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {1000, "Zarnow Software"},
    {1001, "ZRDirectory"},
    {1003, "Output Processors"},
    {1004, "ZRIMAGE.HLP"},
    {10800, "Instance table full"},
    {10801, "Out of local memory"},
    {10802, "Out of global memory"},
    {10803, "Internal Error"},
    {10804, "Too many points"},
    {10805, "Unable to find %s"},
    {10806, "Unable to load %s"},
    {10807, "Unable to initialize %s"},
    {10808, "Incompatible version of %s"},
    {10810, "Native OP is NOT Native"},
    {10811, "No native OPs"},
    {10812, "More than 1 native OP"},
    {10813, "Bad OP entry in %s: index %d"},
    {10814, "No Type Manager faces available"},
    {10815, "Character (%d) glyph drawing error.\r\nTypeface: %s"},
    {10816, "Common Dialog Error: %x"},
    {10817, "Too many line styles"},
    {10818, "Invalid line style"},
    {10819, "Null OP function called"},
    {10820, "More than %d Output Processors"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
