// A host of the metafile filter zriwmf32, loaded by name: a recording
// record sink that copies every record with what it points to, and a small
// builder of metafile bytes for the edge cases.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "zri.h"
#include "zrtest.h"

namespace wmftest {

// One record as the sink saw it, with its pointers' contents copied.
struct Seen {
  DWORD type = 0;
  WORD mask = 0;
  std::vector<double> points;  // polylines, polygon sets (all rings)
  std::vector<LONG> rings;
  double box[4] = {};     // left, top, right, bottom of rectangles and elliptic records
  double centre[2] = {};  // also the text's reference point
  double radius[2] = {};
  double start[2] = {}, end[2] = {};
  double corners[4] = {};  // bitmaps: x1, y1, x2, y2
  LineAttr line{};
  FillAttr fill{};      // pattern pointer cleared
  std::string pattern;  // the pattern's packed DIB
  std::string bitmap;   // a bitmap record's packed DIB
  std::string text, face;
  double height = 0, angle = 0, widthFactor = 0;
  WORD style = 0, pitchFamily = 0, alignment = 0;
};

// Bytes of a packed DIB as its header gives them.
size_t DibBytes(const BYTE *dib);

// A record of the metafile format: 16-bit parameters, then raw bytes.
std::string Rec(WORD function, std::initializer_list<int> words, const std::string &raw = "");
std::string Colorref(int r, int g, int b);
std::string Points(std::initializer_list<std::pair<int, int>> points);
// A plain metafile of the records and an end record.
std::string Metafile(const std::vector<std::string> &records, WORD objects = 8);
// A packed DIB: 40-byte header, the table, rows of `stride` bytes.
std::string Dib(LONG width, LONG height, WORD bits, const std::string &table, const std::string &rows, DWORD used = 0);

// The bytes of a metafile drawn on the stand-in's metafile device context.
std::string RecordedMetafile(void (*draw)(HDC));

class WmfTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  int ImportFile(const std::string &path, WORD flags = ZRIF_IMPORT);
  int ImportBytes(const std::string &bytes, WORD flags = ZRIF_IMPORT);
  // Imports and answers the drawing records only (no begin and end).
  std::vector<Seen> Drawn(const std::string &bytes, int *result = nullptr);
  std::vector<UINT> Heard() const;
  static std::string Fixture(const std::string &name);
  int Record(const ZRI_RECORD &record);

  zrtest::RecordingHost host;
  zrtest::Bound lib;
  ZRI_TABLE table{};
  void *instance = nullptr;
  std::vector<Seen> records;
  long refuseAt = -1;  // the sink answers 0 to the record of this index
};

}  // namespace wmftest
