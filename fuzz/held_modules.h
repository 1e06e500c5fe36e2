// Modules the fuzz targets load by name, as a host loads them.
//
// Libraries that a filter loads and frees again around each import are
// loaded once more by the fuzz target and never freed: the coverage
// counters of an instrumented module must outlive the import that loaded
// it, and a leak report must be able to name the module it came from.
#pragma once

#include <stdlib.h>

#include <initializer_list>

#include "win/win.h"
#include "zrmodule.h"

#define ZR_FUZZ_HELD_TYPE_MODULES \
  ZR_BIN_DIR "/ZRTYPE32.DLL", ZR_BIN_DIR "/ZFESYM32.DLL", ZR_BIN_DIR "/ZFETTP32.DLL", ZR_BIN_DIR "/ZRCACH32.DLL"

inline bool HoldModules(std::initializer_list<const char *> names) {
  for (const char *name : names) LoadLibrary(name);
  return true;
}

// A plug-in's entry table, bound through its information export with the
// interface version asked; the target stops when it cannot be.
template <typename Table>
Table BindModule(const char *path, const char *infoExport, WORD version) {
  HMODULE module = LoadLibrary(path);
  auto info = module ? reinterpret_cast<InfoExportProc>(GetProcAddress(module, infoExport)) : nullptr;
  ModuleInfo mi{};
  mi.versionAsked = version;
  Table table{};
  if (info == nullptr || info(&mi, &table) != 1) abort();
  return table;
}
