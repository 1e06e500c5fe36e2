// Text drawn from the typeface manager's glyph bitmaps: each glyph blitted
// at one device pixel per glyph pixel in the text colour, the brush where a
// glyph bit is set and the destination elsewhere.

#include <string.h>

#include "imaging.h"
#include "text.h"

namespace ima {
namespace {

// The head of a fetched glyph, read field by field: false when the bytes
// cannot hold the bitmap the head describes.
bool ReadGlyphHead(const BYTE *data, DWORD size, GlyphBitmap *head) {
  if (size < ZR_GLYPHBITMAP_HEAD) return false;
  memcpy(head, data, sizeof *head);
  const GlyphBitmapInfo &i = head->info;
  if (i.size != sizeof(GlyphBitmapInfo) || i.planes != 1 || i.bitCount != 1 || i.compression != 0 || i.width < 0 ||
      i.height < 0)
    return false;
  return ZR_GLYPHBITMAP_HEAD + ZrGlyphImageSize(static_cast<DWORD>(i.width), static_cast<DWORD>(i.height)) <= size;
}

// Blits one glyph with its top-left at the current origin moved by the
// glyph's offsets, through the viewport origin.
int BlitGlyphBitmap(Zdc *zdc, const BYTE *glyph, const GlyphBitmap &head) {
  const float origin[2] = {0, 0};
  POINT at;
  ImaMatrixTransform(zdc->matrix, origin, &at, 1, 5);
  POINT viewport{};
  if (!CallOP<&ZRO_TABLE::getViewport>(zdc, zdc->odc, &viewport, nullptr)) return 0;
  const POINT moved{ClampToInt(static_cast<double>(viewport.x) + head.left),
                    ClampToInt(static_cast<double>(viewport.y) - head.top)};
  if (!CallOP<&ZRO_TABLE::setViewport>(zdc, zdc->odc, &moved, nullptr)) return 0;
  int result = CallOP<&ZRO_TABLE::drawDIB>(zdc, zdc->odc, at.x, at.y, 0, 0, glyph + ZR_GLYPHBITMAP_HEAD,
                                           reinterpret_cast<const BITMAPINFO *>(glyph), ZRO_GLYPHROP);
  if (!CallOP<&ZRO_TABLE::setViewport>(zdc, zdc->odc, &viewport, nullptr)) result = 0;
  return result;
}

}  // namespace

int DrawGlyphBitmaps(Zdc *zdc, const char *text) {
  ImaTranslate3D(zdc->matrix, HorizontalShift(zdc, StringAdvance(zdc, text)), VerticalShift(zdc, true), 0, 0);
  const TextState &t = zdc->text;
  const COLORREF fill = CallOP<&ZRO_TABLE::getBrushColor>(zdc, zdc->odc);
  CallOP<&ZRO_TABLE::setBrushColor>(zdc, zdc->odc, t.color);
  auto finish = [&](int result) {
    CallOP<&ZRO_TABLE::setBrushColor>(zdc, zdc->odc, fill);
    return result;
  };
  GlyphBuffer buffer;
  if (!buffer.Reserve(kGlyphBufferStart)) return finish(0);
  const GetGlyphProc getGlyph = G().typeTable.getGlyphBitmap;
  if (getGlyph == nullptr) return finish(0);
  for (const char *c = text; *c; ++c) {
    const BYTE code = static_cast<BYTE>(*c);
    const DWORD answer = getGlyph(t.fontContext, code, nullptr);
    if (answer == 0) {
      // A glyph too large for a bitmap: the rest of the string from its
      // outlines, on the outlines' baseline.
      finish(0);
      ImaTranslate3D(zdc->matrix, 0, VerticalShift(zdc, false) - VerticalShift(zdc, true), 0, 0);
      return OutlineGlyphs(zdc, c);
    }
    const DWORD size = ZrGlyphResultSize(answer);
    if (!buffer.Reserve(size)) return finish(0);
    if (getGlyph(t.fontContext, code, buffer.data) != answer) return finish(0);
    GlyphBitmap head;
    bool drawn = ReadGlyphHead(buffer.data, size, &head);
    if (drawn && head.info.width > 0 && head.info.height > 0) drawn = BlitGlyphBitmap(zdc, buffer.data, head) != 0;
    if (!drawn) {
      IMA_REPORT(ZRMSG_INTERNALWARN, kMsgGlyphDrawing, code, t.realised.name);
      return finish(0);
    }
    ImaTranslate3D(zdc->matrix, t.metrics.widths[code], 0, 0, 0);
  }
  return finish(1);
}

}  // namespace ima
