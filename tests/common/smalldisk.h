// A small disk of a test's own, for writes that find it full or read-only.
#pragma once

#include <stddef.h>

#include <string>

#include "zrtest.h"

namespace zrtest {

// A folder on a file system of its own (a tmpfs of `bytes`), taken down
// with the object; MakeReadOnly turns it read-only. mounted() is false
// where mounting is refused (without root, or the capability to mount):
// a test then skips.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes);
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

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace zrtest
