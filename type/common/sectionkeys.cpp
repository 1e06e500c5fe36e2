// Every key, or every entry, of a profile section.

#include "sectionkeys.h"

#include "win/kernel.h"

namespace {

constexpr DWORD kFirstSize = 1000;

// Reads a list into a block that doubles until the list fits: a list that
// does not fit comes back cut to the size less 2.
template <typename Read>
char *ReadList(const BlockOps &ops, Read read) {
  DWORD size = kFirstSize;
  auto *list = static_cast<char *>(ops.alloc(size));
  if (list == nullptr) return nullptr;
  while (read(list, size) >= size - 2) {
    DWORD grown = size > 0x7FFFFFFF ? 0 : size * 2;
    auto *bigger = grown ? static_cast<char *>(ops.realloc(list, grown)) : nullptr;
    if (bigger == nullptr) {
      ops.free(list);
      return nullptr;
    }
    list = bigger;
    size = grown;
  }
  return list;
}

}  // namespace

char *ReadSectionKeys(const char *profile, const char *section, const BlockOps &ops) {
  return ReadList(
      ops, [&](char *list, DWORD size) { return GetPrivateProfileString(section, nullptr, "", list, size, profile); });
}

char *ReadSectionEntries(const char *profile, const char *section, const BlockOps &ops) {
  return ReadList(ops, [&](char *list, DWORD size) { return GetPrivateProfileSection(section, list, size, profile); });
}
