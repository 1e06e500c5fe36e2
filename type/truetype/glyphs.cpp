// Glyph bitmaps and glyph outlines of a font context: each context keeps
// the last of each, so a size query and the data request that follows it
// render once.

#include <math.h>
#include <string.h>

#include "engine.h"

namespace {

constexpr int kMaxContours = 50;
constexpr int kDepth = 2;  // the depth the decoder's room is bounded for

LONG RoundHalfAway(double v) { return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5); }

// The context's kept font of one kind, made on first use; null after a
// failure (reported), which leaves nothing made, so the next glyph tries
// again.
FontDc *KeptFont(TrueTypeContext *c, FontDc &kept, LONG height, LONG width, LONG escapement) {
  if (kept.Ready()) return &kept;
  if (!CreateFontOnMemoryDC(c->head.instance, *FaceAt(c->head.face), height, width, escapement, &kept)) {
    kept.Release();
    return nullptr;
  }
  return &kept;
}

// A bitmap made by the system, the record's header written already.
// Returns 1 and keeps the record as the context's last bitmap, or 0.
int Render(TrueTypeContext *c, const TrueTypeFace &face, WORD code, LONG originX, LONG originY, BYTE *record,
           FontDc &font) {
  CallerInstance *instance = c->head.instance;
  auto *glyph = reinterpret_cast<GlyphBitmap *>(record);
  const GlyphBitmapInfo &info = glyph->info;
  SetWindowOrgEx(font.dc, originX, -originY, nullptr);
  BYTE *bits = record + ZR_GLYPHBITMAP_HEAD;
  HBITMAP bitmap = CreateDIBitmap(font.dc, reinterpret_cast<const BITMAPINFOHEADER *>(&info), CBM_INIT, bits,
                                  reinterpret_cast<const BITMAPINFO *>(record), DIB_RGB_COLORS);
  if (bitmap == nullptr) {
    ReportToCaller(instance, kGenerateModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  int ok = 0;
  HGDIOBJ previous = SelectObject(font.dc, bitmap);
  if (previous == nullptr) {
    ReportToCaller(instance, kGenerateModule, __LINE__, kMsgNoBitmapSelect, nullptr, ZRMSG_FAILURE);
  } else {
    char text = static_cast<char>(code);
    if (!TextOut(font.dc, 0, 0, &text, 1)) {
      ReportFormatted(instance, kGenerateModule, __LINE__, kMsgNoBitmap, ZRMSG_FAILURE, code, face.name);
    } else {
      GetDIBits(font.dc, bitmap, 0, static_cast<UINT>(info.height), bits, reinterpret_cast<BITMAPINFO *>(record),
                DIB_RGB_COLORS);
      glyph->left = originX;
      glyph->top = originY;
      ok = 1;
    }
    SelectObject(font.dc, previous);
  }
  DeleteObject(bitmap);
  return ok;
}

int GenerateGlyphBitmap(TrueTypeContext *c, WORD code) {
  CallerInstance *instance = c->head.instance;
  const TrueTypeFace &face = *FaceAt(c->head.face);
  if (code >= 256) {
    ReportFormatted(instance, kGenerateModule, __LINE__, kMsgBadCode, ZRMSG_FAILURE, code, face.name);
    return 0;
  }
  CharMetrics cm;
  if (!CharMetricsOf(instance, c->head.face, code, &cm)) {
    ReportFormatted(instance, kGenerateModule, __LINE__, kMsgUnavailable, ZRMSG_FAILURE, code, face.name);
    return 0;
  }
  const LONG W = c->head.width, H = c->head.height, E = c->head.escapement, em = face.emSize;
  const float s = static_cast<float>(face.aspect * double(W) / H);
  const LONG ox = RoundHalfAway(double(cm.left) * s);
  const LONG bw = static_cast<LONG>(double(cm.blackBoxWidth) * s + 0.5);
  const LONG a = static_cast<LONG>(double(cm.advance) * s + 0.5);
  const LONG r = a - ox - bw;

  FontDc *font = KeptFont(c, c->bitmapFont, H, W, E);
  if (font == nullptr) return 0;

  // The cell in font units. With a negative right bearing the cell's right
  // edge lies at ox - r + bw: twice the overhang beyond the advance, which
  // only adds blank columns; the width is kept as the system has it.
  const LONG x0 = ox < 0 ? ox : 0;
  const LONG right = r < 0 ? ox - r + bw : a;
  LONG originX, originY, rows, width;
  if (E == 0) {
    originX = MulDiv(x0, H, em);
    originY = 0;
    rows = H;
    width = MulDiv(labs(right - x0), H, em);
  } else {
    POINT corners[4] = {{x0, 0}, {x0, -em}, {right, -em}, {right, 0}};
    RotatePoints(corners, 4, E);
    LONG minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const POINT &p : corners) {
      minX = p.x < minX ? p.x : minX;
      maxX = p.x > maxX ? p.x : maxX;
      minY = p.y < minY ? p.y : minY;
      maxY = p.y > maxY ? p.y : maxY;
    }
    originX = MulDiv(minX, H, em);
    originY = MulDiv(maxY, H, em);
    rows = MulDiv(labs(maxY - minY), H, em);
    width = MulDiv(labs(maxX - minX), H, em);
  }
  if (rows < 0 || width < 0) rows = width = 0;

  const unsigned long long image = ZrGlyphImageSize(static_cast<DWORD>(width), static_cast<DWORD>(rows));
  const unsigned long long recordSize = image + ZR_GLYPHBITMAP_SLACK;
  if (recordSize > ZR_GLYPH_MAX) {
    ReportFormatted(instance, kGenerateModule, __LINE__, kMsgBitmapTooLarge, ZRMSG_FAILURE, code, face.name);
    return 0;
  }
  auto *record = static_cast<BYTE *>(FrameAlloc(static_cast<DWORD>(recordSize)));
  if (record == nullptr) {
    ReportToCaller(instance, kGenerateModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  memset(record, 0, static_cast<size_t>(recordSize));
  auto *glyph = reinterpret_cast<GlyphBitmap *>(record);
  glyph->info = c->bitmapInfo;
  glyph->info.width = width;
  glyph->info.height = rows;
  glyph->info.sizeImage = static_cast<DWORD>(image);
  memcpy(glyph->palette, c->palette, sizeof glyph->palette);
  // A cell without pixels (a tiny size) is an empty glyph, not a failure.
  if (width > 0 && rows > 0 && !Render(c, face, code, originX, originY, record, *font)) {
    FrameFree(record);
    return 0;
  }
  if (width == 0 || rows == 0) {
    glyph->left = originX;
    glyph->top = originY;
  }
  c->lastBitmap = record;
  c->lastBitmapSize = static_cast<WORD>(recordSize);
  return 1;
}

int GenerateGlyphOutline(TrueTypeContext *c, WORD code) {
  CallerInstance *instance = c->head.instance;
  const TrueTypeFace &face = *FaceAt(c->head.face);
  if (code >= 256) {
    ReportFormatted(instance, kGenerateModule, __LINE__, kMsgBadCode, ZRMSG_FAILURE, code, face.name);
    return 0;
  }
  FontDc *font =
      c->outlineFont.Ready() ? &c->outlineFont : KeptFont(c, c->outlineFont, face.emSize, NaturalWidth(face), 0);
  if (font == nullptr) return 0;
  // Keeps its counts' room from glyph to glyph; the system's font calls
  // that fill it run on one thread at a time. The points are decoded into
  // the context's room, after room for the most counts: the counts go just
  // before them, and the outline's data needs no copy.
  static FlatOutline flat;
  int contours = GetNativeOutline(c, font->dc, code, face.name, &flat, kMaxContours, kDepth);
  flat.room = nullptr;  // the room stays the context's
  if (contours < 0) return 0;
  if (contours == 0) return 1;  // an empty outline
  const DWORD points = static_cast<DWORD>(flat.pointCount);
  const unsigned long long size = 4ull * contours + 8ull * points;
  if (size + ZR_OUTLINE_HEAD > ZR_GLYPH_MAX) {
    ReportToCaller(instance, kOutlineModule, __LINE__, kMsgTooComplex, nullptr, ZRMSG_WARNING);
    return 1;
  }
  BYTE *data = c->outlineBase + 4u * (kMaxContours - contours);
  memcpy(data, flat.counts.data(), 4u * contours);
  c->lastOutline = data;
  c->lastOutlineSize = static_cast<WORD>(size);
  c->lastContours = static_cast<WORD>(contours);
  return 1;
}

}  // namespace

bool LendOutlineRoom(TrueTypeContext *c, DWORD size, int maxContours, FlatOutline *out) {
  const size_t points = RoomPointsFor(size);
  const unsigned long long need = 4ull * maxContours + 8ull * points;
  if (need > c->outlineRoom) {
    // Whole kilobytes, so that a few larger glyphs settle the room.
    const DWORD room = static_cast<DWORD>((need + 1023) / 1024 * 1024);
    FreeOutline(c);
    c->outlineBase = static_cast<BYTE *>(FrameAlloc(room));
    if (c->outlineBase == nullptr) {
      ReportToCaller(c->head.instance, kGenerateModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
      return false;
    }
    c->outlineRoom = room;
  }
  out->room = reinterpret_cast<float *>(c->outlineBase + 4u * maxContours);
  out->roomPoints = points;
  return true;
}

void RotatePoints(POINT *points, int count, LONG angle) {
  const double t = angle * 0.0017453292;
  const double cs = cos(t), sn = sin(t);
  for (int i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    points[i].x = static_cast<LONG>(x * cs - y * sn + 0.5);
    points[i].y = static_cast<LONG>(x * sn + y * cs + 0.5);
  }
}

DWORD TrueTypeGlyphBitmap(EngineContext *context, WORD code, void *buffer) {
  auto *c = reinterpret_cast<TrueTypeContext *>(context);
  CallerInstance *instance = context->instance;
  if (context->width <= 0) {
    ReportBadParameter(instance, __LINE__);
    return 0;
  }
  if (!EnsureFaceList(instance)) return 0;
  MetricTable *m = EnsureMetrics(instance, context->face);
  if (m == nullptr) return 0;
  WORD mapped = MapCharCode(*m, code);
  if (c->lastBitmapCode != mapped) {
    ForgetBitmap(c);
    if (!GenerateGlyphBitmap(c, mapped)) return 0;
    c->lastBitmapCode = mapped;
  }
  if (buffer && c->lastBitmapSize) memcpy(buffer, c->lastBitmap, c->lastBitmapSize);
  return ZrGlyphResult(c->lastBitmapSize);
}

DWORD TrueTypeGlyphOutline(EngineContext *context, WORD code, void *buffer) {
  auto *c = reinterpret_cast<TrueTypeContext *>(context);
  CallerInstance *instance = context->instance;
  if (!EnsureFaceList(instance)) return 0;
  MetricTable *m = EnsureMetrics(instance, context->face);
  if (m == nullptr) return 0;
  WORD mapped = MapCharCode(*m, code);
  if (c->lastOutlineCode != mapped) {
    ForgetOutline(c);
    if (!GenerateGlyphOutline(c, mapped)) return 0;
    c->lastOutlineCode = mapped;
  }
  if (buffer) {
    auto *out = static_cast<BYTE *>(buffer);
    memcpy(out, &c->lastContours, sizeof c->lastContours);
    if (c->lastOutlineSize) memcpy(out + ZR_OUTLINE_HEAD, c->lastOutline, c->lastOutlineSize);
  }
  return ZrGlyphResult(c->lastOutlineSize + ZR_OUTLINE_HEAD);
}
