// zrhost sheet --save writes SYLK for a .slk name and delimited ASCII text
// otherwise: a name whose extension belongs to another spreadsheet or
// document format is refused (nothing is written), unless --ascii says
// that the text is wanted under that name.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "zrhost_run.h"

namespace {

using zrtest::Outcome;
using zrtest::ProfiledWindir;
using zrtest::RunJob;
using zrtest::TempDir;

const std::string kPeople = ZRTEST_SOURCE_DIR "/dataimport/tests/fixtures/people.csv";

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(SaveFormats, AnExtensionOfAnotherFormatIsRefusedUnlessAsciiIsGiven) {
  ProfiledWindir windir;
  TempDir out;
  struct Case {
    const char *name;
    const char *ascii;  // "" or " --ascii"
    int status;
    const char *says;  // a part of standard error, or "" for none
  } cases[] = {
      {"s.xlsx", "", 2,
       "s.xlsx names an Office Open XML workbook, and --save writes SYLK for a .slk name, else "
       "delimited ASCII text; --ascii writes that text under this name (zrhost sheet --help)\n"},
      {"s.XLS", "", 2, "s.XLS names an Excel 97-2003 workbook"},
      {"s.ods", "", 2, "s.ods names an OpenDocument spreadsheet"},
      {"s.docx", "", 2, "names an Office Open XML document"},
      {"s.sylk", "", 2, "names a SYLK file, which is written for a .slk name"},
      {"s.tsv", "", 2, "names tab-separated text"},
      {"s.ods", " --ascii", 0, ""},
      {"s.xlsx", " --ascii", 0, ""},
      {"s.csv", "", 0, ""},
      {"s.txt", "", 0, ""},
      {"s.dat", "", 0, ""},
      {"s.prn", "", 0, ""},
      {"s.slk", "", 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.ascii);
    const std::string file = out / c.name;
    Outcome r = RunJob("sheet --load '" + kPeople + "' --save '" + file + "'" + c.ascii, windir);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.says) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Exists(file), c.status == 0);
    if (c.status != 0) continue;
    // What is written is what the name's type says: SYLK or the text.
    const std::string text = zrtest::ReadFile(file);
    const bool sylk = std::string(c.name) == "s.slk";
    EXPECT_EQ(text.rfind(sylk ? "ID;PWKS\r\n" : "\"Name\",\"Born\",\"Height\"\r\n", 0), 0u) << text;
    remove(file.c_str());
  }
}

}  // namespace
