// Resources of the metafile import filter.

#include "status/templates.h"
#include "win/resource.h"
#include "zri/strings.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRI_KIND_STRINGS,
    ZR_ZRI_STATUS_STRINGS,
    {14002, "Windows Metafile"},
    {14003, "ZRIWMF"},
    {14004, "CLP"},
    {14005, "Windows metafile import: plain, placeable and clipboard-file metafiles."},
    {14006, "Options,ZRIWMF"},
    {14007, "ZRIWMF.HLP"},
    {14009, "1.12"},
};

const ZrResource kItems[] = {
    ZR_ZRI_STATUS_DIALOGS,
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
