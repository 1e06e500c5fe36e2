// Name helpers: the file-name part of a path and a name without its
// extension. '/' is the only separator of a path.

#include <string.h>

#include "options/options.h"

void FileNamePart(const char *path, char *out, size_t size) {
  if (out == nullptr || size == 0) return;
  const char *slash = path ? strrchr(path, '/') : nullptr;
  CopyBounded(out, size, slash ? slash + 1 : path);
}

void StripExtension(char *name) {
  if (name == nullptr) return;
  char *dot = strrchr(name, '.');
  if (dot != nullptr && strchr(dot, '/') == nullptr) *dot = '\0';
}
