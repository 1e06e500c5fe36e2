// The symbol engine's face list: the faces the caller's profile declares
// whose symbol files exist.

#include <string.h>
#include <strings.h>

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

}  // namespace

int BuildFaceList(CallerInstance *instance) {
  char section[80], symbolPath[256], extension[80];
  GetProfileStringById(instance, kStrFaceSection, kStrSymbolPath, symbolPath, sizeof symbolPath);
  if (LoadResString(kStrExtension, extension, sizeof extension) == 0) extension[0] = '\0';
  if (LoadResString(kStrFaceSection, section, sizeof section) == 0) section[0] = '\0';

  char *keys = nullptr;
  if (section[0] && instance->profilePath[0]) {
    keys = ReadSectionKeys(instance->profilePath, section, kFrameBlocks);
    if (keys == nullptr) {
      ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
      return 0;
    }
  }
  // Counted in full, kept to what a face index reaches (0xFFFF is none).
  DWORD declared = 0;
  for (const char *k = keys; k && *k; k += strlen(k) + 1)
    if (*k != '%') ++declared;
  if (declared > kMaxFaces) declared = kMaxFaces;

  FaceList &list = Faces();
  list.records = nullptr;
  list.count = 0;
  if (declared > 0) {
    list.records = FrameAlloc(static_cast<DWORD>(declared * sizeof(SymbolFace)));
    if (list.records == nullptr) {
      FrameFree(keys);
      ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
      return 0;
    }
  }
  for (const char *k = keys; k && *k; k += strlen(k) + 1) {
    if (*k == '%') continue;
    if (list.count == kMaxFaces) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgBadLine, k, ZRMSG_WARNING);
      continue;
    }
    char value[80];
    GetPrivateProfileString(section, k, "", value, sizeof value, instance->profilePath);
    SymbolFace *face = FaceAt(list.count);
    memset(face, 0, sizeof *face);
    if (!ParseTypefaceLine(k, value, symbolPath, extension, &face->decl)) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgBadLine, k, ZRMSG_WARNING);
      continue;
    }
    if (!FileExists(face->decl.path)) {
      ReportWithSuffix(instance, kInterfaceModule, __LINE__, kMsgNoFile, face->decl.path, ZRMSG_WARNING);
      continue;
    }
    ++list.count;
  }
  FrameFree(keys);
  return 1;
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
