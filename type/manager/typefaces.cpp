// The merged typeface list of all engines, in engine order, and matching a
// request against it.

#include <string.h>
#include <strings.h>

#include "manager.h"
#include "typemem/typemem.h"

namespace {

constexpr WORD kCharsetMask = ZRT_CHARSETMASK;
constexpr DWORD kMaxFaces = ZRT_NOMATCH;  // indices 0 to 0xFFFE

// What callers get of a face: offset 40 its index in the list, 42 zero;
// the bytes after them are not written.
void HandOut(const TypefaceRecord &face, WORD index, TypefaceRecord *out) {
  memcpy(out->name, face.name, sizeof out->name);
  out->style = face.style;
  out->pitchFamily = face.pitchFamily;
  out->aspect = face.aspect;
  out->index = index;
  out->faceIndex = 0;
}

int OutOfMemory(const TypeMgrInstance *inst) {
  Report(inst, "zrtinter", __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
  return 0;
}

}  // namespace

// A list is kept only when every engine gave its faces: an engine that
// could not list them (its memory ran out) gives none, and the next call
// asks it again rather than every instance seeing the list without them.
// An engine that has no faces is asked on each call; that costs little.
int EnsureTypefaceList(TypeMgrInstance *inst) {
  TypeMgrState &s = State();
  if (s.facesBuilt) return 1;
  FreeTypefaceList();
  bool whole = true;
  auto *list = static_cast<TypefaceRecord *>(TypeMgrAlloc(sizeof(TypefaceRecord)));
  if (list == nullptr) return OutOfMemory(inst);
  DWORD merged = 0;
  for (WORD e = 0; e < s.engineCount; ++e) {
    const ZFE_TABLE &t = s.engines[e].table;
    DWORD bytes = t.getTypefaces(inst->engines[e], nullptr);
    DWORD room = bytes / ZR_TYPEFACE_BYTES;
    if (room == 0) {
      whole = false;
      continue;
    }
    // The engine writes every face it has: room for all of them, even where
    // the list keeps fewer.
    unsigned long long need = (static_cast<unsigned long long>(merged) + room) * sizeof(TypefaceRecord);
    auto *grown =
        need > 0xFFFFFFFFull ? nullptr : static_cast<TypefaceRecord *>(TypeMgrRealloc(list, static_cast<DWORD>(need)));
    if (grown == nullptr) {
      TypeMgrFree(list);
      return OutOfMemory(inst);
    }
    list = grown;
    memset(list + merged, 0, room * sizeof(TypefaceRecord));
    DWORD got = t.getTypefaces(inst->engines[e], list + merged);
    if (got < room) whole = false;
    if (got > room) got = room;
    // Indices are 16 bits and 0xFFFF is none: the faces beyond are left out.
    if (got > kMaxFaces - merged) got = kMaxFaces - merged;
    for (DWORD i = 0; i < got; ++i) list[merged + i].index = e;
    merged += got;
  }
  s.faces = list;
  s.faceCount = static_cast<WORD>(merged);
  s.facesBuilt = whole;
  return 1;
}

void FreeTypefaceList() {
  TypeMgrState &s = State();
  TypeMgrFree(s.faces);
  s.faces = nullptr;
  s.faceCount = 0;
  s.facesBuilt = false;
}

DWORD WINAPI ZRTGetTypefaces(void *instance, TypefaceRecord *records) {
  if (!CheckInstance(instance) || !EnsureTypefaceList(AsInstance(instance))) return 0;
  const TypeMgrState &s = State();
  if (records == nullptr) return ZR_TYPEFACE_BYTES * s.faceCount;
  for (WORD i = 0; i < s.faceCount; ++i) HandOut(s.faces[i], i, &records[i]);
  return s.faceCount;
}

int WINAPI ZRTGetTypeface(void *instance, WORD typeface, TypefaceRecord *record) {
  if (!CheckInstance(instance) || !EnsureTypefaceList(AsInstance(instance))) return 0;
  const TypeMgrState &s = State();
  if (typeface >= s.faceCount || record == nullptr) {
    ReportBadParameter(AsInstance(instance), __LINE__);
    return 0;
  }
  HandOut(s.faces[typeface], typeface, record);
  return 1;
}

int MatchScore(const TypefaceRecord &request, const TypefaceRecord &face) {
  WORD s = request.style, fs = face.style, p = request.pitchFamily, fp = face.pitchFamily;
  int score = 0;
  if ((s & kCharsetMask) == 0 || (s & kCharsetMask) == (fs & kCharsetMask)) score += 400;
  // Names are compared within their 32 bytes, terminated or not.
  if (request.name[0] == '\0' || strncasecmp(request.name, face.name, sizeof request.name) == 0) score += 300;
  if ((p & ZRT_PITCHMASK) == 0 || (p & ZRT_PITCHMASK) == (fp & ZRT_PITCHMASK)) score += 300;
  if ((p & ZRT_FAMILYMASK) == 0 || (p & ZRT_FAMILYMASK) == (fp & ZRT_FAMILYMASK)) score += 300;
  int w = s & ZRT_WEIGHTMASK, fw = fs & ZRT_WEIGHTMASK;
  score += w == 0 ? 100 : 10 * (10 - (fw > w ? fw - w : w - fw));
  if ((s & ZRT_ITALIC) == (fs & ZRT_ITALIC)) score += 100;
  if ((s & ZRT_BITMAPS) == (fs & ZRT_BITMAPS)) score += 5;
  if ((s & ZRT_OUTLINES) == (fs & ZRT_OUTLINES)) score += 5;
  return score;
}

WORD WINAPI ZRTMatchTypeface(void *instance, const TypefaceRecord *request) {
  if (!CheckInstance(instance)) return ZRT_NOMATCH;
  if (request == nullptr) {
    ReportBadParameter(AsInstance(instance), __LINE__);
    return ZRT_NOMATCH;
  }
  if (!EnsureTypefaceList(AsInstance(instance))) return ZRT_NOMATCH;
  const TypeMgrState &s = State();
  WORD best = ZRT_NOMATCH;
  int bestScore = -1000000;
  for (WORD i = 0; i < s.faceCount; ++i) {
    int score = MatchScore(*request, s.faces[i]);
    if (score > bestScore) {
      best = i;
      bestScore = score;
      if (score == kBestScore) break;
    }
  }
  return best;
}
