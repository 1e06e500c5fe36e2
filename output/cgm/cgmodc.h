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
  std::vector<cgm::VdcPoint> points;  // the VDC points of the slot in hand, kept for the next
  bool failed = false;                // a write failed: reported once, nothing more written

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
// A POLYLINE or POLYGON of the points (long form and partitions as needed).
bool WritePointList(CgmOdc *odc, cgm::ElementId id, const cgm::VdcPoint *points, size_t count);
// Writes out what is gathered.
bool FlushCgm(CgmOdc *odc);
// Device points of the export grid as VDC points; false after 13603.
bool ToVdcPoints(CgmOdc *odc, const POINT *points, size_t count, std::vector<cgm::VdcPoint> *out);

// metafile.cpp: the start (descriptors, picture, body) and the end.
bool WriteMetafileStart(CgmOdc *odc);
bool WriteMetafileEnd(CgmOdc *odc);

// options.cpp: the flags from the options, the profile and the dialog;
// false when the user cancelled the dialog.
bool ReadCgmOptions(CgmOdc *odc);

