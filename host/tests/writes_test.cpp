// zrhost's writers on a missing folder, a full disk and a read-only disk:
// each keeps the file that was there, exits non-zero and says why in the
// system's words, carried up from the writer that failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smalldisk.h"
#include "zrtest.h"

namespace {

using zrtest::TempDir;

class Writes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(
        zrtest::RunCommand("ZRWIN_WINDIR='" + windir.path() + "' bash " ZRTEST_SOURCE_DIR "/scripts/profile.sh", &out),
        0)
        << out;
    work.Write("in.csv", "1,2\n3,4\n");
    ASSERT_EQ(Zrhost("draw lines --kind metafile --export '" + (work / "in.wmf") + "'", &out), 0) << out;
  }
  // zrhost with `args`: its status, and standard error in `err`.
  int Zrhost(const std::string &args, std::string *err) {
    std::string errors = work / "stderr.txt", out;
    int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() +
                                        "' " ZRTEST_BIN_DIR "/zrhost " + args + " 2>'" + errors + "')",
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
      std::string args = w.args;
      args.replace(args.find("OUT"), 3, "'" + file + "'");
      SCOPED_TRACE(args);
      std::string err;
      EXPECT_NE(Zrhost(args, &err), 0);
      EXPECT_NE(err.find(cause), std::string::npos) << err;
      if (oldFiles) {
        EXPECT_EQ(zrtest::ReadFile(file), "the old bytes");
      }
    }
  }
  TempDir windir, work;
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

}  // namespace
