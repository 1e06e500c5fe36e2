// The CGM processor's device context and what its slot files share.
#pragma once

#include <string_view>
#include <vector>

#include "cgmcode.h"
#include "frame/frame.h"
#include "ima.h"
#include "zro.h"
#include "zroframe.h"
#include "zroslots.h"

// Option flags.
constexpr DWORD kAllTextToPolygons = 0x01;

// The attribute state: what push saves and pop restores.
struct CgmState {
  int mapMode = 8;  // stored and answered, not used in the output
  POINT windowOrigin{0, 0};
  SIZE windowExtent{32767, 32767};
  COLORREF penColor = 0;
  COLORREF penBkColor = 0xFFFFFF;
  int penBkMode = 2;
  int penStyle = 0;
  int penWidth = 0;
  COLORREF brushColor = 0;
  COLORREF brushBkColor = 0xFFFFFF;
  int brushBkMode = 2;
  int brushStyle = 1;
  HGLOBAL pattern = nullptr;  // the processor's own copy, or null
  DWORD patternLength = 0;
  POINT brushOrigin{0, 0};
};

struct CgmPushed {
  CgmState state;
  CgmPushed *older;
};

struct CgmOdc {
  ODC head;
  CgmState state;
  CgmPushed *pushed = nullptr;
  DWORD flags = kAllTextToPolygons;  // option flags
  DWORD dialogFlags = 0;             // the options dialog's working copy
  const IMA_TABLE *ima = nullptr;
  void *zdc = nullptr;  // the export ZDC, for the font metrics
  LONG resolution = 0;
  RECT page{};
  cgm::VdcPoint vdcExtent[2]{};
  cgm::Orientation orientation{};  // of the last text
  float expansion = 1.0f;
  // Elements are gathered here and written in blocks.
  uint8_t *out = nullptr;  // kCgmBlock bytes
  size_t used = 0;
  bool failed = false;  // a write failed: reported once, nothing more written

  CgmOdc() = default;
  CgmOdc(const CgmOdc &) = delete;
  CgmOdc &operator=(const CgmOdc &) = delete;
  ~CgmOdc() { delete[] out; }
};

// The size of the block in which elements are gathered.
constexpr size_t kCgmBlock = 1 << 16;

// The source module named in reports.
constexpr const char *kCgmModule = "zrocgm";

// Messages of the processor's own.
constexpr UINT kCgmTooManyVertices = 16802;

extern const ZRO_TABLE kCgmTable;

// The record behind a key, reported when it is not live.
CgmOdc *Cgm(HODC handle, int line);
// Every drawing slot's start: the pump and the tick (the record may go
// meanwhile: null); null too once a write has failed.
CgmOdc *BeginDrawing(HODC handle, int line);
int Report(const CgmOdc *odc, int line, UINT id, WORD flags);

// ---- writer.cpp: elements into the export file --------------------------------
// Each answers true when the bytes are on their way; after the first
// failed write (13613, once) every later one answers false.
bool WriteCgmElement(CgmOdc *odc, const cgm::Element &element);
bool WriteCgmWord(CgmOdc *odc, uint16_t word);
bool WriteCgmString(CgmOdc *odc, cgm::ElementId id, std::string_view text);
// A POLYLINE or POLYGON of the points (long form and partitions as
// needed): VDC points, or device points of the export grid as VDC points.
bool WritePointList(CgmOdc *odc, cgm::ElementId id, const cgm::VdcPoint *points, size_t count);
bool WritePointList(CgmOdc *odc, cgm::ElementId id, const POINT *points, size_t count);
// Writes out what is gathered.
bool FlushCgm(CgmOdc *odc);

// Room for `bytes` more, at most a block, after the gathered ones (the
// block written out first when they do not fit); null once a write has failed.
inline uint8_t *CgmRoom(CgmOdc *odc, size_t bytes) {
  if (odc->failed || (odc->used + bytes > kCgmBlock && !FlushCgm(odc))) return nullptr;
  uint8_t *to = odc->out + odc->used;
  odc->used += bytes;
  return to;
}

// An element of 16-bit words (at most 15), and one of a colour.
template <typename... Words>
bool WriteCgmWords(CgmOdc *odc, cgm::ElementId id, Words... words) {
  uint8_t *to = CgmRoom(odc, 2 + 2 * sizeof...(Words));
  if (to) cgm::EncodeWords(to, id, words...);
  return to != nullptr;
}
inline bool WriteCgmColour(CgmOdc *odc, cgm::ElementId id, COLORREF colour) {
  uint8_t *to = CgmRoom(odc, 8);
  if (to) cgm::EncodeColour(to, id, colour);
  return to != nullptr;
}

// metafile.cpp: the start (descriptors, picture, body) and the end.
bool WriteMetafileStart(CgmOdc *odc);
bool WriteMetafileEnd(CgmOdc *odc);

// options.cpp: the flags from the options, the profile and the dialog;
// false when the user cancelled the dialog.
bool ReadCgmOptions(CgmOdc *odc);
