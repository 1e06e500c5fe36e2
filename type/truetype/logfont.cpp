// The logical font of a face at a size and escapement.

#include <string.h>

#include "logfont.h"
#include "zrtype.h"

namespace {

LONG WeightOf(WORD style) {
  int w = style & ZRT_WEIGHTMASK;
  return (w >= 1 && w <= 9 && w != 4) ? 100 * w : FW_NORMAL;
}

BYTE CharSetOf(WORD style) {
  switch ((style & ZRT_CHARSETMASK) >> 8) {
    case 2:
      return SYMBOL_CHARSET;
    case 4:
      return OEM_CHARSET;
    default:
      return ANSI_CHARSET;
  }
}

}  // namespace

void BuildLogFont(const char *name, WORD style, WORD pitchFamily, LONG height, LONG width, LONG escapement,
                  LOGFONT *font) {
  memset(font, 0, sizeof *font);
  font->lfHeight = height;
  font->lfWidth = width;
  font->lfEscapement = font->lfOrientation = escapement;
  font->lfWeight = WeightOf(style);
  font->lfItalic = (style & ZRT_ITALIC) ? 1 : 0;
  font->lfUnderline = (style & ZRT_UNDERLINE) ? 1 : 0;
  font->lfStrikeOut = (style & ZRT_STRIKEOUT) ? 1 : 0;
  font->lfCharSet = CharSetOf(style);
  font->lfOutPrecision = OUT_TT_ONLY_PRECIS;
  font->lfClipPrecision = CLIP_TT_ALWAYS;
  font->lfQuality = PROOF_QUALITY;
  font->lfPitchAndFamily = static_cast<BYTE>(pitchFamily & 0xF3);
  memcpy(font->lfFaceName, name, strnlen(name, sizeof font->lfFaceName - 1));  // ends in the zeros set above
}
