// String table of the TrueType engine.

#include "engine.h"
#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {1000, "TrueType"},
    {1001, "ZFETTP"},
    {1007, "ZFETTP.HLP"},
    {kMsgNoMemoryDc, "Can't create screen-compatible memory DC"},
    {kMsgNoLogFont, "Can't create the Windows logical font"},
    {kMsgNoFontSelect, "Can't select Windows logical font onto memory DC"},
    {kMsgNoBitmapSelect, "Can't select glyph bitmap onto memory DC"},
    {kMsgNoBitmap, "Can't generate TrueType (%d) bitmap.\r\nTypeface: %s"},
    {kMsgNoTextMetrics, "Can't get TrueType metrics.\r\nTypeface: %s"},
    {kMsgTooComplex, "TrueType glyph outline too complex (>64K bytes)"},
    {kMsgBadMetrics, "TrueType metrics are bad for typeface: %s"},
    {kMsgNoOutline, "Can't convert TrueType (%d) glyph outline.\r\nTypeface: %s"},
    {kMsgFilePassedOver, "Font file passed over: %s: %s"},
    {kMsgBitmapTooLarge, "TrueType (%d) glyph bitmap too large (>64K bytes).\r\nTypeface: %s"},
    ZFE_ENGINE_STRINGS,
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
