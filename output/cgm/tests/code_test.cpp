// The binary encoding: every header word the processor writes from its
// class, id and length; the long form and its partitions; strings at the
// short/long boundary and the long string form; reals; saturation; and
// the mappings of pens and brushes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgmcode.h"

namespace {

using cgm::Bytes;
using cgm::Element;
namespace el = cgm::el;

Bytes Encode(const Element &e) {
  Bytes out;
  e.AppendTo(out);
  return out;
}

unsigned Word(const Bytes &b, size_t at) { return static_cast<unsigned>(b.at(at) << 8 | b.at(at + 1)); }

TEST(CgmHeaderWords, AgreeWithTheWordsOfEveryElement) {
  struct Case {
    cgm::ElementId id;
    size_t length;
    unsigned word;
  } cases[] = {
      {el::kMetafileVersion, 2, 0x1022},
      {el::kVdcType, 2, 0x1062},
      {el::kIntegerPrecision, 2, 0x1082},
      {el::kRealPrecision, 6, 0x10A6},
      {el::kIndexPrecision, 2, 0x10C2},
      {el::kColourPrecision, 2, 0x10E2},
      {el::kColourValueExtent, 12, 0x114C},
      {el::kMetafileElementList, 226, 0x117F},
      {el::kScalingMode, 6, 0x2026},
      {el::kColourSelectionMode, 2, 0x2042},
      {el::kLineWidthMode, 2, 0x2062},
      {el::kEdgeWidthMode, 2, 0x20A2},
      {el::kVdcExtent, 8, 0x20C8},
      {el::kBackgroundColour, 6, 0x20E6},
      {el::kBeginPictureBody, 0, 0x0080},
      {el::kEndPicture, 0, 0x00A0},
      {el::kEndMetafile, 0, 0x0040},
      {el::kLineColour, 6, 0x5086},
      {el::kLineWidth, 2, 0x5062},
      {el::kLineType, 2, 0x5042},
      {el::kInteriorStyle, 2, 0x52C2},
      {el::kHatchIndex, 2, 0x5302},
      {el::kPatternIndex, 2, 0x5322},
      {el::kTransparency, 2, 0x3082},
      {el::kEdgeType, 2, 0x5362},
      {el::kEdgeWidth, 2, 0x5382},
      {el::kEdgeColour, 6, 0x53A6},
      {el::kEdgeVisibility, 2, 0x53C2},
      {el::kFillColour, 6, 0x52E6},  // class 5, id 23: 0x52C6 would be a second INTERIOR STYLE
      {el::kCharacterSpacing, 4, 0x51A4},
      {el::kTextPrecision, 2, 0x5162},
      {el::kCharacterHeight, 2, 0x51E2},
      {el::kCharacterExpansion, 4, 0x5184},
      {el::kCharacterOrientation, 8, 0x5208},
      {el::kTextFontIndex, 2, 0x5142},
      {el::kTextAlignment, 12, 0x524C},
      {el::kTextColour, 6, 0x51C6},
      {el::kRectangle, 8, 0x4168},
      {el::kEllipse, 12, 0x422C},
      {el::kPolygon, 28, 0x40FC},
      {el::kPolygon, 32, 0x40FF},
      {el::kPolyline, 8, 0x4028},
      {el::kText, 30, 0x409E},
      {el::kText, 31, 0x409F},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cgm::HeaderWord(c.id.cls, c.id.id, c.length), c.word)
        << "class " << int(c.id.cls) << " id " << int(c.id.id) << " length " << c.length;
}

TEST(CgmElements, StringsAtTheShortLongBoundaryAndTheirPad) {
  struct Case {
    size_t n;
    size_t size;      // the whole element
    unsigned header;  // of BEGIN METAFILE
    bool longForm;
  } cases[] = {
      {5, 2 + 6, 0x0026, false},           // count and 5 characters: even, no pad
      {4, 2 + 5 + 1, 0x0025, false},       // n + 1 odd: one pad byte, not counted
      {29, 2 + 30, 0x003E, false},         // 30 bytes: the longest short form
      {30, 2 + 2 + 31 + 1, 0x003F, true},  // 31 bytes: long form and its pad
      {35, 2 + 2 + 36, 0x003F, true},
  };
  for (const Case &c : cases) {
    Bytes b = Encode(Element(el::kBeginMetafile).String(std::string(c.n, 'A')));
    ASSERT_EQ(b.size(), c.size) << c.n;
    EXPECT_EQ(Word(b, 0), c.header) << c.n;
    size_t count = c.longForm ? 4 : 2;
    if (c.longForm) {
      EXPECT_EQ(Word(b, 2), c.n + 1) << c.n;
    }
    EXPECT_EQ(b[count], c.n) << c.n;
    if ((c.n + 1) % 2) {
      EXPECT_EQ(b.back(), 0) << c.n;
    }
  }
}

TEST(CgmElements, TwoHundredFiftyFiveCharactersTakeTheLongStringForm) {
  Bytes b = Encode(Element(el::kText).Point({1, 2}).Word(1).String(std::string(255, 'x')));
  // 6 bytes of position and flag, 255, a length word, the characters.
  size_t length = 6 + 1 + 2 + 255;
  ASSERT_EQ(b.size(), 4 + length);  // even: no pad
  EXPECT_EQ(Word(b, 0), 0x409Fu);
  EXPECT_EQ(Word(b, 2), length);
  EXPECT_EQ(b[4 + 6], 255);
  EXPECT_EQ(Word(b, 4 + 7), 255u);
  EXPECT_EQ(b[4 + 9], 'x');
}

TEST(CgmElements, ListsOver32767BytesGoInPartitions) {
  Element e(el::kPolygon);
  for (int i = 0; i < 16383; ++i) e.Point({static_cast<int16_t>(i), static_cast<int16_t>(-i)});
  Bytes b = Encode(e);
  EXPECT_EQ(Word(b, 0), 0x40FFu);
  // 65532 bytes: 32764 with "more follows", 32764, 4.
  EXPECT_EQ(Word(b, 2), 0x8000u | 32764);
  EXPECT_EQ(Word(b, 4 + 32764), 0x8000u | 32764);
  EXPECT_EQ(Word(b, 6 + 2 * 32764), 4u);
  EXPECT_EQ(b.size(), 2 + 3 * 2 + 65532u);
  // The point after the first partition word is the 8192nd.
  EXPECT_EQ(Word(b, 6 + 32764), 8191u);
}

TEST(CgmElements, RealsAreBigEndianSinglePrecision) {
  Bytes b = Encode(Element(el::kScalingMode).Word(0).Real(0.0f));
  EXPECT_EQ(b, (Bytes{0x20, 0x26, 0, 0, 0, 0, 0, 0}));
  b = Encode(Element(el::kCharacterExpansion).Real(1.0f));
  EXPECT_EQ(b, (Bytes{0x51, 0x84, 0x3F, 0x80, 0, 0}));
}

TEST(CgmElements, ColoursAreTheLowThreeBytesAsWords) {
  Bytes b = Encode(Element(el::kFillColour).Colour(0x80FF0102));
  EXPECT_EQ(b, (Bytes{0x52, 0xE6, 0, 0x02, 0, 0x01, 0, 0xFF}));
}

// The writers in place give the bytes of Element: words and colours of
// every sign, and point lists at each boundary of the short form, of a
// partition and of a block, through both ends of the 16-bit range.
TEST(CgmElements, EncodingInPlaceGivesTheBytesOfAnElement) {
  auto inPlace = [](size_t size, auto encode) {
    Bytes b(size + 8, 0xEE);
    const size_t written = static_cast<size_t>(encode(b.data()) - b.data());
    EXPECT_EQ(written, size);
    EXPECT_EQ(b[size], 0xEE);  // nothing past what it says it wrote
    b.resize(written);
    return b;
  };
  for (int v : {0, 1, 255, 256, 32767, -1, -256, -32768}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(inPlace(4, [&](uint8_t *to) { return cgm::EncodeWords(to, el::kLineWidth, v); }),
              Encode(Element(el::kLineWidth).Word(v)));
    EXPECT_EQ(inPlace(8, [&](uint8_t *to) { return cgm::EncodeWords(to, el::kRealPrecision, v, -v, v ^ 0x5A5A); }),
              Encode(Element(el::kRealPrecision).Word(v).Word(-v).Word(v ^ 0x5A5A)));
  }
  for (uint32_t colour : {0u, 0x00FF8001u, 0x80FF0102u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(inPlace(8, [&](uint8_t *to) { return cgm::EncodeColour(to, el::kLineColour, colour); }),
              Encode(Element(el::kLineColour).Colour(colour)));
  }
  for (size_t count : {0u, 1u, 7u, 8u, 8191u, 8192u, 16383u, 16384u, 24573u, 24574u}) {
    SCOPED_TRACE(count);
    std::vector<cgm::VdcPoint> points(count);
    for (size_t i = 0; i < count; ++i)
      points[i] =
          cgm::ToVdc(static_cast<long>(i * 7919 % 80000) - 40000, 32768 - static_cast<long>(i * 104729 % 65537));
    Element e(el::kPolyline);
    for (const cgm::VdcPoint &p : points) e.Point(p);
    const Bytes expected = Encode(e);
    EXPECT_EQ(cgm::PointListSize(count), expected.size());
    EXPECT_EQ(inPlace(expected.size(),
                      [&](uint8_t *to) {
                        return cgm::EncodePointList(to, el::kPolyline, count, [&](size_t i) { return points[i]; });
                      }),
              expected);
  }
}

TEST(CgmVdc, PointsSaturateAndNeverWrap) {
  struct Case {
    long x, y;
    int16_t vx, vy;
  } cases[] = {
      {100, 200, 100, -200},           {40000, -40000, 32767, 32767},
      {-40000, 40000, -32768, -32768}, {0, -32768, 0, 32767},  // negating -32768
      {0, 32768, 0, -32768},           {-32768, 32767, -32768, -32767},
  };
  for (const Case &c : cases) {
    cgm::VdcPoint p = cgm::ToVdc(c.x, c.y);
    EXPECT_EQ(p.x, c.vx) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.vy) << c.x << "," << c.y;
  }
}

TEST(CgmStyles, PensAndBrushesMapToTypesAndInteriors) {
  struct Pen {
    int style, type;
  } pens[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1000, 1}, {1003, 1}, {-1, 1}};
  for (const Pen &p : pens) EXPECT_EQ(cgm::LineType(p.style), p.type) << p.style;
  struct Brush {
    int style, interior, hatch;
  } brushes[] = {{0, 0, 0}, {1, 1, 0}, {2, 3, 1}, {3, 3, 2}, {4, 3, 4},  {5, 3, 3},
                 {6, 3, 5}, {7, 3, 6}, {8, 2, 0}, {9, 1, 0}, {100, 1, 0}};
  for (const Brush &b : brushes) {
    EXPECT_EQ(cgm::InteriorStyle(b.style), b.interior) << b.style;
    EXPECT_EQ(cgm::HatchIndex(b.style), b.hatch) << b.style;
  }
}

TEST(CgmText, OrientationVectorsInWholeDegrees) {
  struct Case {
    int h, escapement;
    cgm::Orientation o;
  } cases[] = {
      {80, 450, {-56, 56, 56, 56}},
      // The factor 0.017453293 is a little above pi/180: a right angle's
      // sine is a little below 1, and the vectors are truncated.
      {80, 0, {0, 79, 80, 0}},
      {80, 459, {-56, 56, 56, 56}},  // 45.9 degrees is 45
      {80, 3600 + 900, {-79, 0, 0, 79}},
      {80, -900, {80, 0, 0, -79}},
      {1, 0, {0, 99, 100, 0}},  // too small to point anywhere: length 100
      {0, 900, {-99, 0, 0, 99}},
  };
  for (const Case &c : cases) {
    cgm::Orientation o = cgm::TextOrientation(c.h, c.escapement);
    EXPECT_EQ(o.upX, c.o.upX) << c.h << " " << c.escapement;
    EXPECT_EQ(o.upY, c.o.upY) << c.h << " " << c.escapement;
    EXPECT_EQ(o.baseX, c.o.baseX) << c.h << " " << c.escapement;
    EXPECT_EQ(o.baseY, c.o.baseY) << c.h << " " << c.escapement;
  }
}

}  // namespace
