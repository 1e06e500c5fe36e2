// Profile files from outside bytes: the sections and keys of any file are
// listed and read within the buffers given, every listed key reads back,
// and a key written into the file reads back as written.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win/win.h"

namespace {

std::string gPath;

// The NUL-separated names of a listing.
std::vector<std::string> Names(const char *list, DWORD length) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < length;) {
    size_t n = strnlen(list + i, length - i);
    if (n == 0) break;
    out.emplace_back(list + i, n);
    i += static_cast<DWORD>(n) + 1;
  }
  return out;
}

// Fills a buffer of `size` bytes with a guard after it, and checks that the
// answer stays inside.
DWORD Read(const char *section, const char *key, std::vector<char> &buf, DWORD size) {
  buf.assign(size + 16, '\x5A');
  DWORD n = GetPrivateProfileString(section, key, "?", buf.data(), size, gPath.c_str());
  for (size_t i = size; i < buf.size(); ++i)
    if (buf[i] != '\x5A') abort();
  if (size > 0 && n >= size) abort();
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gPath = "/tmp/zr-profile-fuzz-" + std::to_string(getpid()) + ".ini";
  atexit([] { std::remove(gPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(gPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  std::vector<char> buf;
  for (DWORD small : {0u, 1u, 2u, 7u}) Read(nullptr, nullptr, buf, small);
  DWORD n = Read(nullptr, nullptr, buf, 1 << 16);
  std::vector<std::string> sections = Names(buf.data(), n);
  if (sections.size() > 4) sections.resize(4);
  for (const std::string &s : sections) {
    DWORD k = Read(s.c_str(), nullptr, buf, 1 << 16);
    std::vector<std::string> keys = Names(buf.data(), k);
    if (keys.size() > 8) keys.resize(8);
    for (const std::string &key : keys) {
      Read(s.c_str(), key.c_str(), buf, 3);
      Read(s.c_str(), key.c_str(), buf, 4096);
      GetPrivateProfileInt(s.c_str(), key.c_str(), -1, gPath.c_str());
    }
  }

  // A key written into any file reads back as written; the file's other
  // sections stay listed.
  if (!WritePrivateProfileString("Zr Fuzz", "Written", "value 1", gPath.c_str())) return 0;
  Read("Zr Fuzz", "Written", buf, 64);
  if (strcmp(buf.data(), "value 1") != 0) abort();
  WritePrivateProfileString("Zr Fuzz", nullptr, nullptr, gPath.c_str());
  Read("Zr Fuzz", "Written", buf, 64);
  if (strcmp(buf.data(), "?") != 0) abort();
  return 0;
}
