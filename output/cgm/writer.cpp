// The element writers: elements are gathered in a block of the device
// context and written to the export file a block at a time; the bytes are
// the same as when each element is written at once. The first failed
// write is reported (13613) and ends the writing of the file.

#include <new>

#include "cgmodc.h"

namespace {

// Out of memory while encoding: reported, and the export is failed, as
// the file could no longer be whole.
bool OutOfMemory(CgmOdc *odc) {
  if (!odc->failed) Report(odc, __LINE__, ZROE_GLOBALMEMORY, ZRMSG_FAILURE);
  odc->failed = true;
  return false;
}

bool WriteOut(CgmOdc *odc, const uint8_t *bytes, size_t count) {
  if (WriteExportBytes(&odc->head, bytes, count)) return true;
  odc->failed = true;
  ReportExportFileError(&odc->head, kCgmModule, __LINE__, ZROE_WRITE);
  return false;
}

// A point list, the i-th point `at(i)`, encoded in the block; one longer
// than a block is encoded whole and written at once.
template <typename At>
bool WritePoints(CgmOdc *odc, cgm::ElementId id, size_t count, At at) {
  if (odc->failed) return false;
  const size_t size = cgm::PointListSize(count);
  if (size <= kCgmBlock) {
    uint8_t *to = CgmRoom(odc, size);
    if (to) cgm::EncodePointList(to, id, count, at);
    return to != nullptr;
  }
  try {
    cgm::Element element(id);
    element.Reserve(count * 4);
    for (size_t i = 0; i < count; ++i) element.Point(at(i));
    return WriteCgmElement(odc, element);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
}

}  // namespace

bool FlushCgm(CgmOdc *odc) {
  if (odc->failed) return false;
  if (odc->used == 0) return true;
  size_t count = odc->used;
  odc->used = 0;
  return WriteOut(odc, odc->out, count);
}

bool WriteCgmElement(CgmOdc *odc, const cgm::Element &element) {
  if (odc->failed) return false;
  size_t size = element.EncodedSize();
  if (odc->used + size > kCgmBlock && !FlushCgm(odc)) return false;
  if (size <= kCgmBlock) {
    odc->used += element.EncodeTo(odc->out + odc->used);
    return true;
  }
  // Longer than a block: written at once.
  cgm::Bytes bytes;
  try {
    element.AppendTo(bytes);
  } catch (const std::bad_alloc &) {
    return OutOfMemory(odc);
  }
  return WriteOut(odc, bytes.data(), bytes.size());
}

bool WriteCgmWord(CgmOdc *odc, uint16_t word) {
  if (odc->failed) return false;
  if (odc->used + 2 > kCgmBlock && !FlushCgm(odc)) return false;
  odc->out[odc->used++] = static_cast<uint8_t>(word >> 8);
  odc->out[odc->used++] = static_cast<uint8_t>(word);
  return true;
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
  return WritePoints(odc, id, count, [points](size_t i) { return points[i]; });
}

bool WritePointList(CgmOdc *odc, cgm::ElementId id, const POINT *points, size_t count) {
  return WritePoints(odc, id, count, [points](size_t i) { return cgm::ToVdc(points[i].x, points[i].y); });
}
