// String table of a test plug-in.

#include "testplugin.h"
#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {kInternalId, kTestInternal},
    {kDisplayId, kTestDisplay},
    {kHelpId, "ZRTEST.HLP"},
    {14105, "Invalid Import Filter instance handle (test)"},
    {13605, "Invalid Output Processor caller instance handle (test)"},
    {13905, "Invalid Worksheet Import Filter instance handle (test)"},
    {13405, "Invalid Font Engine caller instance handle (test)"},
    {14012, " at line "},  // not the built-in word, so a test sees which one a report took
    {13812, " Line "},
    {100, "Test message"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
