// A face's metric table: the face's metrics and those of its 256 codes,
// measured once with a font whose cell height is the em size.

#include <string.h>

#include "engine.h"

namespace {

constexpr LONG kObliqueAngle = -150;
constexpr UINT kDefaultOutlineMetricsSize = 212;

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

WORD MapCharCode(const MetricTable &table, WORD code) {
  return (code < table.firstChar || code > table.lastChar) ? table.font.defaultChar : code;
}

MetricTable *EnsureMetrics(CallerInstance *instance, WORD index) {
  TrueTypeFace *face = FaceAt(index);
  if (face->metrics) return face->metrics;
  FontDc font;
  if (!CreateFontOnMemoryDC(instance, *face, face->emSize, NaturalWidth(*face), 0, &font)) return nullptr;
  auto *m = static_cast<MetricTable *>(FrameAlloc(sizeof(MetricTable)));
  if (m == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return nullptr;
  }
  // Zeroed first: a code the system cannot measure keeps zero metrics.
  memset(m, 0, sizeof *m);
  UINT size = GetOutlineTextMetrics(font.dc, 0, nullptr);
  if (size == 0) size = kDefaultOutlineMetricsSize;
  if (size < sizeof(OUTLINETEXTMETRIC)) size = sizeof(OUTLINETEXTMETRIC);
  auto *otm = static_cast<OUTLINETEXTMETRIC *>(FrameAlloc(size));
  if (otm == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    FrameFree(m);
    return nullptr;
  }
  if (GetOutlineTextMetrics(font.dc, size, otm) == 0) {
    ReportFormatted(instance, kInterfaceModule, __LINE__, kMsgNoTextMetrics, ZRMSG_FAILURE, face->name);
    FrameFree(otm);
    FrameFree(m);
    return nullptr;
  }
  const TEXTMETRIC &tm = otm->otmTextMetrics;
  FontMetrics &f = m->font;
  f.emSize = face->emSize;
  f.ascent = tm.tmAscent;
  f.descent = tm.tmDescent;
  f.internalLeading = tm.tmInternalLeading;
  f.externalLeading = tm.tmExternalLeading;
  f.averageWidth = tm.tmAveCharWidth;
  f.maximumWidth = tm.tmMaxCharWidth;
  f.italicAngle = otm->otmItalicAngle;
  f.obliqueAngle = kObliqueAngle;
  f.smallestSize = static_cast<LONG>(otm->otmusMinimumPPEM);
  f.strikeoutThickness = static_cast<LONG>(otm->otmsStrikeoutSize);
  f.strikeoutPosition = otm->otmsStrikeoutPosition;
  f.underlineThickness = otm->otmsUnderscoreSize;
  f.underlinePosition = otm->otmsUnderscorePosition;
  f.defaultChar = tm.tmDefaultChar;
  f.breakChar = tm.tmBreakChar;
  f.pairCount = 0;
  m->firstChar = tm.tmFirstChar;
  m->lastChar = tm.tmLastChar;
  m->replySize = static_cast<WORD>(ZrMetricsReplySize(0));
  FrameFree(otm);
  for (WORD code = 0; code < 256; ++code) {
    GLYPHMETRICS gm;
    CharMetrics &c = m->chars[code];
    if (GetGlyphOutline(font.dc, MapCharCode(*m, code), GGO_METRICS, &gm, 0, nullptr, &kIdentity) == GDI_ERROR)
      continue;
    c.blackBoxWidth = gm.gmBlackBoxX;
    c.blackBoxHeight = gm.gmBlackBoxY;
    c.left = gm.gmptGlyphOrigin.x;
    c.top = gm.gmptGlyphOrigin.y;
    c.advance = gm.gmCellIncX;
    f.widths[code] = c.advance;
  }
  face->metrics = m;
  return m;
}

DWORD FontMetricsOf(CallerInstance *instance, WORD face, void *buffer) {
  MetricTable *m = EnsureMetrics(instance, face);
  if (m == nullptr) return 0;
  if (buffer == nullptr) return m->replySize;
  memcpy(buffer, &m->font, sizeof m->font);
  return 1;
}

int CharMetricsOf(CallerInstance *instance, WORD face, WORD code, CharMetrics *metrics) {
  MetricTable *m = EnsureMetrics(instance, face);
  if (m == nullptr) return 0;
  *metrics = m->chars[code];
  return 1;
}
