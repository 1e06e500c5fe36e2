// Date and time pictures, serial day numbers against Python's datetime
// (data/date_cases.tsv), and the imported-format table.

#include <math.h>
#include <stdio.h>

#include <fstream>
#include <sstream>

#include "format/dates.h"
#include "tests/unit.h"
#include "win/test.h"

namespace {

// Drives the date functions through their public interface and compares the texts they write. Two
// tests take their expectations from a data file of month starts and times; the others carry their
// own tables or work the expected text out. The base and the imported-format table are state
// shared by the whole process, so a test that changes them relies on the fixture to put them back.
class Dates : public UnitSheet {
 public:
  void TearDown() override {
    // Without this a 1904 base or an added entry would carry over into the next test. It runs
    // ahead of the base class teardown.
    ResetDateState();
    UnitSheet::TearDown();
  }
  static std::string Format(const char *picture, double serial) {
    char out[256];
    // The result is 0 even for a serial that no date can show; only the text tells the two apart.
    EXPECT_EQ(FormatDate(picture, serial, out, sizeof out), 0);
    return out;
  }
};

// The first day of a month: its serial under `base`, and its weekday counted from Sunday as 0.
struct MonthStart {
  int base;
  LONG serial;
  int year, month, weekday;
};

struct TimeCase {
  double serial;
  std::string expected;  // yyyy-mm-dd HH:MM:SS
};

// A failed ASSERT in a helper leaves only the helper. When the file does not open, the vectors
// stay empty and the size checks in the callers stop the test.
void ReadCases(std::vector<MonthStart> *months, std::vector<TimeCase> *times) {
  std::ifstream in(WKS_TEST_DATA "/date_cases.tsv");
  ASSERT_TRUE(in) << "date_cases.tsv";
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "month") {
      MonthStart m{};
      fields >> m.base >> m.serial >> m.year >> m.month >> m.weekday;
      months->push_back(m);
    } else if (kind == "time") {
      std::string hex, date, time;
      fields >> hex >> date >> time;
      // strtod also reads hexadecimal floating text, which carries a double without decimal
      // rounding. The single space matches the picture the test formats with.
      times->push_back({strtod(hex.c_str(), nullptr), date + " " + time});
    }
  }
}

const char *const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

TEST_F(Dates, EveryDayOfBothBasesIsPythonsDate) {
  std::vector<MonthStart> months;
  std::vector<TimeCase> times;
  ReadCases(&months, &times);
  ASSERT_GT(months.size(), 4000u);
  for (int base : {1900, 1904}) {
    // 1900 has to come first: nothing in the loop switches the base back.
    if (base == 1904) SetDate1904();
    // Serial 0 of the 1904 base is 1462 in the 1900 base, so the last day comes that much sooner,
    // at 64,073.
    LONG last = base == 1900 ? kLastSerialDay : kLastSerialDay - 1462;
    // k only moves forward, so the rows of a base must stand together in ascending order of
    // serial.
    size_t k = 0;
    while (months[k].base != base) ++k;
    int checked = 0;
    // Serial 0 of the 1900 base is the unreal day 0 January, so that run starts at 1; in the 1904
    // base 0 is a true date.
    for (LONG s = base == 1900 ? 1 : 0; s <= last; ++s) {
      while (k + 1 < months.size() && months[k + 1].base == base && months[k + 1].serial <= s) ++k;
      const MonthStart &m = months[k];
      char expected[64];
      snprintf(expected, sizeof expected, "%d %d %d", m.year, m.month, static_cast<int>(s - m.serial + 1));
      ASSERT_EQ(Format("yyyy m d", s), expected) << "base " << base << " serial " << s;
      // The weekday is true from 1 March 1900 on.
      if (base == 1904 || s >= 61) {
        // The weekday moves on from that of the month's first day: in a month that starts on a
        // Thursday (4), the fifth day gives (4 + 4) % 7 = 1, Monday.
        ASSERT_EQ(Format("dddd", s), kWeekdays[(m.weekday + (s - m.serial)) % 7]) << base << " " << s;
      }
      ++checked;
    }
    // 1 to 65,535 is 65,535 days; 0 to 64,073 is 64,074.
    EXPECT_EQ(checked, base == 1900 ? 65535 : 64074);
  }
}

TEST_F(Dates, TimesRoundToSecondsAndCarryIntoTheDate) {
  std::vector<MonthStart> months;
  std::vector<TimeCase> times;
  ReadCases(&months, &times);
  ASSERT_GT(times.size(), 1440u);
  for (const TimeCase &t : times) {
    std::string got = Format("yyyy-mm-dd hh:mm:ss", t.serial);
    // Serials below 1 fall on 31 December 1899 in the data but show as day 0 of January 1900.
    // substr(10) keeps the time with its leading space.
    if (t.expected.compare(0, 10, "1899-12-31") == 0)
      EXPECT_EQ(got, "1900-01-00" + t.expected.substr(10)) << t.serial;  // day 0 of January 1900
    else
      EXPECT_EQ(got, t.expected) << t.serial;
  }
}

// Letters that form no token are copied as they stand: "yyy" is a two-digit year and a stray y,
// and the lone s in "s ss" stays. The short year is the count since 1900, hence 105 for 2005.
TEST_F(Dates, Pictures) {
  struct Case {
    const char *picture;
    double serial;
    const char *expected;
  } cases[] = {
      {"d mmmm yyyy", 60, "29 February 1900"},
      {"d mmmm yyyy", 61, "1 March 1900"},
      {"d mmmm yyyy", 35000, "28 October 1995"},
      {"dddd", 35000, "Saturday"},
      {"ddd mmm", 35000, "Sat Oct"},
      {"DDDD, MMMM D, YYYY", 35000, "Saturday, October 28, 1995"},
      {"dddd", 1, "Sunday"},  // the weekday rule before 1 March 1900
      {"d mmmm yyyy", 0, "0 January 1900"},
      {"d mmmm yyyy", 1462, "1 January 1904"},
      {"d mmmm yyyy", 65535, "4 June 2079"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"hh:mm", 0.75, "18:00"},
      {"h AM/PM", 0.5, "12 PM"},
      {"h AM/PM", 0, "12 AM"},
      {"h am/pm", 0.75, "18 PM"},  // only the capitals make the hours 12-hour
      {"hh:mm:ss AM/PM", 0.5 + 1.0 / 86400, "12:00:01 PM"},
      {"h:mm", 10.0 / 24, "10:00"},  // not 9:59:60
      {"mm/dd/yy", 35000, "10/28/95"},
      {"m/d/yy h:m", 35000.25 + 7.0 / 1440, "10/28/95 6:7"},
      {"yy", 38353, "105"},  // 1 January 2005
      {"yyy", 35000, "95y"},
      {"s ss", 0.5 + 5.0 / 86400, "s 05"},
      {"\"Day\" d", 35000, "Day 28"},
      {"\"say \"\"d\"\"\" d", 35000, "say \"d\" 28"},
      {"\\d\\m d", 35000, "dm 28"},
      {"\"open d", 35000, "open d"},
      {"x-d#", 35000, "x-28#"},
      {"d mmmm yyyy", -1, kBadDateText},
      {"d mmmm yyyy", 65536, kBadDateText},
      {"d mmmm yyyy", 65535.99999999, kBadDateText},  // rounds into day 65,536
      {"d mmmm yyyy", NAN, kBadDateText},
      {"d mmmm yyyy", INFINITY, kBadDateText},
  };
  for (const Case &c : cases) EXPECT_EQ(Format(c.picture, c.serial), c.expected) << c.picture << " " << c.serial;
}

// The shift adds 1462: 65535 - 1462 lands on the last day, and one more is refused. -1 would shift
// to 1461, a valid day, so the sign must be judged on the serial as given.
TEST_F(Dates, BaseOf1904) {
  SetDate1904();
  EXPECT_EQ(Format("d mmmm yyyy", 0), "1 January 1904");
  EXPECT_EQ(Format("d mmmm yyyy", 65535 - 1462), "4 June 2079");
  EXPECT_EQ(Format("d", 65535 - 1461), kBadDateText);
  // Before the base: no date, though 1900's base would have one.
  for (double serial : {-1.0, -0.25, -1462.0}) EXPECT_EQ(Format("d mmmm yyyy", serial), kBadDateText) << serial;
  ResetDateState();
  EXPECT_EQ(Format("d mmmm yyyy", 0), "0 January 1900");
}

TEST_F(Dates, TheOutputIsBounded) {
  char out[8];
  // The filler shows any write past the given size: with size 6, five characters and the zero byte
  // end at out[5], and out[6] must still be 'z'.
  memset(out, 'z', sizeof out);
  FormatDate("dddd, mmmm d, yyyy", 35000, out, 6);
  EXPECT_STREQ(out, "Satur");
  EXPECT_EQ(out[6], 'z');
  // The 23 '#' are cut like any other text, to 7 in 8 bytes.
  FormatDate("d", -5, out, sizeof out);
  EXPECT_STREQ(out, "#######");
}

TEST_F(Dates, Tokens) {
  struct Case {
    const char *text;
    int token;
    int length;
  } cases[] = {
      {"yyyy", kTokYear4, 4},      {"yyy", kTokYear2, 2},        {"YY", kTokYear2, 2},    {"y", kTokNone, 0},
      {"mmmmm", kTokMonthName, 4}, {"mmm", kTokMonthShort, 3},   {"mm", kTokMonth2, 2},   {"M", kTokMonth, 1},
      {"dddd", kTokWeekday, 4},    {"ddd", kTokWeekdayShort, 3}, {"dd", kTokDay2, 2},     {"d", kTokDay, 1},
      {"hhh", kTokHour2, 2},       {"h", kTokHour, 1},           {"ss", kTokSeconds2, 2}, {"s", kTokNone, 0},
      {"Am/Pm", kTokAmPm, 5},      {"am/p", kTokNone, 0},        {"\"", kTokQuote, 1},    {"\\x", kTokEscape, 1},
      {"", kTokNone, 0},           {"-", kTokNone, 0},
  };
  for (const Case &c : cases) {
    // kTokNone is 0, so starting from -1 shows whether the scan stored a token at all.
    int token = -1;
    // The distance is the length consumed: "mmmmm" gives 4 and leaves an m for the next scan, and
    // a failed scan gives 0.
    EXPECT_EQ(ScanDateToken(c.text, &token) - c.text, c.length) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
  }
}

TEST_F(Dates, EveryMinuteOfADayIn12And24Hours) {
  for (int m = 0; m < 1440; ++m) {
    // Midnight shows as 12, 13 to 23 lose 12, and 1 to 12 stay.
    int h = m / 60, h12 = h == 0 ? 12 : h > 12 ? h - 12 : h;
    char expected[32];
    snprintf(expected, sizeof expected, "%02d:%02d %d:%02d %s", h, m % 60, h12, m % 60, h > 11 ? "PM" : "AM");
    // AM/PM turns the hours of its picture to 12-hour ones, so the 24-hour text needs a call of
    // its own. Most m / 1440.0 are inexact; rounding to seconds keeps them on their minute.
    ASSERT_EQ(Format("hh:mm ", 35000 + m / 1440.0) + Format("h:mm AM/PM", 35000 + m / 1440.0), expected) << m;
  }
}

TEST_F(Dates, AMissingNameIsReportedAndEndsTheText) {
  ZrTestHideString(nullptr, 3510);  // "October"
  // The text stops where the month name belongs, so the year behind it is not written either.
  EXPECT_EQ(Format("d mmmm yyyy", 35000), "28 ");
  EXPECT_EQ(Format("dddd d", 35000), "Saturday 28");
  ZrTestShowStrings();
  auto texts = host.Texts();
  // The second picture needs no month name, so only the first one reports.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].flags & ~ZRMSG_TEXT, ZRMSG_STOPWARNING);
  EXPECT_EQ(texts[0].text, "Missing Date String");
}

TEST_F(Dates, NumberPictures) {
  struct Case {
    const char *picture;
    WORD format;
  } cases[] = {
      {"General", 0x2007},
      {"general", 0},
      {"$#,##0.00", 0x0C02},
      {"0.000E+00", 0x4003},
      {"mm/dd/yy", 0},
      {"#,##0", 0x8400},
      {"0.0000000000000", 0x8009},
      {"0.", 0x8000},
      {"x$0.0", 0x0801},
      {"0.#0", 0x8000},
      {"#", 0x8000},
      {"h:mm", 0},
  };
  // "General" matches only in this spelling, and more than nine decimals are held at 9, the most
  // FormatFinite shows.
  for (const Case &c : cases) EXPECT_EQ(ParseFormatPicture(c.picture), c.format) << c.picture;
  EXPECT_TRUE(FindText("mm/dd/yy", "dd"));
  EXPECT_FALSE(FindText("mm/dd/yy", "ddd"));
}

TEST_F(Dates, ImportedFormatsAndTheColumnMap) {
  EXPECT_EQ(FormatImportedDate(nullptr, 0, 0, 1, 0), 0);
  char out[64] = "";
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 0, 35000, 0), 0);  // no table
  ASSERT_EQ(AddImportedFormat("General"), 1);
  ASSERT_EQ(AddImportedFormat("mm/dd/yy"), 1);
  // These take entries 2 to 11, so the date picture added next is entry 12.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(AddImportedFormat("0.00"), 1);  // past the first 10
  ASSERT_EQ(AddImportedFormat("d mmmm yyyy"), 1);
  EXPECT_EQ(ImportedFormatCount(), 13);

  EXPECT_EQ(FormatImportedDate(out, sizeof out, 1, 35000, 0), 1);
  EXPECT_STREQ(out, "10/28/95");
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 12, 35000, 0), 1);
  EXPECT_STREQ(out, "28 October 1995");
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 0, 35000, 0), 0);   // a number picture
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 13, 35000, 0), 0);  // beyond the table
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 4), 0);  // no map yet

  EXPECT_EQ(SetColumnFormat(4, 0), 0x2007);
  EXPECT_EQ(SetColumnFormat(5, 2), 0x8002);
  EXPECT_EQ(SetColumnFormat(6, 12), 0);
  // 100 is within the index range but beyond the 13 entries, so the column is mapped and its
  // lookup below still finds no picture.
  EXPECT_EQ(SetColumnFormat(7, 100), 0);  // stored; no such entry yet
  EXPECT_EQ(SetColumnFormat(8, 128), 0);  // refused
  EXPECT_EQ(SetColumnFormat(256, 1), 0);
  EXPECT_EQ(SetColumnFormat(-1, 1), 0);
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 6), 1);
  EXPECT_STREQ(out, "28 October 1995");
  // Column 4 maps to entry 0, a number picture, which gives no date.
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 4), 0);
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 7), 0);
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 8), 0);  // column 8 kept entry 0
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 256), 0);

  ResetDateState();
  EXPECT_EQ(ImportedFormatCount(), 0);
  EXPECT_EQ(FormatImportedDate(out, sizeof out, -1, 35000, 6), 0);
}

TEST_F(Dates, SaveAndRestoreAroundAnotherOperation) {
  ASSERT_EQ(AddImportedFormat("d mmmm yyyy"), 1);
  SetDate1904();
  std::vector<char> block(DateStateSize());
  SaveDateState(block.data());
  std::vector<char> empty(DateStateSize(), 0);
  // This overwrites the live state, so until the second restore the added entry is reachable only
  // through `block`.
  RestoreDateState(empty.data());  // what another operation sees: nothing imported
  char out[64];
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 0, 0, 0), 0);
  EXPECT_EQ(Format("d mmmm yyyy", 0), "0 January 1900");
  RestoreDateState(block.data());
  // Serial 0 as 1 January 1904 proves both the picture and the base came back.
  EXPECT_EQ(FormatImportedDate(out, sizeof out, 0, 0, 0), 1);
  EXPECT_STREQ(out, "1 January 1904");
}

TEST_F(Dates, OutOfMemoryLeavesTheTableAsItWas) {
  ASSERT_EQ(AddImportedFormat("d"), 1);
  // The failure is armed before the loop and stays pending through it, as those entries need no
  // allocation; the eleventh entry is the one that meets it.
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  for (int i = 1; i < 10; ++i) ASSERT_EQ(AddImportedFormat("0"), 1);  // within the first 10: no allocation
  EXPECT_EQ(AddImportedFormat("0"), 0);
  EXPECT_EQ(ImportedFormatCount(), 10);
  // Only one failure was armed, so the same call now succeeds, which shows the refused one left
  // the table usable.
  EXPECT_EQ(AddImportedFormat("0"), 1);
}

}  // namespace
