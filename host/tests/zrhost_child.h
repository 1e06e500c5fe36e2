// zrhost as a child process of a test, for tests that act on it while it
// runs (signal it, stop it, write its profile): started with a Windows
// directory of the test's own, the signals at their default actions (but
// those it is told to ignore) and unblocked, no core file, and its standard streams where the test says.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zrtest.h"

namespace zrtest {

struct ChildStreams {
  int in = -1;          // a descriptor for standard input, else /dev/null
  int out = -1;         // a descriptor for standard output, else outFile
  std::string outFile;  // else /dev/null
  std::string errFile;  // else /dev/null
};

inline pid_t StartZrhost(const std::vector<std::string> &args, const std::string &windir,
                         const ChildStreams &streams = {}, const std::vector<int> &ignored = {}) {
  std::vector<std::string> words = {ZRTEST_BIN_DIR "/zrhost"};
  words.insert(words.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid != 0) return pid;
  auto open = [](const std::string &file, int flags) {
    return ::open(file.empty() ? "/dev/null" : file.c_str(), flags | O_CLOEXEC, 0644);
  };
  int in = streams.in >= 0 ? streams.in : open("", O_RDONLY);
  int out = streams.out >= 0 ? streams.out : open(streams.outFile, O_WRONLY | O_CREAT | O_TRUNC);
  int err = open(streams.errFile, O_WRONLY | O_CREAT | O_TRUNC);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(s, SIG_DFL);
  for (int s : ignored) signal(s, SIG_IGN);  // as nohup or a shell's background job leaves them
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  setenv("ZRWIN_WINDIR", windir.c_str(), 1);
  unsetenv("ZRWIN_PATH");
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// The child's wait status.
inline int WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Polls until `ready` answers true or the child ends; false when it ended
// first or `seconds` went by.
inline bool WaitWhileRunning(pid_t pid, const std::function<bool()> &ready, double seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
  }
  return false;
}

// "exited N" or "killed by signal N", for messages.
inline std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// A draw script long enough that its export takes a while (a DXF of
// several megabytes), written into `folder`; its path.
inline std::string WriteLongDrawScript(const TempDir &folder) {
  std::string text;
  unsigned seed = 12345;
  for (int i = 0; i < 60000; ++i) {
    text += "Polyline [";
    for (int k = 0; k < 8; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += std::to_string((seed >> 16) % 400) + (k < 7 ? " " : "]\n");
    }
  }
  return folder.Write("long.zrd", text);
}

// Whether a file's text is the text expected; when not, the lines that
// differ (a profile is long, its change a few lines).
inline ::testing::AssertionResult SameText(const std::string &actual, const std::string &expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  auto lines = [](const std::string &text) {
    std::multiset<std::string> out;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.insert(text.substr(at, end - at));
      at = end + 1;
    }
    return out;
  };
  std::multiset<std::string> now = lines(actual), before = lines(expected);
  ::testing::AssertionResult result = ::testing::AssertionFailure() << "the text differs";
  for (const std::string &l : now)
    if (!before.count(l)) result << "\n  + " << l;
  for (const std::string &l : before)
    if (!now.count(l)) result << "\n  - " << l;
  return result;
}

// The names in a folder.
inline std::set<std::string> NamesIn(const std::string &folder) {
  std::set<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Whether a name that starts with `prefix` is in `folder`.
inline bool NameAppeared(const std::string &folder, const std::string &prefix) {
  for (const std::string &name : NamesIn(folder))
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// Starts jobs with `start` until one is caught in flight: seen with a name
// beginning with `prefix` in `folder`, stopped (SIGSTOP), and the name still
// there once it has stopped. A job that ends first, or that got past the
// name before the stop took, is let go: its wait status goes to `missed`
// (which checks it and puts the folder back) before the next is started.
// The stopped job's pid, or -1 when `attempts` jobs all got away; the
// caller signals it and lets it go on with SIGCONT. A job caught this way
// is in flight whatever the machine's load, where a signal sent as soon as
// the name is seen may come after the job has gone past it.
inline pid_t StopInFlight(const std::function<pid_t()> &start, const std::string &folder, const std::string &prefix,
                          const std::function<void(int)> &missed, int attempts = 20) {
  for (int i = 0; i < attempts; ++i) {
    pid_t job = start();
    bool seen = WaitWhileRunning(job, [&] { return NameAppeared(folder, prefix); });
    if (seen && kill(job, SIGSTOP) == 0) {
      siginfo_t info = {};
      while (waitid(P_PID, static_cast<id_t>(job), &info, WSTOPPED | WEXITED | WNOWAIT) < 0 && errno == EINTR) {
      }
      if (info.si_code == CLD_STOPPED && NameAppeared(folder, prefix)) return job;
      kill(job, SIGCONT);
    }
    missed(WaitForChild(job));
  }
  return -1;
}

}  // namespace zrtest
