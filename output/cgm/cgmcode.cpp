// The binary encoding of the CGM processor's elements.

#include "cgmcode.h"

#include <math.h>
#include <string.h>

namespace cgm {

const ElementId kElementList[56] = {
    {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},                                                // delimiters
    {1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 10}, {1, 11}, {1, 13},  // metafile descriptor
    {2, 1},  {2, 2},  {2, 3},  {2, 5},  {2, 6},  {2, 7},                                       // picture descriptor
    {3, 1},  {3, 2},  {3, 3},  {3, 4},  {3, 5},  {3, 6},                                       // control
    {4, 1},  {4, 4},  {4, 5},  {4, 7},  {4, 8},  {4, 11}, {4, 17}, {4, 18}, {4, 19},           // primitives
    {5, 2},  {5, 3},  {5, 4},  {5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 14}, {5, 15}, {5, 16},  // attributes
    {5, 17}, {5, 18}, {5, 22}, {5, 23}, {5, 24}, {5, 25}, {5, 27}, {5, 28}, {5, 29}, {5, 30},
};

void Element::Put(const uint8_t *bytes, size_t count) {
  if (big_.empty() && used_ + count <= sizeof small_) {
    memcpy(small_ + used_, bytes, count);
    used_ += count;
    return;
  }
  if (big_.empty()) big_.assign(small_, small_ + used_);
  big_.insert(big_.end(), bytes, bytes + count);
}

void Element::Reserve(size_t bytes) {
  if (bytes <= sizeof small_) return;
  if (big_.empty()) {
    big_.reserve(bytes);
    big_.assign(small_, small_ + used_);
  } else {
    big_.reserve(bytes);
  }
}

Element &Element::Real(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  uint8_t b[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                  static_cast<uint8_t>(bits)};
  Put(b, 4);
  return *this;
}

Element &Element::Colour(uint32_t colorref) {
  return Word(colorref & 0xFF).Word((colorref >> 8) & 0xFF).Word((colorref >> 16) & 0xFF);
}

Element &Element::String(std::string_view text) {
  if (text.size() < 255) {
    uint8_t n = static_cast<uint8_t>(text.size());
    Put(&n, 1);
  } else {
    // The long string form: the count byte 255, then the length in a word
    // whose top bit would announce a further part.
    if (text.size() > 0x7FFF) text = text.substr(0, 0x7FFF);
    uint8_t head[3] = {255, static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
    Put(head, 3);
  }
  Put(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  return *this;
}

size_t Element::EncodeTo(uint8_t *to) const {
  size_t length = Length();
  const uint8_t *data = Data();
  uint8_t *o = to;
  auto put16 = [&o](unsigned v) {
    *o++ = static_cast<uint8_t>(v >> 8);
    *o++ = static_cast<uint8_t>(v);
  };
  put16(HeaderWord(id_.cls, id_.id, length));
  if (length <= kShortMax) {
    memcpy(o, data, length);
    o += length;
  } else {
    size_t at = 0;
    do {
      size_t part = length - at > kPartitionBytes ? kPartitionBytes : length - at;
      bool more = at + part < length;
      put16(static_cast<unsigned>(part) | (more ? kMoreFollows : 0));
      memcpy(o, data + at, part);
      o += part;
      at += part;
    } while (at < length);
  }
  if (length % 2) *o++ = 0;
  return static_cast<size_t>(o - to);
}

void Element::AppendTo(Bytes &out) const {
  size_t at = out.size();
  out.resize(at + EncodedSize());
  EncodeTo(out.data() + at);
}

int LineType(int penStyle) {
  switch (penStyle) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    default:
      return 1;  // solid, none, and the user styles
  }
}

int InteriorStyle(int brushStyle) {
  if (brushStyle == 0) return 0;
  if (brushStyle >= 2 && brushStyle <= 7) return 3;
  if (brushStyle == 8) return 2;
  return 1;
}

int HatchIndex(int brushStyle) {
  static const int kIndex[] = {1, 2, 4, 3, 5, 6};  // horizontal, vertical, forward, backward, cross, diagonal cross
  return brushStyle >= 2 && brushStyle <= 7 ? kIndex[brushStyle - 2] : 0;
}

Orientation TextOrientation(int h, int escapement) {
  constexpr double kRadians = 0.017453293;
  double length = h < 2 ? 100 : h;
  int a = (escapement / 10) % 360;
  int b = (a + 90) % 360;
  auto at = [&](double v) { return Saturate16(static_cast<long long>(trunc(v))); };
  return Orientation{at(length * cos(b * kRadians)), at(length * sin(b * kRadians)), at(length * cos(a * kRadians)),
                     at(length * sin(a * kRadians))};
}

}  // namespace cgm
