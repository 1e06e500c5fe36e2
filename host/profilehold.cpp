// The host's profile with a run's writes held (host.h). The libraries
// write their settings into the profile as they run, the values of an
// options string among them; the platform keeps those writes in this
// process, so that the run sees them and no other process does, and the
// file gets only the keys the run changed, and only when asked.

#include <stdio.h>

#include "host.h"
#include "win/writecause.h"

namespace zrhost {

ProfileHold::ProfileHold(const std::string &path) : path_(path) {
  if (!ZrProfileHoldWrites(path_.c_str()))
    fprintf(stderr, "zrhost: warning: the writes to the profile %s cannot be held\n", path_.c_str());
}

ProfileHold::~ProfileHold() { ZrProfileDropWrites(path_.c_str()); }

bool ProfileHold::Commit() {
  if (ZrProfileCommitWrites(path_.c_str())) return true;
  fflush(stdout);  // before the words on standard error
  const char *cause = ZrSafeFileError();
  if (cause != nullptr && *cause != '\0')
    fprintf(stderr, "zrhost: the profile %s was not written: %s\n", path_.c_str(), cause);
  else
    fprintf(stderr, "zrhost: the profile %s was not written\n", path_.c_str());
  return false;
}

}  // namespace zrhost
