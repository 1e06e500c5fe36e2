// The options lookup, the profile readers and writers, the conversions and
// the name helpers.

#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <cfloat>
#include <string>

#include "fixture.h"
#include "options/options.h"

namespace supporttest {
namespace {

// Follows a setting from its text to a typed value and back. A lookup tries the instance's options
// string first and the host's profile second, then falls back on a default; number getters add a
// conversion, and writers format a value so that the same readers recover it. Section and key
// names mostly come from the string table by number, so an unknown number has to fail cleanly at
// each entry. Parsing and formatting are also tested alone, without a host. Tests that arm a
// failure or change the locale depend on the order of their steps.
constexpr const char *kSection = "Options,ZRSTEST";

// The profile holds two keys of which one begins the other, so a lookup that matched by prefix
// would return the wrong letter.
class OptionsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    host.SetProfile(kSection, "Pen1", "P");
    host.SetProfile(kSection, "Pen10", "Q");
    host.SetProfile(kSection, "Long", "abcdefghij");
  }
  // A null options string stands for an instance without options, which sends the lookup to the
  // profile.
  OptionSource With(const char *options) const { return OptionSource{instance, options}; }
};

struct LookupCase {
  const char *options;
  const char *key;
  // The size passed to the lookup, terminator included; the real buffer is always 80 bytes.
  int size;
  const char *value;  // what comes back; "P", "Q", "abcdefg" and "dflt" come from the profile or default
};

TEST_F(OptionsTest, LookupMatchesWholeItemKeysOnly) {
  const LookupCase cases[] = {
      {"Pen10=1,Pen1=2", "Pen10", 80, "1"},
      {"Pen10=1,Pen1=2", "Pen1", 80, "2"},  // its own item, not the start of Pen10
      {"XPen1=5", "Pen1", 80, "P"},         // inside a longer key: the profile
      {"Name=MyPen1=3", "Pen1", 80, "P"},   // inside a value: the profile
      {"Width=,Pen1=3", "Width", 80, ""},   // empty value, the profile is not read
      {"Width=,Pen1=3", "Pen1", 80, "3"},
      {"FormatASCII=0,FormatASCII=1", "FormatASCII", 80, "0"},  // the first item counts
      {"AllTextToLines", "AllTextToLines", 80, "dflt"},         // no '=': the profile
      {"Pen1 =2", "Pen1", 80, "P"},                             // no blanks around keys
      {"pen1=2", "Pen1", 80, "P"},                              // exact letter case
      {"a=1,,Pen1=7", "Pen1", 80, "7"},
      {nullptr, "Pen1", 80, "P"},
      {"", "Pen10", 80, "Q"},
      {"Pen1=abcdefghij", "Pen1", 8, "abcdef"},  // size - 2 from the options string
      {nullptr, "Long", 8, "abcdefg"},           // size - 1 from the profile
      {"Pen1=2", "Pen1", 2, ""},
      {"Pen1=2", "Pen1", 1, ""},
  };
  for (const LookupCase &c : cases) {
    SCOPED_TRACE(std::string(c.options ? c.options : "(none)") + " / " + c.key);
    char buffer[80];
    // Filling with a letter makes a missing terminator show up in the comparison.
    memset(buffer, 'x', sizeof buffer);
    int n = GetOptionString(With(c.options), kSection, c.key, "dflt", buffer, c.size);
    EXPECT_STREQ(buffer, c.value);
    // The return value is the length after cutting, such as 6 for ten characters read with size 8.
    EXPECT_EQ(n, static_cast<int>(strlen(c.value)));
  }
}

TEST_F(OptionsTest, GetOptionByIdNeedsSectionStringAndValue) {
  char buffer[80];
  EXPECT_NE(GetOptionById(With("Width=3"), kOptionsSection, "Width", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "3");
  // The key is found, but an empty value gives 0 just as a missing one does.
  EXPECT_EQ(GetOptionById(With("Width="), kOptionsSection, "Width", buffer, sizeof buffer), 0);
  EXPECT_EQ(GetOptionById(With("Width=3"), kMissing, "Width", buffer, sizeof buffer), 0);
  // The buffer is emptied even though the section name could not be loaded, so the 3 read before
  // does not linger.
  EXPECT_STREQ(buffer, "");
  EXPECT_NE(GetOptionById(With(nullptr), kOptionsSection, "Pen1", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "P");
}

TEST_F(OptionsTest, NumberGettersTakeDefaultsForEmptyOrMissing) {
  // Replaces the letter from set-up with a number, so that the fallback to the profile can be told
  // from the default.
  host.SetProfile(kSection, "Pen1", "42");
  for (Conversion conversion : {Conversion::kLocalCopy, Conversion::kDirect}) {
    OptionSource s = With("Width=12,Scale=2.5D1,ForgetOptions=");
    EXPECT_EQ(GetOptionInt(s, kOptionsSection, kKeyWidth, 99, conversion), 12);
    EXPECT_EQ(GetOptionInt(s, kOptionsSection, kKeyPen1, 99, conversion), 42);  // the profile
    // An empty value yields the default 99, not the 0 that converting an empty text would give.
    EXPECT_EQ(GetOptionInt(s, kOptionsSection, kKeyForget, 99, conversion), 99);
    EXPECT_EQ(GetOptionInt(s, kOptionsSection, kMissing, 99, conversion), 99);
    EXPECT_EQ(GetOptionInt(s, kMissing, kKeyWidth, 99, conversion), 99);
    EXPECT_DOUBLE_EQ(GetOptionDouble(s, kOptionsSection, kKeyScale, 1.0, conversion), 25.0);
    EXPECT_DOUBLE_EQ(GetOptionDouble(s, kOptionsSection, kKeyForget, 1.5, conversion), 1.5);
    // A value too large is clamped; it does not count as missing, so the default is not used.
    EXPECT_EQ(GetOptionInt(With("Width=99999999999"), kOptionsSection, kKeyWidth, 0, conversion), INT_MAX);
  }
  EXPECT_TRUE(Heard().empty());
}

TEST_F(OptionsTest, HasOptionMatchesWholeItemKeys) {
  // An item without an equals sign counts as present here, although the value lookup skips it.
  // Parts of a key and the empty key do not match.
  const char *options = "NoAllTextToLines=1,AllTextToLines,Pen10=1,Width=";
  const struct {
    const char *key;
    int expected;
  } cases[] = {
      {"AllTextToLines", 1}, {"NoAllTextToLines", 1}, {"Pen10", 1}, {"Width", 1}, {"Pen1", 0}, {"Text", 0}, {"", 0}};
  for (const auto &c : cases) EXPECT_EQ(HasOption(With(options), c.key), c.expected) << c.key;
  EXPECT_EQ(HasOption(With("AllTextToLines"), "AllTextToLines"), 1);
  EXPECT_EQ(HasOption(With(nullptr), "Pen1"), 0);
  EXPECT_EQ(HasOptionById(With(options), kKeyAllText), 1);
  EXPECT_EQ(HasOptionById(With(options), kMissing), 0);
}

TEST_F(OptionsTest, ConversionWithoutLocalMemoryReportsAndGivesZero) {
  // One failure is armed at a time, so it has to be set again before each conversion.
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  EXPECT_EQ(StrToInt(instance, "42"), 0);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  EXPECT_EQ(StrToDouble(instance, "4.5"), 0.0);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  // The setting was found and its conversion failed, so the result is 0 and not the default 99.
  EXPECT_EQ(GetOptionInt(With("Width=12"), kOptionsSection, kKeyWidth, 99), 0);
  std::string oom = "14102:" + std::to_string(ZRMSG_FAILURE) + ":Out of local memory";
  EXPECT_EQ(Heard(), (std::vector<std::string>{oom, oom, oom}));
  // Drops the three reports, so the last check sees new messages alone.
  host.Clear();
  // The direct conversion makes no copy; the copy works again.
  int calls = ZrTestCallCount(ZRTEST_FAIL_LOCAL);
  EXPECT_EQ(GetOptionInt(With("Width=12"), kOptionsSection, kKeyWidth, 99, Conversion::kDirect), 12);
  EXPECT_EQ(ZrTestCallCount(ZRTEST_FAIL_LOCAL), calls);
  EXPECT_EQ(StrToInt(instance, "42"), 42);
  EXPECT_TRUE(Heard().empty());
}

// The whole text has to be a number: a blank may follow the sign but not the number, the exponent
// letter may be E or D in either case, and the exponent may lack digits.
TEST(IsNumber, AcceptsNumbersWithAMantissaDigit) {
  for (const char *text : {"-1.5e+3", "  -1.5e+3", "1E5", "1.5D3", "1d-3", "+ 5", "5.", ".5", "0", "1e", "1e5-", "1e-5",
                           "\t7", "12345678901234567890"})
    EXPECT_EQ(IsNumber(text), 1) << text;
  for (const char *text :
       {"",    ".",   "-",     "+",     " ",     "- ",  "$",   "1.2.3", "1e5e6", "1-2", "1 ",  "e5",
        ".e5", "-e5", "1e5+-", "1e+5-", "1D2E3", "abc", "1,5", "1.5 x", "0x1A",  "inf", "nan", "1e.5"})
    EXPECT_EQ(IsNumber(text), 0) << text;
  EXPECT_EQ(IsNumber(nullptr), 0);
}

// Unlike IsNumber, the parser takes the number at the start and ignores what follows, so 12abc
// gives 12 and 0x1A stops at the x and gives 0.
TEST(Conversions, DoublesReadTheNumberSyntax) {
  const struct {
    const char *text;
    double value;
  } cases[] = {{"1.5D3", 1500.0}, {"1.5d3", 1500.0}, {"-1.5e+3", -1500.0}, {" - 2.5", -2.5}, {"+.5", 0.5},
               {"5.", 5.0},       {"2.5D-1", 0.25},  {"1e5-", 100000.0},   {"1e", 1.0},      {"12abc", 12.0},
               {"", 0.0},         {".", 0.0},        {"-", 0.0},           {"0x1A", 0.0},    {"inf", 0.0},
               {"nan", 0.0},      {"1e-400", 0.0}};
  for (const auto &c : cases) EXPECT_EQ(ParseDouble(c.text), c.value) << c.text;
  // Overflow gives infinity with the sign of the number, while a value too small, such as 1e-400,
  // gives 0.
  EXPECT_EQ(ParseDouble("1e999"), HUGE_VAL);
  EXPECT_EQ(ParseDouble("-1D999"), -HUGE_VAL);
}

// Numbers as long as the longest field or setting read as the C library
// reads them; a longer one is none. Blanks before and text after a number
// do not count towards its length.
TEST(Conversions, LongNumbersUpToTheLongestField) {
  // This is 71 characters. The longest number read has 79, sign and exponent included: 76 ones
  // with e+1 are read, but with e+12 they make 80 and give 0.
  const std::string mantissa = std::string(40, '3') + "." + std::string(30, '7');
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"12345678901234567.25", 12345678901234567.25},
      {"1" + std::string(77, '0') + "5", strtod(("1" + std::string(77, '0') + "5").c_str(), nullptr)},
      {"-" + mantissa + "D-12", -strtod((mantissa + "e-12").c_str(), nullptr)},
      {" - " + mantissa + "e+1234", -HUGE_VAL},
      {std::string(100, ' ') + "2.5", 2.5},
      {"12" + std::string(100, 'x'), 12.0},
      {"1e5" + std::string(100, '-'), 100000.0},
      {"1" + std::string(79, '0'), 0.0},
      {std::string(76, '1') + "e+12", 0.0},
      {std::string(76, '1') + "e+1", strtod((std::string(76, '1') + "e+1").c_str(), nullptr)},
  };
  // Exact equality is intended: the long expected values come from strtod, so a differently
  // rounded last bit would fail.
  for (const auto &c : cases) EXPECT_EQ(ParseDouble(c.text.c_str()), c.value) << c.text;
}

// Out-of-range values stop at the nearest limit. A blank between sign and digits ends the number
// here and gives 0, though the double parser accepts it.
TEST(Conversions, IntegersClampInsteadOfOverflowing) {
  const struct {
    const char *text;
    int value;
  } cases[] = {{"42", 42},
               {" -17", -17},
               {"+5", 5},
               {"2147483647", INT_MAX},
               {"-2147483648", INT_MIN},
               {"2147483648", INT_MAX},
               {"99999999999999999999999", INT_MAX},
               {"-99999999999999999999999", INT_MIN},
               {"12abc", 12},
               {"abc", 0},
               {"- 5", 0},
               {"", 0}};
  for (const auto &c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
}

TEST(Conversions, NumbersUseThePointInADecimalCommaLocale) {
  zrtest::TempDir locales;
  std::string out;
  // Builds the locale in a temporary directory, so the test does not depend on which locales are
  // installed.
  ASSERT_EQ(zrtest::RunCommand("timeout 60 localedef -i de_DE -f UTF-8 " + locales.path() + "/de_DE.UTF-8", &out), 0)
      << out;
  // The C library looks for locales along this path, so it must be set before setlocale.
  setenv("LOCPATH", locales.path().c_str(), 1);
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char text[kDoubleTextSize];
  int n = DoubleToStr(text, sizeof text, 2.5);
  double parsed = ParseDouble("12.75");
  char probe[16];
  snprintf(probe, sizeof probe, "%.1f", 1.5);
  // The locale applies to the whole process, so it is reset before the results are checked; they
  // were kept in local variables for that.
  setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  EXPECT_STREQ(probe, "1,5");  // the locale was in force
  EXPECT_EQ(n, 8);
  EXPECT_STREQ(text, "2.500000");
  // A conversion that followed the locale would stop at the point and return 12.
  EXPECT_EQ(parsed, 12.75);
}

// Six decimals are the usual form, but 1e-7 would then read 0.000000, so another form is taken
// when digits would be lost.
TEST(Conversions, DoubleToStrNeverLosesAValue) {
  const struct {
    double value;
    const char *text;  // null: only the round trip is checked
  } cases[] = {{0.5, "0.500000"},
               {2.54, "2.540000"},
               {-3.0, "-3.000000"},
               {0.0, "0.000000"},
               {1e-7, "1e-07"},
               {1e300, "1e+300"},
               {1.0 / 3, "0.3333333333333333"},
               {DBL_MAX, nullptr},
               {-DBL_MAX, nullptr},
               {DBL_MIN, nullptr},
               {4.9e-324, nullptr},
               {123456789.123456789, nullptr},
               {0.1 + 0.2, nullptr}};
  for (const auto &c : cases) {
    char text[kDoubleTextSize];
    int n = DoubleToStr(text, sizeof text, c.value);
    SCOPED_TRACE(text);
    EXPECT_GT(n, 0);
    EXPECT_EQ(n, static_cast<int>(strlen(text)));
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    }
    // The text must read back as the identical double, down to the smallest one, 4.9e-324.
    EXPECT_EQ(ParseDouble(text), c.value);
    EXPECT_EQ(IsNumber(text), 1);
  }
  // Room for four characters and the terminator.
  char small[5];
  EXPECT_EQ(DoubleToStr(small, sizeof small, 0.5), 3);  // "0.500000" does not fit, "0.5" does
  EXPECT_STREQ(small, "0.5");
  // A third has no exact text this short, so the result is 0 and an empty buffer rather than a
  // rounded value.
  EXPECT_EQ(DoubleToStr(small, sizeof small, 1.0 / 3), 0);
  EXPECT_STREQ(small, "");
  char text[kDoubleTextSize];
  EXPECT_EQ(DoubleToStr(text, sizeof text, INFINITY), 0);
  EXPECT_EQ(DoubleToStr(text, sizeof text, NAN), 0);
}

TEST_F(OptionsTest, WriteBackFormatsReadBack) {
  // A flag is written as 0 or 1, so the 7 is stored as 1.
  EXPECT_NE(WriteProfileFlag(instance, kOptionsSection, kKeyPen1, 7), 0);
  EXPECT_NE(WriteProfileFlag(instance, kOptionsSection, kKeyForget, 0), 0);
  EXPECT_NE(WriteProfileDouble(instance, kOptionsSection, kKeyWidth, 2.5), 0);
  EXPECT_NE(WriteProfileDouble(instance, kOptionsSection, kKeyScale, 1e-9), 0);
  EXPECT_NE(WriteProfileText(instance, kOptionsSection, kKeyAllText, "/data/pens 1.txt"), 0);
  // The raw bytes are searched because the line ends matter too: each entry closes with a carriage
  // return and a line feed.
  std::string file = zrtest::ReadFile(host.profile());
  for (const char *line : {"Pen1=1\r\n", "ForgetOptions=0\r\n", "Width=2.500000\r\n", "Scale=1e-09\r\n",
                           "AllTextToLines=/data/pens 1.txt\r\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  char buffer[80];
  EXPECT_EQ(GetProfileIntById(instance, kOptionsSection, kKeyPen1, 5), 1);
  // Without an options string the number has to come from the profile just written.
  EXPECT_DOUBLE_EQ(GetOptionDouble(With(nullptr), kOptionsSection, kKeyScale, 0.0), 1e-9);
  EXPECT_EQ(GetProfileStringById(instance, kOptionsSection, kKeyAllText, buffer, sizeof buffer), 16);
  EXPECT_STREQ(buffer, "/data/pens 1.txt");
  // Nothing is written without names, a profile or a value that has a text.
  EXPECT_EQ(WriteProfileFlag(instance, kMissing, kKeyPen1, 1), 0);
  EXPECT_EQ(WriteProfileText(instance, kOptionsSection, kMissing, "x"), 0);
  EXPECT_EQ(WriteProfileDouble(instance, kOptionsSection, kKeyScale, NAN), 0);
  EXPECT_EQ(WriteProfileFlag(nullptr, kOptionsSection, kKeyPen1, 1), 0);
  // The refused writes must leave the file byte for byte as it was.
  EXPECT_EQ(zrtest::ReadFile(host.profile()), file);
}

// A write-back of what the profile holds already leaves the file as it
// is, not even replaced by the same bytes; any other value, a longer one
// that starts with it included, and a key not there yet are written.
TEST_F(OptionsTest, WriteBackOfTheHeldValueLeavesTheFileAlone) {
  // A write replaces the file, which shows as a new inode even if the bytes are equal. A failed
  // stat gives 0, which the loop rejects.
  auto inode = [this] {
    struct stat st {};
    return stat(host.profile().c_str(), &st) == 0 ? st.st_ino : 0;
  };
  struct Case {
    const char *text;
    bool replaced;
  } cases[] = {
      {"/data/pens.txt", true},   // a key not there yet
      {"/data/pens.txt", false},  // the same again
      {"/data/pens.txt2", true},  // a longer one
      {"/data/pens.txt", true},   // a shorter one
      {"", true},                 // empty
      {"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const auto before = inode();
    ASSERT_NE(before, 0u);
    // Success is reported even when nothing had to be written, so callers need not tell the two
    // cases apart.
    EXPECT_NE(WriteProfileText(instance, kOptionsSection, kKeyAllText, c.text), 0);
    EXPECT_EQ(inode() != before, c.replaced);
    char buffer[80];
    EXPECT_EQ(GetProfileStringById(instance, kOptionsSection, kKeyAllText, buffer, sizeof buffer),
              static_cast<int>(strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
  const auto before = inode();
  EXPECT_NE(WriteProfileFlag(instance, kOptionsSection, kKeyPen1, 1), 0);  // "P" becomes "1"
  EXPECT_NE(inode(), before);
  const auto flagged = inode();
  // The value is reduced to 1 before it is compared with the file, so 7 counts as unchanged.
  EXPECT_NE(WriteProfileFlag(instance, kOptionsSection, kKeyPen1, 7), 0);  // "1" again
  EXPECT_EQ(inode(), flagged);
}

TEST_F(OptionsTest, WrittenProfileIsWellFormedIni) {
  WriteProfileDouble(instance, kOptionsSection, kKeyWidth, 1e300);
  WriteProfileDouble(instance, kOptionsSection, kKeyScale, 1.0 / 3);
  WriteProfileFlag(instance, kOptionsSection, kKeyForget, 1);
  // An independent INI reader checks the format. It turns key names to lower case, hence the
  // spelling below; interpolation is off so that percent signs stay plain text.
  std::string command =
      "/usr/bin/python3 -c \""
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "c.read(sys.argv[1])\n"
      "s=c['Options,ZRSTEST']\n"
      "print(float(s['width'])==1e300, float(s['scale'])==1/3, s['forgetoptions'], s['pen1'])\n"
      "\" '" +
      host.profile() + "'";
  FILE *p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[200] = "";
  ASSERT_NE(fgets(out, sizeof out, p), nullptr);
  // The exit status comes after the output line has been read, and a Python error would make it
  // non-zero.
  EXPECT_EQ(pclose(p), 0);
  // The two numbers survive exactly, and the pen entry from set-up is untouched by writes to its
  // neighbours.
  EXPECT_STREQ(out, "True True 1 P\n");
}

TEST_F(OptionsTest, ProfileReadersByIdAndKindSections) {
  host.SetProfile("Options,ZRWTEST", "Width", "7");
  char buffer[80];
  EXPECT_EQ(GetProfileIntById(instance, kWorksheetSection, kKeyWidth, 3), 7);
  // An unknown key, an unknown section and a null instance all end in the caller's default.
  EXPECT_EQ(GetProfileIntById(instance, kWorksheetSection, kMissing, 3), 3);
  EXPECT_EQ(GetProfileIntById(instance, kMissing, kKeyWidth, 3), 3);
  EXPECT_EQ(GetProfileIntById(nullptr, kWorksheetSection, kKeyWidth, 3), 3);
  EXPECT_EQ(GetProfileStringWithDefault(instance, kWorksheetSection, "Absent", "dflt", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "dflt");
  // The old text shows that the buffer is cleared. A missing section name gives an empty result,
  // whereas a missing key, as above, gives the default.
  strcpy(buffer, "old");
  EXPECT_EQ(GetProfileStringWithDefault(instance, kMissing, "Width", "dflt", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetProfileStringByKey(instance, kWorksheetSection, "Width", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "7");
  // The key exists, so its text is converted and gives 0; the default 9 is for absent keys.
  EXPECT_EQ(ProfileInt(instance, kSection, "Pen1", 9), 0);  // "P" is no number
  EXPECT_EQ(ProfileString(instance, kSection, "Pen10", "", buffer, sizeof buffer), 1);
  EXPECT_EQ(kFrameKind.optionsSectionId, 14006u);
}

TEST_F(OptionsTest, LoadResStringKeepsSizeMinusTwo) {
  char buffer[120];
  const struct {
    int size;
    int length;
  } cases[] = {{80, 78}, {101, 99}, {102, 100}, {120, 100}, {3, 1}, {2, 0}};
  for (const auto &c : cases) {
    // The text has 100 characters, so size 101 cuts it to 99, 102 is the first to hold it whole,
    // and 120 adds nothing.
    EXPECT_EQ(LoadResString(kLongString, buffer, c.size), c.length) << c.size;
    EXPECT_EQ(strncmp(buffer, kLongText, static_cast<size_t>(c.length)), 0);
    EXPECT_EQ(buffer[c.length], '\0');
  }
  // A missing string gives length 0 and an empty buffer, the same as size 2 does for a string that
  // exists.
  EXPECT_EQ(LoadResString(kMissing, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// The slash is the one separator: a path with backslashes or a drive colon comes back whole, and a
// path ending in a slash has an empty name part.
TEST(Names, FileNamePartAndStripExtension) {
  const struct {
    const char *path;
    const char *part;
  } parts[] = {
      {"/a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"/a/b/", ""}, {"A:B", "A:B"}, {"C:\\A.B\\C", "C:\\A.B\\C"}};
  for (const auto &c : parts) {
    char out[64];
    FileNamePart(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.part) << c.path;
  }
  char cut[4];
  // The name is cut to fit, with three characters and the terminator.
  FileNamePart("/x/abcdef", cut, sizeof cut);
  EXPECT_STREQ(cut, "abc");
  const struct {
    const char *name;
    const char *stripped;
  } names[] = {
      {"file.txt", "file"}, {"/A.B/C", "/A.B/C"}, {"a.b.c", "a.b"}, {"noext", "noext"}, {"/d.x/f.y", "/d.x/f"}};
  for (const auto &c : names) {
    char name[64];
    // The extension is removed in place, so the name is copied from the literal into a writable
    // buffer.
    strcpy(name, c.name);
    // The cut is at the last dot after the last slash: a.b.c becomes a.b, while a dot in a
    // directory name leaves the path alone.
    StripExtension(name);
    EXPECT_STREQ(name, c.stripped) << c.name;
  }
}

}  // namespace
}  // namespace supporttest
