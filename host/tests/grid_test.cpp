// zrhost sheet and zrhost grid through the real binary: the exit status
// and the reason of every script word whose work the worksheet refuses,
// the cell being typed when a command comes, and the byte-order mark of
// an assignment file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "zrtest.h"

namespace {

using zrtest::TempDir;

// The filters a host's profile names for the worksheet's Open and Paste Special.
const char kFilters[] =
    "[ZR Worksheet Import Filters]\r\nASCII Data=ZRWTXT32.DLL;TXT;Text\r\n"
    "Comma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n";

const char kCells[] = "A1=3\nA2=1\nA3=2\nB1=10\nB2=20\nB3=\"x\"\n";
const char kSame[] = "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// zrhost JOB on the assignments in a file of `dir` (read from standard
// input with `piped`), with the filters' profile in that Windows directory
// and the arguments after the file.
Outcome Job(const TempDir &dir, const std::string &job, const std::string &cells, const std::string &after = "",
            bool piped = false) {
  dir.Write("zrhost.ini", kFilters);
  const std::string file = "'" + dir.Write("cells.txt", cells) + "'", errors = dir / "stderr.txt";
  Outcome run{};
  run.status =
      zrtest::RunCommand("(cd '" + dir.path() + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() +
                             "' timeout 60 " ZRTEST_BIN_DIR "/zrhost " + job + " " +
                             (piped ? "- " + after + " < " + file : file + " " + after) + " 2>'" + errors + "')",
                         &run.out);
  run.err = zrtest::ReadFile(errors);
  return run;
}

Outcome Script(const TempDir &dir, const std::string &script) {
  return Job(dir, "grid", kCells, "--script '" + script + "'");
}

// zrhost with these arguments alone, in `dir` with the filters' profile.
Outcome Zrhost(const TempDir &dir, const std::string &arguments) {
  dir.Write("zrhost.ini", kFilters);
  const std::string errors = dir / "stderr.txt";
  Outcome run{};
  run.status = zrtest::RunCommand("(cd '" + dir.path() + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() +
                                      "' timeout 60 " ZRTEST_BIN_DIR "/zrhost " + arguments + " 2>'" + errors + "')",
                                  &run.out);
  run.err = zrtest::ReadFile(errors);
  return run;
}

// Every word whose work the worksheet refuses makes the exit status 1 and
// says why: the worksheet's report, and a line naming the word and the
// reason; a command the window's menu grays (nothing marked, nothing to
// undo, an empty clipboard) is not chosen, and says so. A number too large for a cell is refused where the edit is
// stored: by the key, the click or the drag that ends it, or by the
// command, which stores it first.
TEST(ZrhostGrid, AWordTheWorksheetRefusesFailsWithItsReason) {
  std::string values = "C=0";
  for (int i = 1; i <= 32; ++i) values += "+" + std::to_string(i);  // the 33rd value
  const std::string none = "(empty)\n";
  struct Case {
    std::string script;
    std::string says;  // a part of standard error
    std::string out;
  } cases[] = {
      {"type:1e39 Enter", "the worksheet refused \"Enter\": Number is too large!", kSame},
      {"type:1e39 Tab", "the worksheet refused \"Tab\": Number is too large!", kSame},
      {"type:1e39 click:B2", "the worksheet refused \"click:B2\": Number is too large!", kSame},
      {"type:1e39 hold:A1-B2", "the worksheet refused \"hold:A1-B2\": Number is too large!", kSame},
      {"type:1e39 past:A2-down2", "the worksheet refused \"past:A2-down2\": Number is too large!", kSame},
      {"type:1e39 edge:A=4", "the worksheet refused \"edge:A=4\": Number is too large!", kSame},
      {"transform:C=A*@1-3", "the worksheet refused \"transform:C=A*@1-3\": Expected variable name.", kSame},
      {"transform:C=(A", "the worksheet refused \"transform:C=(A\": Close paren expected!", kSame},
      {"transform:" + values, "Equation too complex!", kSame},
      {"hold:A1-A2 C-hold:B1-B2 transform:C=A", "Mark only one block!", kSame},
      {"new sort:A", "menu does not offer \"sort:A\" here: Sort takes two used rows or more", none},
      {"hold:A1-B2 sort:A", "menu does not offer \"sort:A\" here: Sort takes two used rows or more", kSame},
      {"stats", "menu does not offer \"stats\" here: no cells are marked", kSame},
      {"undo", "menu does not offer \"undo\" here: there is nothing to undo", kSame},
      {"cut", "menu does not offer \"cut\" here: no cells are marked", kSame},
      {"copy", "menu does not offer \"copy\" here: no cells are marked", kSame},
      {"delete", "menu does not offer \"delete\" here: no cells are marked", kSame},
      {"insert:right", "menu does not offer \"insert:right\" here: no cells are marked", kSame},
      {"hold:A1-A2 C-hold:B1-B2 cut", "the worksheet refused \"cut\": Cannot do that with multiple blocks!", kSame},
      {"hold:A1-A2 C-hold:B1-B2 copy", "the worksheet refused \"copy\": Cannot do that with multiple blocks!", kSame},
      {"paste", "menu does not offer \"paste\" here: the clipboard holds no cells", kSame},
      {"paste-special:Text", "menu does not offer \"paste-special:Text\" here: the clipboard holds no cells", kSame},
      {"hold:A1-A2 copy paste-special:Bogus", "Paste Special lists no format \"Bogus\"", kSame},
      {"hold:A1-A2 C-hold:B1-B2 delete", "refused \"delete\": Unable to delete multiple blocks!", kSame},
      {"hold:A1-A2 C-hold:B1-B2 insert", "refused \"insert\": Unable to insert multiple blocks!", kSame},
      {"click:D9 S-Space delete", "the worksheet refused \"delete\": Nothing to Do!", kSame},
      {"width:0", "the dialog of \"width:0\" refused its fields: Width must be from 1 to 120!", kSame},
      {"type:1e39 hide", "the worksheet refused \"hide\": Number is too large!", kSame},
      {"type:1e39 unhide", "the worksheet refused \"unhide\": Number is too large!", kSame},
      {"format:G0", "the dialog of \"format:G0\" refused its fields: Number of Digits must be 1 to 9!", kSame},
      {"type:1e39 align:left", "the worksheet refused \"align:left\": Number is too large!", kSame},
      {"type:1e39 new", "the worksheet refused \"new\": Number is too large!", none},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    Outcome run = Script(dir, c.script);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// Open of a pipe or a device is refused by the filter as a file that does
// not open (the worksheet has emptied the document by then), with why; a
// file the Open dialog would not take (missing, a folder, a loop of
// links), and a file that no filter takes, are refused before, with why
// or with the extensions the filters take, and the document stays as it
// was.
TEST(ZrhostGrid, AnOpenThatReadsNothingFailsWithItsReason) {
  TempDir dir;
  const std::string fifo = dir / "pipe.csv", device = dir / "zero.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  dir.Write("t.xyz", "1,2\n");
  dir.Write("plain", "1,2\n");
  ASSERT_EQ(mkdir((dir / "folder.csv").c_str(), 0700), 0);
  ASSERT_EQ(symlink("loop2.csv", (dir / "loop1.csv").c_str()), 0);
  ASSERT_EQ(symlink("loop1.csv", (dir / "loop2.csv").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.csv", (dir / "dangling.csv").c_str()), 0);
  const std::string profile = dir / "zrhost.ini";
  auto before = [&](const std::string &name, const std::string &why) {
    return "zrhost grid: \"open:" + name + "\": " + dir / name + " cannot be opened: " + why + "\n";
  };
  struct Case {
    std::string file;
    std::string says;
    std::string out;
  };
  std::vector<Case> cases = {
      {fifo, "the worksheet refused \"open:" + fifo + "\": " + fifo + " cannot be opened: it is not a regular file\n",
       "(empty)\n"},
      {device,
       "the worksheet refused \"open:" + device + "\": " + device + " cannot be opened: it is not a regular file\n",
       "(empty)\n"},
      {"missing.csv", before("missing.csv", "No such file or directory"), kSame},
      {"dangling.csv", before("dangling.csv", "No such file or directory"), kSame},
      {"folder.csv", before("folder.csv", "it is a folder"), kSame},
      {"loop1.csv", before("loop1.csv", "Too many levels of symbolic links"), kSame},
      {"plain/x.csv", before("plain/x.csv", "Not a directory"), kSame},
      {"t.xyz",
       "\"open:t.xyz\": " + dir / "t.xyz" + ": no filter of [ZR Worksheet Import Filters] in " + profile +
           " reads .xyz files (its filters take .TXT, .CSV)\n",
       kSame},
      {"plain",
       "\"open:plain\": " + dir / "plain" + ": no filter of [ZR Worksheet Import Filters] in " + profile +
           " reads files without an extension (its filters take .TXT, .CSV)\n",
       kSame},
  };
  // A file its mode keeps from being read (the superuser reads it all the same).
  if (geteuid() != 0) {
    dir.Write("unreadable.csv", "1,2\n");
    ASSERT_EQ(chmod((dir / "unreadable.csv").c_str(), 0), 0);
    cases.push_back({"unreadable.csv", before("unreadable.csv", "Permission denied"), kSame});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    Outcome run = Script(dir, "open:" + c.file);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// A command that comes while a cell is being typed works on the cell as
// typed: the text is stored first, as every command of the window does.
TEST(ZrhostGrid, ACommandStoresTheCellBeingTypedFirst) {
  const struct {
    const char *script;
    std::string out;
  } cases[] = {
      {"type:5 sort:A", "A1:B3\n\tA\tB\n1\t1\t20\n2\t2\tx\n3\t5\t10\n"},
      {"type:5 transform:C=A", "A1:C3\n\tA\tB\tC\n1\t5\t10\t5\n2\t1\t20\t\n3\t2\tx\t\n"},
      {"hold:A1-A2 type:5 stats",
       "count = 2\nsum = 6\nmean = 3\ndeviation = 2.82842712\nminimum = 1\nmaximum = 5\n"
       "A1:B3\n\tA\tB\n1\t5\t10\n2\t1\t20\n3\t2\tx\n"},
      // Undo takes the stored cell back, and a second Undo stores it again.
      {"type:5 undo", kSame},
      {"type:5 undo undo", "A1:B3\n\tA\tB\n1\t5\t10\n2\t1\t20\n3\t2\tx\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    Outcome run = Script(dir, c.script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// The worksheet's accelerator keys, translated in zrhost's message loop
// with the table the worksheet hands over, choose the commands of the
// window's menu: each key does what its command word does (Shift+Del cuts,
// and only the Delete key alone clears), and a key whose menu item is
// grayed is swallowed, as a user's would be. A Clear with nothing marked is
// the command Undo then undoes, so the typed cell before it stays.
TEST(ZrhostGrid, AcceleratorKeysChooseTheCommandsOfTheMenu) {
  const std::string cut = "A1:C3\n\tA\tB\tC\n1\t\t10\t3\n2\t\t20\t1\n3\t2\tx\t\n";
  const std::string copied = "A1:C3\n\tA\tB\tC\n1\t3\t10\t3\n2\t1\t20\t1\n3\t2\tx\t\n";
  const std::string typed = "A1:B3\n\tA\tB\n1\t5\t10\n2\t1\t20\n3\t2\tx\n";
  const std::string cleared = "A1:B3\n\tA\tB\n1\t3\t\n2\t1\t\n3\t2\tx\n";
  const struct {
    const char *keys;
    const char *words;
    std::string out;
  } cases[] = {
      {"hold:A1-A2 S-Del click:C1 C-V", "hold:A1-A2 cut click:C1 paste", cut},
      {"hold:A1-A2 C-X click:C1 S-Ins", "hold:A1-A2 cut click:C1 paste", cut},
      {"hold:A1-A2 C-C click:C1 C-V", "hold:A1-A2 copy click:C1 paste", copied},
      {"hold:A1-A2 C-Ins click:C1 S-Ins", "hold:A1-A2 copy click:C1 paste", copied},
      {"hold:B1-B2 Del C-Z", "hold:B1-B2 Del undo", kSame},
      {"hold:B1-B2 Del A-Bksp A-Bksp", "hold:B1-B2 Del undo undo", cleared},
      {"type:5 Enter Del C-Z", "type:5 Enter Del undo", typed},
      // Nothing marked: Shift+Del is a grayed Cut, no Clear to undo.
      {"type:5 Enter S-Del C-Z", "type:5 Enter undo", kSame},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    Outcome keys = Script(dir, c.keys), words = Script(dir, c.words);
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(words.status, 0) << words.err;
    EXPECT_EQ(keys.out, c.out);
    EXPECT_EQ(words.out, c.out);
    EXPECT_EQ(keys.err, words.err);
  }
}

// A load that only warns reads the file: its cells are in the document,
// the warnings are printed, and nothing fails: open: in zrhost grid, zrhost
// sheet --load and zrhost cells alike. The worksheet's word on cells cut to
// the sheet (10017) or stored as OVERFLOW (10016) is such a warning.
TEST(ZrhostGrid, ALoadThatOnlyWarnsFailsNothing) {
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += (i ? "," : "") + std::to_string(i);
  const struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> warnings;
    std::string used;  // the range the grid prints after open:
  } cases[] = {
      {"zero.csv", std::string("7,a\0b\n8,9\n", 10), {"[warning 13909 "}, "A1:B2"},
      {"wide.csv", wide + "\n", {"[warning 13909 ", "[warning 10017 "}, "A1:IV1"},
      {"large.txt", "1e39\t2\n", {"[warning 10016 "}, "A1:B1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.Write(c.name, c.bytes);
    const Outcome runs[] = {
        Script(dir, std::string("open:") + c.name),
        Zrhost(dir, "sheet --load '" + file + "' --save '" + (dir / "out.slk") + "'"),
        Zrhost(dir, "cells '" + file + "'"),
    };
    for (size_t job = 0; job < std::size(runs); ++job) {
      const Outcome &run = runs[job];
      SCOPED_TRACE(job);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err.find("[error "), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("zrhost"), std::string::npos) << run.err;
      for (const std::string &w : c.warnings) {
        const bool worksheets = w.compare(0, 12, "[warning 100") == 0;  // not the filter's alone
        if (job < 2 || !worksheets) {
          EXPECT_NE(run.err.find(w), std::string::npos) << run.err;
        }
      }
    }
    EXPECT_EQ(runs[0].out.substr(0, runs[0].out.find('\n')), c.used);
  }
}

// A command given while a cell is typed stores the cell first, and then the
// menu as it stands decides: a command it grays is refused with the same
// status and reason as with nothing typed, and the typed cell stays.
TEST(ZrhostGrid, TypingBeforeACommandLeavesTheMenuToDecide) {
  const std::string typed = "A1:B3\n\tA\tB\n1\t5\t10\n2\t1\t20\n3\t2\tx\n";
  const struct {
    const char *before;  // the words before the cell is typed
    const char *command;
    const char *reason;
    std::string out, typedOut;
  } cases[] = {
      {"", "cut", "no cells are marked", kSame, typed},
      {"", "copy", "no cells are marked", kSame, typed},
      {"", "delete", "no cells are marked", kSame, typed},
      {"", "delete:left", "no cells are marked", kSame, typed},
      {"", "insert", "no cells are marked", kSame, typed},
      {"", "insert:right", "no cells are marked", kSame, typed},
      {"", "stats", "no cells are marked", kSame, typed},
      {"", "paste", "the clipboard holds no cells", kSame, typed},
      {"", "paste-special:Text", "the clipboard holds no cells", kSame, typed},
      {"hold:A1-B2", "sort:A", "Sort takes two used rows or more, and no mark or one of whole rows", kSame, typed},
      {"new", "sort:A", "Sort takes two used rows or more, and no mark or one of whole rows", "(empty)\n",
       "A1:A1\n\tA\n1\t5\n"},
  };
  for (const auto &c : cases) {
    const std::string before = c.before[0] ? std::string(c.before) + " " : "";
    const std::string says = "zrhost grid: the worksheet window's menu does not offer \"" + std::string(c.command) +
                             "\" here: " + c.reason + "\n";
    for (bool typing : {false, true}) {
      const std::string script = before + (typing ? "type:5 " : "") + c.command;
      SCOPED_TRACE(script);
      TempDir dir;
      Outcome run = Script(dir, script);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, says);
      EXPECT_EQ(run.out, typing ? c.typedOut : c.out);
    }
  }
}

// click:, hold: and past: name cells of the view, edge: a column's right
// edge in it: a cell or an edge the window does not show (at the default
// widths) is refused with what it shows, and nothing is pressed; the last
// cell it shows is played, and the column and row beyond it are refused.
TEST(ZrhostGrid, ACellOutsideTheViewIsRefused) {
  TempDir probe;
  const std::string says = "names a cell the window does not show (it shows A1 to ";
  Outcome first = Script(probe, "click:Z99");
  ASSERT_EQ(first.status, 1);
  size_t at = first.err.find(says);
  ASSERT_NE(at, std::string::npos) << first.err;
  // The last cell shown, as "F19": its column and row.
  const std::string last = first.err.substr(at + says.size(), first.err.find(' ', at + says.size()) - at - says.size());
  ASSERT_TRUE(last.size() >= 2 && isupper(static_cast<unsigned char>(last[0])) &&
              isdigit(static_cast<unsigned char>(last[1])))
      << last;
  const char column = last[0];
  const int row = std::stoi(last.substr(1));
  const std::string right = std::string(1, static_cast<char>(column + 1)), below = std::to_string(row + 1);
  const std::string nextColumn = right + "1", nextRow = std::string("A") + below;
  struct Case {
    std::string script;
    std::string says;  // "" for none
  } cases[] = {
      {"click:" + nextColumn, "\"click:" + nextColumn + "\" " + says + last + " at the default widths)"},
      {"click:" + nextRow, "\"click:" + nextRow + "\" " + says},
      {"S-click:" + right + below, "\"S-click:" + right + below + "\" " + says},
      {"hold:A1-" + nextColumn, "\"hold:A1-" + nextColumn + "\" " + says},
      {"C-hold:" + nextRow + "-A1", "\"C-hold:" + nextRow + "-A1\" " + says},
      {"past:" + nextRow + "-down2", "\"past:" + nextRow + "-down2\" " + says},
      {"edge:" + right + "=4", "\"edge:" + right + "=4\" names a column whose right edge the window does not show"},
      {"click:Z99", says},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    Outcome run = Script(dir, c.script + " type:7 Enter");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // Nothing was pressed: the 7 went to A1, the active cell.
    EXPECT_EQ(run.out, "A1:B3\n\tA\tB\n1\t7\t10\n2\t1\t20\n3\t2\tx\n");
  }
  TempDir dir;
  Outcome shown = Script(dir, "click:" + last + " type:7 Enter");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), "A1:" + last);
  const std::string lastRow = "\n" + std::to_string(row) + "\t";
  ASSERT_NE(shown.out.rfind(lastRow), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.substr(shown.out.size() - 3), "\t7\n") << shown.out;
}

// A UTF-8 byte-order mark that begins an assignment file is no part of its
// first cell, for zrhost sheet and zrhost grid, from a file or a pipe; the
// same bytes anywhere else, or a mark begun and not finished, are not a cell.
TEST(ZrhostSheet, AByteOrderMarkBeginningTheFileIsPassedOver) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string cells;
    int status;
    std::string out;
    std::string says;  // a part of standard error
  } cases[] = {
      {bom + "A1=1\nA2=2\n", 0, "A1:A2\n\tA\n1\t1\n2\t2\n", ""},
      {bom + "# cells\nA1=1\n", 0, "A1:A1\n\tA\n1\t1\n", ""},
      {bom, 0, "(empty)\n", ""},
      {bom + "\nA1=1\n", 0, "A1:A1\n\tA\n1\t1\n", ""},
      {"A1=1\n" + bom + "A2=2\n", 1, "A1:A1\n\tA\n1\t1\n", "cells.txt:2: not a cell: " + bom + "A2\n"},
      {bom + bom + "A1=1\n", 1, "(empty)\n", "cells.txt:1: not a cell: " + bom + "A1\n"},
      {bom.substr(0, 2) + "A1=1\nA2=2\n", 1, "A2:A2\n\tA\n2\t2\n",
       "cells.txt:1: not a cell: " + bom.substr(0, 2) + "A1\n"},
      {bom.substr(0, 1) + "A1=1\nA2=2\n", 1, "A2:A2\n\tA\n2\t2\n",
       "cells.txt:1: not a cell: " + bom.substr(0, 1) + "A1\n"},
      // Columns are counted after the mark.
      {bom + "A1=\x01\nA2=2\n", 1, "A2:A2\n\tA\n2\t2\n", "cells.txt:1: a control byte 0x01 in column 4\n"},
  };
  for (const Case &c : cases)
    for (const char *job : {"sheet", "grid"})
      for (bool piped : {false, true}) {
        SCOPED_TRACE(std::string(job) + (piped ? " piped " : " ") + c.cells);
        TempDir dir;
        Outcome run = Job(dir, job, c.cells, "", piped);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        std::string says = c.says;
        if (piped && !says.empty()) says.replace(0, 9, "<stdin>");
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
      }
}

}  // namespace
