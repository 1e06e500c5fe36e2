// The files a job writes (output.h).

#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "host.h"
#include "win/writecause.h"

namespace zrhost {
namespace {

std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path as the stand-in finds it, whatever its letter case; the path
// itself when nothing matches.
std::string Found(const std::string &path, bool forCreate) {
  char found[PATH_MAX];
  return ZrResolvePath(path.c_str(), found, sizeof found, forCreate ? TRUE : FALSE) ? std::string(found) : path;
}

// What a trial file in the folder meets, as errno's text; "" when it is written.
std::string TryFolder(const std::string &folder) {
  std::string name = folder + "/.zrhost-trial-XXXXXX";
  ZrHoldExitSignals();
  int fd = mkstemp(name.data());
  int made = errno;
  ZRPENDING entry = fd >= 0 ? ZrPendingAdd(name.c_str(), FALSE) : 0;
  ZrReleaseExitSignals();
  if (fd < 0) return strerror(made);
  static const char block[4096] = {};
  std::string error;
  if (write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block) || fsync(fd) != 0)
    error = strerror(errno != 0 ? errno : ENOSPC);
  if (close(fd) != 0 && error.empty()) error = strerror(errno);
  unlink(name.c_str());
  ZrPendingForget(entry);
  return error;
}

// Why a folder cannot take a new file, or "".
std::string FolderProblem(const std::string &folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0)
    return errno == ENOENT ? "the folder " + folder + " does not exist" : folder + ": " + strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "no permission to write in " + folder + " (" + strerror(errno) + ")";
  return "";
}

// Whether two paths name one file that exists (the same device and
// inode); async-signal-safe.
bool SameFile(const char *a, const char *b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// NotAFile of the file a write makes or replaces, as WrittenFile finds
// it: `st` filled in and `there` set when it exists.
std::string FileProblem(const std::string &file, struct stat *st, bool *there) {
  *there = stat(file.c_str(), st) == 0;
  if (!*there)
    // Nothing there yet; a folder on the way that is missing or no folder
    // is the folder's problem.
    return errno == ENOENT || errno == ENOTDIR ? "" : strerror(errno);
  if (S_ISDIR(st->st_mode)) return "it is a folder";
  if (!S_ISREG(st->st_mode)) return "it is not a regular file";
  return "";
}

bool IsReadOnly(const std::string &file, const struct stat &st) {
  // Root may write any file, so the mode's write bits say it too.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(file.c_str(), W_OK) != 0;
}

}  // namespace

std::string WrittenFile(const std::string &path) {
  char target[PATH_MAX];
  return ZrSafeFileTarget(path.c_str(), target, sizeof target) ? std::string(target) : path;
}

bool SameFile(const std::string &a, const std::string &b) {
  return SameFile(Found(a, false).c_str(), Found(b, false).c_str());
}

std::string NotAFile(const std::string &path) {
  struct stat st;
  bool there;
  return FileProblem(WrittenFile(path), &st, &there);
}

std::string WriteProblem(const std::string &path, const OutputRules &rules) {
  const std::string named = Found(path, true), target = WrittenFile(path);
  std::string problem = FolderProblem(FolderOf(named));
  // A link to a file in another folder: the new file is made there. A
  // link into a folder that does not exist is said in the system's words,
  // with where it leads.
  if (problem.empty() && target != named) {
    struct stat folder;
    if (stat(FolderOf(target).c_str(), &folder) != 0)
      problem = "it links to " + target + ": " + strerror(errno);
    else
      problem = FolderProblem(FolderOf(target));
  }
  struct stat st;
  bool there = false;
  if (problem.empty()) problem = FileProblem(target, &st, &there);
  if (!problem.empty() || rules.replace || !there) return problem;
  const std::string give = rules.takesReplace ? "; give --replace to save over it" : "";
  for (const std::string &read : rules.reads)
    if (SameFile(read, target)) return "it is the file read" + give;
  if (IsReadOnly(target, st)) return "it is read-only" + give;
  return "";
}

std::string WriteFailure(const std::string &path) {
  // A file read or a read-only file does not make a write fail.
  std::string problem = WriteProblem(path, OutputRules{{}, false, true});
  if (!problem.empty()) return problem;
  // The cause the platform's writer met, when the write got that far.
  if (const char *cause = ZrSafeFileError(); cause != nullptr && *cause != '\0') return cause;
  std::string folder = FolderOf(Found(path, true));
  std::string trial = TryFolder(folder);
  return trial.empty() ? "" : folder + ": " + trial;
}

int CannotWrite(const char *job, const std::string &path, const std::string &reason) {
  fflush(stdout);  // before the words on standard error
  if (reason.empty())
    fprintf(stderr, "zrhost %s: %s was not written\n", job, path.c_str());
  else
    fprintf(stderr, "zrhost %s: %s was not written: %s\n", job, path.c_str(), reason.c_str());
  return 1;
}

bool Writable(const char *job, const std::string &path, const OutputRules &rules) {
  std::string problem = WriteProblem(path, rules);
  if (problem.empty()) return true;
  CannotWrite(job, path, problem);
  return false;
}

bool MadeFolders::Make(const char *job, const std::string &folder) {
  std::string why;
  // Each folder of the path in turn, from the top.
  for (size_t end = 1; end <= folder.size() && why.empty(); ++end) {
    if (end < folder.size() && folder[end] != '/') continue;
    std::string part = folder.substr(0, end);
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) why = part + " is not a folder";
      continue;
    }
    int error = errno;
    if (error == ENOENT) {
      // Made and listed in one step for a signal.
      ZrHoldExitSignals();
      int made = mkdir(part.c_str(), 0777);
      error = made == 0 ? 0 : errno;
      if (made == 0) made_.push_back({part, ZrPendingAddEmptyFolder(part.c_str())});
      ZrReleaseExitSignals();
    }
    if (error != 0 && error != EEXIST) why = part == folder ? strerror(error) : part + ": " + strerror(error);
  }
  if (why.empty()) return true;
  fflush(stdout);  // before the words on standard error
  fprintf(stderr, "zrhost %s: the folder %s cannot be made (%s)\n", job, folder.c_str(), why.c_str());
  return false;
}

void MadeFolders::Keep() {
  for (const Made &m : made_) ZrPendingForget(m.entry);
  made_.clear();
}

MadeFolders::~MadeFolders() {
  for (auto m = made_.rbegin(); m != made_.rend(); ++m) {
    ZrHoldExitSignals();
    rmdir(m->path.c_str());  // only when empty
    ZrPendingForget(m->entry);
    ZrReleaseExitSignals();
  }
}

namespace {

// The state of each live guard, where a signal handler can read it: fixed
// records, each filled in before it is marked live, with no allocation in
// the undoing.
enum GuardState : int { kGuardFree = 0, kGuardBusy = 1, kGuardArmed = 2, kGuardKept = 3 };

struct GuardRecord {
  std::atomic<int> state{kGuardFree};
  char target[PATH_MAX];
  char saved[PATH_MAX];  // "" when the old file has no second name
  bool existed;
};

constexpr int kGuards = 8;
GuardRecord gGuards[kGuards];

// What the job wrote taken back (or, once kept, only the second name of
// the old file removed); async-signal-safe. When the writer never
// replaced the target, its second name is the same file as the target:
// renaming one name of a file onto another does nothing, so the second
// name is removed instead.
void Undo(const GuardRecord &g, bool kept) {
  if (g.saved[0] != '\0') {
    if (kept || SameFile(g.saved, g.target))
      unlink(g.saved);
    else
      rename(g.saved, g.target);  // when even that fails, the old bytes keep the second name
  } else if (!kept && !g.existed) {
    unlink(g.target);
  }
}

bool CopyPath(char *to, const std::string &from) {
  if (from.size() >= PATH_MAX) return false;
  memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

// Signals are held while a guard changes, so that a handler sees each
// record whole.
struct SignalsHeld {
  SignalsHeld() { ZrHoldExitSignals(); }
  ~SignalsHeld() { ZrReleaseExitSignals(); }
};

}  // namespace

OutputGuard::OutputGuard(const std::string &path) {
  // Where the writers put the file: through a link, even to a file that
  // does not exist yet.
  const std::string target = WrittenFile(path);
  SignalsHeld held;
  for (int i = 0; i < kGuards && record_ < 0; ++i) {
    int expected = kGuardFree;
    if (gGuards[i].state.compare_exchange_strong(expected, kGuardBusy)) record_ = i;
  }
  if (record_ < 0) return;  // too many guards at once: this one does nothing
  GuardRecord &g = gGuards[record_];
  g.saved[0] = '\0';
  struct stat st;
  g.existed = lstat(target.c_str(), &st) == 0;
  if (!CopyPath(g.target, target)) {
    g.state.store(kGuardFree);
    record_ = -1;
    return;
  }
  // The old file keeps a second name while the job writes: the writers
  // rename their new file over the target, so the old one stays whole.
  if (g.existed && S_ISREG(st.st_mode)) {
    for (int n = 0; n < 100; ++n) {
      std::string name = FolderOf(target) + "/.zrhost-old-" + std::to_string(getpid()) + "-" + std::to_string(n);
      if (name.size() >= PATH_MAX) break;
      if (link(target.c_str(), name.c_str()) == 0) {
        CopyPath(g.saved, name);
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  g.state.store(kGuardArmed);
}

OutputGuard::~OutputGuard() {
  if (record_ < 0) return;
  SignalsHeld held;
  GuardRecord &g = gGuards[record_];
  Undo(g, g.state.load() == kGuardKept);
  g.state.store(kGuardFree);
}

void OutputGuard::Keep() {
  if (record_ >= 0) gGuards[record_].state.store(kGuardKept);
}

void UndoOutputsOnSignal() {
  for (GuardRecord &g : gGuards) {
    int state = g.state.load();
    if (state == kGuardArmed || state == kGuardKept) Undo(g, state == kGuardKept);
  }
}

}  // namespace zrhost
