// The binary encoding of a Computer Graphics Metafile (version 1, 16-bit
// integer VDC), as pure functions over byte buffers: header words, the long
// form and its partitions, strings, reals, VDC points, and the mappings of
// the processor's pens and brushes to line types and interior styles.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string_view>
#include <vector>

namespace cgm {

using Bytes = std::vector<uint8_t>;

// Class, id and parameter length of one element.
constexpr uint16_t kShortMax = 30;         // longest parameter list of the short form
constexpr uint16_t kPartitionMax = 32767;  // longest partition of the long form
constexpr uint16_t kMoreFollows = 0x8000;  // long-form length bit: another partition follows
// Partitions of a long parameter list hold a multiple of 4 bytes (whole
// VDC points) but the last.
constexpr size_t kPartitionBytes = 32764;

// The header word for a parameter length of at most 30 bytes; for a longer
// one the long-form word (length field 31), which a length word follows.
constexpr uint16_t HeaderWord(unsigned cls, unsigned id, size_t length) {
  return static_cast<uint16_t>((cls & 0xF) << 12 | (id & 0x7F) << 5 | (length > kShortMax ? 31 : length));
}

// Element classes and ids the processor writes.
struct ElementId {
  uint8_t cls, id;
};
namespace el {
constexpr ElementId kBeginMetafile{0, 1}, kEndMetafile{0, 2}, kBeginPicture{0, 3}, kBeginPictureBody{0, 4},
    kEndPicture{0, 5};
constexpr ElementId kMetafileVersion{1, 1}, kMetafileDescription{1, 2}, kVdcType{1, 3}, kIntegerPrecision{1, 4},
    kRealPrecision{1, 5}, kIndexPrecision{1, 6}, kColourPrecision{1, 7}, kColourValueExtent{1, 10},
    kMetafileElementList{1, 11}, kFontList{1, 13};
constexpr ElementId kScalingMode{2, 1}, kColourSelectionMode{2, 2}, kLineWidthMode{2, 3}, kEdgeWidthMode{2, 5},
    kVdcExtent{2, 6}, kBackgroundColour{2, 7};
constexpr ElementId kTransparency{3, 4};
constexpr ElementId kPolyline{4, 1}, kText{4, 4}, kPolygon{4, 7}, kRectangle{4, 11}, kEllipse{4, 17};
constexpr ElementId kLineType{5, 2}, kLineWidth{5, 3}, kLineColour{5, 4}, kTextFontIndex{5, 10}, kTextPrecision{5, 11},
    kCharacterExpansion{5, 12}, kCharacterSpacing{5, 13}, kTextColour{5, 14}, kCharacterHeight{5, 15},
    kCharacterOrientation{5, 16}, kTextAlignment{5, 18}, kInteriorStyle{5, 22}, kFillColour{5, 23}, kHatchIndex{5, 24},
    kPatternIndex{5, 25}, kEdgeType{5, 27}, kEdgeWidth{5, 28}, kEdgeColour{5, 29}, kEdgeVisibility{5, 30};
}  // namespace el

// The (class, id) pairs of the METAFILE ELEMENT LIST, in its order.
extern const ElementId kElementList[56];

// A 16-bit value of the export grid: cut to the range of a signed word,
// never wrapped.
inline int16_t Saturate16(long long value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}
// A device point of the export grid as a VDC point (x, -y), saturated.
struct VdcPoint {
  int16_t x, y;
};
inline VdcPoint ToVdc(long x, long y) { return VdcPoint{Saturate16(x), Saturate16(-static_cast<long long>(y))}; }

// Appending encoder of one element: words big-endian, reals as IEEE
// single precision big-endian, strings with their count and pad byte.
class Element {
 public:
  explicit Element(ElementId id) : id_(id) {}
  Element &Word(int value) {  // a 16-bit integer, index, VDC value or colour component
    if (big_.empty() && used_ + 2 <= sizeof small_) {
      small_[used_] = static_cast<uint8_t>(value >> 8);
      small_[used_ + 1] = static_cast<uint8_t>(value);
      used_ += 2;
      return *this;
    }
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Put(b, 2);
    return *this;
  }
  Element &Real(float value);
  Element &Point(VdcPoint p) { return Word(p.x).Word(p.y); }
  Element &Colour(uint32_t colorref);  // red, green, blue of 0x00BBGGRR
  // A string parameter: count byte (255 then a length word for 255
  // characters or more), then the characters.
  Element &String(std::string_view text);
  void Reserve(size_t bytes);
  size_t Length() const { return big_.empty() ? used_ : big_.size(); }
  // Appends the whole element: header (long form and partitions of at most
  // 32764 bytes above 30), parameters, and the pad byte of an odd length.
  void AppendTo(Bytes &out) const;
  // The bytes AppendTo writes, and the same written at `to`; the number written.
  size_t EncodedSize() const {
    size_t length = Length();
    return 2 + length + (length % 2) + (length > kShortMax ? 2 * (1 + (length - 1) / 32764) : 0);
  }
  size_t EncodeTo(uint8_t *to) const;

 private:
  void Put(const uint8_t *bytes, size_t count);
  const uint8_t *Data() const { return big_.empty() ? small_ : big_.data(); }
  ElementId id_;
  // Short parameter lists stay in place; longer ones move to `big_`.
  uint8_t small_[64];
  size_t used_ = 0;
  Bytes big_;
};

// ---- Encoding in place ----------------------------------------------------------
// The writers below put the bytes Element gives for the same parameters
// straight at `to`, which has room for them; each answers the place after
// what it wrote.

inline uint8_t *PutWord(uint8_t *to, int value) {
  to[0] = static_cast<uint8_t>(value >> 8);
  to[1] = static_cast<uint8_t>(value);
  return to + 2;
}

// An element of 16-bit words only, at most 15 of them (the short form).
template <typename... Words>
uint8_t *EncodeWords(uint8_t *to, ElementId id, Words... words) {
  static_assert(2 * sizeof...(Words) <= kShortMax);
  to = PutWord(to, HeaderWord(id.cls, id.id, 2 * sizeof...(Words)));
  ((to = PutWord(to, static_cast<int>(words))), ...);
  return to;
}

// An element of one colour: red, green, blue of 0x00BBGGRR.
inline uint8_t *EncodeColour(uint8_t *to, ElementId id, uint32_t colorref) {
  return EncodeWords(to, id, colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// The bytes of an element of `count` VDC points.
constexpr size_t PointListSize(size_t count) {
  const size_t length = 4 * count;
  return 2 + length + (length > kShortMax ? 2 * (1 + (length - 1) / kPartitionBytes) : 0);
}

// An element of `count` VDC points, the i-th `at(i)`: the short form up to
// 7 points, else the long form in partitions of whole points.
template <typename At>
uint8_t *EncodePointList(uint8_t *to, ElementId id, size_t count, At at) {
  const size_t length = 4 * count;
  to = PutWord(to, HeaderWord(id.cls, id.id, length));
  size_t i = 0;
  auto points = [&](size_t end) {
    for (; i < end; ++i) {
      const VdcPoint p = at(i);
      to = PutWord(PutWord(to, p.x), p.y);
    }
  };
  if (length <= kShortMax) {
    points(count);
    return to;
  }
  for (size_t done = 0; done < length;) {
    const size_t part = length - done > kPartitionBytes ? kPartitionBytes : length - done;
    done += part;
    to = PutWord(to, static_cast<int>(part | (done < length ? kMoreFollows : 0)));
    points(done / 4);
  }
  return to;
}

// Pen and brush styles of the output-processor interface.
int LineType(int penStyle);         // 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot
int InteriorStyle(int brushStyle);  // 0 hollow, 1 solid, 2 pattern, 3 hatch
int HatchIndex(int brushStyle);     // 1 to 6 for the hatched styles, else 0

// The vectors of a text's character orientation: base and up, each of
// length `h` (100 when h is below 2, so neither is ever (0, 0)), at the
// escapement in tenths of a degree, in whole degrees.
struct Orientation {
  int16_t upX, upY, baseX, baseY;
};
Orientation TextOrientation(int h, int escapement);

}  // namespace cgm
