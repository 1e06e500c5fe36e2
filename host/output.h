// The files a job writes: why one cannot be written, said before the work
// starts and again when a write failed, and a file that a failed job leaves
// taken back.
#pragma once

#include <string>
#include <vector>

namespace zrhost {

// What a job's outputs may not be: the files it reads, and a read-only
// file, unless the job takes --replace and it was given.
struct OutputRules {
  std::vector<std::string> reads;  // the job's input files
  bool takesReplace = false;       // the job has --replace (a refusal says to give it)
  bool replace = false;            // --replace was given
};

// The file a write of `path` replaces or makes, as the platform's writer
// finds it: the name in whatever letter case the folder holds it, then
// every symbolic link followed to the file it names.
std::string WrittenFile(const std::string &path);
// Whether two paths are one file that exists (the same device and inode),
// each taken as the platform finds it.
bool SameFile(const std::string &a, const std::string &b);
// Why what `path` names can be no file a job writes: a folder, a device, a
// pipe or a socket, a loop of symbolic links (errno's words); "" when it
// names a regular file or nothing yet.
std::string NotAFile(const std::string &path);

// Why `path` (absolute) cannot be written, or "" when nothing is in the
// way: the folder does not exist or is no folder, no permission to write
// in it, the path is no file (NotAFile), or by `rules` a file read or a
// read-only file. Every job asks it of each of its outputs before it
// writes.
std::string WriteProblem(const std::string &path, const OutputRules &rules = {});
// Why writing `path` failed: what is in the way of the file itself (as
// WriteProblem sees it, without the rules), else the cause the platform's
// writer met, else what a trial file in its folder meets (errno's text: no
// permission, a read-only file system, the disk full), else "" (the
// library's own report says it).
std::string WriteFailure(const std::string &path);
// "zrhost JOB: PATH was not written: REASON" (the reason when there is
// one) on standard error; the exit status 1.
int CannotWrite(const char *job, const std::string &path, const std::string &reason);
// WriteProblem said as CannotWrite says it; false when there is one.
bool Writable(const char *job, const std::string &path, const OutputRules &rules = {});
// The folders a job makes for its outputs, taken away again unless the
// job keeps them: only the folders it made, each only while it is empty,
// the deepest first, when the object goes or a signal ends the process
// (they are among the files in flight); a folder that was there is never
// touched, and neither is one that holds a file.
class MadeFolders {
 public:
  MadeFolders() = default;
  ~MadeFolders();
  MadeFolders(const MadeFolders &) = delete;
  MadeFolders &operator=(const MadeFolders &) = delete;
  // The folder made when it does not exist, with every missing folder
  // above it; false after one line on standard error that names the
  // folder and why it cannot be made.
  bool Make(const char *job, const std::string &folder);
  // The job is done: the folders it made stay.
  void Keep();

 private:
  struct Made {
    std::string path;
    int entry;  // among the files in flight, or 0
  };
  std::vector<Made> made_;  // from the top down
};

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
