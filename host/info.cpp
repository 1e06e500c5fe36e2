// zrhost info: binds every module of a folder as a host would, through its
// upper-case system name, and prints its handshake answers.

#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "host.h"

namespace zrhost {
namespace {

struct Kind {
  const char *exportName;
  WORD version;
  const char *what;
};

// The exports that answer with a ModuleInfo, and the version each speaks.
const Kind kKinds[] = {
    {"ZRI_INFO", ZRI_VERSION, "graphics import"},  {"ZRO_INFO", ZRO_VERSION, "output processor"},
    {"WSI_INFO", WSI_VERSION, "worksheet import"}, {"ZFE_INFO", ZFE_VERSION, "font engine"},
    {"ZRT_INFO", ZRT_VERSION, "typeface manager"}, {"ZRC_INFO", ZRC_VERSION, "glyph cache"},
};

// Libraries with a handshake of their own.
const char *const kOthers[][2] = {
    {"wksGetInfo", "the worksheet library"},
    {"ImaGetInfo", "the imaging system"},
    {"MTX_INFO", "the math text library"},
};

std::string Upper(std::string s) {
  for (char &c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string SystemName(const std::string &file) {
  std::string stem = file.substr(0, file.size() - 3);  // without ".so"
  return Upper(stem) + ".DLL";
}

void InfoOne(const std::string &dir, const std::string &file) {
  if (file == "libzrwin.so") {
    printf("%-14s skipped: the platform stand-in\n", file.c_str());
    return;
  }
  std::string name = dir + "/" + SystemName(file);
  HMODULE module = LoadLibrary(name.c_str());
  if (module == nullptr) {
    printf("%-14s skipped: does not load (error %u)\n", file.c_str(), GetLastError());
    return;
  }
  for (const Kind &k : kKinds) {
    auto proc = reinterpret_cast<InfoExportProc>(GetProcAddress(module, k.exportName));
    if (proc == nullptr) continue;
    ModuleInfo display{}, internal{};
    display.versionAsked = internal.versionAsked = k.version;
    display.flags = MI_DISPLAYNAME;
    internal.flags = MI_INTERNALNAME;
    if (proc(&display, nullptr) != 1 || proc(&internal, nullptr) != 1) {
      printf("%-14s skipped: %s refuses version %u\n", file.c_str(), k.exportName, k.version);
    } else {
      // The typeface manager writes its version over the one asked and
      // leaves the version-given word alone.
      WORD version = strcmp(k.exportName, "ZRT_INFO") == 0 ? display.versionAsked : display.versionGiven;
      printf("%-14s %-28s %-8s %-16s v%u  %u/%u  %u bytes\n", file.c_str(), display.name, internal.name, k.what,
             version, display.component, display.componentClass, display.tableSize);
    }
    FreeLibrary(module);
    return;
  }
  for (const auto &other : kOthers) {
    if (GetProcAddress(module, other[0])) {
      printf("%-14s skipped: %s (%s), not a plug-in\n", file.c_str(), other[1], other[0]);
      FreeLibrary(module);
      return;
    }
  }
  printf("%-14s skipped: no information export of a known kind\n", file.c_str());
  FreeLibrary(module);
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  if (GetModuleFileName(nullptr, path, sizeof path) == 0) return ".";
  std::string p(path, strnlen(path, sizeof path));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

int Info(const Args &args) {
  std::vector<std::string> dirs = args.operands;
  if (dirs.empty()) dirs.push_back(ProgramFolder());
  for (const std::string &dir : dirs) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
      fprintf(stderr, "zrhost info: cannot read %s\n", dir.c_str());
      return 1;
    }
    std::vector<std::string> files;
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) files.push_back(n);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    for (const std::string &f : files) InfoOne(dir, f);
  }
  return 0;
}

}  // namespace zrhost
