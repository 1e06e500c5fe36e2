// One rule in every job: a warning a library reports is said and fails
// nothing; an error it reports fails the job (exit status 1), also where
// the job's own work went on. A drawing or conversion that failed so
// leaves no file (an old one stays as it was); the math picture is still
// written as far as the library took it.

#include <gtest/gtest.h>

#include <stdint.h>
#include <string>

#include "zrhost_run.h"

namespace {

using zrtest::Outcome;
using zrtest::ProfiledWindir;
using zrtest::RunJob;
using zrtest::TempDir;

// A plain metafile whose PATBLT has a hollow brush, and a rectangle: the
// metafile filter draws nothing for the PATBLT and says so in a warning.
std::string HollowBlitMetafile() {
  std::string body;
  auto word = [](std::string &s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto record = [&](uint16_t function, std::initializer_list<uint16_t> params) {
    word(body, static_cast<uint32_t>(3 + params.size()), 4);
    word(body, function, 2);
    for (uint16_t p : params) word(body, p, 2);
  };
  record(0x020C, {100, 100});                        // SETWINDOWEXT
  record(0x02FC, {1, 0, 0, 0});                      // CREATEBRUSHINDIRECT, BS_NULL
  record(0x012D, {0});                               // SELECTOBJECT
  record(0x061D, {0x0021, 0x00F0, 50, 50, 10, 10});  // PATBLT, PATCOPY
  record(0x041B, {90, 90, 70, 70});                  // RECTANGLE, drawn with the default pen
  record(0x0000, {});                                // EOF
  std::string file;
  word(file, 1, 2);  // the header: a disk metafile of 9 header words
  word(file, 9, 2);
  word(file, 0x0300, 2);
  word(file, static_cast<uint32_t>(9 + body.size() / 2), 4);
  word(file, 1, 2);
  word(file, 9, 4);
  word(file, 0, 2);
  return file + body;
}

// A draw script of one polyline of more points than a CGM element holds.
std::string LongPolylineScript() {
  std::string text = "Polyline [";
  for (int i = 0; i < 17000; ++i) text += std::to_string(i % 400) + " " + std::to_string(i * 7 % 300) + " ";
  return text + "]\n";
}

TEST(ReportedErrors, AnErrorFailsItsJobAWarningFailsNothing) {
  ProfiledWindir windir;
  TempDir dir;
  const std::string script = dir.Write("long.zrd", LongPolylineScript());
  const std::string blit = dir.Write("blit.wmf", HollowBlitMetafile());
  dir.Write("over.csv", "1e39,2\r\n3,4\r\n");
  // The long polyline as a metafile, for the import's export.
  Outcome made = RunJob("draw '" + script + "' --export '" + dir / "long.wmf" + "'", windir);
  ASSERT_EQ(made.status, 0) << made.err;
  struct Case {
    std::string args;
    int status;
    const char *says;  // a part of standard error
    std::string file;  // the file the job writes, or ""
    bool written;      // whether the job leaves it (else an old one stays)
  } cases[] = {
      {"math '{open' --png '" + dir / "a.png" + "'", 1, "[error 11208 ZRMATH/", dir / "a.png", true},
      {"math 'x{\\up50 2' --png '" + dir / "b.png" + "'", 1, "[error 11208 ZRMATH/", dir / "b.png", true},
      {"math '\\bogus x' --png '" + dir / "c.png" + "'", 1, "[error 11209 ZRMATH/", dir / "c.png", true},
      {"math '\\bogus x'", 1, "[error 11209 ZRMATH/", "", false},
      {"draw '" + script + "' --export '" + dir / "d.cgm" + "'", 1, "[error 16802 ZROCGM/", dir / "d.cgm", false},
      {"draw '" + script + "' --export '" + dir / "d.png" + "'", 0, "", dir / "d.png", true},
      {"import '" + dir / "long.wmf" + "' --export '" + dir / "e.cgm" + "'", 1, "[error 16802 ZROCGM/", dir / "e.cgm",
       false},
      {"sheet --load '" + dir / "over.csv" + "' --save '" + dir / "f.csv" + "'", 0, "[warning 10016 ZRWKS/",
       dir / "f.csv", true},
      {"import '" + blit + "'", 0, "[warning 15800 ZRIWMF/", "", false},
      {"import '" + blit + "' --export '" + dir / "g.wmf" + "'", 0, "[warning 15800 ZRIWMF/", dir / "g.wmf", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    if (!c.file.empty()) dir.Write(c.file.substr(dir.path().size() + 1), "old");
    Outcome r = RunJob(c.args, windir);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.file.empty()) continue;
    const std::string bytes = zrtest::ReadFile(c.file);
    EXPECT_EQ(bytes != "old", c.written) << bytes.size() << " bytes";
    if (c.written) {
      EXPECT_GT(bytes.size(), 3u);
    }
  }
}

}  // namespace
