// zroio: the export file, unbuffered or as a text stream. Both write a new
// file beside the target, created exclusively, and a complete close renames
// it over the target, so a failed or cancelled export leaves what was there.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "zroframe.h"

namespace {

constexpr const char *kModule = "zroio";

// Why the last export file failed (a library is single-threaded).
std::string &Cause() {
  static std::string cause;
  return cause;
}

// Fails a step with the system's words for `error`.
void Fail(int error) { Cause() = strerror(error); }

// The temporary file of each open export, by key, with its entry among
// the platform's files in flight (removed there when a signal ends the
// process).
struct Pending {
  std::string temp;
  std::string target;
  ZRPENDING entry = 0;
};
std::map<HODC, Pending> &Files() {
  static std::map<HODC, Pending> files;
  return files;
}

// Where the file goes: the file the platform's safe writer would write,
// the existing name in any letter case and every symbolic link followed,
// also to a file not made yet (relative links from the folder of the
// link, chains of links), so that the new file is renamed over the target
// and a link stays a link. A link into a folder that does not exist leads
// there too: the new file cannot be made, and nothing replaces the link.
std::string TargetPath(const char *name) {
  char target[PATH_MAX];
  return ZrSafeFileTarget(name, target, sizeof target) ? std::string(target) : std::string(name);
}

int OpenTemp(ODC *odc) {
  if (odc->fileName[0] == '\0' || Files().count(odc->handle)) return -1;
  std::string target = TargetPath(odc->fileName);
  struct stat st;
  if (stat(target.c_str(), &st) != 0 && errno == ELOOP) {  // renamed over, a link of the loop would become the file
    Fail(ELOOP);
    return -1;
  }
  std::string temp = target + ".XXXXXX";
  ZrHoldExitSignals();
  int fd = mkstemp(temp.data());
  int error = errno;
  ZRPENDING entry = fd >= 0 ? ZrPendingAdd(temp.c_str(), FALSE) : 0;
  ZrReleaseExitSignals();
  if (fd < 0) {
    Fail(error);
    return -1;
  }
  mode_t mode = 0666;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      Cause() = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
      close(fd);
      unlink(temp.c_str());
      ZrPendingForget(entry);
      return -1;
    }
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd, mode);
  Files()[odc->handle] = Pending{temp, target, entry};
  return fd;
}

// Puts the finished file in place (ok) or drops it.
int Finish(ODC *odc, bool ok) {
  auto it = Files().find(odc->handle);
  if (it == Files().end()) return -1;
  int result = 0;
  // A signal sees the temporary either listed or gone.
  ZrHoldExitSignals();
  if (ok && rename(it->second.temp.c_str(), it->second.target.c_str()) != 0) {
    Fail(errno);
    ok = false;
  }
  if (!ok) {
    unlink(it->second.temp.c_str());
    result = -1;
  }
  ZrPendingForget(it->second.entry);
  ZrReleaseExitSignals();
  Files().erase(it);
  return result;
}

}  // namespace

int OpenExportFile(ODC *odc) {
  if (odc->fileHandle >= 0 || odc->textStream) return 0;
  Cause().clear();
  odc->fileHandle = OpenTemp(odc);
  return odc->fileHandle >= 0 ? 1 : 0;
}

int WriteExportBytes(ODC *odc, const void *data, size_t count) {
  if (odc->fileHandle < 0) return 0;
  const char *p = static_cast<const char *>(data);
  while (count > 0) {
    ssize_t n = write(odc->fileHandle, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      return 0;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return 1;
}

int SeekExportFile(ODC *odc, long position) {
  return odc->fileHandle >= 0 && lseek(odc->fileHandle, position, SEEK_SET) == position ? 1 : 0;
}

int CloseExportFile(ODC *odc) {
  if (odc->fileHandle < 0) {
    ReportOdc(odc, kModule, __LINE__, ZROE_INCONSISTENCY, ZRMSG_WARNING);
    return -1;
  }
  bool ok = fsync(odc->fileHandle) == 0;
  if (!ok) Fail(errno);
  if (close(odc->fileHandle) != 0 && ok) {
    Fail(errno);
    ok = false;
  }
  odc->fileHandle = -1;
  return Finish(odc, ok);
}

int OpenExportStream(ODC *odc, const char *mode) {
  if (odc->fileHandle >= 0 || odc->textStream) return 0;
  Cause().clear();
  int fd = OpenTemp(odc);
  if (fd < 0) return 0;
  // Lines end with CR LF in every mode (WriteExportLine), so the stream
  // itself is always binary.
  (void)mode;
  odc->textStream = fdopen(fd, "wb");
  if (odc->textStream == nullptr) {
    Fail(errno);
    close(fd);
    Finish(odc, false);
    return 0;
  }
  return 1;
}

int SeekExportStream(ODC *odc, long position) {
  return odc->textStream && fseek(odc->textStream, position, SEEK_SET) == 0 ? 1 : 0;
}

int WriteExportLine(ODC *odc, const char *buffer) {
  if (odc->textStream == nullptr || buffer == nullptr) return 0;
  if (fputs(buffer, odc->textStream) >= 0 && fputs("\r\n", odc->textStream) >= 0) return 1;
  Fail(errno);
  return 0;
}

int CloseExportStream(ODC *odc) {
  if (odc->textStream == nullptr) return -1;
  bool ok = fflush(odc->textStream) == 0 && fsync(fileno(odc->textStream)) == 0;
  if (!ok) Fail(errno);
  if (fclose(odc->textStream) != 0 && ok) {
    Fail(errno);
    ok = false;
  }
  odc->textStream = nullptr;
  return Finish(odc, ok);
}

void DiscardExportFile(ODC *odc) {
  if (odc->textStream) {
    fclose(odc->textStream);
    odc->textStream = nullptr;
  }
  if (odc->fileHandle >= 0) {
    close(odc->fileHandle);
    odc->fileHandle = -1;
  }
  Finish(odc, false);
}

std::string ExportTargetPath(const char *name) { return TargetPath(name); }

const char *ExportFileCause() { return Cause().c_str(); }
void SetExportFileCause(const char *cause) { Cause() = cause ? cause : ""; }

int ReportExportFileError(ODC *odc, const char *sourceModule, int line, UINT id) {
  std::string file = odc->fileName;
  if (!Cause().empty()) file += ": " + Cause();
  return ReportFileError(OdcInstance(odc), sourceModule, line, id, file.c_str(), 0, ZRMSG_FAILURE);
}
