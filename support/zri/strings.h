// The strings of the graphics import kind that every filter carries, for
// its resources.cpp:
//
//   const ZrStringResource kStrings[] = {ZR_ZRI_KIND_STRINGS, ZR_ZRI_STATUS_STRINGS, ...};
//
// The filter's own strings follow: display name 14002, internal name 14003,
// file extension 14004, credits 14005, options section 14006 ("Options,"
// and the internal name), help file 14007, version text 14009.
#pragma once

#include "win/win.h"

// clang-format off
#define ZR_ZRI_KIND_STRINGS                                   \
  {14000, "Zarnow Software"},                                 \
  {14001, "ZRDirectory"},                                     \
  {14011, "&About..."},                                       \
  {14012, " Line "},                                          \
  {14100, "Can't load Import Filter resource"},               \
  {14102, "Out of local memory"},                             \
  {14103, "Out of global memory"},                            \
  {14104, "Internal inconsistency detected in Import Filter"}, \
  {14105, "Invalid Import Filter instance handle"},           \
  {14106, "Can't show import status dialog"},                 \
  {14107, "Can't open import file"},                          \
  {14108, "Error reading import file"},                       \
  {14109, "Import file is of incorrect format or type"},      \
  {14110, "Application has no Line Attribute dialog!"},       \
  {14111, "Application has no Color dialog!"},                \
  {14112, "Import Filter passed bad parameter"},              \
  {14113, "Bad values in .INI file or Options String"},       \
  {14114, "Error writing Import Filter profile item"}
// clang-format on
