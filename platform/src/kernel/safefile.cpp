// Writing a file safely: the bytes go into a temporary file created
// exclusively beside the target (never through a link planted under its
// name), every write, the flush to the disk and the close are checked, and
// only a complete file is renamed over the target. A symbolic link is
// written through to the file it names, and a file that exists keeps its
// mode (and, where the writer may, its owner). A failed or abandoned write
// leaves the old file as it was and no temporary file behind.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"
#include "win/writecause.h"

namespace zrwin {
namespace {

struct SafeFile {
  std::string target;  // the file renamed over, links followed
  std::string temp;
  ZRPENDING pending = 0;  // the temporary's entry among the files in flight
  int fd = -1;
  bool failed = false;
  DWORD error = 0;    // the first failure's
  std::string cause;  // and its words
};

// Why this thread's last safe write failed, in words.
thread_local std::string tCause;

// Fails a call: the last error and its cause.
void Fail(DWORD error, std::string cause) {
  tCause = std::move(cause);
  SetLastError(error);
}

// The system's words for an error number.
std::string Words(int error) {
  char buffer[128];
  return strerror_r(error, buffer, sizeof buffer);
}

// Marks the file failed unless it failed before: the first failure counts.
void FailFile(SafeFile &f, DWORD error, std::string cause) {
  if (f.failed) return;
  f.failed = true;
  f.error = error;
  f.cause = std::move(cause);
}

// Handles are serial keys, never reused, so a stale one is refused.
struct Table {
  std::mutex lock;
  std::map<ZRSAFEFILE, SafeFile> files;
  ZRSAFEFILE next = 1;
};

Table &Files() {
  static Table *t = new Table;
  return *t;
}

// The record of a live handle, or null with ERROR_INVALID_HANDLE; the
// caller holds the table's lock.
SafeFile *Live(Table &t, ZRSAFEFILE file) {
  auto it = t.files.find(file);
  if (it != t.files.end()) return &it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

DWORD WriteError(int error) { return error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT; }

// A large file goes to the disk in blocks of this size, each block's
// writing begun (not waited for) as soon as it is handed over, so that the
// flush at the commit finds most of the file written already.
constexpr size_t kWriteBlock = size_t(4) << 20;

// The bytes written, or false (errno set) when a write fails; the write
// seam fails a call as a full disk would.
bool WriteAll(int fd, const char *p, size_t n) {
  while (n > 0) {
    if (FailThisCall(ZRTEST_FAIL_WRITE)) {
      errno = ENOSPC;
      return false;
    }
    ssize_t done = write(fd, p, std::min(n, kWriteBlock));
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (size_t(done) == kWriteBlock) {
      off_t end = lseek(fd, 0, SEEK_CUR);
      if (end >= done) sync_file_range(fd, end - done, done, SYNC_FILE_RANGE_WRITE);
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

void Drop(SafeFile &f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) unlink(f.temp.c_str());
  ZrPendingForget(f.pending);
  f.pending = 0;
}

// Flushed, closed and renamed over the target; false with the error set.
bool Finish(SafeFile &f) {
  if (!f.failed && FailThisCall(ZRTEST_FAIL_WRITE)) FailFile(f, ERROR_DISK_FULL, Words(ENOSPC));
  if (!f.failed && fsync(f.fd) != 0) FailFile(f, WriteError(errno), Words(errno));
  int fd = f.fd;
  f.fd = -1;
  if (close(fd) != 0 || (FailThisCall(ZRTEST_FAIL_CLOSE) && (errno = EIO)))
    FailFile(f, WriteError(errno), Words(errno));
  // A signal sees the temporary either listed or renamed, never renamed
  // and still listed.
  ZrHoldExitSignals();
  if (!f.failed &&
      (FailThisCall(ZRTEST_FAIL_RENAME) ? (errno = EIO, true) : rename(f.temp.c_str(), f.target.c_str()) != 0))
    FailFile(f, ERROR_ACCESS_DENIED, Words(errno));
  if (!f.failed) {
    ZrPendingForget(f.pending);
    f.pending = 0;
  }
  ZrReleaseExitSignals();
  if (f.failed) {
    Drop(f);
    Fail(f.error, f.cause);
    return false;
  }
  // The rename itself is made lasting by flushing the folder; a folder
  // that cannot be opened leaves that to the system.
  int dir = open(FolderOf(f.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace

std::string FollowLinks(const std::string &path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char link[PATH_MAX];
    ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n <= 0) return at;
    std::string to(link, static_cast<size_t>(n));
    at = to[0] == '/' ? to : FolderOf(at) + "/" + to;
  }
  return at;  // a loop of links: CreateSafeFile refuses it
}

void SetWriteCause(const std::string &cause) { tCause = cause; }

ZRSAFEFILE CreateSafeFile(const std::string &path) {
  tCause.clear();
  if (path.empty()) {
    Fail(ERROR_PATH_NOT_FOUND, Words(ENOENT));
    return 0;
  }
  SafeFile f;
  f.target = FollowLinks(path);
  struct stat st;
  bool exists = stat(f.target.c_str(), &st) == 0;
  if (!exists && errno == ELOOP) {  // renamed over, the loop's link would become the file
    Fail(ERROR_ACCESS_DENIED, Words(ELOOP));
    return 0;
  }
  if (exists && !S_ISREG(st.st_mode)) {  // a folder, a device or a pipe is never replaced
    Fail(ERROR_ACCESS_DENIED, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    return 0;
  }
  if (FailThisCall(ZRTEST_FAIL_OPEN)) {
    Fail(ERROR_ACCESS_DENIED, Words(EACCES));
    return 0;
  }
  size_t slash = f.target.rfind('/');
  std::string base = slash == std::string::npos ? f.target : f.target.substr(slash + 1);
  std::string pattern = FolderOf(f.target) + "/." + base + ".XXXXXX";
  // mkostemp creates the name with O_EXCL: a planted link is never followed.
  // The name is listed among the files in flight before a signal can come.
  ZrHoldExitSignals();
  f.fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (f.fd >= 0) f.pending = ZrPendingAdd(pattern.c_str(), FALSE);
  ZrReleaseExitSignals();
  if (f.fd < 0) {
    int error = errno;
    Fail(error == ENOENT   ? ERROR_PATH_NOT_FOUND
         : error == ENOSPC ? ERROR_DISK_FULL
                           : ERROR_ACCESS_DENIED,
         Words(error));
    return 0;
  }
  f.temp = pattern;
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(f.fd, st.st_uid, st.st_gid);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(f.fd, mode) != 0) {
    int error = errno;
    Drop(f);
    Fail(ERROR_ACCESS_DENIED, Words(error));
    return 0;
  }
  Table &t = Files();
  std::lock_guard<std::mutex> hold(t.lock);
  ZRSAFEFILE handle = t.next++;
  t.files.emplace(handle, std::move(f));
  return handle;
}

bool WriteFileSafely(const std::string &path, std::string_view bytes) {
  ZRSAFEFILE f = CreateSafeFile(path);
  if (f == 0) return false;
  if (!ZrSafeFileWrite(f, bytes.data(), bytes.size())) {
    DWORD error = GetLastError();
    std::string cause = tCause;
    ZrSafeFileDiscard(f);
    Fail(error, cause);
    return false;
  }
  return ZrSafeFileCommit(f) != FALSE;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ZRSAFEFILE ZrSafeFileCreate(const char *path) {
  tCause.clear();
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string where = Resolve(path, true);
  if (where.empty()) {  // no such folder
    Fail(ERROR_PATH_NOT_FOUND, Words(ENOENT));
    return 0;
  }
  return CreateSafeFile(where);
}

BOOL ZrSafeFileWrite(ZRSAFEFILE file, const void *bytes, size_t size) {
  if (bytes == nullptr && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Table &t = Files();
  std::lock_guard<std::mutex> hold(t.lock);
  SafeFile *f = Live(t, file);
  if (f == nullptr) return FALSE;
  if (!f->failed && !WriteAll(f->fd, static_cast<const char *>(bytes), size))
    FailFile(*f, WriteError(errno), Words(errno));
  if (f->failed) Fail(f->error, f->cause);
  return f->failed ? FALSE : TRUE;
}

BOOL ZrSafeFileCommit(ZRSAFEFILE file) {
  SafeFile f;
  {
    Table &t = Files();
    std::lock_guard<std::mutex> hold(t.lock);
    SafeFile *live = Live(t, file);
    if (live == nullptr) return FALSE;
    f = std::move(*live);
    t.files.erase(file);
  }
  return Finish(f) ? TRUE : FALSE;
}

void ZrSafeFileDiscard(ZRSAFEFILE file) {
  Table &t = Files();
  std::lock_guard<std::mutex> hold(t.lock);
  if (SafeFile *f = Live(t, file)) {
    Drop(*f);
    t.files.erase(file);
  }
}

BOOL ZrWriteFileSafely(const char *path, const void *bytes, size_t size) {
  tCause.clear();
  if (path == nullptr || (bytes == nullptr && size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string where = Resolve(path, true);
  if (where.empty()) {  // no such folder
    Fail(ERROR_PATH_NOT_FOUND, Words(ENOENT));
    return FALSE;
  }
  return WriteFileSafely(where, std::string_view(static_cast<const char *>(bytes), size)) ? TRUE : FALSE;
}

size_t ZrSafeFileTarget(const char *path, char *out, size_t size) {
  if (path == nullptr || out == nullptr) return 0;
  std::string where = Resolve(path, true);
  if (where.empty()) return 0;
  std::string target = FollowLinks(where);
  if (target.size() >= size) return 0;
  memcpy(out, target.c_str(), target.size() + 1);
  return target.size();
}

const char *ZrSafeFileError(void) { return tCause.c_str(); }

}  // extern "C"
