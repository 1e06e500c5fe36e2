// The paths on zrhost's command line are the user's: a relative one is
// taken from the directory zrhost starts in, a save never replaces the file
// it loaded unless asked to, and a file that cannot be written is named
// with the reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The save is checked as the very file the Save As dialog writes: the name
// without the blanks around it, its extension added, in the letter case the
// folder holds, through a link.
TEST_F(ZrhostPaths, TheLoadedFileIsReplacedOnlyWithReplace) {
  const std::string dat = dir.Write("in/t.dat", kCsv);
  ASSERT_EQ(symlink("../in/t.csv", (work + "/l.csv").c_str()), 0);
  const std::string csv = "--load ../in/t.csv", text = "--load ../in/t.dat --filter 'ASCII Data'";
  const struct {
    std::string load;
    const char *save;
  } cases[] = {
      {csv, "../in/t.csv"},     {csv, "../in/T.CSV"}, {csv, "../A/../in/t.csv"}, {csv, "'../in/t.csv '"},
      {csv, "'../in/T.csv\t'"}, {csv, "l.csv"},       {text, "../in/t"},         {text, "'../in/T '"},
  };
  for (const auto &c : cases) {
    Outcome r = Zrhost(windir, work, "sheet " + c.load + " --save " + c.save + " --ascii");
    EXPECT_EQ(r.status, 1) << c.save << ": " << r.out;
    EXPECT_NE(r.out.find("was not written: it is the file read; give --replace to save over it"), std::string::npos)
        << c.save << ": " << r.out;
    EXPECT_EQ(zrtest::ReadFile(input), kCsv) << c.save;
    EXPECT_EQ(zrtest::ReadFile(dat), kCsv) << c.save;
  }
  Outcome r = Zrhost(windir, work, "sheet --load ../in/t.csv --save ../in/t.csv --ascii --replace");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(zrtest::ReadFile(input), kCsv);
}

// A save that the dialog takes under another spelling says the file it
// wrote, of the type its name asks for.
TEST_F(ZrhostPaths, ASaveSaysTheFileItWrote) {
  const struct {
    const char *save;
    const char *file;  // in the folder A
    const char *type;
  } cases[] = {
      {"'x.csv '", "x.csv", "ASCII"}, {"'y.slk '", "y.slk", "SYLK"}, {"'z. '", "z.", "ASCII"},
      {"'w\t'", "w.dat", "ASCII"},    {"v", "v.dat", "ASCII"},
  };
  for (const auto &c : cases) {
    Outcome r = Zrhost(windir, work, std::string("sheet --load ../in/t.csv --save ") + c.save);
    EXPECT_EQ(r.status, 0) << c.save << ": " << r.out;
    EXPECT_EQ(r.out, work + "/" + c.file + ": 3 rows, 2 columns as " + c.type + "\n") << c.save;
    std::string bytes = zrtest::ReadFile(work + "/" + c.file);
    EXPECT_EQ(bytes.rfind("ID;", 0) == 0, std::string(c.type) == "SYLK") << c.save << ": " << bytes;
  }
}

TEST_F(ZrhostPaths, AFailedSaveSaysWhy) {
  struct {
    const char *save;
    std::string says;
  } cases[] = {
      {"out/x.slk", "was not written: the folder " + dir / "A/out does not exist"},
      {"../in/t.csv/x.slk", "was not written: " + dir / "A/../in/t.csv is not a folder"},
      {"d.slk", "was not written: it is a folder"},
      // A folder named without an extension is refused as it stands.
      {"../in", dir / "A/../in was not written: it is a folder"},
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

// No job writes over the file it reads, however the output names it: the
// imported file, the draw script, the grid's cells, the math texts.
TEST_F(ZrhostPaths, NoOutputIsTheFileTheJobReads) {
  std::string text;
  ASSERT_EQ(zrtest::WriteProfile(windir.path(), &text), 0) << text;
  const std::string wmf = ZRTEST_SOURCE_DIR "/graphimport/metafile/tests/fixtures/libreoffice/lo-shapes.wmf",
                    png = ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/picture.png";
  const struct {
    std::string input;  // in the folder A
    std::string bytes;
    std::string args;
    const char *out;  // the output named, in A
  } cases[] = {
      {"in.wmf", zrtest::ReadFile(wmf), "import in.wmf --export in.wmf", "in.wmf"},
      {"in.wmf", zrtest::ReadFile(wmf), "import in.wmf --export IN.WMF", "IN.WMF"},
      {"in.wmf", zrtest::ReadFile(wmf), "import in.wmf --export link.wmf", "link.wmf"},
      {"pic.png", zrtest::ReadFile(png), "import pic.png --picture pic.png", "pic.png"},
      {"bm/bitmap-1.png", zrtest::ReadFile(png), "import bm/bitmap-1.png --bitmaps bm", "bm/bitmap-1.png"},
      {"scene.wmf", "Rectangle [0 0 40 20]\n", "draw scene.wmf --export scene.wmf", "scene.wmf"},
      {"cells.png", "A1=1\n", "grid cells.png --png cells.png", "cells.png"},
      {"texts.png", "x\n", "math --file texts.png --png texts.png", "texts.png"},
  };
  for (const auto &c : cases) {
    TempDir place;
    const std::string folder = place / "A", input = place.Write("A/" + c.input, c.bytes);
    ASSERT_EQ(symlink("in.wmf", (folder + "/link.wmf").c_str()), 0);
    Outcome r = Zrhost(windir, folder, c.args);
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.out;
    EXPECT_NE(r.out.find(folder + "/" + c.out + " was not written: it is the file read\n"), std::string::npos)
        << c.args << ": " << r.out;
    EXPECT_EQ(zrtest::ReadFile(input), c.bytes) << c.args;
  }
}

}  // namespace
