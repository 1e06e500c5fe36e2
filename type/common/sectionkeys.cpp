// Every key of a profile section.

#include "sectionkeys.h"

#include "win/kernel.h"

namespace {
constexpr DWORD kStep = 1000;
}

char *ReadSectionKeys(const char *profile, const char *section, const BlockOps &ops) {
  DWORD size = kStep;
  auto *keys = static_cast<char *>(ops.alloc(size));
  if (keys == nullptr) return nullptr;
  // A list that does not fit comes back cut to the size less 2.
  while (GetPrivateProfileString(section, nullptr, "", keys, size, profile) >= size - 2) {
    auto *grown = static_cast<char *>(ops.realloc(keys, size + kStep));
    if (grown == nullptr) {
      ops.free(keys);
      return nullptr;
    }
    keys = grown;
    size += kStep;
  }
  return keys;
}
