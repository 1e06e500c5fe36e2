// The companion-file search.

#include "findfile/findfile.h"

#include <string.h>

#include <string>
#include <string_view>

namespace {

// WIN.INI values longer than this are taken as not fitting any path.
constexpr DWORD kValueRoom = 4096;

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
  }
  return true;
}

bool IsFile(const std::string &path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file exists as named, or, for a ".DLL" name, as the loader's ".so".
bool Exists(const std::string &path) {
  if (IsFile(path)) return true;
  return EndsWithNoCase(path, ".dll") && IsFile(path.substr(0, path.size() - 4) + ".so");
}

// A name that stands for one file of a folder.
bool IsBareName(const char *name) {
  return name != nullptr && *name != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
         strcmp(name, "..") != 0;
}

struct Search {
  HMODULE module;
  const char *name;
  char *buffer;
  DWORD size;
  char section[40];
};

enum class Step { kFound, kGoOn, kStop };

// A candidate that exists ends the search: with its path when it fits. A
// relative path would name a file of the current directory: it is passed
// over.
Step Take(Search &s, const std::string &path) {
  if (path.empty() || path[0] != '/' || !Exists(path)) return Step::kGoOn;
  if (path.size() >= s.size) return Step::kStop;
  memcpy(s.buffer, path.c_str(), path.size() + 1);
  return Step::kFound;
}

// The WIN.INI value of `key` in the section; "" when empty or too long.
std::string WinIniValue(const Search &s, const char *key) {
  std::string value(kValueRoom, '\0');
  DWORD n = GetProfileString(s.section, key, "", value.data(), kValueRoom);
  if (n >= kValueRoom - 1) return "";
  value.resize(n);
  return value;
}

Step FromWinIni(Search &s) {
  std::string path = WinIniValue(s, s.name);
  return path.empty() ? Step::kGoOn : Take(s, path);
}

Step BesideLibrary(Search &s) {
  char path[kValueRoom];
  DWORD n = GetModuleFileName(s.module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return Step::kStop;
  const char *slash = strrchr(path, '/');
  if (slash == nullptr) return Step::kStop;
  return Take(s, std::string(path, static_cast<size_t>(slash - path + 1)) + s.name);
}

Step InDirectoryKey(Search &s, UINT keyId) {
  char key[40];
  if (LoadString(s.module, keyId, key, sizeof key) == 0) return Step::kStop;
  std::string folder = WinIniValue(s, key);
  if (folder.empty()) return Step::kGoOn;
  if (folder.back() != '/') folder += '/';
  return Take(s, folder + s.name);
}

// The platform's library path. A relative folder in it would be the
// current directory's: what it finds there is refused.
Step OnLibraryPath(Search &s) {
  char found[kValueRoom];
  DWORD n = SearchPath(nullptr, s.name, nullptr, sizeof found, found, nullptr);
  if (n == 0 && EndsWithNoCase(s.name, ".dll")) {
    std::string so = std::string(s.name, strlen(s.name) - 4) + ".so";
    n = SearchPath(nullptr, so.c_str(), nullptr, sizeof found, found, nullptr);
  }
  if (n == 0 || n >= sizeof found) return Step::kGoOn;
  const char *slash = strrchr(found, '/');
  return Take(s, std::string(found, static_cast<size_t>(slash - found + 1)) + s.name);
}

int Find(HMODULE module, const char *name, char *buffer, DWORD size, UINT sectionId, UINT keyId, bool beside) {
  if (buffer == nullptr || size == 0 || !IsBareName(name)) return 0;
  Search s{module, name, buffer, size, {}};
  if (LoadString(module, sectionId, s.section, sizeof s.section) == 0) return 0;
  Step step = FromWinIni(s);
  if (step == Step::kGoOn && beside) step = BesideLibrary(s);
  if (step == Step::kGoOn) step = InDirectoryKey(s, keyId);
  if (step == Step::kGoOn) step = OnLibraryPath(s);
  if (step == Step::kFound) return 1;
  buffer[0] = '\0';
  return 0;
}

}  // namespace

int FindSystemFile(HMODULE module, const char *name, char *buffer, DWORD size, UINT sectionId, UINT keyId) {
  return Find(module, name, buffer, size, sectionId, keyId, true);
}

int FindProfileFile(HMODULE module, UINT sectionId, UINT keyId, const char *name, char *buffer, DWORD size) {
  return Find(module, name, buffer, size, sectionId, keyId, false);
}
