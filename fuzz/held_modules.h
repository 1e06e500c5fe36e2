// Libraries that a filter loads and frees again around each import are
// loaded once more by the fuzz target and never freed: the coverage
// counters of an instrumented module must outlive the import that loaded
// it, and a leak report must be able to name the module it came from.
#pragma once

#include <initializer_list>

#include "win/win.h"

#define ZR_FUZZ_HELD_TYPE_MODULES \
  ZR_BIN_DIR "/ZRTYPE32.DLL", ZR_BIN_DIR "/ZFESYM32.DLL", ZR_BIN_DIR "/ZFETTP32.DLL", ZR_BIN_DIR "/ZRCACH32.DLL"

inline bool HoldModules(std::initializer_list<const char *> names) {
  for (const char *name : names) LoadLibrary(name);
  return true;
}
