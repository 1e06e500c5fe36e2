// One cause, one wording: a file that a job is to read and that does not
// open is said alike by every job, whichever reader tried it, and an export
// to an extension that no output processor writes lists what they write,
// as the import side lists what its filters take.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "zrhost_run.h"

namespace {

using zrtest::Outcome;
using zrtest::ProfiledWindir;
using zrtest::RunJob;
using zrtest::TempDir;

// The jobs that read a file, each with the extension its reader takes
// (%s stands for the file) and whether it reads through a filter, for
// which a file past 2 GB cannot be opened (the text read whole has its
// own bound).
struct Reader {
  const char *job;  // with %s for the file
  const char *extension;
  bool filter;
};

const Reader kReaders[] = {
    {"sheet %s", "txt", false},
    {"grid %s", "txt", false},
    {"sheet --load %s --save OUT/saved.csv", "csv", true},
    {"cells %s", "csv", true},
    {"import %s", "wmf", true},
    {"import %s", "vct", true},
    {"import %s", "jpg", true},
    {"draw %s", "zrd", false},
    {"math --file %s", "txt", false},
    // A filter named by its path is a file the job reads too.
    {"import --filter %s " ZRTEST_SOURCE_DIR "/tests/fixtures/zritext/plan.zrt", "so", false},
    {"cells --filter %s " ZRTEST_SOURCE_DIR "/dataimport/tests/fixtures/people.csv", "so", false},
};

std::string Fill(const char *job, const std::string &file, const std::string &out) {
  std::string text = job;
  text.replace(text.find("%s"), 2, "'" + file + "'");
  if (size_t at = text.find("OUT/"); at != std::string::npos) text.replace(at, 3, out);
  return text;
}

TEST(UnopenedFiles, EveryJobSaysAFileThatDoesNotOpenInTheSameWords) {
  ProfiledWindir windir;
  TempDir dir, out;
  struct Cause {
    const char *name;  // the file's name before its extension
    const char *why;
    bool filtersOnly;
  };
  const Cause causes[] = {
      {"missing", "No such file or directory", false},
      {"folder", "it is a folder", false},
      {"large", "it is too large (3221225472 bytes; the filters read files of up to 2,147,483,647 bytes)", true},
  };
  for (const Reader &reader : kReaders) {
    for (const Cause &cause : causes) {
      if (cause.filtersOnly && !reader.filter) continue;
      const std::string file = dir / (std::string(cause.name) + "." + reader.extension);
      struct stat st;
      if (std::string(cause.name) == "folder" && stat(file.c_str(), &st) != 0) {
        ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
      }
      if (std::string(cause.name) == "large") {
        std::string said;
        ASSERT_EQ(zrtest::RunCommand("truncate -s 3G '" + file + "'", &said), 0) << said;
      }
      const std::string args = Fill(reader.job, file, out.path());
      SCOPED_TRACE(args);
      Outcome r = RunJob(args, windir);
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.err.find(file + " cannot be opened: " + cause.why), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(" was not read"), std::string::npos) << r.err;
    }
  }
}

// The extensions of the profile's [Output Processors], as ".DXF".
std::vector<std::string> ProcessorExtensions(const std::string &profile) {
  std::ifstream in(profile);
  std::vector<std::string> extensions;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inSection = line == "[Output Processors]";
    size_t semicolon = line.rfind(';');
    if (inSection && line.find('=') != std::string::npos && semicolon != std::string::npos)
      extensions.push_back("." + line.substr(semicolon + 1));
  }
  return extensions;
}

TEST(UnopenedFiles, AnExportNoProcessorWritesListsTheExtensionsTheyWrite) {
  ProfiledWindir windir;
  TempDir out;
  const std::vector<std::string> extensions = ProcessorExtensions(windir / "zrhost.ini");
  ASSERT_GE(extensions.size(), 4u);
  const std::string metafile =
      std::string(ZRTEST_SOURCE_DIR) + "/graphimport/metafile/tests/fixtures/libreoffice/lo-shapes.wmf";
  struct {
    std::string args;
    const char *says;
  } cases[] = {
      {"draw shapes --export '" + out / "s.svg" + "'", "writes .svg files (its processors write "},
      {"draw shapes --export '" + out / "plain" + "'", "writes files without an extension (its processors write "},
      {"import '" + metafile + "' --export '" + out / "s.svg" + "'", "writes .svg files (its processors write "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = RunJob(c.args, windir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    for (const std::string &extension : extensions)
      EXPECT_NE(r.err.find(extension), std::string::npos) << extension << " is not listed: " << r.err;
    EXPECT_NE(r.err.find("a .png is drawn"), std::string::npos) << r.err;
  }
}

}  // namespace
