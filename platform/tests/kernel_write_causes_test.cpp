// Writes that fail say why: every writer of whole files (the safe writer,
// profiles, metafiles, pictures) leaves the old file and answers the
// system's words for the failure through ZrSafeFileError.

#include <sys/stat.h>
#include <unistd.h>

#include "kernel_test.h"
#include "smalldisk.h"
#include "win/writecause.h"

namespace zrtest {
namespace {

class WriteCausesTest : public KernelTest {};

// Each writer, writing `path`; whether it wrote.
struct Writer {
  const char *name;
  std::function<bool(const std::string &path)> write;
};

const Writer kWriters[] = {
    {"ZrWriteFileSafely", [](const std::string &p) { return ZrWriteFileSafely(p.c_str(), "new", 3) != FALSE; }},
    {"ZrSafeFileCommit",
     [](const std::string &p) {
       ZRSAFEFILE f = ZrSafeFileCreate(p.c_str());
       if (f == 0) return false;
       const std::string bytes(20000, 'n');
       if (!ZrSafeFileWrite(f, bytes.data(), bytes.size())) {
         std::string cause = ZrSafeFileError();
         ZrSafeFileDiscard(f);
         return cause.empty();  // a failed write says why, and the discard keeps it
       }
       return ZrSafeFileCommit(f) != FALSE;
     }},
    {"WritePrivateProfileString",
     [](const std::string &p) { return WritePrivateProfileString("S", "k", "new", p.c_str()) != FALSE; }},
    {"CloseMetaFile",
     [](const std::string &p) {
       HDC dc = CreateMetaFile(p.c_str());
       if (dc == nullptr) return false;
       Rectangle(dc, 0, 0, 10, 10);
       HMETAFILE mf = CloseMetaFile(dc);
       if (mf) DeleteMetaFile(mf);
       return mf != nullptr;
     }},
    {"ZrSaveBitmapPng",
     [](const std::string &p) {
       HBITMAP b = CreateBitmap(16, 16, 1, 32, nullptr);
       bool ok = ZrSaveBitmapPng(b, p.c_str()) != FALSE;
       DeleteObject(b);
       return ok;
     }},
};

TEST_F(WriteCausesTest, AWriteIntoAMissingFolderSaysSo) {
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write(windows / "no/such/folder/x.dat"));
    EXPECT_NE(std::string(ZrSafeFileError()).find("No such file or directory"), std::string::npos) << ZrSafeFileError();
  }
  // A success leaves no cause behind.
  EXPECT_TRUE(kWriters[0].write(windows / "x.dat"));
  EXPECT_STREQ(ZrSafeFileError(), "");
}

TEST_F(WriteCausesTest, AFullOrReadOnlyDiskSaysSoAndKeepsTheOldFile) {
  SmallDisk disk(64 << 10);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
  for (const Writer &w : kWriters) disk.Write(std::string(w.name) + ".old", "the old bytes");
  disk.Fill();
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(std::string(w.name) + " on a full disk");
    std::string path = disk / (std::string(w.name) + ".old");
    EXPECT_FALSE(w.write(path));
    EXPECT_NE(std::string(ZrSafeFileError()).find("No space left on device"), std::string::npos) << ZrSafeFileError();
    EXPECT_EQ(ReadFile(path), "the old bytes");
  }
  ASSERT_TRUE(disk.MakeReadOnly());
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(std::string(w.name) + " on a read-only disk");
    std::string path = disk / (std::string(w.name) + ".old");
    EXPECT_FALSE(w.write(path));
    EXPECT_NE(std::string(ZrSafeFileError()).find("Read-only file system"), std::string::npos) << ZrSafeFileError();
    EXPECT_EQ(ReadFile(path), "the old bytes");
  }
}

}  // namespace
}  // namespace zrtest
