// A field reader on its own, over a memory text or a file of the same
// bytes: what it sends to a recording sink, and random texts of the
// characters that matter to the readers.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "frame/decimal.h"
#include "frame/field.h"
#include "frame/stream.h"

namespace fieldtest {

// A cell as the sink saw it, or a row end (kind kRowEnd) with its position.
struct Seen {
  static constexpr int kRowEnd = -1;
  int kind;
  LONG row, column;
  std::string text;
  uint64_t value;     // the bits of a number's value
  uint64_t position;  // bytes taken when the sink was called
  bool operator==(const Seen &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Seen &s) {
  return out << s.kind << " (" << s.row << ", " << s.column << ") at " << s.position << " [" << s.text << "] "
             << s.value;
}

struct Recorder {
  ByteStream &stream;
  bool rowEnds;
  std::vector<Seen> seen;
  int Cell(int kind, LONG row, LONG column, const Field &field, double value) {
    uint64_t bits = 0;
    if (kind == WSIC_NUMBER) memcpy(&bits, &value, sizeof bits);
    seen.push_back(
        {kind, row, column, std::string(field.text, static_cast<size_t>(field.length)), bits, stream.Consumed()});
    return 1;
  }
  int RowEnd() {
    if (rowEnds) seen.push_back({Seen::kRowEnd, 0, 0, "", 0, stream.Consumed()});
    return 1;
  }
};

// The ways the field runs read digits: with SSSE3 when the processor has
// what that takes, and in a word. Each DigitReading sets one for its lifetime.
inline std::vector<bool> DigitReadings() {
  std::vector<bool> ways{false};
  if (decimal::VectorDigitsUsable()) ways.insert(ways.begin(), true);
  return ways;
}
// A way's name, for the traces of tests.
inline const char *DigitReadingName(bool vector) { return vector ? "SSSE3" : "word"; }
class DigitReading {
 public:
  explicit DigitReading(bool vector) : was_(decimal::UseVectorDigits()) { decimal::UseVectorDigits() = vector; }
  ~DigitReading() { decimal::UseVectorDigits() = was_; }
  DigitReading(const DigitReading &) = delete;
  DigitReading &operator=(const DigitReading &) = delete;

 private:
  bool was_;
};

// What the reader that `make(stream)` gives sends for `text`, read from
// memory or from a file; the row ends too when `rowEnds`.
template <class Make>
std::vector<Seen> Read(const std::string &text, bool file, Make make, bool rowEnds = true) {
  static ByteStream stream;  // its block buffer is large
  FILE *f = nullptr;
  if (file) {
    f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    stream.OpenFile(f);
  } else {
    stream.OpenMemory(reinterpret_cast<const BYTE *>(text.data()), static_cast<DWORD>(text.size()));
  }
  char buffer[kFieldMax + 1] = {};  // all of it may be read by the number test
  Field field{buffer, 0, false, FieldEnd::kSource};
  auto reader = make(stream);
  Recorder sink{stream, rowEnds, {}};
  EXPECT_EQ(ReadCells(reader, field, sink), 1);
  if (f) fclose(f);
  return sink.seen;
}

// Texts that are mostly short numbers and words, with blanks, quotes,
// commas and semicolons, line ends of every kind, 0x1A, other control
// characters and long fields among them.
inline std::string RandomText(unsigned seed, size_t size) {
  static const char *const kPieces[] = {"1",    "-2.5",  "12345.678", "-1234.5678901234567",
                                        "1e5",  "1.5D3", "x",         "ab",
                                        " ",    "\t",    "\"",        "'",
                                        "\"\"", ",",     ",",         ",",
                                        "\n",   "\r\n",  "\r",        "\x1A",
                                        "$1",   "0.1",   "7.",        ".5",
                                        "1 ",   "'a'",   "\"b,c\"",   "\x01",
                                        "\x0B", "\x1F",  ";"};
  std::mt19937 rnd(seed);
  std::string text;
  while (text.size() < size) {
    if (rnd() % 200 == 0)
      text += std::string(20 + rnd() % 90, static_cast<char>('a' + rnd() % 26));
    else
      text += kPieces[rnd() % (sizeof kPieces / sizeof kPieces[0])];
  }
  return text;
}

// A seed's random text of `size` characters as a file holds it, and as a
// memory text can (it would end at its first 0x1A), read with the way of
// reading digits the seed takes in turn, set while the object lives.
class SeededText {
 public:
  SeededText(unsigned seed, size_t size)
      : vector_(DigitReadings()[seed % DigitReadings().size()]),
        reading_(vector_),
        file_(RandomText(seed, size)),
        memory_(file_) {
    std::replace(memory_.begin(), memory_.end(), '\x1A', 'z');
  }
  const std::string &Text(bool file) const { return file ? file_ : memory_; }
  const char *Reading() const { return DigitReadingName(vector_); }

 private:
  bool vector_;
  DigitReading reading_;
  std::string file_, memory_;
};

// A plain decimal of 1 to `maxDigits` digits: a sign or none, the point
// anywhere among the digits or absent, many zeros and nines.
inline std::string RandomDecimal(std::mt19937 &rnd, int maxDigits) {
  std::string number = rnd() % 2 ? "-" : "";
  const int digits = 1 + static_cast<int>(rnd() % static_cast<unsigned>(maxDigits));
  const int point = static_cast<int>(rnd() % static_cast<unsigned>(digits + 2));  // digits + 1: none
  for (int i = 0; i < digits; ++i) {
    if (i == point) number += '.';
    const unsigned kind = rnd() % 8;
    number += static_cast<char>(kind == 0 ? '0' : kind == 1 ? '9' : '0' + rnd() % 10);
  }
  if (point == digits) number += '.';
  return number;
}

// Decimals that are hard to convert, each with whether the fast reading of
// plain decimals where they stand (decimal::EightAtATime) takes it: 17
// digits and more, halfway cases, exponents, subnormals, large exponents,
// negative zero, leading zeros.
struct HardDecimal {
  const char *text;
  bool fast;
};
inline constexpr HardDecimal kHardDecimals[] = {
    // 17 digits and more, about 2^53 where one division no longer serves.
    {"0.30000000000000004", false},  // 17 digits after the point
    {"1234.5678901234567", true},
    {"-9999.9999999999999", true},
    {"9007199254740991", true},
    {"9007199254740992", true},
    {"9007199254740992.0", true},
    {"900719925474099.3", true},
    {"0.9007199254740991", true},
    {"0.9007199254740993", true},
    {"1844674407370955.161", true},
    {"9999999999999999.999", true},
    {"999999999999999.9999", true},
    {"18014398509481985", false},
    {"9999999999999999999", false},
    {"12345678901234567890", false},
    {"0.0000000000000000001", false},
    // Halfway between two doubles: to the even one.
    {"9007199254740993", true},
    {"9007199254740995", true},
    {"-9007199254740993", true},
    {"4503599627370496.5", true},
    {"4503599627370497.5", true},
    {"1.00000000000000011102230246251565404236316680908203125", false},
    {"1.00000000000000011102230246251565404236316680908203124", false},
    {"1.00000000000000011102230246251565404236316680908203126", false},
    {"0.1", true},
    {"-0.2", true},
    {"0.3", true},
    // Exponents, and large ones.
    {"1e23", false},
    {"8.5e-15", false},
    {"12e3", false},
    {"1.5E+3", false},
    {"1.5e-3", false},
    {"1.5D3", false},
    {"1e308", false},
    {"1.7976931348623157e308", false},
    {"1.7976931348623158e308", false},
    {"1.7976931348623159e308", false},
    {"1e309", false},
    {"-1e400", false},
    {"1e-400", false},
    {"123456789012345678901234567890e-10", false},
    // Subnormals and the smallest normal.
    {"2.2250738585072014e-308", false},
    {"2.2250738585072011e-308", false},
    {"4.9406564584124654e-324", false},
    {"2.4703282292062327e-324", false},
    {"2.4703282292062328e-324", false},
    {"1e-320", false},
    // Zeros.
    {"0", true},
    {"0.0", true},
    {"-0", true},
    {"-0.0", true},
    {"-0.000", true},
    {"-.0", true},
    {"-0e5", false},
    // Leading zeros.
    {"00012", true},
    {"-00.00100", true},
    {"0000000000000001", true},
    {"0.000000000000001", true},
    {"000000000000000000.5", false},
    {"0000000000000000000001", false},
    {"0.00000000000000000000000000001", false},
    {"00000000000000000000000000000000000000000000001.5", false},
};

// The C library's value of a decimal ('D' read as 'e'), in bits.
inline uint64_t StrtodBits(std::string text) {
  for (char &c : text)
    if (c == 'D') c = 'e';
  const double value = strtod(text.c_str(), nullptr);
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Checks that each cell of `cells` whose text is a hard decimal is a number
// of the C library's value, and that there are `count` of them.
inline void ExpectHardDecimals(const std::vector<Seen> &cells, size_t count) {
  size_t found = 0;
  for (const Seen &cell : cells)
    for (const HardDecimal &d : kHardDecimals)
      if (cell.text == d.text) {
        SCOPED_TRACE(d.text);
        ++found;
        ASSERT_EQ(cell.kind, WSIC_NUMBER);
        ASSERT_EQ(cell.value, StrtodBits(d.text));
      }
  EXPECT_EQ(found, count);
}

// The hard decimals on a line, separated by `delimiter`, after each of the
// 64 alignments to a reader's window of 64 characters in turn, each
// alignment made by a line of short fields before them.
inline std::string HardDecimalLines(char delimiter) {
  std::string text;
  for (int shift = 0; shift < 64; ++shift) {
    std::string filler;
    while (static_cast<int>(filler.size()) < shift) filler += std::string("12") + delimiter;
    filler.resize(static_cast<size_t>(shift));
    text += filler + "\n";
    for (const HardDecimal &d : kHardDecimals) text += d.text + std::string(1, delimiter);
    text += "\r\n";
  }
  return text;
}
inline constexpr size_t kHardDecimalCount = sizeof kHardDecimals / sizeof kHardDecimals[0];

}  // namespace fieldtest
