// The profile as a job found it (host.h). The libraries write their
// settings back to the host's profile as they run, the values of an
// options string among them; zrhost puts the file back when the job ends,
// so that the options given for one run last for that run.

#include <stdio.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host.h"

namespace zrhost {
namespace {

// The file's bytes; false when there is no regular file to read.
bool ReadWhole(const std::string &path, std::string *bytes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *bytes = all.str();
  return !in.bad();
}

// The profile's path as the stand-in finds it, whatever its letter case.
std::string Located(const std::string &path) {
  char found[4096];
  return ZrResolvePath(path.c_str(), found, sizeof found, TRUE) ? std::string(found) : path;
}

}  // namespace

ProfileKeeper::ProfileKeeper(const std::string &path) : path_(Located(path)) { found_ = ReadWhole(path_, &bytes_); }

ProfileKeeper::~ProfileKeeper() { Restore(); }

void ProfileKeeper::Restore() {
  if (done_) return;
  done_ = true;
  std::string now;
  bool exists = ReadWhole(path_, &now);
  if (exists == found_ && now == bytes_) return;
  bool restored = found_ ? ZrWriteFileSafely(path_.c_str(), bytes_.data(), bytes_.size()) != FALSE
                         : DeleteFile(path_.c_str()) != FALSE;
  if (!restored) fprintf(stderr, "zrhost: warning: the profile %s could not be put back as it was\n", path_.c_str());
}

}  // namespace zrhost
