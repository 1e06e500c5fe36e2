// zrhost's command line: usage on request, one line of standard error for
// a wrong job or argument, and the README's commands as written.

#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "zrtest.h"

namespace {

using zrtest::TempDir;

const char *const kJobs[] = {"info", "sheet", "grid", "cells", "fonts",  "import", "gdi",
                             "dxf",  "cgm",   "eval", "draw",  "export", "math"};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// zrhost with `args` in `folder`, with a Windows directory of its own.
Outcome Zrhost(const std::string &args, const std::string &folder = "/") {
  TempDir scratch;
  Outcome r;
  std::string errors = scratch / "stderr.txt";
  r.status = zrtest::RunCommand("(cd '" + folder + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + scratch.path() +
                                    "' " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')",
                                &r.out);
  r.err = zrtest::ReadFile(errors);
  return r;
}

TEST(ZrhostCommandLine, HelpGoesToStandardOutput) {
  for (const char *args : {"--help", "-h"}) {
    Outcome r = Zrhost(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.err, "") << args;
    EXPECT_EQ(r.out.rfind("usage: zrhost JOB", 0), 0u) << r.out;
    for (const char *job : kJobs) EXPECT_NE(r.out.find(std::string("  ") + job + " "), std::string::npos) << job;
  }
  for (const char *job : kJobs) {
    for (const char *help : {" --help", " -h", " x --help"}) {
      std::string args = job + std::string(help);
      Outcome r = Zrhost(args);
      EXPECT_EQ(r.status, 0) << args;
      EXPECT_EQ(r.err, "") << args;
      EXPECT_EQ(r.out.rfind(std::string("usage: zrhost ") + job + " ", 0), 0u) << r.out;
    }
  }
}

TEST(ZrhostCommandLine, EvalPrintsTheResultOrTheMessage) {
  struct Case {
    const char *args;
    int status;
    const char *out;
    const char *err;  // a part of standard error
  };
  const Case cases[] = {
      {"eval 'y = a*x + b' a=2 x=3 b=1", 0, "y = 7\n", ""},
      {"eval 'Y=x' x=-0.5 y=9", 0, "Y = -0.5\n", ""},
      {"eval 'r = 1/3'", 0, "r = 0.33333333333333331\n", ""},
      {"eval 'y = x / z' x=1 z=0", 1, "", "error type 0x83\nMATH ERROR:  Divide(1,0)\nDivide by 0 error\n"},
      {"eval 'y = sin(x' x=1", 1, "", "(code 4)\nClose paren expected!\ny =sin(x ? \n"},
      {"eval 'y = q' x=1", 1, "", "Variable not defined.\ny = ? q\n"},
      {"eval 'y' x=1", 1, "", "(code 5)\nNo destination or no '='\n"},
      {"eval 'y = x' x=one", 2, "", "zrhost eval: not a number: x=one (zrhost eval --help)\n"},
      {"eval 'y = x' =1", 2, "", "not NAME=VALUE"},
  };
  for (const Case &c : cases) {
    Outcome r = Zrhost(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(ZrhostCommandLine, SheetHelpReadsNoFileOfThatName) {
  TempDir folder;
  folder.Write("--help", "A1=1\n");
  Outcome r = Zrhost("sheet --help", folder.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: zrhost sheet [FILE] | --load IN --save OUT", 0), 0u) << r.out;
  // After "--" it is a file name like any other.
  r = Zrhost("sheet -- --help", folder.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A1:A1\n\tA\n1\t1\n");
}

TEST(ZrhostCommandLine, AWrongJobOrArgumentIsOneLineAndStatusTwo) {
  struct {
    const char *args;
    const char *says;
  } cases[] = {
      {"", "zrhost: no job given (zrhost --help lists them)\n"},
      {"bogus", "zrhost: no job bogus (zrhost --help lists them)\n"},
      {"--bogus", "zrhost: no job --bogus (zrhost --help lists them)\n"},
      {"sheet a b", "zrhost sheet: unexpected operand b (zrhost sheet --help)\n"},
      {"sheet --x", "zrhost sheet: unknown option --x (zrhost sheet --help)\n"},
      {"sheet --load a.csv", "zrhost sheet: --load and --save go together (zrhost sheet --help)\n"},
      {"sheet --load a.csv --save b.dat --ascii=1", "zrhost sheet: --ascii takes no value (zrhost sheet --help)\n"},
      {"sheet --load a.csv --save b.slk --space",
       "zrhost sheet: --space and --noquote are options of ASCII files (zrhost sheet --help)\n"},
      {"sheet f --load a.csv --save b.dat", "zrhost sheet: no FILE with --load (zrhost sheet --help)\n"},
      {"cells", "zrhost cells: missing operand (zrhost cells --help)\n"},
      {"cells a.csv --filter", "zrhost cells: --filter needs a value (zrhost cells --help)\n"},
      {"cells a.csv --filters=x", "zrhost cells: unknown option --filters (zrhost cells --help)\n"},
      {"import --options", "zrhost import: --options needs a value (zrhost import --help)\n"},
      {"import a.zrt b.zrt", "zrhost import: unexpected operand b.zrt (zrhost import --help)\n"},
      {"info -v", "zrhost info: unknown option -v (zrhost info --help)\n"},
      {"fonts Face", "zrhost fonts: a FACE needs a TEXT (zrhost fonts --help)\n"},
      {"fonts '#0' Hi hi.png 3", "zrhost fonts: a HEIGHT of 4 to 2048 pixels, not 3 (zrhost fonts --help)\n"},
      {"fonts '#0' Hi hi.png 40x", "zrhost fonts: a HEIGHT of 4 to 2048 pixels, not 40x (zrhost fonts --help)\n"},
      {"fonts a b c d e", "zrhost fonts: unexpected operand e (zrhost fonts --help)\n"},
  };
  for (const auto &c : cases) {
    Outcome r = Zrhost(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, c.says) << c.args;
  }
}

// The files zrhost reads are opened as regular files only, and those it
// reads whole are bounded: a pipe, a device or a folder is refused at once
// with its reason, never waited on, read without end or taken as empty.
TEST(ZrhostCommandLine, FilesThatAreNoRegularTextAreRefusedWithTheReason) {
  TempDir dir;
  const std::string fifo = dir / "fifo", folder = dir / "folder", big = dir / "big.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(zrtest::RunCommand("truncate -s 17M '" + big + "'", nullptr), 0);
  struct {
    std::string file;
    const char *says;
  } files[] = {
      {fifo, "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {folder, "it is a folder"},
      {big, "it is larger than 16777216 bytes"},
  };
  const char *const jobs[] = {"math --file", "draw", "sheet", "grid"};
  for (const auto &f : files)
    for (const char *job : jobs) {
      std::string args = std::string(job) + " '" + f.file + "'";
      bool whole = strcmp(job, "math --file") == 0 || strcmp(job, "draw") == 0;
      if (!whole && f.file == big) continue;  // read a line at a time, each line bounded
      SCOPED_TRACE(args);
      std::string errors = dir / "stderr.txt", out;
      int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() +
                                          "' timeout 20 " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')",
                                      &out);
      std::string err = zrtest::ReadFile(errors);
      EXPECT_NE(status, 0);
      EXPECT_NE(status, 124) << "timed out";
      if (whole) {
        EXPECT_NE(err.find(f.says), std::string::npos) << err;
      }
      EXPECT_NE(err.find(f.file), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Each command of the README's zrhost block, run in order as written in the
// checkout (with this tree for build/ and a scratch folder for /tmp/), after
// the setup's profile step; each leaves the profile as it found it.
TEST(ZrhostCommandLine, TheReadmeCommandsWorkAsWritten) {
  std::ifstream readme(ZRTEST_SOURCE_DIR "/README.md");
  std::string line;
  std::vector<std::string> commands;
  bool inZrhost = false, inBlock = false;
  while (std::getline(readme, line)) {
    if (line.rfind("## ", 0) == 0) inZrhost = line == "## zrhost";
    if (!inZrhost) continue;
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock;
      continue;
    }
    if (inBlock && !line.empty()) commands.push_back(line);
  }
  TempDir windir;
  std::string out;
  ASSERT_EQ(zrtest::WriteProfile(windir.path(), &out), 0) << out;
  const std::string profile = zrtest::ReadFile(windir / "zrhost.ini");
  ASSERT_NE(profile, "");
  TempDir scratch;
  std::set<std::string> shown;
  for (std::string command : commands) {
    // The tree's folders and the scratch folder in place of the words
    // build/ and /tmp/ that begin a path; the tree last, as it may itself
    // lie below /tmp/.
    for (auto [word, with] : {std::pair<std::string, std::string>{"/tmp/", scratch.path() + "/"},
                              std::pair<std::string, std::string>{"/tmp ", scratch.path() + " "},
                              std::pair<std::string, std::string>{"build/", ZRTEST_BUILD_DIR "/"}}) {
      for (size_t at = command.find(word); at != std::string::npos; at = command.find(word, at)) {
        bool starts = at == 0 || command[at - 1] == ' ';
        if (starts) command.replace(at, word.size(), with);
        at += starts ? with.size() : word.size();
      }
    }
    size_t job = command.find("/zrhost ");
    ASSERT_NE(job, std::string::npos) << command;
    shown.insert(command.substr(job + 8, command.find(' ', job + 8) - job - 8));
    // Exported, so that every command of a pipeline has the test's profile.
    int status = zrtest::RunCommand(
        "cd " ZRTEST_SOURCE_DIR " && unset ZRWIN_PATH && export ZRWIN_WINDIR='" + windir.path() + "' && " + command,
        &out);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    EXPECT_EQ(out.find("[error"), std::string::npos) << command << "\n" << out;
    EXPECT_EQ(out.find("[warning"), std::string::npos) << command << "\n" << out;
    EXPECT_EQ(zrtest::ReadFile(windir / "zrhost.ini"), profile) << command << " changed the profile";
  }
  EXPECT_EQ(shown, std::set<std::string>(std::begin(kJobs), std::end(kJobs)));
}

// The libraries write an options string's values back to the profile; the
// run's options last for that run unless --keep-options is given.
TEST(ZrhostCommandLine, ARunsOptionsLastForThatRun) {
  TempDir windir, out;
  std::string text;
  ASSERT_EQ(zrtest::WriteProfile(windir.path(), &text), 0) << text;
  const std::string profile = zrtest::ReadFile(windir / "zrhost.ini");
  auto run = [&](const std::string &args) {
    return zrtest::RunCommand(
        "env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + args, &text);
  };
  const std::string binary = "AutoCAD Binary DXF";
  ASSERT_EQ(run("draw shapes --export " + out / "a.dxf" + " --options FormatASCII=0"), 0) << text;
  EXPECT_EQ(zrtest::ReadFile(out / "a.dxf").rfind(binary, 0), 0u);
  EXPECT_EQ(zrtest::ReadFile(windir / "zrhost.ini"), profile);
  for (const char *args : {"dxf ", "draw shapes --export "}) {
    ASSERT_EQ(run(args + out / "b.dxf"), 0) << text;
    EXPECT_EQ(zrtest::ReadFile(out / "b.dxf").rfind(binary, 0), std::string::npos) << args << "wrote a binary file";
  }
  // A failed job puts it back too.
  EXPECT_EQ(run("dxf --options FormatASCII=0 " + out / "none/c.dxf"), 1) << text;
  EXPECT_EQ(zrtest::ReadFile(windir / "zrhost.ini"), profile);
  // Kept when asked, before the job or among its options.
  for (const char *keep :
       {"--keep-options dxf --options FormatASCII=0 ", "dxf --keep-options --options FormatASCII=0 "}) {
    ASSERT_EQ(run(keep + out / "d.dxf"), 0) << text;
    ASSERT_EQ(run("dxf " + out / "e.dxf"), 0) << text;
    EXPECT_EQ(zrtest::ReadFile(out / "e.dxf").rfind(binary, 0), 0u) << keep;
    ASSERT_EQ(run("dxf --keep-options --options FormatASCII=1 " + out / "e.dxf"), 0) << text;
  }
}

}  // namespace
