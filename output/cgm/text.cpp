// Text: a TEXT element with its bundle (height, orientation, font, colour).
// The receiving program lays the characters out with its own font, so the
// advances and the width are not written.

#include <math.h>
#include <stdlib.h>

#include <string_view>

#include "cgmodc.h"

using cgm::Element;
namespace el = cgm::el;

namespace {

constexpr int kMaxCharacters = 255;

// The character height: the height of the cell less its leading, as the
// realised font's metrics give it.
int CharacterHeight(const CgmOdc *odc, int height) {
  long long h = llabs(static_cast<long long>(height));
  if (h > 32767) h = 32767;
  ImaFontMetrics m{};
  if (odc->ima && odc->ima->getFontMetrics && odc->ima->getFontMetrics(odc->zdc, &m)) {
    double sum = static_cast<double>(m.ascent) + m.descent + m.internalLeading + m.externalLeading;
    if (sum != 0 && isfinite(sum)) {
      double reduced = trunc(static_cast<double>(h) * m.ascent / sum);
      if (isfinite(reduced)) h = cgm::Saturate16(static_cast<long long>(reduced < 0 ? -reduced : reduced));
    }
  }
  return static_cast<int>(h);
}

}  // namespace

int WINAPI ZROTextOut(HODC handle, int, int, const INT *, const INT *, const char *, int, const TypefaceRecord *, int,
                      int, int, COLORREF) {
  CgmOdc *odc = Cgm(handle, __LINE__);
  if (odc == nullptr) return 0;
  Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_WARNING);
  return 1;
}

int WINAPI ZROExportText(HODC handle, int x, int y, const INT *, const INT *, const char *text, int count,
                         const TypefaceRecord *face, int height, int, int escapement, COLORREF color) {
  CgmOdc *odc = BeginDrawing(handle, __LINE__);
  if (odc == nullptr) return 0;
  if (count < 0 || (count > 0 && text == nullptr)) {
    Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_FAILURE);
    return 0;
  }
  if (count == 0) return 1;
  std::string_view characters(text, static_cast<size_t>(count < kMaxCharacters ? count : kMaxCharacters));
  int h = CharacterHeight(odc, height);
  odc->orientation = cgm::TextOrientation(h, escapement);
  odc->expansion = 1.0f;
  const cgm::Orientation &o = odc->orientation;
  int font = face ? face->index + 1 : 1;
  bool ok =
      WriteCgmElement(odc, Element(el::kCharacterSpacing).Real(0.0f)) &&
      WriteCgmElement(odc, Element(el::kTextPrecision).Word(2)) &&
      WriteCgmElement(odc, Element(el::kCharacterHeight).Word(h)) &&
      WriteCgmElement(odc, Element(el::kCharacterExpansion).Real(odc->expansion)) &&
      WriteCgmElement(odc, Element(el::kCharacterOrientation).Word(o.upX).Word(o.upY).Word(o.baseX).Word(o.baseY)) &&
      WriteCgmElement(odc, Element(el::kTextFontIndex).Word(font)) &&
      WriteCgmElement(odc, Element(el::kTextAlignment).Word(1).Word(0).Real(0.0f).Real(0.0f)) &&
      WriteCgmElement(odc, Element(el::kTextColour).Colour(color)) &&
      WriteCgmElement(odc, Element(el::kText).Point(cgm::ToVdc(x, y)).Word(1).String(characters));
  return ok ? 1 : 0;
}
