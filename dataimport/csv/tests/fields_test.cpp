// The comma-separated filter's field reader on its own: its fast path for
// short fields gives what its character loop gives, field by field, on
// long texts of the characters that matter to it.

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

// The number test reports through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

struct Read {
  int kind;
  LONG row, column;
  std::string text;
  uint64_t value;
  uint64_t position;  // bytes taken when the cell was read
  bool operator==(const Read &) const = default;
};

struct Recorder {
  ByteStream &stream;
  std::vector<Read> cells;
  int Cell(int kind, LONG row, LONG column, const Field &field, double value) {
    uint64_t bits = 0;
    if (kind == WSIC_NUMBER) memcpy(&bits, &value, sizeof bits);
    cells.push_back(
        {kind, row, column, std::string(field.text, static_cast<size_t>(field.length)), bits, stream.Consumed()});
    return 1;
  }
  int RowEnd() { return 1; }
};

std::vector<Read> Cells(const std::string &text, bool file, bool shortFields) {
  static ByteStream stream;  // its block buffer is large
  FILE *f = nullptr;
  if (file) {
    f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    stream.OpenFile(f);
  } else {
    stream.OpenMemory(reinterpret_cast<const BYTE *>(text.data()), static_cast<DWORD>(text.size()));
  }
  char buffer[kFieldMax + 1] = {};
  Field field{buffer, 0, false, FieldEnd::kSource};
  CsvFieldReader reader(stream, shortFields);
  Recorder sink{stream, {}};
  EXPECT_EQ(ReadCells(reader, field, sink), 1);
  if (f) fclose(f);
  return sink.cells;
}

// Texts of fields that are mostly short numbers and words, with blanks,
// quotes, line ends of every kind, 0x1A, other control characters and long
// fields among them.
std::string RandomText(unsigned seed, size_t size) {
  static const char *const kPieces[] = {"1",    "-2.5",  "12345.678", "-1234.5678901234567",
                                        "1e5",  "1.5D3", "x",         "ab",
                                        " ",    "\t",    "\"",        "'",
                                        "\"\"", ",",     ",",         ",",
                                        "\n",   "\r\n",  "\r",        "\x1A",
                                        "$1",   "0.1",   "7.",        ".5",
                                        "1 ",   "'a'",   "\"b,c\"",   "\x01",
                                        "\x0B", "\x1F"};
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

TEST(CsvFields, ShortFieldsAsTheCharacterLoopReadsThem) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // Larger than a block of the stream, so fields also meet its end.
    const std::string text = RandomText(seed, 150000);
    std::string memoryText = text;  // a memory text would end at its first 0x1A
    std::replace(memoryText.begin(), memoryText.end(), '\x1A', 'z');
    for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      const std::string &t = file ? text : memoryText;
      std::vector<Read> fast = Cells(t, file, true), slow = Cells(t, file, false);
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
    std::string number = rnd() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rnd() % 20);
    const int point = static_cast<int>(rnd() % (digits + 2));  // digits + 1: none
    for (int i = 0; i < digits; ++i) {
      if (i == point) number += '.';
      const unsigned kind = rnd() % 8;
      number += static_cast<char>(kind == 0 ? '0' : kind == 1 ? '9' : '0' + rnd() % 10);
    }
    if (point == digits) number += '.';
    if (!numbers.empty()) text += rnd() % 10 == 0 ? "\r\n" : ",";
    numbers.push_back(number);
    text += number;
  }
  text += "\r\n";
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "file" : "memory");
    std::vector<Read> cells = Cells(text, file, true);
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

}  // namespace
