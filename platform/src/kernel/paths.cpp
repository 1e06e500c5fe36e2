// Paths: lookup that ignores letter case, the Windows, system and temporary
// directories, the search path, and the file operations on names.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "internal.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin {
namespace {

struct Paths {
  std::string windowsDirectory;       // "" until set or first used
  std::string startWindowsDirectory;  // ZRWIN_WINDIR as the process started, made absolute
  std::string libraryPath;            // folders added to the system directory
  unsigned tempSerial = 0;            // where the next search for a free temporary name starts
};

// A relative folder is taken from the current directory once, at start-up
// (or when set), so that a later change of directory does not move it.
std::string Absolute(const char *path) {
  if (path == nullptr || *path == '\0') return "";
  if (path[0] == '/') return path;
  char *cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return "";
  std::string out = cwd;
  free(cwd);
  return out + (out.back() == '/' ? "" : "/") + path;
}

// The user's own configuration folder: $XDG_CONFIG_HOME when absolute,
// else .config in the home folder, which is $HOME or, without it, the
// password database's; never a shared folder such as the temporary
// directory, where another user could plant what the host then loads. ""
// when the user has no home.
std::string ConfigurationFolder() {
  const char *xdg = getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char *home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  struct passwd entry, *found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &entry, buf, sizeof buf, &found) == 0 && found != nullptr && found->pw_dir != nullptr &&
      found->pw_dir[0] == '/')
    return std::string(found->pw_dir) + "/.config";
  return "";
}

Paths &State() {
  static Paths *const s = [] {
    auto *p = new Paths;
    if (const char *env = getenv("ZRWIN_PATH")) p->libraryPath = env;
    p->startWindowsDirectory = Absolute(getenv("ZRWIN_WINDIR"));
    p->windowsDirectory = p->startWindowsDirectory;
    p->tempSerial = static_cast<unsigned>(getpid()) * 2654435761u;
    return p;
  }();
  return *s;
}

// Made as the library loads, so that a relative ZRWIN_WINDIR is the start-up
// directory's whatever the host does before its first use.
[[maybe_unused]] Paths &gStarted = State();

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` equal to `name` ignoring case; the first in byte
// order when several match, so that the result does not depend on the
// order of the folder.
std::string MatchInFolder(const std::string &folder, std::string_view name) {
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return "";
  std::string best;
  while (dirent *e = readdir(dir)) {
    std::string_view entry = e->d_name;
    if (EqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(dir);
  return best;
}

// The folders this makes are the user's alone.
void MakeFolders(const std::string &path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) mkdir(partial.c_str(), 0700);
    }
    if (i < path.size()) partial += path[i];
  }
}

std::string Copy(const std::string &s, LPSTR buffer, DWORD size, DWORD *result) {
  // Windows' rule for directory queries: the length without the terminator
  // when it fits, else the size needed with it.
  if (buffer != nullptr && s.size() < size) {
    memcpy(buffer, s.c_str(), s.size() + 1);
    *result = static_cast<DWORD>(s.size());
  } else {
    *result = static_cast<DWORD>(s.size() + 1);
  }
  return s;
}

// Calls `visit` with each folder of a ':'-separated list, empty ones left
// out, until it answers true.
template <typename Visit>
void EachFolder(std::string_view folders, Visit visit) {
  while (!folders.empty()) {
    size_t end = folders.find(':');
    std::string_view folder = folders.substr(0, end);
    if (!folder.empty() && visit(folder)) return;
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
  }
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string Resolve(std::string_view path, bool forCreate) {
  if (path.empty()) return "";
  std::string whole(path);
  if (Exists(whole)) return whole;
  std::string out = path[0] == '/' ? "/" : "";
  size_t i = path[0] == '/' ? 1 : 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    bool last = end >= path.size();
    if (!part.empty()) {
      std::string candidate = out + std::string(part);
      if (!Exists(candidate)) {
        std::string match = (part == "." || part == "..") ? "" : MatchInFolder(out, part);
        if (!match.empty())
          candidate = out + match;
        else if (!(last && forCreate))
          return "";
      }
      out = candidate;
      if (!last) out += '/';
    }
    i = end + 1;
  }
  return out;
}

std::string SearchFolders(std::string_view folders, std::string_view fileName) {
  std::string found;
  EachFolder(folders, [&](std::string_view folder) {
    std::string path(folder);
    if (path.back() != '/') path += '/';
    found = Resolve(path + std::string(fileName));
    return !found.empty();
  });
  return found;
}

// A relative folder of the configured path would be looked up from the
// current directory, where a library planted beside a data file would be
// found: only absolute folders are kept.
std::string LibraryPath() {
  std::string path = SystemDirectory();
  EachFolder(State().libraryPath, [&](std::string_view folder) {
    if (folder[0] == '/') (path += ':') += folder;
    return false;
  });
  return path;
}

const std::string WindowsDirectory() {
  Paths &s = State();
  if (s.windowsDirectory.empty()) {
    std::string base = ConfigurationFolder();
    if (base.empty()) return "";  // no folder of the user's: nothing is found there, nothing written
    s.windowsDirectory = base + "/zarnow/windows";
  }
  MakeFolders(s.windowsDirectory);
  return s.windowsDirectory;
}

// The Windows directory goes back to its start-up value; the library path
// stays, since the modules still loaded were found along it.
void ResetPaths() { State().windowsDirectory = State().startWindowsDirectory; }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

DWORD WINAPI GetFileAttributes(LPCSTR path) {
  if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
  std::string found = Resolve(path);
  struct stat st;
  if (found.empty() || stat(found.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return access(found.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

size_t ZrResolvePath(const char *path, char *out, size_t size, BOOL forCreate) {
  if (path == nullptr || out == nullptr) return 0;
  std::string found = Resolve(path, forCreate != FALSE);
  if (found.empty() || found.size() >= size) return 0;
  memcpy(out, found.c_str(), found.size() + 1);
  return found.size();
}

DWORD WINAPI SearchPath(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR *filePart) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = fileName;
  size_t base = name.rfind('/');
  base = base == std::string::npos ? 0 : base + 1;
  if (extension && *extension && name.find('.', base) == std::string::npos) name += extension;
  // Without folders of its own the search goes through the Windows
  // directory, then the system directory and the library path; never
  // through the current directory.
  std::string folders = path ? std::string(path) : WindowsDirectory() + ":" + LibraryPath();
  std::string found = name.find('/') != std::string::npos ? Resolve(name) : SearchFolders(folders, name);
  if (found.empty() || (GetFileAttributes(found.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || found.size() >= size) return static_cast<DWORD>(found.size() + 1);
  memcpy(buffer, found.c_str(), found.size() + 1);
  if (filePart) *filePart = buffer + found.rfind('/') + 1;
  return static_cast<DWORD>(found.size());
}

UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size) {
  DWORD n;
  Copy(WindowsDirectory(), buffer, size, &n);
  return n;
}

UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size) {
  DWORD n;
  Copy(SystemDirectory(), buffer, size, &n);
  return n;
}

DWORD WINAPI GetTempPath(DWORD size, LPSTR buffer) {
  const char *env = getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  DWORD n;
  Copy(dir, buffer, size, &n);
  return n;
}

UINT WINAPI GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (path == nullptr || tempFileName == nullptr) return 0;
  // A given number names a file that is neither created nor checked, so
  // its folder need not exist either.
  std::string folder = *path ? Resolve(path) : ".";
  if (folder.empty() && unique != 0) folder = path;
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  if (folder.back() != '/') folder += '/';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : "";
  auto make = [&](UINT n) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return folder + pre + hex + ".TMP";
  };
  if (unique != 0) {
    std::string name = make(unique);
    if (name.size() >= MAX_PATH) return 0;
    memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique;
  }
  // The numbers are tried in turn from a start that differs between
  // processes, skipping 0, until one names no file yet; that file is
  // created empty. The virtual clock is not read, so that it does not move.
  unsigned &serial = State().tempSerial;
  for (UINT k = 0; k < 0xFFFF; ++k) {
    UINT n = serial++ % 0xFFFF + 1;
    std::string name = make(n);
    if (name.size() >= MAX_PATH) return 0;
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      memcpy(tempFileName, name.c_str(), name.size() + 1);
      return n;
    }
    if (errno != EEXIST) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD WINAPI GetCurrentDirectory(DWORD size, LPSTR buffer) {
  char *cwd = getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : "";
  free(cwd);
  DWORD n;
  Copy(dir, buffer, size, &n);
  return n;
}

BOOL WINAPI DeleteFile(LPCSTR path) {
  std::string found = path ? Resolve(path) : "";
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  struct stat st;
  if (stat(found.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || unlink(found.c_str()) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI MoveFile(LPCSTR existing, LPCSTR newName) {
  std::string from = existing ? Resolve(existing) : "";
  std::string to = newName ? Resolve(newName, true) : "";
  if (from.empty() || to.empty()) {
    SetLastError(from.empty() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (Exists(to)) {  // Windows refuses to replace an existing file
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

ZRWIN_API void ZrTestSetWindowsDirectory(const char *path) {
  State().windowsDirectory = path ? Absolute(path) : State().startWindowsDirectory;
}

ZRWIN_API void ZrTestSetLibraryPath(const char *path) { State().libraryPath = path ? path : ""; }

}  // extern "C"
