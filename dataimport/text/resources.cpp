// Resources of zrwtxt32.

#include "frame/strings.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_WSI_KIND_STRINGS,       {13802, "ASCII Data"},
    {13803, "ZRWTXT"},         {13805, "ASCII Data import filter for the Zarnow Software worksheet."},
    {13806, "Options,ZRWTXT"}, {13807, "ZRWTXT.HLP"},
    {13809, "1.10"},           {2000, "Flags"},
    {2001, "Delimiter"},       {2002, "ForgetOptions"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
