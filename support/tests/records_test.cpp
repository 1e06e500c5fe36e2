// Drawing records read back byte by byte at their interface offsets, and
// the extents and dash helpers.

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <cfloat>

#include "zrrecord.h"

namespace supporttest {
namespace {

template <typename T>
T At(const void *record, size_t offset) {
  T value;
  memcpy(&value, static_cast<const BYTE *>(record) + offset, sizeof value);
  return value;
}

void FillLine(LineAttr &line) {
  line.color = ZriColor{0x11, 0x22, 0x33};
  line.style = ZRI_LINE_CUSTOM;
  line.width = 0.25;
  const float dashes[] = {1.5f, 0.5f, 2.0f};
  SetLineAttrDashes(&line, dashes, 3);
}

void ExpectLineAt(const void *record, size_t at) {
  EXPECT_EQ(At<BYTE>(record, at + 0), 0x11);  // blue
  EXPECT_EQ(At<BYTE>(record, at + 1), 0x22);  // green
  EXPECT_EQ(At<BYTE>(record, at + 2), 0x33);  // red
  EXPECT_EQ(At<int32_t>(record, at + 4), -1);
  EXPECT_EQ(At<double>(record, at + 8), 0.25);
  EXPECT_EQ(At<int32_t>(record, at + 16), 3);
  EXPECT_EQ(At<float>(record, at + 20), 1.5f);
  EXPECT_EQ(At<float>(record, at + 28), 2.0f);
  for (size_t i = 3; i < 11; ++i) EXPECT_EQ(At<float>(record, at + 20 + 4 * i), 0.0f);
}

TEST(DrawingRecords, PointerFreeRecordsReadBackAtTheirOffsets) {
  ZRI_RECORD r;
  memset(&r, 0, sizeof r);
  ZriEllipticRecord &arc = r.elliptic;
  arc.head = ZriRecordHead{ZRI_ARC, 1234, ZRI_LINEVALID, 0};
  arc.x = 1.0;
  arc.y = -2.0;
  FillLine(arc.line);
  arc.left = -10;
  arc.top = 20;
  arc.right = 30;
  arc.bottom = -40;
  arc.startX = 5;
  arc.startY = 6;
  arc.endX = 7;
  arc.endY = 8;
  EXPECT_EQ(sizeof r, 392u);
  EXPECT_EQ(At<uint32_t>(&r, 0), 6u);
  EXPECT_EQ(At<uint32_t>(&r, 4), 1234u);
  EXPECT_EQ(At<uint16_t>(&r, 8), 0x08);
  EXPECT_EQ(At<double>(&r, 48), 1.0);
  EXPECT_EQ(At<double>(&r, 56), -2.0);
  ExpectLineAt(&r, 224);
  EXPECT_EQ(At<double>(&r, 320), -10.0);
  EXPECT_EQ(At<double>(&r, 328), 20.0);
  EXPECT_EQ(At<double>(&r, 336), 30.0);
  EXPECT_EQ(At<double>(&r, 344), -40.0);
  EXPECT_EQ(At<uint32_t>(&r, 352), 0u);
  EXPECT_EQ(At<uint32_t>(&r, 356), 0u);
  EXPECT_EQ(At<double>(&r, 360), 5.0);
  EXPECT_EQ(At<double>(&r, 368), 6.0);
  EXPECT_EQ(At<double>(&r, 376), 7.0);
  EXPECT_EQ(At<double>(&r, 384), 8.0);

  ImportExtents e = {-1.0, 2.0, 3.0, -4.0};
  EXPECT_EQ(At<double>(&e, 0), -1.0);
  EXPECT_EQ(At<double>(&e, 8), 2.0);
  EXPECT_EQ(At<double>(&e, 16), 3.0);
  EXPECT_EQ(At<double>(&e, 24), -4.0);

  memset(&r, 0, sizeof r);
  r.head = ZriRecordHead{ZRI_END, 99, 0, 0};
  EXPECT_EQ(At<uint32_t>(&r, 0), 16000u);
  EXPECT_EQ(At<uint32_t>(&r, 4), 99u);
}

// The fields without pointers of the begin, polyline, polygon-set and text
// records, read back at their interface offsets.
TEST(DrawingRecords, BeginLineAndTextFieldsReadBackAtTheirOffsets) {
  ZRI_RECORD r;
  memset(&r, 0, sizeof r);
  r.begin.head = ZriRecordHead{ZRI_BEGIN, 0, 0, 0};
  r.begin.component = 115;
  r.begin.hasExtents = 1;
  r.begin.extents = ImportExtents{-1.5, 8.0, 4.25, -2.0};
  EXPECT_EQ(At<uint32_t>(&r, 0), 0u);
  EXPECT_EQ(At<uint16_t>(&r, 44), 115);
  EXPECT_EQ(At<uint32_t>(&r, 56), 0u);
  EXPECT_EQ(At<uint32_t>(&r, 128), 1u);
  EXPECT_EQ(At<double>(&r, 136), -1.5);
  EXPECT_EQ(At<double>(&r, 144), 8.0);
  EXPECT_EQ(At<double>(&r, 152), 4.25);
  EXPECT_EQ(At<double>(&r, 160), -2.0);

  for (DWORD type : {DWORD(ZRI_POLYLINE), DWORD(ZRI_POLYGONSET)}) {
    SCOPED_TRACE(type);
    memset(&r, 0, sizeof r);
    r.head = ZriRecordHead{type, 77, static_cast<WORD>(type == ZRI_POLYLINE ? ZRI_LINEVALID : ZRI_LINEVALID | ZRI_FILLVALID), 0};
    FillLine(type == ZRI_POLYLINE ? r.polyline.line : r.polygonSet.line);
    if (type == ZRI_POLYLINE)
      r.polyline.pointCount = 5;
    else
      r.polygonSet.ringCount = 5;
    EXPECT_EQ(At<uint32_t>(&r, 0), type);
    EXPECT_EQ(At<uint32_t>(&r, 4), 77u);
    EXPECT_EQ(At<uint16_t>(&r, 8), type == ZRI_POLYLINE ? 0x08 : 0x18);
    ExpectLineAt(&r, 224);
    EXPECT_EQ(At<uint32_t>(&r, 316), 5u);
  }

  memset(&r, 0, sizeof r);
  r.text.head = ZriRecordHead{ZRI_TEXT, 0, ZRI_FILLVALID, 0};
  r.text.x = 10.5;
  r.text.y = -20.25;
  r.text.height = 12.0;
  r.text.widthFactor = 1.0;
  r.text.angle = 0.5;
  r.text.pitchFamily = 0x22;
  EXPECT_EQ(At<uint16_t>(&r, 8), 0x10);
  EXPECT_EQ(At<uint16_t>(&r, 44), 0);
  EXPECT_EQ(At<double>(&r, 48), 10.5);
  EXPECT_EQ(At<double>(&r, 56), -20.25);
  EXPECT_EQ(At<double>(&r, 80), 12.0);
  EXPECT_EQ(At<double>(&r, 88), 1.0);
  EXPECT_EQ(At<double>(&r, 96), 0.5);
  EXPECT_EQ(At<uint16_t>(&r, 186), 0x22);
}

// Fill blocks hold a pointer, but it sits last: the fields keep their
// offsets in the rectangle and text records.
TEST(DrawingRecords, FillBlocksKeepTheirOffsets) {
  ZRI_RECORD r;
  memset(&r, 0, sizeof r);
  ZriRectangleRecord &rect = r.rectangle;
  rect.head = ZriRecordHead{ZRI_ROUNDRECT, 0, ZRI_LINEVALID | ZRI_FILLVALID, 0};
  FillLine(rect.line);
  rect.fill.fill = ZriColor{1, 2, 3};
  rect.fill.background = ZriColor{4, 5, 6};
  rect.fill.backgroundMode = ZRI_BK_OPAQUE;
  rect.fill.kind = ZRI_FILL_HATCH_CROSS;
  rect.left = 1;
  rect.radiusY = 9;
  ExpectLineAt(&r, 224);
  EXPECT_EQ(At<BYTE>(&r, 288), 1);
  EXPECT_EQ(At<BYTE>(&r, 291), 4);
  EXPECT_EQ(At<BYTE>(&r, 293), 6);
  EXPECT_EQ(At<uint32_t>(&r, 296), 2u);
  EXPECT_EQ(At<uint32_t>(&r, 300), 6u);
  EXPECT_EQ(At<double>(&r, 312), 1.0);
  EXPECT_EQ(At<double>(&r, 360), 9.0);

  memset(&r, 0, sizeof r);
  r.text.fill.fill = ZriColor{7, 8, 9};
  r.text.alignment = ZRI_ALIGN_CENTER | ZRI_ALIGN_BASELINE;
  strcpy(r.text.faceName, "Arial");
  r.text.style = 0x0107;
  EXPECT_EQ(At<BYTE>(&r, 256), 7);
  EXPECT_EQ(At<uint16_t>(&r, 280), 0x0202);
  EXPECT_EQ(At<char>(&r, 104), 'A');
  EXPECT_EQ(At<uint16_t>(&r, 184), 0x0107);
}

TEST(DrawingRecords, ExtentsWidenToHoldEveryPoint) {
  ImportExtents e;
  InitExtents(&e);
  EXPECT_EQ(e.left, DBL_MAX);
  EXPECT_EQ(e.top, -DBL_MAX);
  EXPECT_EQ(e.right, -DBL_MAX);
  EXPECT_EQ(e.bottom, DBL_MAX);
  WidenExtents(&e, 3.0, 4.0);
  EXPECT_EQ(e.left, 3.0);
  EXPECT_EQ(e.right, 3.0);
  EXPECT_EQ(e.top, 4.0);
  EXPECT_EQ(e.bottom, 4.0);
  WidenExtents(&e, -5.0, -6.0);
  WidenExtents(&e, NAN, 100.0);  // no number: nothing changes for x
  WidenExtents(&e, 1.0, NAN);
  EXPECT_EQ(e.left, -5.0);
  EXPECT_EQ(e.right, 3.0);
  EXPECT_EQ(e.top, 100.0);
  EXPECT_EQ(e.bottom, -6.0);
  // The largest values themselves.
  InitExtents(&e);
  WidenExtents(&e, -DBL_MAX, DBL_MAX);
  EXPECT_EQ(e.left, -DBL_MAX);
  EXPECT_EQ(e.top, DBL_MAX);
}

TEST(DrawingRecords, DashCountsStayWithinEleven) {
  LineAttr line;
  memset(&line, 0xFF, sizeof line);
  float many[20];
  for (int i = 0; i < 20; ++i) many[i] = static_cast<float>(i + 1);
  EXPECT_EQ(SetLineAttrDashes(&line, many, 20), 11);
  EXPECT_EQ(line.dashCount, 11);
  EXPECT_EQ(line.dashes[10], 11.0f);
  EXPECT_EQ(SetLineAttrDashes(&line, many, 2), 2);
  for (int i = 2; i < 11; ++i) EXPECT_EQ(line.dashes[i], 0.0f);
  EXPECT_EQ(SetLineAttrDashes(&line, many, -4), 0);
  // What a reader takes from a record it did not fill.
  const struct {
    LONG stored;
    int used;
  } cases[] = {{0, 0}, {5, 5}, {11, 11}, {12, 11}, {0x7FFFFFFF, 11}, {-1, 0}};
  for (const auto &c : cases) {
    line.dashCount = c.stored;
    EXPECT_EQ(LineAttrDashCount(&line), c.used) << c.stored;
  }
}

}  // namespace
}  // namespace supporttest
