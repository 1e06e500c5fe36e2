// The symbol engine's face list: the faces the caller's profile declares
// whose symbol files exist.

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "options/options.h"
#include "sectionkeys.h"

namespace {

const BlockOps kFrameBlocks = {FrameAlloc, FrameRealloc, FrameFree};
constexpr DWORD kMaxFaces = ZRT_NOMATCH;  // face indices 0 to 0xFFFE

bool FileExists(const char *path) {
  DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int OutOfMemory(CallerInstance *instance) {
  ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
  return 0;
}

constexpr size_t kValueSize = 80;  // a declaration's value is read into 80 bytes

// One entry of the section: its key, and its value as a lookup of the key
// gives it (one pair of matching quotes dropped, cut to fit the buffer).
struct Entry {
  std::string_view key;
  std::string_view value;
};

Entry EntryOf(std::string_view line) {
  size_t eq = line.find('=');
  Entry e{line.substr(0, eq), eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1)};
  std::string_view &v = e.value;
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  v = v.substr(0, kValueSize - 1);
  return e;
}

// Keys are one key whatever their letter case; of a repeated key the first
// value counts, for every line that repeats it.
struct NoCaseHash {
  size_t operator()(std::string_view s) const {
    size_t h = 14695981039346656037ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
  }
};

// The faces of the section's entries, in their order: those that parse and
// whose symbol files exist, at most as many as a face index reaches.
int DeclareFaces(CallerInstance *instance, const char *entries, const char *symbolPath, const char *extension) {
  std::vector<Entry> declared;
  std::unordered_map<std::string_view, std::string_view, NoCaseHash, NoCaseEqual> firstValue;
  for (const char *k = entries; k && *k; k += strlen(k) + 1) {
    if (*k == '%') continue;
    Entry e = EntryOf(k);
    e.value = firstValue.emplace(e.key, e.value).first->second;
    declared.push_back(e);
  }
  // Counted in full, kept to what a face index reaches (0xFFFF is none).
  DWORD room = declared.size() > kMaxFaces ? kMaxFaces : static_cast<DWORD>(declared.size());
  FaceList &list = Faces();
  list.records = nullptr;
  list.count = 0;
  if (room > 0) {
    list.records = FrameAlloc(static_cast<DWORD>(room * sizeof(SymbolFace)));
    if (list.records == nullptr) return OutOfMemory(instance);
  }
  for (const Entry &e : declared) {
    std::string key(e.key), value(e.value);
    if (list.count == kMaxFaces) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgBadLine, key.c_str(), ZRMSG_WARNING);
      continue;
    }
    SymbolFace *face = FaceAt(list.count);
    memset(face, 0, sizeof *face);
    if (!ParseTypefaceLine(key.c_str(), value.c_str(), symbolPath, extension, &face->decl)) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgBadLine, key.c_str(), ZRMSG_WARNING);
      continue;
    }
    if (!FileExists(face->decl.path)) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgNoFile, face->decl.path, ZRMSG_WARNING);
      continue;
    }
    ++list.count;
  }
  return 1;
}

}  // namespace

int BuildFaceList(CallerInstance *instance) {
  char section[80], symbolPath[256], extension[80];
  GetProfileStringById(instance, kStrFaceSection, kStrSymbolPath, symbolPath, sizeof symbolPath);
  if (LoadResString(kStrExtension, extension, sizeof extension) == 0) extension[0] = '\0';
  if (LoadResString(kStrFaceSection, section, sizeof section) == 0) section[0] = '\0';

  // The section is read once, whole: each declaration's value comes from it.
  char *entries = nullptr;
  if (section[0] && instance->profilePath[0]) {
    entries = ReadSectionEntries(instance->profilePath, section, kFrameBlocks);
    if (entries == nullptr) return OutOfMemory(instance);
  }
  int built = 0;
  try {
    built = DeclareFaces(instance, entries, symbolPath, extension);
  } catch (const std::bad_alloc &) {
    FrameFree(Faces().records);
    Faces().records = nullptr;
    Faces().count = 0;
    built = OutOfMemory(instance);
  }
  FrameFree(entries);
  return built;
}

void FillTypeface(WORD index, TypefaceRecord *record) {
  const SymbolFace *face = FaceAt(index);
  memcpy(record->name, face->decl.name, sizeof record->name);
  record->style = face->decl.style;
  record->pitchFamily = face->decl.pitchFamily;
  record->aspect = 1.0f;
  record->faceIndex = index;
}

void FreeFaces() {
  FaceList &list = Faces();
  for (WORD i = 0; i < list.count; ++i) {
    SymbolFace *face = FaceAt(i);
    FrameFree(face->metrics);
    FrameFree(face->symbols);  // none while no context is open
  }
  FrameFree(list.records);
}

WORD FindSymbolTypeface(CallerInstance *instance, const char *file) {
  if (!EnsureFaceList(instance) || file == nullptr) return ZRT_NOMATCH;
  for (WORD i = 0; i < Faces().count; ++i)
    if (strcasecmp(FileNamePartOf(FaceAt(i)->decl.path), file) == 0) return i;
  return ZRT_NOMATCH;
}
