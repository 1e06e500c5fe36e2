// The options lookup: items of the caller's options string, then the
// instance's profile.

#include <string.h>

#include "options/options.h"

namespace {

// Where the value of the first item whose key is `key` starts, or null.
// The key is followed by '=', or with `anyEnding` also by a comma or the end.
const char *FindItem(const char *options, const char *key, bool anyEnding) {
  size_t n = key ? strlen(key) : 0;
  if (options == nullptr || n == 0) return nullptr;
  for (const char *item = options;;) {
    if (strncmp(item, key, n) == 0) {
      char after = item[n];
      if (after == '=') return item + n + 1;
      if (anyEnding && (after == ',' || after == '\0')) return item + n;
    }
    const char *comma = strchr(item, ',');
    if (comma == nullptr) return nullptr;
    item = comma + 1;
  }
}

}  // namespace

int GetOptionString(const OptionSource &source, const char *section, const char *key, const char *defaultValue,
                    char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (const char *value = FindItem(source.options, key, false)) {
    size_t n = strcspn(value, ",");
    size_t max = size >= 2 ? static_cast<size_t>(size - 2) : 0;
    if (n > max) n = max;
    memcpy(buffer, value, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
  }
  return ProfileString(source.instance, section, key, defaultValue, buffer, size);
}

int GetOptionById(const OptionSource &source, UINT sectionId, const char *key, char *buffer, int size) {
  char section[80];
  if (LoadResString(sectionId, section, sizeof section) == 0) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetOptionString(source, section, key, "", buffer, size) > 0;
}

namespace {

// The value of the key string `keyId`; false when there is none.
bool OptionValue(const OptionSource &source, UINT sectionId, UINT keyId, char *value, int size) {
  char key[80];
  if (LoadResString(keyId, key, sizeof key) == 0) return false;
  return GetOptionById(source, sectionId, key, value, size) != 0;
}

}  // namespace

int GetOptionInt(const OptionSource &source, UINT sectionId, UINT keyId, int defaultValue, Conversion conversion) {
  char value[80];
  if (!OptionValue(source, sectionId, keyId, value, sizeof value)) return defaultValue;
  return conversion == Conversion::kDirect ? ParseInt(value) : StrToInt(source.instance, value);
}

double GetOptionDouble(const OptionSource &source, UINT sectionId, UINT keyId, double defaultValue,
                       Conversion conversion) {
  char value[80];
  if (!OptionValue(source, sectionId, keyId, value, sizeof value)) return defaultValue;
  return conversion == Conversion::kDirect ? ParseDouble(value) : StrToDouble(source.instance, value);
}

int HasOption(const OptionSource &source, const char *key) { return FindItem(source.options, key, true) ? 1 : 0; }

int HasOptionById(const OptionSource &source, UINT keyId) {
  char key[80];
  if (LoadResString(keyId, key, sizeof key) == 0) return 0;
  return HasOption(source, key);
}
