// Face and character metrics, passed on from the engine that provides the
// face. These slots use the typeface list as it stands: before a listing
// or a match has built it, every index is out of range.

#include <string.h>

#include "manager.h"
#include "typemem/typemem.h"

namespace {

bool KnownFace(WORD typeface) { return typeface < State().faceCount; }

// The engine's metrics reply, allocated for the call; null after a report
// or when the engine has none.
BYTE *MetricsReply(TypeMgrInstance *inst, const TypefaceRecord &face) {
  const ZFE_TABLE &engine = EngineOf(face);
  void *engineInstance = inst->engines[face.index];
  DWORD size = engine.getFontMetrics(engineInstance, face.faceIndex, nullptr) & 0xFFFF;
  if (size < sizeof(FontMetrics)) return nullptr;
  auto *reply = static_cast<BYTE *>(TypeMgrAlloc(size));
  if (reply == nullptr) {
    Report(inst, "zrtinter", __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  if (engine.getFontMetrics(engineInstance, face.faceIndex, reply) == 0) {
    TypeMgrFree(reply);
    return nullptr;
  }
  // The pairs the reply announces must be in it.
  const auto *m = reinterpret_cast<const FontMetrics *>(reply);
  if (ZrMetricsReplySize(m->pairCount) > size) {
    TypeMgrFree(reply);
    return nullptr;
  }
  return reply;
}

}  // namespace

int WINAPI ZRTGetFontMetrics(void *instance, WORD typeface, TypefaceMetrics *out) {
  if (!CheckInstance(instance)) return 0;
  TypeMgrInstance *inst = AsInstance(instance);
  if (out == nullptr || !KnownFace(typeface)) {
    ReportBadParameter(inst, __LINE__);
    return 0;
  }
  BYTE *reply = MetricsReply(inst, State().faces[typeface]);
  if (reply == nullptr) return 0;
  FontMetrics m;
  memcpy(&m, reply, sizeof m);
  TypeMgrFree(reply);
  // The 14 integers stand first in both records, in the same order.
  static_assert(offsetof(TypefaceMetrics, defaultChar) == 14 * sizeof(LONG));
  memcpy(out, &m, 14 * sizeof(LONG));
  out->defaultChar = m.defaultChar;
  out->breakChar = m.breakChar;
  for (int c = 0; c < 256; ++c) out->widths[c] = static_cast<WORD>(m.widths[c] & 0xFFFF);
  out->pairCount = m.pairCount;
  return 1;
}

int WINAPI ZRTGetCharMetrics(void *instance, WORD typeface, WORD code, CharMetrics *metrics) {
  if (!CheckInstance(instance)) return 0;
  TypeMgrInstance *inst = AsInstance(instance);
  if (!KnownFace(typeface) || code > 255 || metrics == nullptr) {
    ReportBadParameter(inst, __LINE__);
    return 0;
  }
  const TypefaceRecord &face = State().faces[typeface];
  return EngineOf(face).getCharMetrics(inst->engines[face.index], face.faceIndex, code, metrics);
}

// The destination holds the pair count of the face's metrics times 8 bytes.
int WINAPI ZRTGetPairs(void *instance, WORD typeface, PairEntry *pairs) {
  if (!CheckInstance(instance)) return 0;
  TypeMgrInstance *inst = AsInstance(instance);
  if (pairs == nullptr || !KnownFace(typeface)) {
    ReportBadParameter(inst, __LINE__);
    return 0;
  }
  BYTE *reply = MetricsReply(inst, State().faces[typeface]);
  if (reply == nullptr) return 0;
  WORD count = reinterpret_cast<const FontMetrics *>(reply)->pairCount;
  if (count) memcpy(pairs, reply + sizeof(FontMetrics), ZR_PAIRENTRY_BYTES * count);
  TypeMgrFree(reply);
  return 1;
}
