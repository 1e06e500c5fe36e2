// Ids of the worksheet's string table (resources.cpp) that its code names.
#pragma once

constexpr unsigned kIdTooManyDocs = 10048;        // "Too many worksheet documents!"
constexpr unsigned kIdTooManyWindows = 10049;     // "Too many worksheet windows!"
constexpr unsigned kIdDestroyFailed = 10050;      // "Failed to destroy worksheet document!"
constexpr unsigned kIdOutstanding = 10052;        // "Outstanding worksheets not freed: %d"
constexpr unsigned kIdNoMemory = 10053;           // "Insufficient memory:  %s"
constexpr unsigned kIdInternal = 10054;           // "Internal Error!"
constexpr unsigned kIdInternalText = 10055;       // "Internal Error!\n%s"
constexpr unsigned kIdInstanceTableFull = 10065;  // "Instance table full"
constexpr unsigned kIdUnableToLoad = 10067;       // "Unable to load %s"
constexpr unsigned kIdOutOfLocal = 10068;         // "Out of local memory"
constexpr unsigned kIdOutOfGlobal = 10069;        // "Out of global memory"
