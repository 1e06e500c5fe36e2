// Logical fonts, their sizes on a DC and their metrics: CreateFont,
// GetTextMetrics, GetOutlineTextMetrics, character widths and extents.
//
// A positive height is the cell height (win ascent + win descent), a
// negative one the em height; a width scales the average character width.
// Metrics are rounded from the font's design values at that size.

#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "gdi/fonts.h"
#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

struct FontRecords {
  bool haveLast = false;
  LOGFONT last{};
};

FontRecords &R() {
  static FontRecords *r = new FontRecords;
  return *r;
}

// Byte code -> Unicode for a code page, through iconv; bytes the code page
// leaves undefined keep their own value.
const std::vector<uint32_t> &CodePage(const char *name) {
  static std::vector<uint32_t> cp1252, cp437;
  std::vector<uint32_t> &t = strcmp(name, "CP437") == 0 ? cp437 : cp1252;
  if (!t.empty()) return t;
  t.resize(256);
  iconv_t cd = iconv_open("UTF-32LE", name);
  for (unsigned c = 0; c < 256; ++c) {
    t[c] = c;
    if (cd == reinterpret_cast<iconv_t>(-1) || c < 0x80) continue;
    char in = static_cast<char>(c);
    uint32_t out = 0;
    char *ip = &in, *op = reinterpret_cast<char *>(&out);
    size_t il = 1, ol = 4;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0) t[c] = out;
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return t;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

int AnsiCodeOf(uint32_t c) {
  const std::vector<uint32_t> &cp = CodePage("CP1252");
  for (unsigned code = 0; code < cp.size(); ++code)
    if (cp[code] == c) return static_cast<int>(code);
  return -1;
}

void NoteLogFont(const LOGFONT &lf) {
  R().haveLast = true;
  R().last = lf;
}

void ResetFontRecords() { R().haveLast = false; }

// The last font sized: a font record never changes and its key is never
// reused, so the same font under the same mapping has the same size until
// the catalogue of faces is read again.
namespace {
struct SizeMemo {
  bool valid = false;
  uintptr_t font = 0;
  int mapMode = 0;
  SIZE windowExt{}, viewportExt{};
  SizedFont sized;
};

SizeMemo &Memo() {
  static SizeMemo *m = new SizeMemo;
  return *m;
}
}  // namespace

void ForgetSizedFont() { Memo().valid = false; }

bool SizeFontAfresh(const Dc &dc, const Font *font, SizedFont &f);

const SizedFont *SizedFontOf(const Dc &dc) {
  const Font *font = AsFont(reinterpret_cast<void *>(dc.s.font));
  if (font == nullptr) font = AsFont(reinterpret_cast<void *>(StockKey(SYSTEM_FONT)));
  SizeMemo &m = Memo();
  if (m.valid && m.font == font->handle && m.mapMode == dc.s.mapMode && m.windowExt.cx == dc.s.windowExt.cx &&
      m.windowExt.cy == dc.s.windowExt.cy && m.viewportExt.cx == dc.s.viewportExt.cx &&
      m.viewportExt.cy == dc.s.viewportExt.cy)
    return &m.sized;
  m.valid = false;
  if (!SizeFontAfresh(dc, font, m.sized)) return nullptr;
  m.font = font->handle;
  m.mapMode = dc.s.mapMode;
  m.windowExt = dc.s.windowExt;
  m.viewportExt = dc.s.viewportExt;
  m.valid = true;
  return &m.sized;
}

bool SizeFont(const Dc &dc, SizedFont &f) {
  const SizedFont *sized = SizedFontOf(dc);
  if (sized == nullptr) return false;
  f = *sized;
  return true;
}

bool SizeFontAfresh(const Dc &dc, const Font *font, SizedFont &f) {
  f.lf = font->lf;
  f.face = MapFont(f.lf);
  if (f.face == nullptr) return false;
  const Face &face = *f.face;
  double cell = face.winAscent + face.winDescent;
  if (cell <= 0) cell = face.upem;
  // Sizes are kept to 2^16 pixels.
  auto length = [](LONG v) { return static_cast<int>(std::min<int64_t>(std::llabs(int64_t{v}), INT_MAX)); };
  int h = std::min(DeviceLengthY(dc, length(f.lf.lfHeight)), 1 << 16);
  if (f.lf.lfHeight > 0)
    f.ppemY = h * double(face.upem) / cell;
  else if (f.lf.lfHeight < 0)
    f.ppemY = h;
  else
    f.ppemY = 16 * face.upem / cell;  // a height of 0: a 16-pixel cell
  const double cellPpem = f.ppemY;    // before FreeType's least size
  if (f.ppemY < 1) f.ppemY = 1;
  f.ppemX = f.ppemY;
  if (f.lf.lfWidth != 0 && face.avgWidth > 0)
    f.ppemX = std::min(DeviceLengthX(dc, length(f.lf.lfWidth)), 1 << 16) * double(face.upem) / face.avgWidth;
  f.ppemX = std::clamp(f.ppemX, 1.0, 65536.0 * 4);
  f.sizeX = std::lround(f.ppemX * 64);
  f.sizeY = std::lround(f.ppemY * 64);
  f.angle = f.lf.lfEscapement / 10.0 * M_PI / 180.0;
  double sy = f.ppemY / face.upem, sx = f.ppemX / face.upem;
  // A cell height shares the cell out by the face's own proportions, even
  // where the em it leaves is below the pixel FreeType is sized to: the
  // descent is never negative.
  f.ascent = Round(face.winAscent * (f.lf.lfHeight > 0 ? cellPpem / face.upem : sy));
  f.descent = f.lf.lfHeight > 0 ? h - f.ascent : Round(face.winDescent * sy);
  f.height = f.ascent + f.descent;
  f.internalLeading = f.height - Round(f.ppemY);
  double typo = face.hheaAscender - face.hheaDescender;
  f.externalLeading = std::max(0, Round((face.lineGap - (cell - typo)) * sy));
  f.aveWidth = Round(face.avgWidth * sx);
  f.maxWidth = Round(face.maxAdvance * sx);
  return true;
}

void SetFtSize(const SizedFont &f) {
  long w = f.sizeX, h = f.sizeY;
  if (w == f.face->ftWidth && h == f.face->ftHeight) return;
  f.face->ftWidth = f.face->ftHeight = -1;
  if (FT_Set_Char_Size(f.face->ft, w, h, 72, 72) != 0) return;
  f.face->ftWidth = w;
  f.face->ftHeight = h;
}

namespace {
FT_UInt LookUpGlyph(const SizedFont &f, unsigned code) {
  FT_Face ft = f.face->ft;
  if (f.face->charSet == SYMBOL_CHARSET) {
    if (FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) != 0) return 0;
    FT_UInt g = FT_Get_Char_Index(ft, 0xF000 + code);
    return g != 0 ? g : FT_Get_Char_Index(ft, code);
  }
  if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) return 0;
  const std::vector<uint32_t> &cp = CodePage(f.lf.lfCharSet == OEM_CHARSET ? "CP437" : "CP1252");
  return FT_Get_Char_Index(ft, cp[code & 0xFF]);
}
}  // namespace

// A face's mapping never changes while it is in the catalogue: each code
// is looked up once.
FT_UInt GlyphOfCode(const SizedFont &f, unsigned code) {
  const bool oem = f.face->charSet != SYMBOL_CHARSET && f.lf.lfCharSet == OEM_CHARSET;
  uint32_t &known = f.face->glyphOfCode[oem ? 1 : 0][code & 0xFF];
  if (known == 0) known = LookUpGlyph(f, code & 0xFF) + 1;
  return known - 1;
}

// The glyph's linear advance (what FT_Load_Glyph gives as linearHoriAdvance
// unhinted), read from the font's metrics without loading the outline.
int Advance(const SizedFont &f, unsigned code) {
  SetFtSize(f);
  FT_Fixed advance = 0;
  if (FT_Get_Advance(f.face->ft, GlyphOfCode(f, code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) != 0) return 0;
  return static_cast<int>(std::lround(advance / 65536.0));
}

void FillTextMetric(const SizedFont &f, TEXTMETRIC &tm) {
  memset(&tm, 0, sizeof tm);
  tm.tmHeight = f.height;
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  tm.tmInternalLeading = f.internalLeading;
  tm.tmExternalLeading = f.externalLeading;
  tm.tmAveCharWidth = f.aveWidth;
  tm.tmMaxCharWidth = f.maxWidth;
  tm.tmWeight = f.face->weight;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x1E;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = f.face->italic ? 1 : 0;
  tm.tmUnderlined = f.lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = f.lf.lfStrikeOut ? 1 : 0;
  BYTE pf = f.face->pitchAndFamily;
  tm.tmPitchAndFamily = static_cast<BYTE>((pf & 0xF0) | 0x06 | ((pf & 3) == FIXED_PITCH ? 0 : 1));
  tm.tmCharSet = f.face->charSet;
}

}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// A font query needs a device: a metafile DC has none.
Dc *FontDc(HDC dc, SizedFont &f) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind == DcKind::Meta || !SizeFont(*d, f)) return nullptr;
  return d;
}

int Scaled(double v, double s) { return static_cast<int>(std::lround(v * s)); }

void PutName(std::vector<uint8_t> &buf, LPSTR &field, const std::string &name) {
  size_t at = buf.size();
  buf.insert(buf.end(), name.begin(), name.end());
  buf.push_back(0);
  field = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(at));
}

}  // namespace

extern "C" {

HFONT WINAPI CreateFontIndirect(const LOGFONT *font) {
  if (font == nullptr) return nullptr;
  NoteLogFont(*font);
  if (FailThisCall(ZRTEST_FAIL_GDI_CREATEFONT)) return nullptr;
  auto f = std::make_unique<Font>();
  f->lf = *font;
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return Add<HFONT>(std::move(f));
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                        DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
  return CreateFontIndirect(&lf);
}

BOOL WINAPI GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
  SizedFont f;
  Dc *d = FontDc(dc, f);
  if (metrics == nullptr || d == nullptr) return FALSE;
  FillTextMetric(f, *metrics);
  // In logical units, as Windows gives them.
  for (LONG *v : {&metrics->tmHeight, &metrics->tmAscent, &metrics->tmDescent, &metrics->tmInternalLeading,
                  &metrics->tmExternalLeading})
    *v = LogicalLengthY(*d, *v);
  for (LONG *v : {&metrics->tmAveCharWidth, &metrics->tmMaxCharWidth}) *v = LogicalLengthX(*d, *v);
  return TRUE;
}

int WINAPI GetTextFace(HDC dc, int size, LPSTR face) {
  SizedFont f;
  Dc *d = AsDc(dc);
  if (d == nullptr || !SizeFont(*d, f)) return 0;
  int n = static_cast<int>(f.face->faceName.size());
  if (face == nullptr) return n + 1;
  if (size <= 0) return 0;
  snprintf(face, static_cast<size_t>(size), "%s", f.face->faceName.c_str());
  return std::min(n, size - 1);
}

// Sizes are in device units at the selected size (logical ones in MM_TEXT);
// the names follow the record.
UINT WINAPI GetOutlineTextMetrics(HDC dc, UINT size, LPOUTLINETEXTMETRIC metrics) {
  SizedFont f;
  if (FontDc(dc, f) == nullptr) return 0;
  if (FailThisCall(ZRTEST_FAIL_GDI_OUTLINEMETRICS)) return 0;
  FT_Face ft = f.face->ft;
  auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD));
  auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  if (os2 == nullptr || head == nullptr || hhea == nullptr) return 0;
  double sx = f.ppemX / f.face->upem, sy = f.ppemY / f.face->upem;
  OUTLINETEXTMETRIC o{};
  FillTextMetric(f, o.otmTextMetrics);
  memcpy(&o.otmPanoseNumber, os2->panose, sizeof o.otmPanoseNumber);
  o.otmfsSelection = os2->fsSelection;
  o.otmfsType = os2->fsType;
  o.otmsCharSlopeRise = hhea->caret_Slope_Rise;
  o.otmsCharSlopeRun = hhea->caret_Slope_Run;
  o.otmItalicAngle = post != nullptr ? static_cast<int>(std::lround(post->italicAngle / 65536.0 * 10)) : 0;
  o.otmEMSquare = static_cast<UINT>(f.face->upem);
  o.otmAscent = Scaled(os2->sTypoAscender, sy);
  o.otmDescent = Scaled(os2->sTypoDescender, sy);
  o.otmLineGap = static_cast<UINT>(std::max(0, Scaled(os2->sTypoLineGap, sy)));
  o.otmsCapEmHeight = static_cast<UINT>(std::max(0, Scaled(os2->version >= 2 ? os2->sCapHeight : 0, sy)));
  o.otmsXHeight = static_cast<UINT>(std::max(0, Scaled(os2->version >= 2 ? os2->sxHeight : 0, sy)));
  o.otmrcFontBox = RECT{Scaled(head->xMin, sx), Scaled(head->yMax, sy), Scaled(head->xMax, sx), Scaled(head->yMin, sy)};
  o.otmMacAscent = Scaled(hhea->Ascender, sy);
  o.otmMacDescent = Scaled(hhea->Descender, sy);
  o.otmMacLineGap = static_cast<UINT>(std::max(0, Scaled(hhea->Line_Gap, sy)));
  o.otmusMinimumPPEM = head->Lowest_Rec_PPEM;
  o.otmptSubscriptSize = POINT{Scaled(os2->ySubscriptXSize, sx), Scaled(os2->ySubscriptYSize, sy)};
  o.otmptSubscriptOffset = POINT{Scaled(os2->ySubscriptXOffset, sx), Scaled(os2->ySubscriptYOffset, sy)};
  o.otmptSuperscriptSize = POINT{Scaled(os2->ySuperscriptXSize, sx), Scaled(os2->ySuperscriptYSize, sy)};
  o.otmptSuperscriptOffset = POINT{Scaled(os2->ySuperscriptXOffset, sx), Scaled(os2->ySuperscriptYOffset, sy)};
  o.otmsStrikeoutSize = static_cast<UINT>(std::max(0, Scaled(os2->yStrikeoutSize, sy)));
  o.otmsStrikeoutPosition = Scaled(os2->yStrikeoutPosition, sy);
  o.otmsUnderscoreSize = post != nullptr ? Scaled(post->underlineThickness, sy) : 0;
  o.otmsUnderscorePosition = post != nullptr ? Scaled(post->underlinePosition, sy) : 0;
  std::vector<uint8_t> buf(sizeof o);
  PutName(buf, o.otmpFamilyName, f.face->family);
  PutName(buf, o.otmpFaceName, f.face->fullName);
  PutName(buf, o.otmpStyleName, f.face->style);
  PutName(buf, o.otmpFullName, f.face->fullName);
  o.otmSize = static_cast<UINT>(buf.size());
  memcpy(buf.data(), &o, sizeof o);
  if (metrics == nullptr || size == 0) return o.otmSize;
  UINT n = std::min<UINT>(size, o.otmSize);
  memcpy(metrics, buf.data(), n);
  return n;
}

BOOL WINAPI GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths) {
  SizedFont f;
  Dc *d = FontDc(dc, f);
  if (widths == nullptr || first > last || last > 0xFF || d == nullptr) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = LogicalLengthX(*d, Advance(f, c));
  return TRUE;
}

BOOL WINAPI GetCharABCWidths(HDC dc, UINT first, UINT last, LPABC widths) {
  SizedFont f;
  if (widths == nullptr || first > last || last > 0xFF || FontDc(dc, f) == nullptr) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    GLYPHMETRICS gm{};
    MAT2 id{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GetGlyphOutline(dc, c, GGO_METRICS, &gm, 0, nullptr, &id);
    int a = gm.gmptGlyphOrigin.x;
    widths[c - first] = ABC{a, gm.gmBlackBoxX, gm.gmCellIncX - a - static_cast<int>(gm.gmBlackBoxX)};
  }
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) {
  SizedFont f;
  Dc *d = FontDc(dc, f);
  if (d == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  int w = 0, extra = DeviceLengthX(*d, d->s.charExtra);
  for (int i = 0; i < count; ++i) w += Advance(f, static_cast<unsigned char>(text[i])) + extra;
  *size = SIZE{LogicalLengthX(*d, w), LogicalLengthY(*d, f.height)};
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint(dc, text, count, size);
}

BOOL ZrTestLastLogFont(LOGFONT *font) {
  if (!R().haveLast || font == nullptr) return FALSE;
  *font = R().last;
  return TRUE;
}

}  // extern "C"
