// Files in flight: the temporary files and scratch folders that writes
// make beside their targets, in a table that a signal handler can empty.
// The table is fixed slots with an atomic state each: adding takes a free
// slot and fills in its path before marking it live, so the handler only
// ever reads a path that is whole; the removal allocates nothing, takes no
// lock and calls only async-signal-safe system calls.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "win/kernel.h"

namespace {

constexpr int kSlots = 128;

enum SlotState : int { kFree = 0, kBusy = 1, kFile = 2, kFolder = 3, kEmptyFolder = 4 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

Slot gSlots[kSlots];

// A folder's entries, then the folder. Entries are read with getdents64
// (opendir allocates) and removed with unlinkat; a pass that removed
// something is followed by another, as removing while reading may skip.
void RemoveFolder(const char *path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 8; ++pass) {
      bool removed = false;
      lseek(fd, 0, SEEK_SET);
      for (;;) {
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
          // struct linux_dirent64: inode (8), offset (8), length (2), type (1), name.
          unsigned short length;
          memcpy(&length, buffer + at + 16, sizeof length);
          const char *name = buffer + at + 19;
          at += length;
          if (length == 0) break;
          if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
          if (unlinkat(fd, name, 0) == 0 || (errno == EISDIR && unlinkat(fd, name, AT_REMOVEDIR) == 0)) removed = true;
        }
      }
      if (!removed) break;
    }
    close(fd);
  }
  rmdir(path);
}

// Removes the live entries of one kind, each slot taken while it is
// removed so that no other caller changes it meanwhile.
void RemoveKind(int kind) {
  for (Slot &slot : gSlots) {
    int expected = kind;
    if (!slot.state.compare_exchange_strong(expected, kBusy)) continue;
    if (kind == kFile)
      unlink(slot.path);
    else
      RemoveFolder(slot.path);
    slot.state.store(kFree);
  }
}

// Removes the listed folders that are empty, a folder inside another
// before it: a pass that removed one is followed by another, until none
// goes. Then the entries of those that stay (not empty) are freed too.
void RemoveEmptyFolders() {
  for (int pass = 0; pass < kSlots; ++pass) {
    bool removed = false;
    for (Slot &slot : gSlots) {
      int expected = kEmptyFolder;
      if (!slot.state.compare_exchange_strong(expected, kBusy)) continue;
      bool gone = rmdir(slot.path) == 0;
      removed = removed || gone;
      slot.state.store(gone ? kFree : kEmptyFolder);
    }
    if (!removed) break;
  }
  for (Slot &slot : gSlots) {
    int expected = kEmptyFolder;
    slot.state.compare_exchange_strong(expected, kFree);
  }
}

// Takes a free slot for the path; 0 when none is free.
ZRPENDING Add(const char *path, SlotState kind) {
  if (path == nullptr) return 0;
  size_t length = strlen(path);
  if (length == 0 || length >= PATH_MAX) return 0;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kBusy)) continue;
    memcpy(gSlots[i].path, path, length + 1);
    gSlots[i].state.store(kind);
    return i + 1;
  }
  return 0;  // the table is full: the file is not removed on a signal
}

void ExitSignals(sigset_t *set) {
  sigemptyset(set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(set, s);
}

thread_local int tHeld = 0;
thread_local sigset_t tBefore;

}  // namespace

extern "C" {

ZRPENDING ZrPendingAdd(const char *path, BOOL folder) { return Add(path, folder ? kFolder : kFile); }

ZRPENDING ZrPendingAddEmptyFolder(const char *path) { return Add(path, kEmptyFolder); }

void ZrPendingForget(ZRPENDING entry) {
  if (entry < 1 || entry > kSlots) return;
  Slot &slot = gSlots[entry - 1];
  int state = slot.state.load();
  if (state == kFile || state == kFolder || state == kEmptyFolder) slot.state.compare_exchange_strong(state, kFree);
}

void ZrPendingRemoveAll(void) {
  int saved = errno;
  // The files first: a file inside a listed folder goes with it anyway.
  RemoveKind(kFile);
  RemoveKind(kFolder);
  RemoveEmptyFolders();
  errno = saved;
}

void ZrHoldExitSignals(void) {
  if (tHeld++ > 0) return;
  sigset_t set;
  ExitSignals(&set);
  pthread_sigmask(SIG_BLOCK, &set, &tBefore);
}

void ZrReleaseExitSignals(void) {
  if (tHeld == 0 || --tHeld > 0) return;
  pthread_sigmask(SIG_SETMASK, &tBefore, nullptr);
}

}  // extern "C"
