#include "smalldisk.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <fstream>

namespace zrtest {

SmallDisk::SmallDisk(size_t bytes) {
  std::string size = "size=" + std::to_string(bytes);
  mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0;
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

}  // namespace zrtest
