#include "smalldisk.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>

namespace zrtest {

SmallDisk::SmallDisk(size_t bytes, size_t inodes) : inodes_(inodes) {
  std::string options = "size=" + std::to_string(bytes);
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallDisk::MakeReadOnly() {
  return mounted_ &&
         mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void SmallDisk::Fill(size_t spare) const {
  struct statvfs vfs;
  if (statvfs(dir_.path().c_str(), &vfs) != 0) return;
  size_t free = static_cast<size_t>(vfs.f_bavail) * vfs.f_frsize;
  if (free <= spare) return;
  std::ofstream out(dir_ / ".filler", std::ios::binary);
  std::string block(free - spare, 'x');
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

bool SmallDisk::FillInodes() const {
  if (!mounted_ || inodes_ == 0) return false;
  // Never more files than the limit: the loop ends even where the file
  // system counts its inodes otherwise.
  for (size_t n = 0; n <= inodes_; ++n) {
    int fd = open((dir_ / (".inode" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == ENOSPC;
    close(fd);
  }
  return false;
}

}  // namespace zrtest
