// Text of the GDI processor: device fonts made from typeface records.

#include "gdiodc.h"
#include "rules.h"

namespace {

LONG Clamp(long long v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<LONG>(v); }

}  // namespace

int WINAPI ZROTextOut(HODC handle, int x, int y, const INT *advanceX, const INT *advanceY, const char *text, int count,
                      const TypefaceRecord *face, int height, int width, int escapement, COLORREF color) {
  if (count < 0 || face == nullptr || (count > 0 && text == nullptr)) return 0;
  bool realized;
  GdiOdc *odc = BeginDrawing(handle, &realized, __LINE__);
  if (odc == nullptr || !realized) return 0;
  LOGFONT description;
  gdirules::MakeLogFont(*face, height, width, escapement, &description);
  HFONT font = CreateFontIndirect(&description);
  if (font == nullptr) return 0;
  HDC dc = odc->dc;
  HGDIOBJ previousFont = SelectObject(dc, font);
  COLORREF previousColor = SetTextColor(dc, DeviceColor(odc, color, true));
  UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  int previousMode = SetBkMode(dc, TRANSPARENT);

  int result = 1;
  if (escapement == 0 && count >= 2) {
    result = ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), advanceX);
  } else {
    long long px = x, py = y;
    for (int k = 0; k < count; ++k) {
      result = TextOut(dc, Clamp(px), Clamp(py), text + k, 1);
      if (!result) break;
      if (advanceX) px += advanceX[k];
      if (advanceY) py += advanceY[k];
    }
  }

  SetTextColor(dc, previousColor);
  SetTextAlign(dc, previousAlign);
  SetBkMode(dc, previousMode);
  SelectObject(dc, odc->device ? previousFont : GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  return result;
}

int WINAPI ZROExportText(HODC handle, int, int, const INT *, const INT *, const char *, int, const TypefaceRecord *,
                         int, int, int, COLORREF) {
  // Texts go as device text (slot 53): the processor has no text entities.
  GdiOdc *odc = Gdi(handle, __LINE__);
  if (odc) Report(odc, __LINE__, ZROE_INCONSISTENCY, ZRMSG_WARNING);
  return 1;
}
