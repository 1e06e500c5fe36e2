// The worksheet's string table.

#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {10048, "Too many worksheet documents!"},
    {10049, "Too many worksheet windows!"},
    {10050, "Failed to destroy worksheet document!"},
    {10052, "Outstanding worksheets not freed: %d"},
    {10053, "Insufficient memory:  %s"},
    {10054, "Internal Error!"},
    {10055, "Internal Error!\n%s"},
    {10065, "Instance table full"},
    {10067, "Unable to load %s"},
    {10068, "Out of local memory"},
    {10069, "Out of global memory"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
