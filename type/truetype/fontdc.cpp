// The face's font on a memory DC compatible with the screen, made for one
// measurement or kept by a font context for its renderings.

#include "engine.h"

void FontDc::Release() {
  if (dc && previous) SelectObject(dc, previous);
  if (font) DeleteObject(font);
  if (dc) DeleteDC(dc);
  dc = nullptr;
  font = nullptr;
  previous = nullptr;
}

int CreateFontOnMemoryDC(CallerInstance *instance, const TrueTypeFace &face, LONG height, LONG width, LONG escapement,
                         FontDc *out) {
  LOGFONT lf;
  BuildLogFont(face.name, face.style, face.pitchFamily, height, width, escapement, &lf);
  out->font = CreateFontIndirect(&lf);
  if (out->font == nullptr) {
    ReportToCaller(instance, kCommonModule, __LINE__, kMsgNoLogFont, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  out->dc = CreateCompatibleDC(nullptr);
  if (out->dc == nullptr) {
    ReportToCaller(instance, kCommonModule, __LINE__, kMsgNoMemoryDc, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  out->previous = SelectObject(out->dc, out->font);
  if (out->previous == nullptr) {
    ReportToCaller(instance, kCommonModule, __LINE__, kMsgNoFontSelect, nullptr, ZRMSG_FAILURE);
    return 0;
  }
  // White text on the black of a cleared cell: the background is the
  // cell's own, so the text paints only its ink.
  SetBkColor(out->dc, RGB(0, 0, 0));
  SetBkMode(out->dc, TRANSPARENT);
  SetTextColor(out->dc, RGB(255, 255, 255));
  return 1;
}

LONG NaturalWidth(const TrueTypeFace &face) {
  return face.aspect > 0 ? static_cast<LONG>(face.emSize / double(face.aspect) + 0.5) : 0;
}
