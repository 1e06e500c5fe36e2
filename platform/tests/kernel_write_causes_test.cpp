// Writes that fail say why: every writer of whole files (the safe writer,
// profiles, metafiles, pictures) leaves the old file and answers the
// system's words for the failure through ZrSafeFileError; a profile's lock
// that is taken by something else is refused at once, with its reason.

#include <fcntl.h>
#include <sys/file.h>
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

// A disk with room for bytes but no inode left cannot hold the temporary
// file (nor a profile's lock file): each writer says the disk is full, with
// ERROR_DISK_FULL, and keeps the old file; the safe writer says the same of
// a new file, whole or in pieces, and leaves no file behind.
TEST_F(WriteCausesTest, ADiskWithNoInodeLeftIsFullAtTheFilesCreation) {
  SmallDisk disk(1 << 20, 64);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (it takes root)";
  for (const Writer &w : kWriters) disk.Write(std::string(w.name) + ".old", "the old bytes");
  ASSERT_TRUE(disk.FillInodes());
  for (const Writer &w : kWriters) {
    SCOPED_TRACE(w.name);
    std::string path = disk / (std::string(w.name) + ".old");
    SetLastError(0);
    EXPECT_FALSE(w.write(path));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_NE(std::string(ZrSafeFileError()).find("No space left on device"), std::string::npos) << ZrSafeFileError();
    EXPECT_EQ(ReadFile(path), "the old bytes");
  }
  for (bool inPieces : {false, true}) {
    SCOPED_TRACE(inPieces ? "ZrSafeFileCreate" : "ZrWriteFileSafely");
    const std::string path = disk / "new.dat";
    SetLastError(0);
    if (inPieces) {
      ZRSAFEFILE f = ZrSafeFileCreate(path.c_str());
      EXPECT_EQ(f, 0u);
      if (f != 0) ZrSafeFileDiscard(f);
    } else {
      EXPECT_FALSE(ZrWriteFileSafely(path.c_str(), "new", 3));
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_STREQ(ZrSafeFileError(), "No space left on device");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

// A picture of any size the platform's bitmaps take is written as PNG,
// past libpng's default limit of a million pixels a side, and nothing is
// printed on the way.
TEST_F(WriteCausesTest, APictureWiderOrHigherThanAMillionPixelsIsWritten) {
  const struct { int width, height; } sizes[] = {{1500000, 1}, {1, 1500000}, {1000001, 2}};
  for (const auto &size : sizes)
    for (int bits : {1, 32}) {
      SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " at " + std::to_string(bits) +
                   " bits");
      HBITMAP b = CreateBitmap(size.width, size.height, 1, bits, nullptr);
      ASSERT_NE(b, nullptr);
      const std::string path = windows / "wide.png";
      testing::internal::CaptureStderr();
      const bool saved = ZrSaveBitmapPng(b, path.c_str()) != FALSE;
      const std::string printed = testing::internal::GetCapturedStderr();
      DeleteObject(b);
      ASSERT_TRUE(saved) << ZrSafeFileError();
      EXPECT_EQ(printed, "");
      EXPECT_STREQ(ZrSafeFileError(), "");
      // The header's width and height, big-endian after the signature and
      // the chunk's length and name.
      const std::string png = ReadFile(path);
      ASSERT_GE(png.size(), 24u);
      auto word = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
      };
      EXPECT_EQ(word(16), uint32_t(size.width));
      EXPECT_EQ(word(20), uint32_t(size.height));
    }
}

// A folder, a pipe or a device under the name is never replaced: the safe
// writer refuses it at once, saying which it is, and leaves it as it was.
TEST_F(WriteCausesTest, AFolderAPipeOrADeviceIsRefusedSayingWhatItIs) {
  std::string folder = windows / "folder", pipe = windows / "pipe";
  windows.Write("folder/inside.txt", "kept");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char *says;
    mode_t type;
  } cases[] = {
      {folder, "it is a folder", S_IFDIR},
      {pipe, "it is not a regular file", S_IFIFO},
      {"/dev/null", "it is not a regular file", S_IFCHR},
  };
  alarm(20);  // a pipe opened for writing would wait for good
  for (const auto &c : cases)
    for (bool inPieces : {false, true}) {
      SCOPED_TRACE(c.path + (inPieces ? " by ZrSafeFileCreate" : " by ZrWriteFileSafely"));
      SetLastError(0);
      if (inPieces) {
        ZRSAFEFILE f = ZrSafeFileCreate(c.path.c_str());
        EXPECT_EQ(f, 0u);
        if (f != 0) ZrSafeFileDiscard(f);
      } else {
        EXPECT_FALSE(ZrWriteFileSafely(c.path.c_str(), "new", 3));
      }
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      EXPECT_STREQ(ZrSafeFileError(), c.says);
      struct stat st;
      ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
  alarm(0);
  EXPECT_EQ(ReadFile(folder + "/inside.txt"), "kept");
  std::string names;
  RunCommand("ls -A '" + windows.path() + "' '" + folder + "'", &names);
  EXPECT_EQ(names.find(".folder"), std::string::npos) << names;
  EXPECT_EQ(names.find(".pipe"), std::string::npos) << names;
  EXPECT_EQ(names.find(".inside"), std::string::npos) << names;
}

// Something else under the lock file's name refuses the write at once,
// saying what; a lock held by another process is waited on for a while and
// then given up, never for good.
TEST_F(WriteCausesTest, AProfileWhoseLockIsTakenIsRefusedWithTheReason) {
  std::string victim = windows.Write("victim.txt", "mine");
  windows.Write("linked.ini", "[S]\r\nk=old\r\n");
  ASSERT_EQ(symlink(victim.c_str(), (windows / "linked.ini.lock").c_str()), 0);
  windows.Write("piped.ini", "[S]\r\nk=old\r\n");
  ASSERT_EQ(mkfifo((windows / "piped.ini.lock").c_str(), 0600), 0);
  windows.Write("folder.ini", "[S]\r\nk=old\r\n");
  ASSERT_EQ(mkdir((windows / "folder.ini.lock").c_str(), 0700), 0);
  struct Case {
    const char *profile, *says;
    DWORD error;
  } cases[] = {
      {"linked.ini", "linked.ini.lock is a symbolic link", ERROR_ACCESS_DENIED},
      {"piped.ini", "piped.ini.lock is not a regular file", ERROR_ACCESS_DENIED},
      {"folder.ini", "folder.ini.lock: Is a directory", ERROR_ACCESS_DENIED},
  };
  alarm(20);  // a write that waits for good ends the test program
  for (const Case &c : cases) {
    SCOPED_TRACE(c.profile);
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", c.profile));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_NE(std::string(ZrSafeFileError()).find(c.says), std::string::npos) << ZrSafeFileError();
    EXPECT_EQ(ReadFile(windows / c.profile), "[S]\r\nk=old\r\n");
  }
  EXPECT_EQ(ReadFile(victim), "mine");

  // Another process holds the lock and does not let go.
  windows.Write("held.ini", "[S]\r\nk=old\r\n");
  int fd = open((windows / "held.ini.lock").c_str(), O_RDONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "new", "held.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_NE(std::string(ZrSafeFileError()).find("held.ini.lock is locked by another process"), std::string::npos)
      << ZrSafeFileError();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  alarm(0);
  close(fd);
  close(ready[0]);
  close(ready[1]);
  // Let go, the lock is had again.
  EXPECT_TRUE(WritePrivateProfileString("S", "k", "new", "held.ini"));
  EXPECT_EQ(ReadFile(windows / "held.ini"), "[S]\r\nk=new\r\n");
}

}  // namespace
}  // namespace zrtest
