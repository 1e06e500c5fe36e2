// A face's metrics, from the bounds of its symbols.

#include <stdlib.h>
#include <string.h>

#include "engine.h"

namespace {

constexpr LONG kObliqueAngle = -150;
constexpr LONG kSmallestSize = 5;

// An advance that runs backwards is none.
LONG AdvanceOf(const SymbolEntry &e) { return e.right > e.left ? e.right - e.left : 0; }

// Fills the table from the loaded symbols; false for a face that has no
// height or no width, which no caller can scale.
bool Compute(const SymbolFace &face, MetricTable &m) {
  const SymbolTable &t = *face.symbols;
  FontMetrics &f = m.font;
  memset(&m, 0, sizeof m);
  f.ascent = t.maxY > 0 ? t.maxY : 0;
  f.descent = t.minY < 0 ? -t.minY : 0;
  f.emSize = f.ascent + f.descent;
  LONG count = 0, sum = 0, largest = 0;
  for (const SymbolEntry &e : t.entries) {
    if (!e.hasBlock) continue;
    LONG advance = AdvanceOf(e);
    ++count;
    sum += advance;
    if (advance > largest) largest = advance;
  }
  f.averageWidth = count ? sum / count : 0;
  f.maximumWidth = largest;
  if (f.emSize == 0 || f.averageWidth == 0) return false;
  const SymbolEntry &space = t.entries[32];
  for (int code = 0; code < 256; ++code) {
    const SymbolEntry &e = t.entries[code].hasBlock ? t.entries[code] : space;
    CharMetrics &c = m.chars[code];
    c.blackBoxWidth = static_cast<DWORD>(labs(e.maxX - e.minX));
    c.blackBoxHeight = static_cast<DWORD>(labs(e.maxY - e.minY));
    c.left = e.minX;
    c.top = e.maxY;
    c.advance = AdvanceOf(e);
    f.widths[code] = c.advance;
  }
  f.italicAngle = (face.decl.style & ZRT_ITALIC) ? kObliqueAngle : 0;
  f.obliqueAngle = kObliqueAngle;
  f.smallestSize = kSmallestSize;
  f.strikeoutThickness = 1;
  f.strikeoutPosition = f.ascent / 3;
  f.underlineThickness = 1;
  f.underlinePosition = -(f.descent / 2);
  f.defaultChar = ' ';
  f.breakChar = ' ';
  f.pairCount = 0;
  m.replySize = static_cast<WORD>(ZrMetricsReplySize(0));
  return true;
}

// The face's metric table, built on first use; null after a report.
MetricTable *EnsureMetrics(CallerInstance *instance, SymbolFace *face) {
  if (face->metrics) return face->metrics;
  auto *m = static_cast<MetricTable *>(FrameAlloc(sizeof(MetricTable)));
  if (m == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  // The symbols are held for the build, and let go whatever its outcome.
  if (!AcquireSymbols(instance, face)) {
    FrameFree(m);
    return nullptr;
  }
  bool ok = Compute(*face, *m);
  ReleaseSymbols(face);
  if (!ok) {
    ReportWithSuffix(instance, kFileModule, __LINE__, kMsgInvalidFile, face->decl.path, ZRMSG_FAILURE);
    FrameFree(m);
    return nullptr;
  }
  face->metrics = m;
  return m;
}

}  // namespace

DWORD FontMetricsOf(CallerInstance *instance, WORD index, void *buffer) {
  MetricTable *m = EnsureMetrics(instance, FaceAt(index));
  if (m == nullptr) return 0;
  if (buffer == nullptr) return m->replySize;
  memcpy(buffer, &m->font, sizeof m->font);
  return 1;
}

int CharMetricsOf(CallerInstance *instance, WORD index, WORD code, CharMetrics *metrics) {
  MetricTable *m = EnsureMetrics(instance, FaceAt(index));
  if (m == nullptr) return 0;
  *metrics = m->chars[code];
  return 1;
}
