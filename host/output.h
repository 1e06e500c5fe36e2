// The files a job writes: why one cannot be written, said before the work
// starts and again when a write failed, and a file that a failed job leaves
// taken back.
#pragma once

#include <string>

namespace zrhost {

// Why `path` (absolute) cannot be written, or "" when nothing is in the
// way: the folder does not exist or is no folder, no permission to write
// in it, the path is a folder or no regular file.
std::string WriteProblem(const std::string &path);
// Why writing `path` failed: WriteProblem, else what a trial file in its
// folder meets (errno's text: no permission, a read-only file system, the
// disk full), else "" (the library's own report says it).
std::string WriteFailure(const std::string &path);
// "zrhost JOB: PATH was not written: REASON" (the reason when there is
// one) on standard error; the exit status 1.
int CannotWrite(const char *job, const std::string &path, const std::string &reason);
// WriteProblem said as CannotWrite says it; false when there is one.
bool Writable(const char *job, const std::string &path);
// A folder made when it does not exist; false after one line on standard
// error.
bool MakeFolder(const char *job, const std::string &folder);

// The file a job is about to write: unless Keep is called, what the job
// wrote there is taken back when the guard goes: the file the path held
// before is put back, or the new one removed. The second name it gives the
// old file meanwhile never outlives the guard.
class OutputGuard {
 public:
  explicit OutputGuard(const std::string &path);
  ~OutputGuard();
  OutputGuard(const OutputGuard &) = delete;
  OutputGuard &operator=(const OutputGuard &) = delete;
  void Keep();

 private:
  int record_ = -1;  // its record, where a signal handler finds it
};

// What every live guard would take back when it goes, done at once from a
// signal handler (async-signal-safe): the old files keep their names and
// bytes, a new file where there was none goes, and the second names go.
void UndoOutputsOnSignal();

}  // namespace zrhost
