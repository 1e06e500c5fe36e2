// The strings every worksheet import filter has in its table, apart from
// its names and version: the entries of a filter's string table, beside
// those of status/templates.h:
//
//   const ZrStringResource kStrings[] = {ZR_WSI_KIND_STRINGS, ZR_WSI_STATUS_STRINGS, ...};
//
// The filter's own strings follow: display name 13802, internal name 13803,
// credits 13805, options section 13806 ("Options," and the internal name),
// help file 13807, version text 13809.
#pragma once

#include "win/resource.h"

// clang-format off
#define ZR_WSI_KIND_STRINGS                                                \
  {13800, "Zarnow Software"},                                              \
  {13801, "ZRDirectory"},                                                  \
  {13811, "&About..."},                                                    \
  {13812, " Line "},                                                       \
  {13900, "Can't load Worksheet Import Filter resource"},                  \
  {13901, "Error reading Worksheet Import Filter profile item"},           \
  {13902, "Out of local memory"},                                          \
  {13903, "Out of global memory"},                                         \
  {13904, "Internal inconsistency detected in Worksheet Import Filter"},   \
  {13905, "Invalid Worksheet Import Filter instance handle"},              \
  {13906, "Can't show worksheet status dialog"},                           \
  {13907, "Can't open worksheet file"},                                    \
  {13908, "Error reading worksheet file"},                                 \
  {13909, "Worksheet file is of incorrect format or type"},                \
  {13910, "Worksheet file is encrypted"},                                  \
  {13911, "Worksheet Import Filter passed bad parameter"},                 \
  {13912, "There is no worksheet available"}
// clang-format on
