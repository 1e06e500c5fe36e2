// Unbuffered file access (_lopen and friends) and the stream open of the
// run-time library, with Windows' refusal to open a folder.

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

using namespace zrwin;

namespace {

bool IsFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HFILE OpenResolved(const std::string &path, int flags) {
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  if (IsFolder(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return HFILE_ERROR;
  }
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return HFILE_ERROR;
  }
  return fd;
}

}  // namespace

extern "C" {

HFILE WINAPI _lopen(LPCSTR path, int mode) {
  if (path == nullptr || FailThisCall(ZRTEST_FAIL_OPEN)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  int access = mode & 3;
  int flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
  return OpenResolved(Resolve(path), flags);
}

HFILE WINAPI _lcreat(LPCSTR path, int attribute) {
  (void)attribute;
  if (path == nullptr || FailThisCall(ZRTEST_FAIL_OPEN)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return HFILE_ERROR;
  }
  return OpenResolved(Resolve(path, true), O_RDWR | O_CREAT | O_TRUNC);
}

UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count) {
  if (file < 0 || (buffer == nullptr && count)) return static_cast<UINT>(HFILE_ERROR);
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(file, static_cast<char *>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return static_cast<UINT>(HFILE_ERROR);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count) {
  if (file < 0 || (buffer == nullptr && count)) return static_cast<UINT>(HFILE_ERROR);
  size_t done = 0;
  while (done < count) {
    ssize_t n = write(file, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return static_cast<UINT>(HFILE_ERROR);
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
  if (file < 0) return HFILE_ERROR;
  off_t at = lseek(file, offset, whence);
  if (at < 0 || at > 0x7FFFFFFF) return HFILE_ERROR;
  return static_cast<LONG>(at);
}

HFILE WINAPI _lclose(HFILE file) {
  if (file < 0 || close(file) != 0) return HFILE_ERROR;
  return 0;
}

FILE *zr_fopen(const char *path, const char *mode) {
  if (path == nullptr || mode == nullptr || FailThisCall(ZRTEST_FAIL_OPEN)) {
    errno = ENOENT;
    return nullptr;
  }
  bool creates = strchr(mode, 'w') || strchr(mode, 'a');
  std::string found = Resolve(path, creates);
  if (found.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  if (IsFolder(found)) {
    errno = EISDIR;
    return nullptr;
  }
  return fopen(found.c_str(), mode);
}

}  // extern "C"
