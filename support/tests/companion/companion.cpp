// The companion-file test module: the maker's section and directory key
// under the string ids of each kind that searches for companions.

#include "win/resource.h"
#include "win/win.h"

namespace {

const ZrStringResource kStrings[] = {
    {14000, "Zarnow Software"}, {14001, "ZRDirectory"},  // graphics import filters
    {1000, "Zarnow Software"},  {1001, "ZRDirectory"},   // output processors
    {13800, "Zarnow Software"}, {13801, "ZRDirectory"},  // worksheet import filters
    {1002, "Zarnow Software"},  {1003, "ZRDirectory"},   // typeface manager
    {2000, "Zarnow Software"},                           // a section without its key string
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)

ZR_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
