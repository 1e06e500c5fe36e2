// Text files that zrhost reads whole: opened as every reader of the system
// opens a file, and no larger than a bound, so that neither a pipe nor a
// device nor a huge file can hold or grow the host.

#include <stdio.h>

#include "host.h"

namespace zrhost {

std::string ReadTextFile(const std::string &path, std::string *text) {
  text->clear();
  FILE *in = zr_fopen(path.c_str(), "rb");
  if (in == nullptr) return CannotBeOpened(path);
  char buffer[65536];
  size_t n;
  std::string why;
  while (why.empty() && (n = fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (text->size() + n > kMostTextFileBytes)
      why = "it is larger than " + std::to_string(kMostTextFileBytes) + " bytes";
    else
      text->append(buffer, n);
  }
  if (why.empty() && ferror(in)) why = "a read error";
  fclose(in);
  if (why.empty()) return "";
  text->clear();
  return path + " cannot be read: " + why;
}

}  // namespace zrhost
