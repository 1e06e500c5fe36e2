// The worksheet import filters of the host's profile (wsifilters.h).

#include "wsifilters.h"

#include <string.h>
#include <strings.h>

#include "host.h"

namespace zrhost {

const char kWorksheetFilterSection[] = "ZR Worksheet Import Filters";

namespace {

// The value's fields split at ';', empty fields skipped.
std::vector<std::string> Fields(const std::string &value) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    if (end > start) out.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string NameOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNoCase(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

std::vector<FilterEntry> ReadFilterList(const char *profile) {
  std::vector<char> keys(4096);
  DWORD n = GetPrivateProfileString(kWorksheetFilterSection, nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                                    profile);
  std::vector<FilterEntry> list;
  for (const char *key = keys.data(); key < keys.data() + n && *key; key += strlen(key) + 1) {
    char value[80];
    GetPrivateProfileString(kWorksheetFilterSection, key, "", value, sizeof value, profile);
    std::vector<std::string> f = Fields(value);
    list.push_back({key, f.size() > 0 ? f[0] : "", f.size() > 1 ? f[1] : ""});
  }
  return list;
}

std::string Extension(const std::string &path) {
  std::string name = NameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

int FindFilterEntry(const std::vector<FilterEntry> &list, const std::string &name) {
  std::string file = NameOf(name);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string &library = list[i].library;
    std::string stem = library.substr(0, library.rfind('.'));
    if (SameNoCase(list[i].name, name) || SameNoCase(library, file) || SameNoCase(stem, file))
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<int> FiltersForExtension(const std::vector<FilterEntry> &list, const std::string &extension) {
  std::vector<int> found;
  for (size_t i = 0; i < list.size(); ++i)
    if (!extension.empty() && list[i].extension != "???" && SameNoCase(list[i].extension, extension))
      found.push_back(static_cast<int>(i));
  return found;
}

std::string NoFilterText(const std::vector<FilterEntry> &list, const std::string &extension, const char *profile) {
  std::string taken;
  for (const FilterEntry &e : list)
    if (!e.extension.empty() && e.extension != "???") taken += (taken.empty() ? "." : ", .") + e.extension;
  std::string text = "no filter of [" + std::string(kWorksheetFilterSection) + "] in " + profile + " reads " +
                     (extension.empty() ? std::string("files without an extension") : "." + extension + " files");
  return text + (taken.empty() ? " (it lists no filter)" : " (its filters take " + taken + ")");
}

}  // namespace zrhost
