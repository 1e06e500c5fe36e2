// Face declarations from outside bytes: the bytes are a profile whose
// "Typefaces,ZFESYM" section is listed whole (growing the list block as
// the engines do) and each key is read and parsed as a declaration. The
// list holds every key the profile reader gives and ends in an empty one,
// and every accepted declaration has a name and a path that fit.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "declare.h"
#include "sectionkeys.h"
#include "win/win.h"

namespace {

std::string gPath;
constexpr char kSection[] = "Typefaces,ZFESYM";

void *Alloc(DWORD size) { return malloc(size); }
void *Realloc(void *block, DWORD size) { return realloc(block, size); }
void Free(void *block) { free(block); }
const BlockOps kOps = {Alloc, Realloc, Free};

// The folder put before a file named without one: none, a short one, and
// one that leaves almost no room in the path.
const char *const kSymbolPaths[] = {nullptr, "", "/sym/", "/a/folder/that/is/long/enough/to/fill/most/of/it/"};
const char *const kExtensions[] = {"SYM", "", nullptr};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gPath = "/tmp/zr-facedecl-fuzz-" + std::to_string(getpid()) + ".ini";
  atexit([] { std::remove(gPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  FILE *f = fopen(gPath.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);

  char *keys = ReadSectionKeys(gPath.c_str(), kSection, kOps);
  if (keys == nullptr) abort();  // only a failed allocation gives none
  // What the list holds is what one large read gives.
  std::string whole(size + 4096, '\0');
  DWORD n = GetPrivateProfileString(kSection, nullptr, "", &whole[0], static_cast<DWORD>(whole.size()), gPath.c_str());
  if (n + 2 >= whole.size()) abort();
  if (memcmp(keys, whole.data(), n + 1) != 0) abort();

  const char *symbolPath = kSymbolPaths[mode % 4];
  const char *extension = kExtensions[(mode / 4) % 3];
  for (const char *k = keys; *k; k += strlen(k) + 1) {
    char value[80];
    GetPrivateProfileString(kSection, k, "", value, sizeof value, gPath.c_str());
    FaceDeclaration face;
    memset(&face, 0x5A, sizeof face);
    if (!ParseTypefaceLine(k, value, symbolPath, extension, &face)) continue;
    size_t name = strnlen(face.name, sizeof face.name), path = strnlen(face.path, sizeof face.path);
    if (name == 0 || name >= sizeof face.name || path == 0 || path >= sizeof face.path) abort();
    if (strncmp(face.name, k, name) != 0) abort();
    if (*FileNamePartOf(face.path) == '\0' && extension != nullptr && *extension != '\0') abort();
  }
  free(keys);
  return 0;
}
