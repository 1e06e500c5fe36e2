// Whole processes for the benchmarks that time a job as a user runs it:
// the process started, waited for, and its output flushed to disk where the
// program itself does not flush it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

inline double MonotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs `argv` (argv[0] a path) with `environment` added to this process's
// (each "NAME=VALUE"), standard output and error to /dev/null; true when it
// exits with status 0.
inline bool RunProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment = {}) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    for (const std::string &e : environment) putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Flushes a file that another process wrote to disk, as a writer that
// calls fsync before it closes would have: true when it is there and the
// flush succeeded.
inline bool FlushFile(const std::string &path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

// A Windows directory for zrhost jobs: a folder below /tmp (short, for the
// symbol files' paths) with the default profile the setup writes for the
// build tree `tree` (its scripts/profile.sh), made for the benchmark and
// removed after it. `dir` is empty when it could not be made.
struct JobWindows {
  std::string dir;
  JobWindows(const std::string &profileScript, const std::string &tree) {
    char pattern[] = "/tmp/zr-benchjob.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    if (!RunProcess({"/bin/bash", profileScript, tree}, {"ZRWIN_WINDIR=" + dir})) Remove();
  }
  ~JobWindows() { Remove(); }
  JobWindows(const JobWindows &) = delete;
  JobWindows &operator=(const JobWindows &) = delete;

 private:
  void Remove() {
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);  // the symbols link, not what it points at
    dir.clear();
  }
};
