// The output-processor list from the host's profile: section "Output
// Processors", one key a processor (its display name), the value "file
// [N|F] [extension]" split at blanks and semicolons; and the per-processor
// text-path words of section "ZRIMAGE".
//
// Every token has a bound, and a token beyond it makes the entry bad:
// a file name cut short would load another library, an extension cut
// short would pick another processor.

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string_view>

#include "imaging.h"
#include "zrmem/zrmem.h"

namespace ima {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ';'; }

// The next token of `rest`, or an empty view at the end.
std::string_view NextToken(std::string_view &rest) {
  size_t start = 0;
  while (start < rest.size() && IsSeparator(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  std::string_view token = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return token;
}

void Store(char *out, std::string_view token) {
  memcpy(out, token.data(), token.size());
  out[token.size()] = '\0';
}

const char *const kKindKeys[5] = {":Window:Text", ":Printer:Text", ":Metafile:Text", ":Bitmap:Text", ":File:Text"};

void ReadTextPaths(ImaInstance *instance) {
  for (int i = 0; i < instance->processorCount; ++i) {
    TextPathSetting &setting = instance->textPaths[i];
    setting = TextPathSetting{};
    for (int k = 0; k < 5; ++k) {
      char key[64];
      snprintf(key, sizeof key, "%s%s", instance->processors[i].descriptor.displayName, kKindKeys[k]);
      UINT word = GetPrivateProfileInt(kInternalName, key, 0, instance->profilePath);
      setting.words[k] = static_cast<WORD>(word);
      if (setting.words[k] != 0) setting.presence |= static_cast<WORD>(1u << k);
    }
  }
}

}  // namespace

bool ParseOPEntry(const char *value, OpEntry *entry) {
  std::string_view rest(value ? value : "");
  if (rest.size() > kMaxValue) return false;
  std::string_view file = NextToken(rest);
  std::string_view kind = NextToken(rest);
  std::string_view extension = NextToken(rest);
  if (file.empty() || file.size() > kMaxFileToken || kind.size() > 1 || extension.size() > kMaxFileToken) return false;
  char letter = kind.empty() ? 'F' : static_cast<char>(toupper(static_cast<unsigned char>(kind[0])));
  if (letter != 'N' && letter != 'F') return false;
  Store(entry->descriptor.libraryFile, file);
  Store(entry->descriptor.formatKey, extension.empty() ? std::string_view("???") : extension);
  entry->flags = letter == 'N' ? kOpNative : 0;
  return true;
}

void FreeOPList(ImaInstance *instance) {
  if (instance->processors) LocalFree(instance->processors);
  instance->processors = nullptr;
  instance->processorCount = 0;
}

int ReadOPList(ImaInstance *instance) {
  char section[32];
  if (LoadString(G().module, kStrOPSection, section, sizeof section) == 0) return 0;

  // The keys, the buffer grown until the list fits with room to spare.
  DWORD size = 1000;
  char *keys = nullptr;
  for (;;) {
    char *grown = static_cast<char *>(keys ? MemRealloc(keys, size) : MemAlloc(size));
    if (grown == nullptr) {
      MemFree(keys);
      IMA_REPORT(ZRMSG_INTERNALERROR, kMsgGlobalMemory);
      return 0;
    }
    keys = grown;
    DWORD got = GetPrivateProfileString(section, nullptr, "", keys, size, instance->profilePath);
    if (got < size - 2) break;
    size += 1000;
  }

  int count = 0;
  for (const char *key = keys; *key; key += strlen(key) + 1) ++count;
  if (count == 0) {
    MemFree(keys);
    IMA_REPORT(ZRMSG_FAILURE, kMsgNoNative);
    return 0;
  }
  if (count > kMaxProcessors) {
    IMA_REPORT(ZRMSG_STOPWARNING, kMsgTooManyOPs, kMaxProcessors);
    count = kMaxProcessors;
  }
  auto *list = static_cast<OpEntry *>(LocalAlloc(LPTR, sizeof(OpEntry) * static_cast<size_t>(count)));
  if (list == nullptr) {
    MemFree(keys);
    IMA_REPORT(ZRMSG_INTERNALERROR, kMsgLocalMemory);
    return 0;
  }

  const char *key = keys;
  for (int i = 0; i < count; ++i, key += strlen(key) + 1) {
    // One character past the bound tells a value that is too long.
    char value[kMaxValue + 2];
    GetPrivateProfileString(section, key, "", value, sizeof value, instance->profilePath);
    bool good = strlen(key) <= kMaxKey && ParseOPEntry(value, &list[i]);
    if (!good) {
      IMA_REPORT(ZRMSG_FAILURE, kMsgBadEntry, instance->profilePath, i);
      LocalFree(list);
      MemFree(keys);
      return 0;
    }
    Store(list[i].descriptor.displayName, key);
  }
  MemFree(keys);

  int native = -1;
  for (int i = 0; i < count; ++i) {
    if (!(list[i].flags & kOpNative)) continue;
    if (native < 0) {
      native = i;
    } else {
      list[i].flags &= ~kOpNative;
      IMA_REPORT(ZRMSG_FAILURE, kMsgTwoNative);
    }
  }
  if (native < 0) {
    IMA_REPORT(ZRMSG_FAILURE, kMsgNoNative);
    native = 0;
    list[0].flags |= kOpNative;
  }
  if (native != 0) {
    OpEntry swap = list[0];
    list[0] = list[native];
    list[native] = swap;
  }
  instance->processors = list;
  instance->processorCount = count;
  ReadTextPaths(instance);
  return 1;
}

}  // namespace ima
