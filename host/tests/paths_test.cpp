// The paths on zrhost's command line are the user's: a relative one is
// taken from the directory zrhost starts in, a save never replaces the file
// it loaded unless asked to, and a file that cannot be written is named
// with the reason.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "zrtest.h"

namespace {

using zrtest::TempDir;

const char kCsv[] = "name,age\r\nAda,36\r\nBob,41\r\n";
const char kProfile[] =
    "[ZR Worksheet Import Filters]\r\nASCII Data=ZRWTXT32.DLL;TXT;Text\r\n"
    "Comma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n";

struct Outcome {
  int status;
  std::string out;  // standard output and error
};

// zrhost with `args` in the folder `where`, with the Windows directory `windir`.
Outcome Zrhost(const TempDir &windir, const std::string &where, const std::string &args) {
  Outcome r;
  r.status = zrtest::RunCommand(
      "cd '" + where + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + args,
      &r.out);
  return r;
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class ZrhostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    windir.Write("zrhost.ini", kProfile);
    input = dir.Write("in/t.csv", kCsv);
    work = dir / "A";
    dir.Write("A/.keep", "");
  }
  TempDir windir, dir;
  std::string input, work;
};

TEST_F(ZrhostPaths, ARelativeSaveIsTakenFromTheStartingDirectory) {
  Outcome r = Zrhost(windir, work, "sheet --load ../in/t.csv --save t.csv --ascii");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(zrtest::ReadFile(input), kCsv) << "the loaded file was replaced";
  EXPECT_TRUE(Exists(work + "/t.csv")) << r.out;
  // The other path options and operands likewise.
  r = Zrhost(windir, work, "grid ../in/none --png g.png");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(dir / "A/../in/none"), std::string::npos) << r.out;
}

TEST_F(ZrhostPaths, TheLoadedFileIsReplacedOnlyWithReplace) {
  for (const char *save : {"../in/t.csv", "../in/T.CSV", "../A/../in/t.csv"}) {
    Outcome r = Zrhost(windir, work, std::string("sheet --load ../in/t.csv --save ") + save + " --ascii");
    EXPECT_EQ(r.status, 1) << save << ": " << r.out;
    EXPECT_NE(r.out.find("is the file loaded; give --replace to save over it"), std::string::npos) << r.out;
    EXPECT_EQ(zrtest::ReadFile(input), kCsv) << save;
  }
  Outcome r = Zrhost(windir, work, "sheet --load ../in/t.csv --save ../in/t.csv --ascii --replace");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(zrtest::ReadFile(input), kCsv);
}

TEST_F(ZrhostPaths, AFailedSaveSaysWhy) {
  struct {
    const char *save;
    std::string says;
  } cases[] = {
      {"out/x.slk", "was not written: the folder " + dir / "A/out does not exist"},
      {"../in/t.csv/x.slk", "was not written: " + dir / "A/../in/t.csv is not a folder"},
      {"d.slk", "was not written: it is a folder"},
  };
  dir.Write("A/d.slk/.keep", "");
  for (const auto &c : cases) {
    Outcome r = Zrhost(windir, work, std::string("sheet --load ../in/t.csv --save ") + c.save);
    EXPECT_EQ(r.status, 1) << c.save;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.save << ": " << r.out;
  }
}

TEST_F(ZrhostPaths, AnExtensionNoFilterTakesNamesThoseTheyTake) {
  dir.Write("in/t.xyz", kCsv);
  Outcome r = Zrhost(windir, work, "sheet --load ../in/t.xyz --save x.slk");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("reads .xyz files (its filters take .TXT, .CSV); name one with --filter"), std::string::npos)
      << r.out;
  // --filter names one as zrhost cells takes it: a key of the section or a library.
  for (const char *filter : {"'Comma Separated Variable'", "ZRWCSV32.DLL"}) {
    r = Zrhost(windir, work, std::string("sheet --load ../in/t.xyz --save x.slk --filter ") + filter);
    EXPECT_EQ(r.status, 0) << filter << ": " << r.out;
    EXPECT_NE(r.out.find("3 rows, 2 columns as SYLK"), std::string::npos) << r.out;
  }
  r = Zrhost(windir, work, "sheet --load ../in/t.xyz --save x.slk --filter Nothing");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no filter Nothing in [ZR Worksheet Import Filters]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(it lists ASCII Data, Comma Separated Variable)"), std::string::npos) << r.out;
  // The one filter of an extension is the worksheet's choice.
  r = Zrhost(windir, work, "sheet --load ../in/t.csv --save x.slk --filter 'ASCII Data'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("reads .csv files with the filter Comma Separated Variable"), std::string::npos) << r.out;
}

// The export dialogs get the path from the directory zrhost starts in, and
// a choice the Save-As dialog keeps back is said, with the dialog's words.
TEST_F(ZrhostPaths, TheExportDialogsTakeTheUsersPaths) {
  std::string text;
  ASSERT_EQ(zrtest::WriteProfile(windir.path(), &text), 0) << text;
  Outcome r = Zrhost(windir, work, "export d.dxf --choose d.dxf --pictures shots");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("export dialog: result 1 path \"" + dir / "A/d.dxf\""), std::string::npos) << r.out;
  EXPECT_TRUE(Exists(work + "/shots/imaexportdlg.png")) << r.out;
  r = Zrhost(windir, work, "export d.dxf --choose none/d.dxf");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("zrhost export: the Save-As dialog did not take " +
                       dir / "A/none/d.dxf: " + dir / "A/none/d.dxf Path does not exist."),
            std::string::npos)
      << r.out;
}

}  // namespace
