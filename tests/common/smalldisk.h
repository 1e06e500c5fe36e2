// A small disk of a test's own, for writes that find it full or read-only.
#pragma once

#include <stddef.h>

#include <string>

#include "zrtest.h"

namespace zrtest {

// A folder on a file system of its own (a tmpfs of `bytes`, and of at most
// `inodes` files and folders when that is not 0), taken down with the
// object; MakeReadOnly turns it read-only. mounted() is false where
// mounting is refused (without root, or the capability to mount): a test
// then skips.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes, size_t inodes = 0);
  ~SmallDisk();
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;
  bool mounted() const { return mounted_; }
  bool MakeReadOnly();
  const std::string &path() const { return dir_.path(); }
  std::string operator/(const std::string &name) const { return dir_ / name; }
  std::string Write(const std::string &name, const std::string &bytes) const { return dir_.Write(name, bytes); }
  // Fills the disk up but for `spare` bytes.
  void Fill(size_t spare = 0) const;
  // Takes every inode left with empty files, so that no new name can be
  // made while the disk still has room for bytes; false when the disk has
  // no inode limit or is not mounted.
  bool FillInodes() const;

 private:
  TempDir dir_;
  size_t inodes_ = 0;
  bool mounted_ = false;
};

}  // namespace zrtest
