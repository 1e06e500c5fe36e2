// Profile files: reading values, integers and lists with Windows' rules,
// writing and deleting, the bytes written, and where the files live.

#include <sys/stat.h>

#include "kernel_test.h"

namespace zrtest {
namespace {

// LF and CRLF lines mixed, as files edited by hand are.
const char kSample[] =
    "; a comment before any section\r\n"
    "Orphan=outside\n"
    "[General]\n"
    "  Name = Value with spaces  \r\n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\r\n"
    "Mismatched=\"abc'\n"
    "Inner=a \"b\" c\n"
    "Empty=\n"
    "NoEquals\n"
    ";Commented=1\n"
    "Dup=first\n"
    "Dup=second\n"
    "Equals=a=b\n"
    "\n"
    "[ Spaced Section ]\r\n"
    "\tKey\t=\tv\t\r\n"
    "[general]\n"
    "Name=from the second section of that name\n"
    "Later=2\n";

// A literal's bytes, inner terminators included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

class ProfileTest : public KernelTest {
 protected:
  std::string Get(const char *section, const char *key, const char *def = "DEF", DWORD size = 256,
                  DWORD *result = nullptr, const char *file = "sample.ini") {
    std::string buf(size + 1, '#');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    EXPECT_EQ(buf[size], '#') << "wrote past a buffer of " << size;
    if (result) *result = n;
    return std::string(buf.data(), n);  // lists keep their inner terminators
  }
  std::string File(const std::string &name) const { return ReadFile(windows / name); }
};

TEST_F(ProfileTest, ValuesAreTrimmedUnquotedAndFoundIgnoringCase) {
  windows.Write("sample.ini", kSample);
  struct Case {
    const char *section;
    const char *key;
    const char *expected;
  };
  const Case cases[] = {
      {"General", "Name", "Value with spaces"},
      {"GENERAL", "name", "Value with spaces"},  // the first section of the name counts
      {" general ", " NAME ", "Value with spaces"},
      {"General", "Quoted", "  padded  "},
      {"General", "Single", "x"},
      {"General", "Mismatched", "\"abc'"},
      {"General", "Inner", "a \"b\" c"},
      {"General", "Empty", ""},
      {"General", "NoEquals", ""},
      {"General", "Commented", "DEF"},
      {"General", ";Commented", "DEF"},
      {"General", "Dup", "first"},
      {"General", "Equals", "a=b"},
      {"General", "Later", "DEF"},  // only in the second section of that name
      {"Spaced Section", "key", "v"},
      {"General", "Orphan", "DEF"},
      {"Missing", "Name", "DEF"},
  };
  for (const Case &c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, ValuesAndDefaultsAreCutToSizeMinusOne) {
  windows.Write("sample.ini", kSample);
  struct Case {
    const char *key;
    const char *def;
    DWORD size;
    DWORD result;
    const char *text;
  };
  const Case cases[] = {
      {"Name", "", 18, 17, "Value with spaces"},
      {"Name", "", 17, 16, "Value with space"},
      {"Name", "", 2, 1, "V"},
      {"Name", "", 1, 0, ""},
      {"Absent", "default  ", 64, 7, "default"},  // trailing blanks of the default go
      {"Absent", "  lead", 64, 6, "  lead"},
      {"Absent", "default", 4, 3, "def"},
      {"Absent", nullptr, 64, 0, ""},
  };
  for (const Case &c : cases) {
    DWORD n = 99;
    EXPECT_EQ(Get("General", c.key, c.def, c.size, &n), c.text) << c.key << "/" << c.size;
    EXPECT_EQ(n, c.result) << c.key << "/" << c.size;
  }
  EXPECT_EQ(GetPrivateProfileString("General", "Name", "", nullptr, 10, "sample.ini"), 0u);
}

TEST_F(ProfileTest, ListsOfSectionsAndKeysAreCutToSizeMinusTwo) {
  windows.Write("sample.ini", kSample);
  const std::string sections = Bytes("General\0Spaced Section\0general\0");
  const std::string keys = Bytes("Name\0Quoted\0Single\0Mismatched\0Inner\0Empty\0NoEquals\0Dup\0Dup\0Equals\0");
  struct Case {
    const char *section;
    DWORD size;
    DWORD result;
    std::string bytes;  // the start of the buffer
  };
  const Case cases[] = {
      {nullptr, 64, 31, sections + '\0'},
      {nullptr, 32, 31, sections + '\0'},                               // just fits
      {nullptr, 31, 29, Bytes("General\0Spaced Section\0genera\0\0")},  // cut, two terminators
      {nullptr, 10, 8, Bytes("General\0\0\0")},
      {nullptr, 9, 7, Bytes("General\0\0")},
      {nullptr, 2, 0, Bytes("\0\0")},
      {"general", 128, 66, keys + '\0'},
      {"general", 12, 10, Bytes("Name\0Quote\0\0")},
      {"missing", 16, 0, Bytes("\0")},
  };
  for (const Case &c : cases) {
    const char *what = c.section ? c.section : "(sections)";
    std::string buf(c.size + 1, '#');
    EXPECT_EQ(GetPrivateProfileString(c.section, nullptr, "DEF", buf.data(), c.size, "sample.ini"), c.result)
        << what << "/" << c.size;
    EXPECT_EQ(buf.substr(0, c.bytes.size()), c.bytes) << what << "/" << c.size;
    EXPECT_EQ(buf[c.size], '#') << what << "/" << c.size;
  }
}

// A whole section at once: its entries as written, without blanks around
// keys and values, quotes kept, comments left out; cut as lists are.
TEST_F(ProfileTest, ASectionComesWholeAsKeyValueEntries) {
  windows.Write("sample.ini", kSample);
  const std::string general = Bytes(
      "Name=Value with spaces\0Quoted=\"  padded  \"\0Single='x'\0Mismatched=\"abc'\0Inner=a \"b\" c\0"
      "Empty=\0NoEquals\0Dup=first\0Dup=second\0Equals=a=b\0");
  struct Case {
    const char *section;
    DWORD size;
    DWORD result;
    std::string bytes;
  } cases[] = {
      {"GENERAL", 256, static_cast<DWORD>(general.size()), general + '\0'},
      {" Spaced Section", 64, 6, Bytes("Key=v\0\0")},
      {"General", 12, 10, Bytes("Name=Value\0\0")},
      {"missing", 16, 0, Bytes("\0")},
      {nullptr, 16, 0, Bytes("\0")},
  };
  for (const Case &c : cases) {
    const char *what = c.section ? c.section : "(null)";
    std::string buf(c.size + 1, '#');
    EXPECT_EQ(GetPrivateProfileSection(c.section, buf.data(), c.size, "sample.ini"), c.result) << what;
    EXPECT_EQ(buf.substr(0, c.bytes.size()), c.bytes) << what;
    EXPECT_EQ(buf[c.size], '#') << what;
  }
  windows.Write("WIN.INI", "[Ports]\r\nLPT1:=\r\n");
  char buf[32];
  EXPECT_EQ(GetProfileSection("ports", buf, sizeof buf), 7u);  // with the entry's terminator
  EXPECT_EQ(std::string(buf), "LPT1:=");
}

TEST_F(ProfileTest, IntegersFollowTheStandInsRule) {
  struct Case {
    const char *line;  // nullptr: no such key
    INT def;
    UINT expected;
  };
  const Case cases[] = {
      {"42", 7, 42},
      {"  9  ", 7, 9},
      {"+7", 0, 7},
      {"-5", 7, static_cast<UINT>(-5)},
      {"0x1F", 7, 31},
      {"0X1f", 7, 31},
      {"12px", 7, 12},
      {"\"15\"", 7, 15},
      {"abc", 7, 0},  // present but no number: 0
      {"-", 7, 0},
      {"0x", 7, 0},
      {"", 7, 7},  // empty: the default
      {"\"\"", 7, 7},
      {nullptr, 7, 7},  // missing: the default
      {nullptr, -3, static_cast<UINT>(-3)},
      {"99999999999", 7, 0xFFFFFFFFu},
      {"-99999999999", 7, 0x80000000u},
  };
  for (const Case &c : cases) {
    ZrTestReset();
    ZrTestSetWindowsDirectory(windows.path().c_str());
    std::string text = "[Numbers]\r\nOther=1\r\n";
    if (c.line) text += std::string("Value=") + c.line + "\r\n";
    windows.Write("numbers.ini", text);
    EXPECT_EQ(GetPrivateProfileInt("numbers", "VALUE", c.def, "NUMBERS.INI"), c.expected)
        << (c.line ? c.line : "(missing)");
  }
  EXPECT_EQ(GetPrivateProfileInt("Missing", "Value", 11, "numbers.ini"), 11u);
  EXPECT_EQ(GetPrivateProfileInt("Numbers", "Value", 12, "nosuchfile.ini"), 12u);
}

TEST_F(ProfileTest, WritingCreatesUpdatesAndDeletesWithCrlf) {
  struct Step {
    const char *section;
    const char *key;
    const char *value;
    const char *file;  // the whole file after the step
  };
  const Step steps[] = {
      {"One", "a", "1", "[One]\r\na=1\r\n"},
      {"One", "b", "2", "[One]\r\na=1\r\nb=2\r\n"},
      {"Two", "c", "3", "[One]\r\na=1\r\nb=2\r\n[Two]\r\nc=3\r\n"},
      {"ONE", "A", "one", "[One]\r\na=one\r\nb=2\r\n[Two]\r\nc=3\r\n"},  // the key keeps its spelling
      {"one", "d", "", "[One]\r\na=one\r\nb=2\r\nd=\r\n[Two]\r\nc=3\r\n"},
      {"One", "b", nullptr, "[One]\r\na=one\r\nd=\r\n[Two]\r\nc=3\r\n"},  // a NULL value deletes the key
      {"One", "nosuch", nullptr, "[One]\r\na=one\r\nd=\r\n[Two]\r\nc=3\r\n"},
      {"one", nullptr, "ignored", "[Two]\r\nc=3\r\n"},  // a NULL key deletes the section
      {"Nosuch", nullptr, nullptr, "[Two]\r\nc=3\r\n"},
      {" Three ", " e ", " spaced ", "[Two]\r\nc=3\r\n[Three]\r\ne= spaced \r\n"},
  };
  for (const Step &s : steps) {
    EXPECT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, "written.ini"))
        << (s.section ? s.section : "") << "/" << (s.key ? s.key : "");
    EXPECT_EQ(File("written.ini"), s.file) << (s.section ? s.section : "") << "/" << (s.key ? s.key : "");
  }
  EXPECT_EQ(Get("Three", "E", "", 64, nullptr, "written.ini"), "spaced");
}

TEST_F(ProfileTest, RewritingKeepsOtherLinesAndEndsEveryLineWithCrlf) {
  windows.Write("hand.ini",
                "; settings\n"
                "[A]\n"
                "x=1\n"
                "; about y\n"
                "y=2\n"
                "\n"
                "[B]\n"
                "z=3");
  EXPECT_TRUE(WritePrivateProfileString("a", "new", "n", "hand.ini"));
  EXPECT_EQ(File("hand.ini"),
            "; settings\r\n[A]\r\nx=1\r\n; about y\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n");  // before the blank line
  EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, "hand.ini"));
  EXPECT_EQ(File("hand.ini"), "; settings\r\n[A]\r\nx=1\r\n; about y\r\ny=2\r\nnew=n\r\n\r\n");
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "hand.ini"));
  EXPECT_EQ(File("hand.ini"), "; settings\r\n");
}

TEST_F(ProfileTest, DeletingInAMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, "absent.ini"));
  EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, "absent.ini"));
  struct stat st;
  EXPECT_NE(stat((windows / "absent.ini").c_str(), &st), 0);
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "absent.ini"));  // a flush
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "absent.ini"));
  EXPECT_NE(stat((windows / "absent.ini").c_str(), &st), 0);
}

TEST_F(ProfileTest, FileNamesWithoutFolderLiveInTheWindowsDirectoryWhateverTheirCase) {
  windows.Write("Mixed.Ini", "[S]\r\nk=v\r\n");
  EXPECT_EQ(Get("S", "k", "", 64, nullptr, "MIXED.INI"), "v");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "w", "mixed.ini"));
  EXPECT_EQ(File("Mixed.Ini"), "[S]\r\nk=w\r\n");  // the file found, not a new one

  // A path with a folder is used as it stands, its folders found ignoring case.
  TempDir other;
  other.Write("Sub/Own.ini", "[S]\r\nk=elsewhere\r\n");
  std::string path = other.path() + "/SUB/own.INI";
  EXPECT_EQ(Get("S", "k", "", 64, nullptr, path.c_str()), "elsewhere");
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", (other.path() + "/nofolder/x.ini").c_str()));

  // Nothing is cached: a change made behind the stand-in's back is seen.
  windows.Write("Mixed.Ini", "[S]\r\nk=changed\r\n");
  EXPECT_EQ(Get("S", "k", "", 64, nullptr, "mixed.ini"), "changed");
}

TEST_F(ProfileTest, TheSystemProfileIsWinIniInTheWindowsDirectory) {
  EXPECT_TRUE(WriteProfileString("Maker", "ZRDirectory", "/opt/maker"));
  EXPECT_TRUE(WriteProfileString("Maker", "Level", "3"));
  EXPECT_EQ(File("WIN.INI"), "[Maker]\r\nZRDirectory=/opt/maker\r\nLevel=3\r\n");
  char buf[64];
  EXPECT_EQ(GetProfileString("maker", "zrdirectory", "", buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "/opt/maker");
  EXPECT_EQ(GetProfileInt("MAKER", "level", 0), 3u);
  EXPECT_EQ(GetProfileInt("Maker", "Absent", 5), 5u);
  EXPECT_EQ(Get("Maker", "Level", "", 64, nullptr, "win.ini"), "3");
  EXPECT_EQ(GetProfileString("Maker", nullptr, "", buf, sizeof buf), 18u);
  EXPECT_EQ(std::string(buf, 18), Bytes("ZRDirectory\0Level\0"));
  EXPECT_TRUE(WriteProfileString("Maker", "Level", nullptr));
  EXPECT_EQ(File("WIN.INI"), "[Maker]\r\nZRDirectory=/opt/maker\r\n");
}

// Nothing is kept between calls: a change another program makes to the
// file is seen by the next read, and the next write keeps it.
TEST_F(ProfileTest, EveryCallReadsTheFileAsItIsNow) {
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "1", "shared.ini"));
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "shared.ini"), 1u);
  windows.Write("shared.ini", "[S]\nk=2\nother=x\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "shared.ini"), 2u);
  EXPECT_EQ(Get("S", "other", "", 64, nullptr, "shared.ini"), "x");
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "3", "shared.ini"));
  EXPECT_EQ(File("shared.ini"), "[S]\r\nk=3\r\nother=x\r\n");
  windows.Write("WIN.INI", "[Maker]\r\nLevel=7\r\n");
  EXPECT_EQ(GetProfileInt("Maker", "Level", 0), 7u);
  windows.Write("WIN.INI", "[Maker]\r\n");
  EXPECT_EQ(GetProfileInt("Maker", "Level", 0), 0u);
}

// An independent reader sees what was written.
TEST_F(ProfileTest, ConfigparserReadsTheWrittenFile) {
  const char *entries[][3] = {
      {"Paths", "Fonts", "/usr/share/fonts"}, {"Paths", "Temp", "/tmp/zr"},     {"Output", "Quality", "3"},
      {"Output", "Title", "a = b ; c"},       {"Paths", "Fonts", "/opt/fonts"}, {"Gone", "x", "1"},
  };
  for (auto &e : entries) ASSERT_TRUE(WritePrivateProfileString(e[0], e[1], e[2], "cross.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Gone", nullptr, nullptr, "cross.ini"));
  std::string script = windows.Write("dump.py",
                                     "import configparser, sys\n"
                                     "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                                     "c.optionxform = str\n"
                                     "c.read(sys.argv[1])\n"
                                     "for s in c.sections():\n"
                                     "    for k, v in c.items(s):\n"
                                     "        print(f'{s}|{k}|{v}')\n");
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + script + " " + (windows / "cross.ini"), &out), 0) << out;
  EXPECT_EQ(out, "Paths|Fonts|/opt/fonts\nPaths|Temp|/tmp/zr\nOutput|Quality|3\nOutput|Title|a = b ; c\n");
}

}  // namespace
}  // namespace zrtest
