// Resources of zrwcsv32.

#include "frame/strings.h"
#include "status/templates.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_WSI_KIND_STRINGS,
    ZR_WSI_STATUS_STRINGS,
    {13802, "Comma Separated Variable"},
    {13803, "ZRWCSV"},
    {13805, "Comma Separated Variable import filter for the Zarnow Software worksheet."},
    {13806, "Options,ZRWCSV"},
    {13807, "ZRWCSV.HLP"},
    {13809, "1.02"},
};

const ZrResource kItems[] = {ZR_WSI_STATUS_DIALOGS};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
