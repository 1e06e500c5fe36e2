// The instance's profile file: reads and write-backs in the plug-in's
// section, and the strings of the library's own table.

#include <string.h>

#include <string>

#include "options/options.h"

namespace {

void Empty(char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
}

bool HasProfile(const CallerInstance *instance) { return instance != nullptr && instance->profilePath[0] != '\0'; }

// Section and key names from their strings; false when one is missing.
bool Names(UINT sectionId, UINT keyId, char (&section)[80], char (&key)[80]) {
  return LoadResString(sectionId, section, sizeof section) > 0 && LoadResString(keyId, key, sizeof key) > 0;
}

// A value the profile holds already is left as it is: writing it would
// rewrite the whole file, locked and synced, to read back the same.
int WriteValue(const CallerInstance *instance, UINT sectionId, UINT keyId, const char *value) {
  char section[80], key[80];
  if (!HasProfile(instance) || !Names(sectionId, keyId, section, key)) return 0;
  // One character more than the value shows a longer one; a line end, which
  // no value holds, stands for a key that is not there.
  std::string held(strlen(value) + 2, '\0');
  const DWORD got =
      GetPrivateProfileString(section, key, "\n", held.data(), static_cast<DWORD>(held.size()), instance->profilePath);
  if (got == strlen(value) && memcmp(held.data(), value, got) == 0) return 1;
  return WritePrivateProfileString(section, key, value, instance->profilePath) ? 1 : 0;
}

}  // namespace

int LoadResString(UINT id, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (size < 3) {
    buffer[0] = '\0';
    return 0;
  }
  return LoadString(Frame().module, id, buffer, size - 1);
}

int ProfileInt(const CallerInstance *instance, const char *section, const char *key, int defaultValue) {
  if (!HasProfile(instance) || section == nullptr || key == nullptr) return defaultValue;
  return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, instance->profilePath));
}

int ProfileString(const CallerInstance *instance, const char *section, const char *key, const char *defaultValue,
                  char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  if (!HasProfile(instance) || section == nullptr || key == nullptr) {
    CopyBounded(buffer, static_cast<size_t>(size), defaultValue);
    return static_cast<int>(strlen(buffer));
  }
  return static_cast<int>(GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer,
                                                  static_cast<DWORD>(size), instance->profilePath));
}

int GetProfileIntById(const CallerInstance *instance, UINT sectionId, UINT keyId, int defaultValue) {
  char section[80], key[80];
  if (!Names(sectionId, keyId, section, key)) return defaultValue;
  return ProfileInt(instance, section, key, defaultValue);
}

int GetProfileStringWithDefault(const CallerInstance *instance, UINT sectionId, const char *key,
                                const char *defaultValue, char *buffer, int size) {
  char section[80];
  if (LoadResString(sectionId, section, sizeof section) == 0) {
    Empty(buffer, size);
    return 0;
  }
  return ProfileString(instance, section, key, defaultValue, buffer, size);
}

int GetProfileStringByKey(const CallerInstance *instance, UINT sectionId, const char *key, char *buffer, int size) {
  return GetProfileStringWithDefault(instance, sectionId, key, "", buffer, size);
}

int GetProfileStringById(const CallerInstance *instance, UINT sectionId, UINT keyId, char *buffer, int size) {
  char key[80];
  if (LoadResString(keyId, key, sizeof key) == 0) {
    Empty(buffer, size);
    return 0;
  }
  return GetProfileStringByKey(instance, sectionId, key, buffer, size);
}

int WriteProfileFlag(const CallerInstance *instance, UINT sectionId, UINT keyId, int flag) {
  return WriteValue(instance, sectionId, keyId, flag ? "1" : "0");
}

int WriteProfileDouble(const CallerInstance *instance, UINT sectionId, UINT keyId, double value) {
  char text[kDoubleTextSize];
  if (DoubleToStr(text, sizeof text, value) == 0) return 0;
  return WriteValue(instance, sectionId, keyId, text);
}

int WriteProfileText(const CallerInstance *instance, UINT sectionId, UINT keyId, const char *text) {
  return WriteValue(instance, sectionId, keyId, text ? text : "");
}
