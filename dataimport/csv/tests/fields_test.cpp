// The comma-separated filter's field reader on its own: its fast path for
// short fields gives what its character loop gives, field by field, on
// long texts of the characters that matter to it, with its digits read by
// SSSE3 and in a word.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "csv/csvfields.h"
#include "frame/frame.h"
#include "tests/fieldtest.h"

// The number test reports through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

using fieldtest::Seen;

// The cells the reader sends, and its row ends when `rowEnds`.
std::vector<Seen> Cells(const std::string &text, bool file, bool shortFields, bool rowEnds = false) {
  return fieldtest::Read(
      text, file, [&](ByteStream &stream) { return CsvFieldReader(stream, shortFields); }, rowEnds);
}

TEST(CsvFields, ShortFieldsAsTheCharacterLoopReadsThem) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // Larger than a block of the stream, so fields also meet its end.
    const fieldtest::SeededText text(seed, 150000);
    SCOPED_TRACE(text.Reading());
    for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      const std::string &t = text.Text(file);
      std::vector<Seen> fast = Cells(t, file, true, true), slow = Cells(t, file, false, true);
      ASSERT_GT(fast.size(), 5000u);
      ASSERT_EQ(fast.size(), slow.size());
      for (size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], slow[i]) << "cell " << i;
    }
  }
}

// Decimals of every shape the fast conversion takes (a sign or none, up to
// 19 digits with the point anywhere among them or absent, leading and
// trailing zeros) and some it leaves to the general one, in rows long
// enough to cross the stream's blocks: each value is the C library's, to
// the bit, in memory and in a file.
TEST(CsvFields, DecimalsReadAsTheCLibraryReadsThem) {
  std::mt19937 rnd(7);
  std::string text;
  std::vector<std::string> numbers;
  while (text.size() < 200000) {
    const std::string number = fieldtest::RandomDecimal(rnd, 20);
    if (!numbers.empty()) text += rnd() % 10 == 0 ? "\r\n" : ",";
    numbers.push_back(number);
    text += number;
  }
  text += "\r\n";
  for (bool vector : fieldtest::DigitReadings()) {
    SCOPED_TRACE(fieldtest::DigitReadingName(vector));
    fieldtest::DigitReading reading(vector);
    for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      std::vector<Seen> cells = Cells(text, file, true);
      ASSERT_EQ(cells.size(), numbers.size());
      for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(numbers[i]);
        ASSERT_EQ(cells[i].kind, WSIC_NUMBER);
        const double want = strtod(numbers[i].c_str(), nullptr);
        uint64_t bits;
        memcpy(&bits, &want, sizeof bits);
        ASSERT_EQ(cells[i].value, bits);
      }
    }
  }
}

// Decimals hard to convert, at every alignment, in the fast path and in the
// character loop, from memory and from a file: each the C library's value.
TEST(CsvFields, HardDecimalsReadAsTheCLibraryReadsThem) {
  const std::string text = fieldtest::HardDecimalLines(',');
  for (bool vector : fieldtest::DigitReadings()) {
    SCOPED_TRACE(fieldtest::DigitReadingName(vector));
    fieldtest::DigitReading reading(vector);
    for (bool file : {false, true})
      for (bool shortFields : {true, false}) {
        SCOPED_TRACE(file ? "file" : "memory");
        SCOPED_TRACE(shortFields ? "short fields" : "character loop");
        fieldtest::ExpectHardDecimals(Cells(text, file, shortFields), 64 * fieldtest::kHardDecimalCount);
      }
  }
}

}  // namespace
