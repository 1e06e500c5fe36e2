// The engine's face list: every TrueType face the system enumerates.

#include <string.h>

#include "engine.h"

namespace {

constexpr DWORD kMaxFaces = ZRT_NOMATCH;  // face indices 0 to 0xFFFE

struct Enumeration {
  CallerInstance *instance;
  HDC dc;
  bool failed;  // the list could not be allocated
};

WORD CharSetBits(BYTE charSet) {
  switch (charSet) {
    case ANSI_CHARSET:
      return ZRT_CHARSET_ANSI;
    case SYMBOL_CHARSET:
      return ZRT_CHARSET_SYMBOL;
    case SHIFTJIS_CHARSET:
      return ZRT_CHARSET_SHIFTJIS;
    case OEM_CHARSET:
      return ZRT_CHARSET_OEM;
    default:
      return 0;
  }
}

// One record more for the face; false when the list cannot grow.
bool Grow(FaceList &list) {
  DWORD size = (list.count + 1u) * static_cast<DWORD>(sizeof(TrueTypeFace));
  void *grown = list.records ? FrameRealloc(list.records, size) : FrameAlloc(size);
  if (grown == nullptr) return false;
  list.records = grown;
  return true;
}

// How far a face's cell height may stand from its em, and its aspect from
// 1, either way: beyond it the text of the face is drawn at a size nothing
// can show or not at all (an aspect of 1000 makes every character of a
// text 20 pixels high 0 pixels wide, which the imaging system draws as
// nothing), so the face is passed over as one without an average width.
// Debian's fonts keep their cell within 1 to 5 ems and their aspect within
// 1.5 to 6.
constexpr double kMetricsSpan = 16;
constexpr LONG kLargestEm = 16384;  // TrueType's units per em run from 16 to 16384

bool Within(double value) { return value >= 1 / kMetricsSpan && value <= kMetricsSpan; }

// The face's aspect from its enumerated metrics.
double AspectOf(const NEWTEXTMETRIC &ntm) {
  const double aspectX = ntm.tmDigitizedAspectX ? ntm.tmDigitizedAspectX : 1;
  return double(ntm.tmHeight) / ntm.tmAveCharWidth * ntm.tmDigitizedAspectY / aspectX;
}

// Whether the enumerated metrics give the face a cell its text can be
// drawn in: an em, an average width, an ascent (a cell whose baseline is
// its top edge leaves every glyph bitmap empty), a descent that is not
// negative, and a cell and an aspect within kMetricsSpan.
bool UsableMetrics(const NEWTEXTMETRIC &ntm) {
  const LONG em = static_cast<LONG>(ntm.ntmSizeEM);
  if (ntm.tmAveCharWidth <= 0 || em <= 0 || em > kLargestEm) return false;
  if (ntm.tmAscent <= 0 || ntm.tmDescent < 0 || ntm.tmHeight <= 0) return false;
  return Within(double(ntm.tmHeight) / em) && Within(AspectOf(ntm));
}

int CALLBACK AddFace(const LOGFONT *font, const TEXTMETRIC *metrics, DWORD type, LPARAM data) {
  auto *e = reinterpret_cast<Enumeration *>(data);
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  const auto *elf = reinterpret_cast<const ENUMLOGFONT *>(font);
  const auto *ntm = reinterpret_cast<const NEWTEXTMETRIC *>(metrics);
  if (!UsableMetrics(*ntm)) {
    ReportFormatted(e->instance, kInterfaceModule, __LINE__, kMsgBadMetrics, ZRMSG_WARNING,
                    reinterpret_cast<const char *>(elf->elfFullName));
    return 1;
  }
  FaceList &list = Faces();
  if (list.count >= kMaxFaces || !Grow(list)) return 1;  // a face that cannot be kept is skipped
  TrueTypeFace *face = FaceAt(list.count);
  memset(face, 0, sizeof *face);
  CopyBounded(face->name, sizeof face->name, font->lfFaceName);
  face->style = static_cast<WORD>(font->lfWeight / 100 + (font->lfItalic ? ZRT_ITALIC : 0) +
                                  (font->lfUnderline ? ZRT_UNDERLINE : 0) + (font->lfStrikeOut ? ZRT_STRIKEOUT : 0) +
                                  CharSetBits(font->lfCharSet) + ZRT_DEVICEFONT + ZRT_OUTLINES + ZRT_BITMAPS);
  face->pitchFamily = font->lfPitchAndFamily;
  face->emSize = static_cast<LONG>(ntm->ntmSizeEM);
  face->aspect = static_cast<float>(AspectOf(*ntm));
  ++list.count;
  return 1;
}

int CALLBACK AddFamily(const LOGFONT *font, const TEXTMETRIC *, DWORD type, LPARAM data) {
  auto *e = reinterpret_cast<Enumeration *>(data);
  if (type & TRUETYPE_FONTTYPE) EnumFontFamilies(e->dc, font->lfFaceName, AddFace, data);
  return 1;
}

// The font files the system lists no face of, each said with why: a file
// that is empty, truncated or no font at all is otherwise passed over
// without a word.
void ReportFilesPassedOver(CallerInstance *instance) {
  char file[MAX_PATH], why[128];
  for (int i = 0; ZrFontFilePassedOver(i, file, sizeof file, why, sizeof why); ++i)
    ReportFormatted(instance, kInterfaceModule, __LINE__, kMsgFilePassedOver, ZRMSG_WARNING, file, why);
}

}  // namespace

int BuildFaceList(CallerInstance *instance) {
  FaceList &list = Faces();
  list.records = nullptr;
  list.count = 0;
  if (Frame().osVersion <= 0x0309) return 1;
  list.records = FrameAlloc(sizeof(TrueTypeFace));
  if (list.records == nullptr) {
    ReportToCaller(instance, kInterfaceModule, __LINE__, kMsgGlobalMemory, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  Enumeration e{instance, CreateCompatibleDC(nullptr), false};
  if (e.dc) {
    EnumFontFamilies(e.dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(&e));
    DeleteDC(e.dc);
  }
  ReportFilesPassedOver(instance);
  if (list.count == 0) {
    // Nothing listed: the next request enumerates again.
    FrameFree(list.records);
    list.records = nullptr;
    return 0;
  }
  return 1;
}

void FillTypeface(WORD index, TypefaceRecord *record) {
  const TrueTypeFace *face = FaceAt(index);
  memcpy(record->name, face->name, sizeof record->name);
  record->style = face->style;
  record->pitchFamily = face->pitchFamily;
  record->aspect = face->aspect;
  record->faceIndex = index;
}

void FreeFaces() {
  FaceList &list = Faces();
  for (WORD i = 0; i < list.count; ++i) FrameFree(FaceAt(i)->metrics);
  FrameFree(list.records);
}

WORD FindTrueTypeTypeface(CallerInstance *, const char *) { return ZRT_NOMATCH; }
