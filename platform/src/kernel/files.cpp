// Unbuffered file access (_lopen and friends) and the stream open of the
// run-time library. As on Windows a folder does not open; nor does any
// other file that is not a regular one (a device, a pipe, a socket), whose
// reads might never end and whose open might block for good.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

using namespace zrwin;

namespace {

// Opened without blocking on a pipe, then kept only when it is a regular
// file; the descriptor blocks as usual afterwards.
int OpenRegular(const std::string &path, int flags, int *error) {
  int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

HFILE OpenResolved(const std::string &path, int flags) {
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  int error = 0;
  int fd = OpenRegular(path, flags, &error);
  if (fd < 0) {
    SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return HFILE_ERROR;
  }
  return fd;
}

// The open flags of a C stream mode, or -1 for a mode that is none.
int StreamFlags(const char *mode) {
  bool plus = strchr(mode, '+') != nullptr;
  int flags;
  switch (mode[0]) {
    case 'r':
      flags = plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  if (strchr(mode, 'x')) flags |= O_EXCL;
  return flags;
}

// A stream whose reads go through the read seam: made only while a test
// has set reads to fail, so that other streams stay plain ones.
ssize_t SeamRead(void *cookie, char *buffer, size_t size) {
  return ReadChecked(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), buffer, size);
}

int SeamSeek(void *cookie, off64_t *offset, int whence) {
  off_t at = lseek(static_cast<int>(reinterpret_cast<intptr_t>(cookie)), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int SeamClose(void *cookie) { return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie))); }

FILE *SeamStream(int fd, const char *mode) {
  cookie_io_functions_t io = {SeamRead, nullptr, SeamSeek, SeamClose};
  FILE *f = fopencookie(reinterpret_cast<void *>(static_cast<intptr_t>(fd)), mode, io);
  if (f == nullptr) close(fd);
  return f;
}

}  // namespace

namespace zrwin {

int OpenForReading(const std::string &path) {
  if (FailThisCall(ZRTEST_FAIL_OPEN)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  int error = 0;
  int fd = path.empty() ? -1 : OpenRegular(path, O_RDONLY, &error);
  if (fd < 0) SetLastError(path.empty() || error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  return fd;
}

ssize_t ReadChecked(int fd, void *buffer, size_t size) {
  if (FailThisCall(ZRTEST_FAIL_READ)) {
    errno = EIO;
    return -1;
  }
  ssize_t n;
  do n = read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  return n;
}

bool ReadWholeFile(const std::string &path, std::string *out, bool *missing) {
  out->clear();
  *missing = false;
  int fd = OpenForReading(path);
  if (fd < 0) {
    *missing = GetLastError() == ERROR_FILE_NOT_FOUND;
    return false;
  }
  char buf[4096];
  for (;;) {
    ssize_t n = ReadChecked(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      close(fd);
      out->clear();
      SetLastError(ERROR_READ_FAULT);
      return false;
    }
    try {
      out->append(buf, static_cast<size_t>(n));
    } catch (...) {
      close(fd);
      throw;
    }
  }
  close(fd);
  return true;
}

}  // namespace zrwin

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
    ssize_t n = ReadChecked(file, static_cast<char *>(buffer) + done, count - done);
    if (n < 0) return static_cast<UINT>(HFILE_ERROR);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count) {
  if (file < 0 || (buffer == nullptr && count)) return static_cast<UINT>(HFILE_ERROR);
  size_t done = 0;
  while (done < count) {
    if (FailThisCall(ZRTEST_FAIL_WRITE)) return static_cast<UINT>(HFILE_ERROR);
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
  int flags = StreamFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::string found = Resolve(path, (flags & O_CREAT) != 0);
  if (found.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  int error = 0;
  int fd = OpenRegular(found, flags, &error);
  if (fd < 0) {
    errno = error;
    return nullptr;
  }
  if (flags == O_RDONLY && CallsMayFail(ZRTEST_FAIL_READ)) return SeamStream(fd, mode);
  FILE *f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

}  // extern "C"
