// Resources of zrmath32.

#include "win/resource.h"

namespace {

const ZrStringResource kStrings[] = {
    {1000, "ZR Math Text"},
    {1001, "ZRMATH"},
    {1005, "ZRMATH.HLP"},
    {1006, "*** Math Text Error ***"},
    // The characters that make a text markup.
    {1100, "\\{}\r\n\t"},
    // The markup characters, one a string.
    {1101, "{"},
    {1102, "}"},
    {1103, "\\"},
    {1104, " "},
    {1105, "\""},
    {1106, "\r"},
    {1107, "\n"},
    {1108, "\t"},
    // The instruction keywords, numbered from 1.
    {1110, "b"},
    {1111, "i"},
    {1112, "strike"},
    {1113, "ul"},
    {1114, "plain"},
    {1115, "fs"},
    {1116, "rgbr"},
    {1117, "rgbg"},
    {1118, "rgbb"},
    {1119, "up"},
    {1120, "dn"},
    {1121, "f"},
    {1122, "a"},
    {1123, "date"},
    {1124, "time"},
    {1125, "black"},
    {1126, "blue"},
    {1127, "green"},
    {1128, "cyan"},
    {1129, "red"},
    {1130, "magenta"},
    {1131, "yellow"},
    {1132, "white"},
    {1133, "gray"},
    {1134, "sp"},
    {1135, "rp"},
    {11200, "Invalid Math Text context handle"},
    {11201, "Can't load Math Text resource"},
    {11202, "Out of local memory"},
    {11203, "Out of global memory"},
    {11204, "Missing Math Text context table"},
    {11205, "Math Text context not properly closed"},
    {11206, "Bad or inconsistent Math Text context info"},
    {11207, "Internal inconsistency in Math Text subsystem"},
    {11208, "Unpaired braces \"{...}\" in Math Text"},
    {11209, "Unrecognized Math Text instruction"},
    {11210, "Invalid Math Text instruction terminator"},
    {11211, "Math Text instruction's numeric value too big or small"},
    {11212, "Math Text instruction's parameter must be enclosed in quotes"},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
