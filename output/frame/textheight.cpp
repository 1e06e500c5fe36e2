// The height of a text's capital letters (textheight.h).

#include "textheight.h"

#include <math.h>

namespace {

// The realised face's "H": the top of its black box above the baseline
// and the text height, both in world units; false when the table or the
// face cannot say.
bool CapTop(const IMA_TABLE *ima, IMA_ZDC zdc, double *top, double *textHeight) {
  if (ima->getCharMetrics == nullptr || ima->getTextHeight == nullptr) return false;
  float box[5] = {};
  if (!ima->getCharMetrics(zdc, 'H', box)) return false;
  *top = box[3];
  *textHeight = fabs(static_cast<double>(ima->getTextHeight(zdc)));
  return *textHeight > 0 && *top > 0 && isfinite(*textHeight) && *top <= *textHeight;
}

}  // namespace

double CapHeight(const IMA_TABLE *ima, IMA_ZDC zdc, double height) {
  if (ima == nullptr) return height;
  if (double top, textHeight; CapTop(ima, zdc, &top, &textHeight)) return height * top / textHeight;
  ImaFontMetrics m{};
  if (ima->getFontMetrics == nullptr || !ima->getFontMetrics(zdc, &m)) return height;
  const double sum = static_cast<double>(m.ascent) + m.descent + m.internalLeading + m.externalLeading;
  return sum != 0 && isfinite(sum) ? height * m.ascent / sum : height;
}
