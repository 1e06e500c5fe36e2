// The test driver of the GDI processor: it loads zrogdi32 by name, binds
// ZRO_INFO and calls the table as the imaging system will, and reads what
// was drawn (metafile records, pixels, the GDI call trace).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ima.h"
#include "win/test.h"
#include "win/win.h"
#include "zro.h"
#include "zrtest.h"

namespace gditest {

// One metafile record.
struct Record {
  WORD function;
  std::vector<WORD> params;
  short Param(size_t i) const { return i < params.size() ? static_cast<short>(params[i]) : 0; }
};
// The records of a standard metafile's bits (the header skipped).
std::vector<Record> Records(const std::vector<BYTE> &bits);
std::vector<BYTE> MetafileBits(HMETAFILE metafile);
std::vector<Record> Only(const std::vector<Record> &records, WORD function);

// Metafile record numbers the tests look at.
enum : WORD {
  kPolyline = 0x0325,
  kPolygon = 0x0324,
  kRectangle = 0x041B,
  kSelectObject = 0x012D,
  kCreatePen = 0x02FA,
  kCreateBrush = 0x02FC,
  kDeleteObject = 0x01F0,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kCreateFont = 0x02FB,
  kRestoreDC = 0x0127,
};

class GdiTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The reports the host heard, as "id:flags".
  std::vector<std::string> Heard() const;
  const ZRO_TABLE &T() const { return *table; }

  HODC Window(HWND window = nullptr) { return T().createWindowODC(instance, window, nullptr, &copy); }
  HODC Metafile() { return T().createMetafileODC(instance, nullptr, &copy); }
  // A bitmap ODC compatible with the screen, holding a white w x h bitmap.
  HODC Bitmap(int w, int h);
  HBITMAP BitmapOf(HODC odc) { return ZrDcBitmap(T().getDC(odc)); }
  // An export to `file` with bounds (0, 0)-(1000, 800) at 1000 and the format key.
  HODC Export(const std::string &file, const char *key = "WMF", DWORD flags = 0);
  HMETAFILE CloseMetafile(HODC odc) { return reinterpret_cast<HMETAFILE>(T().deleteODC(odc)); }

  zrtest::RecordingHost host;
  zrtest::TempDir dir;
  zrtest::Bound gdi;
  const ZRO_TABLE *table = nullptr;
  ZRO_TABLE copy{};
  void *instance = nullptr;
  ExportParams request{};
  HODC screen = nullptr;  // made by Bitmap()
  std::vector<HBITMAP> bitmaps;
};

// The colour of a pixel of a bitmap (0x00BBGGRR).
COLORREF Pixel(HBITMAP bitmap, int x, int y);

}  // namespace gditest
