// The delimited-text filter's run of short fields gives what its character
// loop gives: the same cells of the same kinds and values at the same
// places and source positions, and the same reports, for every delimiter,
// from memory and from a file, on the edge-case fixture at every alignment
// to the run's window and across the stream's blocks, and on random texts;
// with the run's digits read by SSSE3 and in a word.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "tests/fieldtest.h"
#include "text/textfields.h"
#include "wsitest.h"

// The number test reports through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

using fieldtest::Seen;

// What the field reader sends for `text`, with or without its runs.
std::vector<Seen> Read(const std::string &text, int delimiter, bool file, bool runs) {
  return fieldtest::Read(text, file, [&](ByteStream &stream) { return TextFieldReader(stream, delimiter, runs); });
}

std::string Fixture(const char *name) {
  std::ifstream in(std::string(ZRTEST_SOURCE_DIR) + "/dataimport/tests/fixtures/" + name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A text in which the fixture stands after each of the 64 alignments to
// the run's window in turn (a line of short fields before it), long enough
// to cross the stream's blocks; for a file also a zero byte and a 0x1A in
// fields (a memory text would end at either).
std::string Aligned(const std::string &fixture, bool file) {
  std::string text;
  for (int shift = 0; text.size() < 150000; shift = (shift + 1) % 64) {
    std::string filler;
    while (static_cast<int>(filler.size()) < shift) filler += "12,";
    filler.resize(static_cast<size_t>(shift));
    text += filler + "\n" + fixture + "\n";
    if (file && shift == 40)
      text += std::string(
          "a\x1A"
          "b,1\0"
          "2,x\n",
          10);
  }
  return text;
}

// Delimiters the fixture's fields meet in different ways, and none.
const int kDelimiters[] = {',', '\t', ' ', ';', '"', kNoDelimiter};

TEST(TextRuns, FixtureReadAsTheCharacterLoopReadsIt) {
  const std::string fixture = Fixture("edges.txt");
  ASSERT_GT(fixture.size(), 1000u);
  for (bool vector : fieldtest::DigitReadings()) {
    SCOPED_TRACE(fieldtest::DigitReadingName(vector));
    fieldtest::DigitReading reading(vector);
    for (int delimiter : kDelimiters) {
      SCOPED_TRACE(delimiter);
      for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "memory");
        const std::string text = Aligned(fixture, file);
        std::vector<Seen> runs = Read(text, delimiter, file, true), loop = Read(text, delimiter, file, false);
        ASSERT_GT(loop.size(), 3000u);
        ASSERT_EQ(runs.size(), loop.size());
        for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], loop[i]) << "record " << i;
      }
    }
  }
}

TEST(TextRuns, RandomTextsReadAsTheCharacterLoopReadsThem) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const fieldtest::SeededText text(seed, 150000);
    SCOPED_TRACE(text.Reading());
    for (int delimiter : kDelimiters) {
      SCOPED_TRACE(delimiter);
      for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "memory");
        const std::string &t = text.Text(file);
        std::vector<Seen> runs = Read(t, delimiter, file, true), loop = Read(t, delimiter, file, false);
        ASSERT_EQ(runs.size(), loop.size());
        for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], loop[i]) << "record " << i;
      }
    }
  }
}

// Decimals hard to convert, at every alignment, in the run and in the
// character loop, from memory and from a file: each the C library's value.
TEST(TextRuns, HardDecimalsReadAsTheCLibraryReadsThem) {
  for (bool vector : fieldtest::DigitReadings()) {
    SCOPED_TRACE(fieldtest::DigitReadingName(vector));
    fieldtest::DigitReading reading(vector);
    for (char delimiter : {',', '\t'}) {
      SCOPED_TRACE(delimiter);
      const std::string text = fieldtest::HardDecimalLines(delimiter);
      for (bool file : {false, true})
        for (bool runs : {true, false}) {
          SCOPED_TRACE(file ? "file" : "memory");
          SCOPED_TRACE(runs ? "runs" : "character loop");
          fieldtest::ExpectHardDecimals(Read(text, delimiter, file, runs), 64 * fieldtest::kHardDecimalCount);
        }
    }
  }
}

// The filter itself (which sends runs) gives the cell records and the
// reports that the character loop's cells make: each cell's kind, place,
// value, text (to its first zero byte) and source position, a warning for
// the first text cell with a zero byte and for the first cell past the
// last column.
TEST(TextRuns, FilterSendsTheCharacterLoopsRecordsAndReports) {
  wsitest::Filter filter("ZRWTXT32.DLL");
  ASSERT_TRUE(filter.ok());
  zrtest::TempDir dir;
  const std::string fixture = Fixture("edges.txt");
  const std::string kFormat = "Worksheet file is of incorrect format or type\r\nRow ";
  for (int delimiter : kDelimiters) {
    SCOPED_TRACE(delimiter);
    filter.host.SetProfile("Options,ZRWTXT", "Delimiter", std::to_string(delimiter).c_str());
    for (bool file : {false, true}) {
      SCOPED_TRACE(file ? "file" : "memory");
      const std::string text = Aligned(fixture, file);
      std::vector<std::string> want;
      std::string wantReports;
      bool zero = false, wide = false;
      for (const Seen &s : Read(text, delimiter, file, false)) {
        if (s.kind == Seen::kRowEnd) continue;
        want.push_back(std::to_string(s.kind) + " " + std::to_string(s.row) + " " + std::to_string(s.column) + " " +
                       std::to_string(s.position) + " " + std::to_string(s.value) + " [" +
                       (s.kind == WSIC_TEXT ? s.text.c_str() : "") + "]");
        if (s.kind == WSIC_TEXT && !zero && s.text.find('\0') != std::string::npos) {
          zero = true;
          wantReports += kFormat + std::to_string(s.row + 1) + ": a zero byte ends a field's text\n";
        }
        if (s.column > 255 && !wide) {
          wide = true;
          wantReports += kFormat + std::to_string(s.row + 1) + ": cells past the last column (IV)\n";
        }
      }
      if (delimiter == ',') {
        ASSERT_TRUE(wide);  // the fixture's wide row has commas
      }
      ASSERT_EQ(zero, file);
      filter.host.Clear();
      ASSERT_EQ(file ? filter.ImportFile(dir.Write("edges.txt", text)) : filter.ImportMemory(text), WSIR_DONE);
      std::vector<std::string> got;
      std::string gotReports;
      for (const wsitest::Cell &c : filter.records) {
        if (c.kind == WSIC_BEGIN || c.kind == WSIC_END) continue;
        uint64_t bits = 0;
        if (c.kind == WSIC_NUMBER) memcpy(&bits, &c.number, sizeof bits);
        got.push_back(std::to_string(c.kind) + " " + std::to_string(c.row) + " " + std::to_string(c.column) + " " +
                      std::to_string(c.position) + " " + std::to_string(bits) + " [" + c.text + "]");
      }
      for (const zrtest::Report &r : filter.host.Texts()) {
        EXPECT_EQ(r.id, 13909);
        EXPECT_EQ(r.flags & ~ZRMSG_TEXT, ZRMSG_WARNING);
        gotReports += r.text + "\n";
      }
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "cell " << i;
      EXPECT_EQ(gotReports, wantReports);
    }
  }
}

}  // namespace
