// The elements that frame the picture: the metafile and picture
// descriptors at the start, END PICTURE and END METAFILE at the close.

#include <string.h>

#include <iterator>
#include <string>

#include "cgmodc.h"

using cgm::Element;
namespace el = cgm::el;

namespace {

// The background of a device context of the owner window, asked for and
// given back at once.
COLORREF OwnerBackground(HWND owner) {
  HDC dc = GetDC(owner);
  if (dc == nullptr) return 0xFFFFFF;
  COLORREF color = GetBkColor(dc);
  ReleaseDC(owner, dc);
  return color;
}

}  // namespace

bool WriteMetafileStart(CgmOdc *odc) {
  const CallerInstance *instance = OdcInstance(&odc->head);
  std::string app =
      instance ? std::string(instance->appName, strnlen(instance->appName, sizeof instance->appName)) : "";
  bool ok = WriteCgmString(odc, el::kBeginMetafile, app);
  ok = ok && WriteCgmElement(odc, Element(el::kMetafileVersion).Word(1));
  ok = ok && WriteCgmString(odc, el::kMetafileDescription, app + ", CGM ver 1.00");
  ok = ok && WriteCgmElement(odc, Element(el::kVdcType).Word(0));
  ok = ok && WriteCgmElement(odc, Element(el::kIntegerPrecision).Word(16));
  ok = ok && WriteCgmElement(odc, Element(el::kRealPrecision).Word(0).Word(9).Word(23));
  ok = ok && WriteCgmElement(odc, Element(el::kIndexPrecision).Word(16));
  ok = ok && WriteCgmElement(odc, Element(el::kColourPrecision).Word(16));
  ok =
      ok && WriteCgmElement(odc, Element(el::kColourValueExtent).Word(0).Word(0).Word(0).Word(255).Word(255).Word(255));
  Element list(el::kMetafileElementList);
  list.Word(static_cast<int>(std::size(cgm::kElementList)));
  for (const cgm::ElementId &e : cgm::kElementList) list.Word(e.cls).Word(e.id);
  ok = ok && WriteCgmElement(odc, list);
  ok = ok && WriteCgmString(odc, el::kFontList, "ARIAL");
  ok = ok && WriteCgmString(odc, el::kBeginPicture, "Picture 1");
  ok = ok && WriteCgmElement(odc, Element(el::kScalingMode).Word(0).Real(0.0f));
  ok = ok && WriteCgmElement(odc, Element(el::kColourSelectionMode).Word(1));
  ok = ok && WriteCgmElement(odc, Element(el::kLineWidthMode).Word(0));
  ok = ok && WriteCgmElement(odc, Element(el::kEdgeWidthMode).Word(0));
  ok = ok && WriteCgmElement(odc, Element(el::kVdcExtent).Point(odc->vdcExtent[0]).Point(odc->vdcExtent[1]));
  ok = ok && WriteCgmElement(odc, Element(el::kBackgroundColour).Colour(OwnerBackground(odc->head.owner)));
  ok = ok && WriteCgmElement(odc, Element(el::kBeginPictureBody));
  return ok;
}

bool WriteMetafileEnd(CgmOdc *odc) {
  bool ok = WriteCgmElement(odc, Element(el::kEndPicture));
  return ok && WriteCgmElement(odc, Element(el::kEndMetafile)) && FlushCgm(odc);
}
