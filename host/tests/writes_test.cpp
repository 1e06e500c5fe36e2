// zrhost's writers on a missing folder, a full disk and a read-only disk:
// each keeps the file that was there, exits non-zero and says why in the
// system's words, carried up from the writer that failed.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "smalldisk.h"
#include "zrhost_child.h"
#include "zrtest.h"

namespace {

using zrtest::TempDir;

class Writes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(zrtest::WriteProfile(windir.path(), &out), 0) << out;  // this tree's symbol files
    work.Write("in.csv", "1,2\n3,4\n");
    ASSERT_EQ(Zrhost("draw lines --kind metafile --export '" + (work / "in.wmf") + "'", &out), 0) << out;
  }
  // zrhost with `args` (and the environment's `env`, NAME=VALUE words):
  // its status, and standard error in `err`.
  int Zrhost(const std::string &args, std::string *err, const std::string &env = "") {
    std::string errors = work / "stderr.txt", out;
    int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " + env +
                                        " timeout 60 " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')",
                                    &out);
    *err = zrtest::ReadFile(errors);
    return status;
  }
  // Each writer, writing OUT (replaced by the file's path) of the extension given.
  struct Writer {
    std::string args;
    const char *extension;
  };
  std::vector<Writer> Writers() const {
    return {
        {"sheet --load '" + (work / "in.csv") + "' --save OUT", "dat"},
        {"draw shapes --export OUT", "png"},
        {"draw shapes --kind metafile --export OUT", "wmf"},
        {"draw shapes --export OUT", "wmf"},
        {"draw shapes --export OUT", "dxf"},
        {"draw shapes --export OUT", "cgm"},
        {"draw shapes --export OUT", "bmp"},
        {"import '" + (work / "in.wmf") + "' --export OUT", "dxf"},
        {"import '" + (work / "in.wmf") + "' --picture OUT", "png"},
    };
  }
  // Runs every writer into `folder` and checks its message and the old file.
  void Check(const std::string &folder, const char *cause, bool oldFiles) {
    int n = 0;
    for (const Writer &w : Writers()) {
      std::string file = folder + "/out" + std::to_string(n++) + "." + w.extension;
      // The worksheet's Save As dialog refuses a missing folder before
      // anything is written.
      if (!oldFiles && w.args.rfind("sheet ", 0) == 0) continue;
      const std::string args = zrtest::Substituted(w.args, {{"OUT", "'" + file + "'"}});
      SCOPED_TRACE(args);
      std::string err;
      EXPECT_NE(Zrhost(args, &err), 0);
      EXPECT_NE(err.find(cause), std::string::npos) << err;
      if (oldFiles) {
        EXPECT_EQ(zrtest::ReadFile(file), "the old bytes");
      }
    }
  }
  // Every output option: its arguments with OUT for the name given, and
  // the file that name makes OUT write (OUT itself, or a file of the
  // folder OUT, or OUT with an extension the job adds).
  struct Output {
    std::string args;
    std::string file;
    bool extensionAdded = false;  // the job writes OUT.dat for an OUT without an extension
  };
  std::vector<Output> Outputs() const {
    const std::string wmf = "'" + (work / "in.wmf") + "'",
                      vct = "'" ZRTEST_SOURCE_DIR "/graphimport/vectrine/tests/fixtures/mixed.bin.vct'",
                      tif = "'" ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif'",
                      csv = "'" + (work / "in.csv") + "'";
    return {
        {"draw shapes --export OUT.png", "OUT.png"},
        {"draw shapes --export OUT.wmf", "OUT.wmf"},
        {"draw shapes --export OUT.dxf", "OUT.dxf"},
        {"draw shapes --export OUT.cgm", "OUT.cgm"},
        {"draw shapes --export OUT.bmp", "OUT.bmp"},
        {"draw shapes --kind metafile --export OUT.wmf", "OUT.wmf"},
        {"draw shapes --kind window --export OUT.png", "OUT.png"},
        {"draw shapes --kind paint --export OUT.png", "OUT.png"},
        {"draw shapes --kind printer --export OUT.png", "OUT.png"},
        {"import " + wmf + " --export OUT.dxf", "OUT.dxf"},
        {"import " + wmf + " --export OUT.png", "OUT.png"},
        {"import " + wmf + " --picture OUT.png", "OUT.png"},
        {"import --dialog OUT.png " + vct, "OUT.png"},
        {"import --dialog '" + (work / "dialog.png") + "' --file-info OUT.png " + vct, "OUT.png"},
        {"import --bitmaps OUT " + tif, "OUT/bitmap-1.png"},
        {"export x.dxf --pictures OUT", "OUT/imaexportdlg.png"},
        {"sheet --load " + csv + " --save OUT.slk", "OUT.slk"},
        {"sheet --load " + csv + " --save OUT.dat", "OUT.dat"},
        {"sheet --load " + csv + " --save OUT", "OUT", true},
        {"grid --png OUT.png", "OUT.png"},
        {"math x --png OUT.png", "OUT.png"},
        {"gdi OUT", "OUT.png"},
        {"dxf OUT.dxf", "OUT.dxf"},
        {"cgm OUT.cgm", "OUT.cgm"},
        {"fonts '#0' Hi OUT.png", "OUT.png"},
    };
  }
  TempDir windir, work;
};

std::set<std::string> Entries(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &e : std::filesystem::recursive_directory_iterator(folder)) names.insert(e.path().string());
  return names;
}

// What can stand at an output's path but a file that may be replaced:
// made by `make`, refused with `says`, still there afterwards (`stays`).
struct Obstacle {
  const char *what;
  const char *says;
  bool (*make)(const std::string &path);
  bool (*stays)(const std::string &path);
};

bool IsKind(const std::string &path, mode_t kind) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

const Obstacle kObstacles[] = {
    {"a loop of symbolic links", "Too many levels of symbolic links",
     [](const std::string &path) {
       std::string name = path.substr(path.rfind('/') + 1);
       return symlink((name + ".b").c_str(), path.c_str()) == 0 && symlink(name.c_str(), (path + ".b").c_str()) == 0;
     },
     [](const std::string &path) { return IsKind(path, S_IFLNK) && IsKind(path + ".b", S_IFLNK); }},
    {"a pipe", "it is not a regular file", [](const std::string &path) { return mkfifo(path.c_str(), 0600) == 0; },
     [](const std::string &path) { return IsKind(path, S_IFIFO); }},
    {"a socket", "it is not a regular file",
     [](const std::string &path) {
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       if (path.size() >= sizeof address.sun_path) return false;
       path.copy(address.sun_path, path.size());
       int s = socket(AF_UNIX, SOCK_STREAM, 0);
       bool bound = s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
       if (s >= 0) close(s);
       return bound;
     },
     [](const std::string &path) { return IsKind(path, S_IFSOCK); }},
    {"a device (the full disk /dev/full)", "it is not a regular file",
     [](const std::string &path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
     [](const std::string &path) { return IsKind(path, S_IFCHR); }},
    {"a read-only file", "it is read-only",
     [](const std::string &path) {
       FILE *f = fopen(path.c_str(), "w");
       if (f == nullptr) return false;
       fputs("the old bytes", f);
       return fclose(f) == 0 && chmod(path.c_str(), 0444) == 0;
     },
     [](const std::string &path) { return IsKind(path, S_IFREG) && zrtest::ReadFile(path) == "the old bytes"; }},
};

// zrhost looks at the path before the job writes: the folder it names is
// said to be missing.
TEST_F(Writes, AMissingFolderIsSaid) { Check(work / "no/such/folder", "does not exist", false); }

TEST_F(Writes, AFullDiskAndAReadOnlyDiskAreSaidAndTheOldFilesKept) {
  zrtest::SmallDisk disk(256 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
  const std::vector<Writer> writers = Writers();
  for (size_t n = 0; n < writers.size(); ++n)
    disk.Write("out" + std::to_string(n) + "." + writers[n].extension, "the old bytes");
  disk.Fill();
  Check(disk.path(), "No space left on device", true);
  ASSERT_TRUE(disk.MakeReadOnly());
  Check(disk.path(), "Read-only file system", true);
}

// On a full disk the sheet names the file it was to save, never the file it
// loaded, and the worksheet's own report line keeps the cause; the
// bitmaps of an import and the dialog pictures each name the file not
// written and why, and the job fails.
TEST_F(Writes, AFullDiskNamesTheFileNotWrittenWithItsCause) {
  zrtest::SmallDisk disk(256 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
  const std::string in = disk.Write("in.csv", "1,2\n3,4\n"), out = disk / "out.slk";
  disk.Fill();
  std::string err;
  EXPECT_EQ(Zrhost("sheet --load '" + in + "' --save '" + out + "'", &err), 1);
  EXPECT_NE(err.find("zrhost sheet: " + out + " was not written: No space left on device\n"), std::string::npos) << err;
  EXPECT_EQ(err.find(in + " was not written"), std::string::npos) << err;
  size_t report = err.find("[error 10019 ");
  ASSERT_NE(report, std::string::npos) << err;
  const std::string line = err.substr(report, err.find('\n', report) - report);
  EXPECT_NE(line.find("Unable to write " + out + ": No space left on device"), std::string::npos) << line;

  const std::string vct = "'" ZRTEST_SOURCE_DIR "/graphimport/vectrine/tests/fixtures/mixed.bin.vct'",
                    tif = "'" ZRTEST_SOURCE_DIR "/graphimport/bitmap/tests/fixtures/pages.tif'";
  const struct {
    std::string args;
    std::vector<std::string> files;  // each named with the cause
  } jobs[] = {
      {"import --bitmaps '" + (disk / "bitmaps") + "' " + tif, {disk / "bitmaps/bitmap-1.png"}},
      {"import --dialog '" + (disk / "d.png") + "' " + vct, {disk / "d.png"}},
      {"import --dialog '" + (disk / "d.png") + "' --file-info '" + (disk / "i.png") + "' " + vct,
       {disk / "d.png", disk / "i.png"}},
  };
  for (const auto &job : jobs) {
    SCOPED_TRACE(job.args);
    EXPECT_EQ(Zrhost(job.args, &err), 1);
    std::string lines;  // one line a file, and no other
    for (const std::string &file : job.files)
      lines += "zrhost import: " + file + " was not written: No space left on device\n";
    EXPECT_EQ(err, lines);
  }
}

// Every output refuses, before it writes, a path that names no file it may
// replace, with the system's words or the reason, and leaves it as it was:
// a loop of links is never replaced by a file, a device never gets a
// ".dat" file beside it, a read-only file is never replaced in silence.
TEST_F(Writes, WhatIsNoFileToReplaceIsRefusedByEveryOutput) {
  int n = 0;
  for (const Obstacle &o : kObstacles) {
    for (const Output &out : Outputs()) {
      // A read-only OUT without an extension is not the file OUT.dat.
      if (out.extensionAdded && std::string(o.what) == "a read-only file") continue;
      TempDir folder;
      const std::string name = folder / ("o" + std::to_string(n++));
      std::string file = out.file;
      file.replace(0, 3, name);
      const std::string args = zrtest::Substituted(out.args, {{"OUT", "'" + name + "'"}});
      SCOPED_TRACE(std::string(o.what) + ": " + args);
      if (file.find('/', name.size()) != std::string::npos) {
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
      }
      if (!o.make(file)) {
        ASSERT_NE(geteuid(), 0u) << "cannot make " << o.what;
        continue;  // a device takes root
      }
      const std::set<std::string> before = Entries(folder.path());
      std::string err;
      EXPECT_EQ(Zrhost(args, &err), 1);
      EXPECT_NE(err.find(file + " was not written: " + o.says), std::string::npos) << err;
      EXPECT_TRUE(o.stays(file));
      EXPECT_EQ(Entries(folder.path()), before) << "a file was made";
    }
  }
}

// Every writer writes through a symbolic link to the file it names, also
// a file not made yet (an absolute or a relative link, a chain of links):
// the link stays a link and the file is made where it leads. A link into a
// folder that does not exist is refused with the system's words and left
// as it was, and no file is made.
TEST_F(Writes, EveryWriterWritesThroughALinkToAFileNotMadeYet) {
  const std::string csv = "'" + (work / "in.csv") + "'", wmf = "'" + (work / "in.wmf") + "'";
  const struct {
    std::string args;  // OUT for the link
    const char *extension;
  } writers[] = {
      {"draw shapes --export OUT", "dxf"},
      {"draw shapes --export OUT --options FormatASCII=0", "dxf"},
      {"draw shapes --export OUT", "cgm"},
      {"draw shapes --export OUT", "tif"},
      {"draw shapes --export OUT", "bmp"},
      {"draw shapes --export OUT", "wmf"},
      {"draw shapes --kind metafile --export OUT", "wmf"},
      {"draw shapes --export OUT", "png"},
      {"import " + wmf + " --export OUT", "dxf"},
      {"sheet --load " + csv + " --save OUT", "slk"},
      {"sheet --load " + csv + " --save OUT --ascii", "csv"},
  };
  struct Links {
    const char *what;
    std::vector<std::pair<std::string, std::string>> links;  // name (l.EXT for the first), what it names
    const char *made;                                        // where the file is made; "" for none
  };
  const Links kinds[] = {
      {"an absolute link", {{"l", "ABS/out/new"}}, "out/new"},
      {"a relative link", {{"l", "out/new"}}, "out/new"},
      {"a chain of links", {{"l", "sub/l2"}, {"sub/l2", "ABS/sub/l3"}, {"sub/l3", "../out/new"}}, "out/new"},
      {"a link into a missing folder", {{"l", "missing/new"}}, ""},
      {"a relative link into a missing folder", {{"l", "sub/l2"}, {"sub/l2", "../missing/new"}}, ""},
  };
  for (const auto &w : writers) {
    for (const Links &k : kinds) {
      const std::string ext = std::string(".") + w.extension;
      TempDir d;
      ASSERT_EQ(mkdir((d / "out").c_str(), 0755), 0);
      ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
      for (const auto &[name, to] : k.links) {
        std::string text = to + (to.find("new") != std::string::npos ? ext : "");
        if (text.rfind("ABS/", 0) == 0) text = d / text.substr(4);
        const std::string at = d / (name == "l" ? "l" + ext : name);
        ASSERT_EQ(symlink(text.c_str(), at.c_str()), 0);
      }
      const std::string link = d / ("l" + ext);
      std::string args = w.args;
      args.replace(args.find("OUT"), 3, "'" + link + "'");
      SCOPED_TRACE(std::string(k.what) + ": " + args);
      const std::set<std::string> before = Entries(d.path());
      std::string err;
      if (*k.made != '\0') {
        EXPECT_EQ(Zrhost(args, &err), 0) << err;
        EXPECT_GT(zrtest::ReadFile(d / (k.made + ext)).size(), 0u);
        std::set<std::string> after = before;
        after.insert(d / (k.made + ext));
        EXPECT_EQ(Entries(d.path()), after);
      } else {
        EXPECT_EQ(Zrhost(args, &err), 1);
        EXPECT_NE(err.find(link + " was not written: it links to "), std::string::npos) << err;
        EXPECT_NE(err.find("missing/new" + ext + ": No such file or directory\n"), std::string::npos) << err;
        EXPECT_EQ(Entries(d.path()), before) << "a file was made";
      }
      for (const auto &[name, to] : k.links)
        EXPECT_TRUE(IsKind(d / (name == "l" ? "l" + ext : name), S_IFLNK)) << name << " is a link no more";
    }
  }
}

// Saves of one file by many processes at once: each rename puts a whole
// file of its own in place, so every save says it saved (none is judged by
// what stands at the path afterwards, which the others change), and the
// file left is whole and one of theirs. Eight workers, each saving eight
// times in turn, every worker its own input.
TEST_F(Writes, SavesOfOneFileAtOnceEachSayTheySaved) {
  constexpr int kWorkers = 8, kRounds = 8;
  const std::string same = work / "same.slk";
  std::vector<std::string> inputs, saved;
  for (int w = 0; w < kWorkers; ++w) {
    std::string csv;
    for (int row = 0; row <= w; ++row) csv += std::to_string(w) + "," + std::to_string(row * 10 + w) + "\n";
    inputs.push_back(work.Write("in" + std::to_string(w) + ".csv", csv));
    // What the worker's save alone makes.
    std::string err, alone = work / ("alone" + std::to_string(w) + ".slk");
    ASSERT_EQ(Zrhost("sheet --load '" + inputs.back() + "' --save '" + alone + "'", &err), 0) << err;
    saved.push_back(zrtest::ReadFile(alone));
  }
  auto start = [&](int w) {
    return zrtest::StartZrhost({"sheet", "--load", inputs[static_cast<size_t>(w)], "--save", same, "--replace"},
                               windir.path(), {-1, -1, "", work / ("err" + std::to_string(w) + ".txt")});
  };
  std::map<pid_t, int> running;  // the worker of each process
  std::vector<int> left(kWorkers, kRounds);
  for (int w = 0; w < kWorkers; ++w) {
    running[start(w)] = w;
    --left[static_cast<size_t>(w)];
  }
  int failed = 0;
  while (!running.empty()) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0 && errno == EINTR) continue;
    ASSERT_GT(pid, 0);
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const int w = it->second;
    running.erase(it);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ++failed;
      ADD_FAILURE() << "worker " << w << ": " << zrtest::StatusText(status) << ": "
                    << zrtest::ReadFile(work / ("err" + std::to_string(w) + ".txt"));
    }
    if (left[static_cast<size_t>(w)]-- > 0) running[start(w)] = w;
  }
  EXPECT_EQ(failed, 0);
  const std::string last = zrtest::ReadFile(same);
  EXPECT_NE(std::find(saved.begin(), saved.end(), last), saved.end()) << "the file is none of theirs:\n" << last;
  for (const std::string &name : zrtest::NamesIn(work.path()))
    EXPECT_EQ(name.rfind(".same.slk", 0), std::string::npos) << name << " was left";
}

// A backup that cannot be made once the new file is in place (the rename
// of the old file's second name to the backup fails, as on a full disk
// whose folder must grow): the old bytes keep that second name, which the
// job says, the older backup stays, and the job fails with the cause.
TEST_F(Writes, ABackupThatCannotBeMadeKeepsTheOldBytesAndFailsTheJob) {
  const std::string out = work.Write("out.csv", "the old bytes"), bak = work.Write("out.bak", "the older bytes");
  const std::string save = "sheet --load '" + (work / "in.csv") + "' --save '" + out + "' --ascii --backup";
  const std::string failing = "LD_PRELOAD='" ZRTEST_TESTBIN_DIR
                              "/failcalls.so' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
                              "ZRTEST_FAIL_RENAME_FROM=out.bak.~ ZRTEST_FAIL_RENAME_ERRNO=28";
  std::string err;
  EXPECT_EQ(Zrhost(save, &err, failing), 1) << err;
  const std::string says = "zrhost sheet: the backup was not made: " + out + ": No space left on device; " + out +
                           " is written, and the file it replaced is kept as ";
  const size_t at = err.find(says);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string kept = err.substr(at + says.size(), err.find('\n', at) - at - says.size());
  EXPECT_EQ(kept.rfind(work / "out.bak.~", 0), 0u) << kept;
  EXPECT_EQ(zrtest::ReadFile(kept), "the old bytes");
  EXPECT_EQ(zrtest::ReadFile(out), "1,2\r\n3,4\r\n");
  EXPECT_EQ(zrtest::ReadFile(bak), "the older bytes");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << "the worksheet's report (two lines) and zrhost's: " << err;
  // The rename that fails is the backup's: without the failure, the save
  // and its backup are made.
  ASSERT_EQ(unlink(kept.c_str()), 0);
  EXPECT_EQ(Zrhost(save, &err,
                   "LD_PRELOAD='" ZRTEST_TESTBIN_DIR
                   "/failcalls.so' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\""),
            0)
      << err;
  EXPECT_EQ(zrtest::ReadFile(bak), "1,2\r\n3,4\r\n");
  EXPECT_EQ(Entries(work.path()).size(), 5u) << "in.csv, in.wmf, stderr.txt, out.csv and out.bak";
}

// The sheet's --replace writes over a read-only file, keeping its mode.
TEST_F(Writes, TheSheetReplacesAReadOnlyFileOnlyWithReplace) {
  std::string out = work.Write("old.dat", "the old bytes"), err;
  ASSERT_EQ(chmod(out.c_str(), 0444), 0);
  const std::string save = "sheet --load '" + (work / "in.csv") + "' --save '" + out + "'";
  EXPECT_EQ(Zrhost(save, &err), 1);
  EXPECT_NE(err.find(out + " was not written: it is read-only; give --replace to save over it"), std::string::npos)
      << err;
  EXPECT_EQ(zrtest::ReadFile(out), "the old bytes");
  EXPECT_EQ(Zrhost(save + " --replace", &err), 0) << err;
  EXPECT_EQ(zrtest::ReadFile(out), "1,2\r\n3,4\r\n");
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

}  // namespace
