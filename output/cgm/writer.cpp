// The element writers: elements are gathered in the device context and
// written to the export file in blocks; the bytes are the same as when
// each element is written at once. The first failed write is reported
// (13613) and ends the writing of the file.

#include <new>

#include "cgmodc.h"

namespace {

constexpr size_t kBlock = 1 << 16;

bool Gathered(CgmOdc *odc) { return odc->out.size() < kBlock || FlushCgm(odc); }

// Out of memory while gathering: reported, and the export is failed, as
// the file could no longer be whole.
bool OutOfMemory(CgmOdc *odc) {
  if (!odc->failed) Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
  odc->failed = true;
  return false;
}

}  // namespace

bool FlushCgm(CgmOdc *odc) {
  if (odc->failed) return false;
  if (odc->out.empty()) return true;
  if (!WriteExportBytes(&odc->head, odc->out.data(), odc->out.size())) {
    odc->failed = true;
    ReportFileError(OdcInstance(&odc->head), kCgmModule, __LINE__, ZROE_WRITE, odc->head.fileName, 0, ZRMSG_FAILURE);
    return false;
  }
  odc->out.clear();
  return true;
}

bool WriteCgmElement(CgmOdc *odc, const cgm::Element &element) {
  if (odc->failed) return false;
  try {
    element.AppendTo(odc->out);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
  return Gathered(odc);
}

bool WriteCgmWord(CgmOdc *odc, uint16_t word) {
  if (odc->failed) return false;
  try {
    odc->out.push_back(static_cast<uint8_t>(word >> 8));
    odc->out.push_back(static_cast<uint8_t>(word));
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
  return Gathered(odc);
}

bool WriteCgmString(CgmOdc *odc, cgm::ElementId id, std::string_view text) {
  if (odc->failed) return false;
  try {
    return WriteCgmElement(odc, cgm::Element(id).String(text));
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
}

bool WritePointList(CgmOdc *odc, cgm::ElementId id, const cgm::VdcPoint *points, size_t count) {
  if (odc->failed) return false;
  try {
    cgm::Element element(id);
    element.Reserve(count * 4);
    for (size_t i = 0; i < count; ++i) element.Point(points[i]);
    return WriteCgmElement(odc, element);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
}

bool ToVdcPoints(CgmOdc *odc, const POINT *points, size_t count, std::vector<cgm::VdcPoint> *out) {
  try {
    out->resize(count);
  } catch (const std::bad_alloc &) {
    Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
    return false;
  }
  for (size_t i = 0; i < count; ++i) (*out)[i] = cgm::ToVdc(points[i].x, points[i].y);
  return true;
}
