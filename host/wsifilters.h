// The worksheet import filters of the host's profile, as the worksheet's
// loader reads them: section "ZR Worksheet Import Filters", each key a
// filter's name, each value "library;extension;clipboard formats".
#pragma once

#include <string>
#include <vector>

namespace zrhost {

extern const char kWorksheetFilterSection[];

struct FilterEntry {
  std::string name;
  std::string library;
  std::string extension;  // without the dot; "???" for none
};

std::vector<FilterEntry> ReadFilterList(const char *profile);
// The text after the last '.' of the file name, not counting a dot that begins it.
std::string Extension(const std::string &path);
// The list's place of a filter named by its key or its library ("ZRWCSV32",
// "ZRWCSV32.DLL", a path to it), letter case ignored; -1 when none.
int FindFilterEntry(const std::vector<FilterEntry> &list, const std::string &name);
// The places of the filters that read the extension.
std::vector<int> FiltersForExtension(const std::vector<FilterEntry> &list, const std::string &extension);
// "no filter of [SECTION] in PROFILE reads .EXT files (they take .csv, .txt)".
std::string NoFilterText(const std::vector<FilterEntry> &list, const std::string &extension, const char *profile);

}  // namespace zrhost
