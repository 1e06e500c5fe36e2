// What independent readers make of the files the worksheet writes: gnumeric
// (ssconvert) and LibreOffice Calc read our SYLK and delimited ASCII files
// and find the same cells, numbers as the stored floats. What each makes of
// a line break inside a text is pinned here.

#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/wkshost.h"
#include "win/test.h"

namespace {

using zrtest::RunCommand;

const char kHelper[] = "/usr/bin/python3 " ZRTEST_SOURCE_DIR "/worksheet/tests/data/readcells.py";

struct Read {
  char kind;  // 'n' or 't'
  std::string value;
};
using Cells = std::map<std::pair<int, int>, Read>;

std::string Unescape(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

// The helper's lines as cells; empty when the reader failed (the test fails).
Cells ReadCells(const std::string &mode, const std::string &path) {
  std::string out;
  int status = RunCommand(std::string(kHelper) + " " + mode + " '" + path + "'", &out);
  EXPECT_EQ(status, 0) << out;
  Cells cells;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() < 3) continue;
    cells[{atoi(f[0].c_str()), atoi(f[1].c_str())}] = {f[2][0], f.size() > 3 ? Unescape(f[3]) : ""};
  }
  return cells;
}

class Readers : public ::testing::Test {
 public:
  void SetUp() override {
    ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
    ZrTestScriptClear();
    frame_ = std::make_unique<HostFrame>();
    ws_ = std::make_unique<Worksheet>(host_, 1, "ZRWKS32.DLL", frame_->frame, frame_->client);
    ASSERT_TRUE(ws_->opened);
    t = &ws_->table;
  }
  void TearDown() override {
    ZrTestScriptClear();
    ws_.reset();
    frame_.reset();
  }
  // Saves a new document's cells through Save As: SYLK, or ASCII with commas and quotes.
  std::string Save(HWKS doc, const std::string &name, bool sylk) {
    std::string path = dir_ / name;
    ZrTestScriptDialog(nullptr);
    ZrTestScriptSelect(1136, 0);
    ZrTestScriptClick(127);
    ZrTestScriptCheck(129, BST_CHECKED);
    if (sylk) ZrTestScriptSelect(1136, 1);
    ZrTestScriptChooseFile(path.c_str());
    EXPECT_EQ(t->wksSaveFile(frame_->frame, doc, path.c_str()), 1);
    return path;
  }

  zrtest::RecordingHost host_;
  zrtest::TempDir dir_;
  std::unique_ptr<HostFrame> frame_;
  std::unique_ptr<Worksheet> ws_;
  WKS_TABLE *t = nullptr;
};

struct Given {
  int row, column;
  bool number;
  float value;
  const char *text;
};

const Given kCells[] = {
    {0, 0, true, 1.5f, nullptr},
    {0, 1, false, 0, "abc"},
    {0, 4, true, 3.14159265f, nullptr},
    {1, 0, true, 16777215.0f, nullptr},
    {1, 1, false, 0, "a;b"},
    {1, 3, true, 0.05f, nullptr},
    {2, 2, false, 0, "He said \"hi\""},
    {2, 3, true, -1.234568e9f, nullptr},
    {3, 0, true, 1e-8f, nullptr},
    {3, 1, false, 0, "comma, inside"},
    {9, 5, true, 123456.789f, nullptr},
};
// Texts holding a line break, and what each reader makes of them.
const char kLf[] = "two\nlines";
const char kCr[] = "x\ry";

TEST_F(Readers, FindTheCellsWeWrite) {
  // A new document for each: its type is none yet, so Save As asks.
  auto fill = [&] {
    HWKS doc = t->wksCreate(1);
    for (const Given &g : kCells) {
      if (g.number)
        t->wksSetCell(doc, g.row, g.column, &g.value, WKS_NUMBER);
      else
        t->wksSetCell(doc, g.row, g.column, g.text, WKS_TEXT);
    }
    t->wksSetCell(doc, 4, 0, kLf, WKS_TEXT);
    t->wksSetCell(doc, 5, 0, kCr, WKS_TEXT);
    return doc;
  };
  std::string slk = Save(fill(), "cells.slk", true);
  std::string dat = Save(fill(), "cells.dat", false);

  // gnumeric: typed cells of its XML.
  std::string out;
  ASSERT_EQ(
      RunCommand("timeout 120 ssconvert -T Gnumeric_XmlIO:sax '" + slk + "' '" + dir_ / "slk.gnumeric" + "'", &out), 0)
      << out;
  ASSERT_EQ(RunCommand("timeout 120 ssconvert -I Gnumeric_stf:stf_csvtab -T Gnumeric_XmlIO:sax '" + dat + "' '" +
                           dir_ / "dat.gnumeric" + "'",
                       &out),
            0)
      << out;
  // LibreOffice: one call a batch, raw values out as CSV.
  const std::string lo = "timeout 240 soffice -env:UserInstallation=file://" + dir_ / "lo" +
                         " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false'";
  ASSERT_EQ(RunCommand(lo + " --outdir '" + dir_ / "lo-slk" + "' '" + slk + "'", &out), 0) << out;
  ASSERT_EQ(RunCommand(lo + " --infilter='Text - txt - csv (StarCalc):44,34,76,1' --outdir '" + dir_ / "lo-dat" +
                           "' '" + dat + "'",
                       &out),
            0)
      << out;

  struct Reader {
    const char *name;
    Cells cells;
    bool typed;  // the reader says which cells are numbers
    std::string lf, cr;
  } readers[] = {
      // gnumeric drops the escape character and keeps the two behind it.
      {"gnumeric SYLK", ReadCells("gnumeric", dir_ / "slk.gnumeric"), true, "two :lines", "x =y"},
      // A CR alone inside quotes comes back as a LF.
      {"gnumeric ASCII", ReadCells("gnumeric", dir_ / "dat.gnumeric"), true, kLf, "x\ny"},
      // LibreOffice decodes the escaped LF and leaves an escaped CR as it stands.
      {"LibreOffice SYLK", ReadCells("csv", dir_ / "lo-slk/cells.csv"), false, kLf, "x\x1B =y"},
      {"LibreOffice ASCII", ReadCells("csv", dir_ / "lo-dat/cells.csv"), false, kLf, "x\ny"},
      {"python csv ASCII", ReadCells("csv", dat), false, kLf, kCr},
  };
  for (const Reader &r : readers) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.cells.size(), std::size(kCells) + 2);
    for (const Given &g : kCells) {
      auto it = r.cells.find({g.row, g.column});
      ASSERT_NE(it, r.cells.end()) << g.row << "," << g.column;
      if (g.number) {
        EXPECT_EQ(it->second.kind, 'n');
        EXPECT_EQ(static_cast<float>(strtod(it->second.value.c_str(), nullptr)), g.value) << it->second.value;
      } else {
        if (r.typed) {
          EXPECT_EQ(it->second.kind, 't');
        }
        EXPECT_EQ(it->second.value, g.text);
      }
    }
    auto lf = r.cells.find({4, 0}), cr = r.cells.find({5, 0});
    ASSERT_NE(lf, r.cells.end());
    ASSERT_NE(cr, r.cells.end());
    EXPECT_EQ(lf->second.value, r.lf);
    EXPECT_EQ(cr->second.value, r.cr);
  }
}

TEST_F(Readers, EmptySheetsAreEmpty) {
  std::string slk = Save(t->wksCreate(1), "empty.slk", true);
  std::string dat = Save(t->wksCreate(1), "empty.dat", false);
  EXPECT_EQ(zrtest::ReadFile(slk), "ID;PWKS\r\nB;D0 0 0 0\r\nE\r\n");
  EXPECT_EQ(zrtest::ReadFile(dat), "");
  std::string out;
  ASSERT_EQ(RunCommand("timeout 120 ssconvert -T Gnumeric_XmlIO:sax '" + slk + "' '" + dir_ / "e.gnumeric" + "'", &out),
            0)
      << out;
  EXPECT_TRUE(ReadCells("gnumeric", dir_ / "e.gnumeric").empty());
}

// The copy of statistics results starts with "ID" alone: gnumeric reads it
// when told it is SYLK. The fixture is what the clipboard test finds the
// copy to be.
TEST(StatisticsCopy, GnumericReadsItAsSylk) {
  zrtest::TempDir dir;
  std::string out;
  ASSERT_EQ(RunCommand("timeout 120 ssconvert -I Gnumeric_sylk:sylk -T Gnumeric_XmlIO:sax " ZRTEST_SOURCE_DIR
                       "/worksheet/tests/data/statistics.slk '" +
                           dir / "s.gnumeric" + "'",
                       &out),
            0)
      << out;
  Cells cells = ReadCells("gnumeric", dir / "s.gnumeric");
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[std::make_pair(0, 0)].value, "3.0");
  EXPECT_EQ(cells[std::make_pair(0, 1)].value, "Count");
  EXPECT_EQ(cells[std::make_pair(1, 0)].value, "OVERFLOW");
  EXPECT_EQ(cells[std::make_pair(2, 0)].value, "7.0");
  EXPECT_EQ(cells[std::make_pair(2, 1)].value, "a;b");
}

// zrhost converts a CSV file into SYLK; gnumeric converts that back into
// CSV, whose numbers are the float32 values of the input.
TEST(SheetConversion, CsvToSylkToCsvKeepsTheFloats) {
  zrtest::TempDir dir;
  const char *values[] = {"3.14159265", "16777217", "1e-8", "123456.789", "-0.1", "2.5e30", "7", "0.333333333333"};
  std::string csv;
  for (size_t i = 0; i < std::size(values); ++i) csv += std::string(values[i]) + (i % 2 ? "\n" : ",");
  std::string in = dir.Write("in.csv", csv);
  std::string out;
  // zrhost's profile, in a Windows directory of the test's own.
  dir.Write("zrhost.ini", "[ZR Worksheet Import Filters]\r\nComma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n");
  ASSERT_EQ(RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() + "' " ZRTEST_BIN_DIR "/zrhost sheet --load '" +
                           in + "' --save '" + dir / "out.slk" + "'",
                       &out),
            0)
      << out;
  ASSERT_EQ(RunCommand("timeout 120 ssconvert '" + dir / "out.slk" + "' '" + dir / "back.csv" + "'", &out), 0) << out;
  Cells back = ReadCells("csv", dir / "back.csv");
  ASSERT_EQ(back.size(), std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) {
    const Read &r = back[{static_cast<int>(i / 2), static_cast<int>(i % 2)}];
    EXPECT_EQ(static_cast<float>(strtod(r.value.c_str(), nullptr)), static_cast<float>(strtod(values[i], nullptr)))
        << values[i] << " came back as " << r.value;
  }
}

}  // namespace
