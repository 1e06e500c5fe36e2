// A library that a test preloads into a program it runs (LD_PRELOAD), to
// fail one kind of the program's calls of the system as a failing disk
// would, where no seam of the program reaches: a rename whose source path
// holds the text of ZRTEST_FAIL_RENAME_FROM fails with the error number
// ZRTEST_FAIL_RENAME_ERRNO (EIO when it is not set). Every other rename is
// the system's.

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to) {
  using RenameProc = int (*)(const char *, const char *);
  static RenameProc system = reinterpret_cast<RenameProc>(dlsym(RTLD_NEXT, "rename"));
  const char *match = getenv("ZRTEST_FAIL_RENAME_FROM");
  if (match != nullptr && *match != '\0' && from != nullptr && strstr(from, match) != nullptr) {
    const char *error = getenv("ZRTEST_FAIL_RENAME_ERRNO");
    errno = error != nullptr && atoi(error) > 0 ? atoi(error) : EIO;
    return -1;
  }
  if (system == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return system(from, to);
}
