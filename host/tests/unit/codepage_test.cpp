// The conversions of texts at zrhost's edges: the user's codeset into the
// libraries' Windows-1252 and back, checked against the readings of
// Python's cp1252 codec and glibc's iconv, and the faults said where they
// stand.

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>

#include <string>

#include "codepage.h"
#include "zrtest.h"

namespace {

using zrhost::TextFault;

// The policy's own codeset is the locale's, read once: these tests are of
// a UTF-8 locale.
const bool kLocaleSet = setenv("LC_ALL", "C.UTF-8", 1) == 0;

struct In {
  const char *name;
  std::string text;
  std::string ansi;  // the bytes it becomes, when it converts
  size_t byte = 0, character = 0;
  std::string subject = "", complaint = "";  // the fault, when it does not
};

TEST(CodePage, Utf8TextsBecomeWindows1252OrSayWhyNot) {
  const std::string kNoForm = "has no form in Windows-1252", kNotUtf8 = "is not UTF-8";
  const In cases[] = {
      {"ASCII", "Hello, world ~", "Hello, world ~"},
      {"nothing", "", ""},
      {"a letter of Latin-1", "\xC3\x84pfel", "\xC4pfel"},
      {"the euro sign", "\xE2\x82\xAC 5", "\x80 5"},
      {"letters of 0x80 to 0x9F", "\xC5\xB8\xC5\xA0\xC5\xBD", "\x9F\x8A\x8E"},
      {"quotes and dashes", "\xE2\x80\x9Ex\xE2\x80\x9C \xE2\x80\x93 \xE2\x80\x94", "\x84x\x93 \x96 \x97"},
      {"the last byte", "\xC3\xBF", "\xFF"},
      {"a no-break space",
       "a\xC2\xA0"
       "b",
       "a\xA0"
       "b"},
      // The bytes Windows-1252 leaves undefined come back as the control
      // characters of their numbers, and go in again as the same bytes.
      {"undefined bytes read back", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
      {"a Greek letter", "x\xCE\xA9y", "", 1, 1, "\"\xCE\xA9\" (U+03A9)", kNoForm},
      {"an arrow after a letter of two bytes", "\xC3\x84\xE2\x86\x92", "", 2, 1, "\"\xE2\x86\x92\" (U+2192)", kNoForm},
      {"an emoji", "ab\xF0\x9F\x98\x80", "", 2, 2, "\"\xF0\x9F\x98\x80\" (U+1F600)", kNoForm},
      {"the control character 0x80", "\xC2\x80", "", 0, 0, "\"\xC2\x80\" (U+0080)", kNoForm},
      {"Windows-1252 given as UTF-8", "\xC4pfel", "", 0, 0, "the byte 0xC4", kNotUtf8},
      {"a byte UTF-8 never uses", "\xC3\x84\xFF", "", 2, 1, "the byte 0xFF", kNotUtf8},
      {"a lone continuation byte", "ok\x80", "", 2, 2, "the byte 0x80", kNotUtf8},
      {"an overlong form", "\xC0\x80", "", 0, 0, "the byte 0xC0", kNotUtf8},
      {"an overlong form of three bytes", "\xE0\x80\xAF", "", 0, 0, "the byte 0xE0", kNotUtf8},
      {"a surrogate", "\xED\xA0\x80", "", 0, 0, "the byte 0xED", kNotUtf8},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "", 0, 0, "the byte 0xF4", kNotUtf8},
      {"a lead byte of five", "\xF8\x88\x80\x80\x80", "", 0, 0, "the byte 0xF8", kNotUtf8},
      {"a character cut short", "x\xE2\x82", "", 1, 1, "the byte 0xE2", kNotUtf8},
      {"a character broken by ASCII", "\xE2\x82z", "", 0, 0, "the byte 0xE2", kNotUtf8},
  };
  for (const In &c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "left as it was";
    TextFault fault;
    const bool converted = zrhost::ToWindows1252(c.text, "UTF-8", &out, &fault);
    EXPECT_EQ(converted, c.subject.empty());
    if (converted) {
      EXPECT_EQ(out, c.ansi);
      EXPECT_EQ(zrhost::FromWindows1252(out, "UTF-8"), c.text);
    } else {
      EXPECT_EQ(out, "left as it was");
      EXPECT_EQ(fault.byte, c.byte);
      EXPECT_EQ(fault.character, c.character);
      EXPECT_EQ(fault.subject, c.subject);
      EXPECT_EQ(fault.complaint, c.complaint);
    }
  }
}

// Each byte reads as the character Python's cp1252 codec and glibc's iconv
// give it (the platform draws a byte code as iconv's character), and that
// character converts back to the byte; the five bytes that neither defines
// read as the control characters of their numbers.
TEST(CodePage, EveryByteReadsAsTheReferenceReadersReadIt) {
  std::string listing;
  ASSERT_EQ(zrtest::RunCommand("/usr/bin/python3 -c \"\nfor b in range(256):\n  try: print(ord(bytes([b]).decode("
                               "'cp1252')))\n  except UnicodeDecodeError: print(-1)\"",
                               &listing),
            0)
      << listing;
  iconv_t glibc = iconv_open("UTF-8", "CP1252");
  ASSERT_NE(glibc, reinterpret_cast<iconv_t>(-1));
  size_t at = 0;
  std::string all;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const size_t end = listing.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const long python = strtol(listing.substr(at, end - at).c_str(), nullptr, 10);
    at = end + 1;
    const std::string byte(1, static_cast<char>(b));
    all += byte;
    const std::string shown = zrhost::FromWindows1252(byte, "UTF-8");
    EXPECT_EQ(zrhost::Windows1252Defines(static_cast<unsigned char>(b)), python >= 0);
    // The character of the byte, as our own UTF-8 writes it.
    std::string expected;
    const uint32_t c = python >= 0 ? static_cast<uint32_t>(python) : static_cast<uint32_t>(b);
    ASSERT_TRUE(zrhost::ToWindows1252(shown, "UTF-8", &expected, nullptr));
    EXPECT_EQ(expected, byte);
    char32_t wide[2] = {c, 0};
    char reference[8] = {};
    char *in = reinterpret_cast<char *>(wide), *out = reference;
    size_t inLeft = 4, outLeft = sizeof reference;
    iconv_t toUtf8 = iconv_open("UTF-8", "UTF-32LE");
    iconv(toUtf8, &in, &inLeft, &out, &outLeft);
    iconv_close(toUtf8);
    EXPECT_EQ(shown, std::string(reference, static_cast<size_t>(out - reference)));
    if (python >= 0) {  // glibc's table agrees
      char read[8] = {};
      char *from = const_cast<char *>(byte.data()), *to = read;
      size_t fromLeft = 1, toLeft = sizeof read;
      iconv(glibc, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(iconv(glibc, &from, &fromLeft, &to, &toLeft), static_cast<size_t>(-1));
      EXPECT_EQ(shown, std::string(read, static_cast<size_t>(to - read)));
    }
  }
  iconv_close(glibc);
  std::string back;
  ASSERT_TRUE(zrhost::ToWindows1252(zrhost::FromWindows1252(all, "UTF-8"), "UTF-8", &back, nullptr));
  EXPECT_EQ(back, all);
}

// A locale of another codeset is read and written through iconv.
TEST(CodePage, OtherCodesetsGoThroughIconv) {
  const std::string kNoForm = "has no form in Windows-1252";
  struct Case {
    const char *codeset;
    In in;
  } cases[] = {
      {"ISO-8859-15", {"the euro sign", "\xA4 5", "\x80 5"}},
      {"ISO-8859-15", {"S and O-E with marks", "\xA6\xBC\xC4", "\x8A\x8C\xC4"}},
      {"ISO-8859-1", {"Latin-1's letters", "\xC4pfel \xFF", "\xC4pfel \xFF"}},
      {"ISO-8859-1", {"Latin-1's control 0x80", "a\x80", "", 1, 1, "\"\x80\" (U+0080)", kNoForm}},
      {"ISO-8859-7", {"a Greek letter", "x\xD9", "", 1, 1, "\"\xD9\" (U+03A9)", kNoForm}},
      {"EUC-JP", {"a kana", "a\xA4\xA2", "", 1, 1, "\"\xA4\xA2\" (U+3042)", kNoForm}},
      {"EUC-JP", {"a character cut short", "ab\xA4", "", 2, 2, "the byte 0xA4", "is not EUC-JP"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + ": " + c.in.name);
    std::string out;
    TextFault fault;
    const bool converted = zrhost::ToWindows1252(c.in.text, c.codeset, &out, &fault);
    EXPECT_EQ(converted, c.in.subject.empty());
    if (converted) {
      EXPECT_EQ(out, c.in.ansi);
      EXPECT_EQ(zrhost::FromWindows1252(out, c.codeset), c.in.text);
    } else {
      EXPECT_EQ(fault.byte, c.in.byte);
      EXPECT_EQ(fault.character, c.in.character);
      EXPECT_EQ(fault.subject, c.in.subject);
      EXPECT_EQ(fault.complaint, c.in.complaint);
    }
  }
  // What the codeset has no form for is printed as '?'.
  EXPECT_EQ(zrhost::FromWindows1252("\x80\xC4", "ISO-8859-1"), "?\xC4");
  EXPECT_EQ(zrhost::FromWindows1252("\x80\x8A\xC4", "ISO-8859-15"), "\xA4\xA6\xC4");
  EXPECT_EQ(zrhost::FromWindows1252("\x81", "ISO-8859-1"), "\x81");
  EXPECT_EQ(zrhost::FromWindows1252("\xC4\x80", "ASCII"), "??");
}

TEST(CodePage, FaultsAreSaidWithTheTextAndThePlace) {
  ASSERT_TRUE(kLocaleSet);
  ASSERT_EQ(zrhost::UserCodeset(), "UTF-8");
  const struct {
    std::string given;
    std::string said;
  } cases[] = {
      {"x\xCE\xA9y", "\"x\xCE\xA9y\": \"\xCE\xA9\" (U+03A9) at character 2 has no form in Windows-1252"},
      {"\xC3\x84\xE2\x86\x92",
       "\"\xC3\x84\xE2\x86\x92\": \"\xE2\x86\x92\" (U+2192) at character 2 has no form in "
       "Windows-1252"},
      // Bytes that are no character, and control bytes, are shown as escapes.
      {"a\xFF"
       "b",
       "\"a\\xFFb\": the byte 0xFF at character 2 is not UTF-8"},
      {"tab\there\n\xC4", "\"tab\\x09here\\x0A\\xC4\": the byte 0xC4 at character 10 is not UTF-8"},
  };
  for (const auto &c : cases) {
    std::string ansi = "left";
    EXPECT_EQ(zrhost::TextArgument(c.given, &ansi), c.said);
    EXPECT_EQ(ansi, "left");
  }
  std::string ansi;
  EXPECT_EQ(zrhost::TextArgument("\xC3\x84pfel", &ansi), "");
  EXPECT_EQ(ansi, "\xC4pfel");
  // The text converted may be the one given.
  ansi = "\xE2\x82\xAC";
  EXPECT_EQ(zrhost::TextArgument(ansi, &ansi), "");
  EXPECT_EQ(ansi, "\x80");
}

// A report may quote a user's text, in the libraries' code page, and a
// path, in the file system's bytes: each reads as itself.
TEST(CodePage, ReportsShowTextsAndPathsAlike) {
  ASSERT_TRUE(kLocaleSet);
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain words", "plain words"},
      {"\xC4pfel \x80 \x8A", "\xC3\x84pfel \xE2\x82\xAC \xC5\xA0"},
      {"/tmp/\xC3\x84pfel.csv cannot be written", "/tmp/\xC3\x84pfel.csv cannot be written"},
      {"/tmp/\xC3\x84.csv: \xC4pfel", "/tmp/\xC3\x84.csv: \xC3\x84pfel"},
      {"\x81 \xC3", "\xC2\x81 \xC3\x83"},
  };
  for (const auto &c : cases) EXPECT_EQ(zrhost::ReportText(c.text), c.shown) << c.text;
  EXPECT_EQ(zrhost::UserText("\xC4pfel\x80"), "\xC3\x84pfel\xE2\x82\xAC");
  const char field[4] = {'\xC4', 'b', 'c', 'd'};  // no NUL
  EXPECT_EQ(zrhost::UserText(field, 3),
            "\xC3\x84"
            "bc");
}

}  // namespace
