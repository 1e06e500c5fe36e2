// The system's native outline of a character, fetched and decoded.

#include <new>

#include "engine.h"

namespace {

constexpr DWORD kLocalOutline = 500;  // bytes decoded from a local buffer
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

int GetNativeOutline(TrueTypeContext *c, HDC dc, WORD code, const char *faceName, FlatOutline *out, int maxContours,
                     int depth) {
  CallerInstance *instance = c->head.instance;
  GLYPHMETRICS gm;
  DWORD size = GetGlyphOutline(dc, code, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) {
    ReportFormatted(instance, kOutlineModule, __LINE__, kMsgNoOutline, ZRMSG_WARNING, code, faceName);
    return 0;
  }
  if (size == 0) return 0;  // no contour: a space
  BYTE local[kLocalOutline];
  BYTE *buffer = local;
  if (size > kLocalOutline) {
    buffer = static_cast<BYTE *>(FrameAlloc(size));
    if (buffer == nullptr) {
      ReportToCaller(instance, kOutlineModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_WARNING);
      return 0;
    }
  }
  DecodeResult result = DecodeResult::kBadRecord;
  bool noMemory = false;
  if (GetGlyphOutline(dc, code, GGO_NATIVE, &gm, size, buffer, &kIdentity) != GDI_ERROR) {
    if (!LendOutlineRoom(c, size, maxContours, out)) {
      if (buffer != local) FrameFree(buffer);
      return -1;
    }
    try {
      result = DecodeNativeOutline(buffer, size, maxContours, depth, out);
    } catch (const std::bad_alloc &) {
      noMemory = true;
    }
  }
  if (buffer != local) FrameFree(buffer);
  if (noMemory) {
    ReportToCaller(instance, kOutlineModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_WARNING);
    result = DecodeResult::kEmpty;
  }
  switch (result) {
    case DecodeResult::kDone:
      return static_cast<int>(out->counts.size());
    case DecodeResult::kEmpty:
      break;
    case DecodeResult::kTooComplex:
    case DecodeResult::kTooManyContours:
      ReportToCaller(instance, kOutlineModule, __LINE__, kMsgTooComplex, nullptr, ZRMSG_WARNING);
      break;
    case DecodeResult::kBadRecord:
      ReportFormatted(instance, kOutlineModule, __LINE__, kMsgNoOutline, ZRMSG_WARNING, code, faceName);
      break;
  }
  out->points.clear();
  out->counts.clear();
  out->pointCount = 0;
  return 0;
}
