// The one wording of a file that a job is to read and that does not open
// (host.h): every job says it the same way, whichever reader tried it.

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"

namespace zrhost {

std::string OpenProblem(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  // The filters count a file's bytes in 32 bits.
  if (st.st_size > 0x7FFFFFFF)
    return "it is too large (" + std::to_string(static_cast<long long>(st.st_size)) +
           " bytes; the filters read files of up to 2,147,483,647 bytes)";
  if (access(path.c_str(), R_OK) != 0) return strerror(errno);
  return "";
}

std::string CannotBeOpened(const std::string &path) {
  std::string why = OpenProblem(path);
  return path + " cannot be opened: " + (why.empty() ? "it does not open" : why);
}

}  // namespace zrhost
