// The recording test host and small helpers every test program shares.
//
// A test that loads modules makes one RecordingHost: it gives the test its
// own Windows directory and profile file, answers reports from a script and
// records both phases of each. The message callback has no context
// argument, so the host is process-global: one at a time.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/test.h"
#include "win/win.h"
#include "zrmodule.h"
#include "zrtest_paths.h"

namespace zrtest {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  // A folder below `base` in place of /tmp.
  explicit TempDir(const std::string &base);
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // Writes a file below the folder (folders on the way are made).
  std::string Write(const std::string &name, const std::string &bytes) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string &path);

// Runs a shell command; its standard output and error, and its exit status.
int RunCommand(const std::string &command, std::string *output);
// Runs build/bin/zrhost with the arguments (a shell command line).
int RunZrhost(const std::string &arguments, std::string *output);
// Runs a generator of test fonts (`script`, a path below the checkout) into
// `folder`: its exit status, and what it said.
int MakeFonts(const std::string &script, const std::string &folder, std::string *output);

// `text` with its placeholder words replaced (a test's command line with
// IN, OUT or FILE where its paths go). A placeholder counts where it begins
// the text or follows a blank or a quote, and no letter, digit or '_'
// follows it. The text is read once from the left and what is put in is
// never searched again, so a path that itself holds a placeholder's
// letters (a temporary folder zr.xOUTab) stays as it is.
std::string Substituted(std::string_view text,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> words);
// A picture as GraphicsMagick reads it: its size and its pixels as 8-bit
// RGB, row by row from the top. Empty (0 by 0) when gm cannot read it.
struct GmPicture {
  int width = 0, height = 0;
  std::string bytes;
  // The pixel at (x, y) as 0xRRGGBB.
  unsigned At(int x, int y) const;
};
GmPicture ReadByGm(const std::string &file);
// The setup's profile step for this build tree, into the Windows directory
// `windir`: its exit status, and what it said.
int WriteProfile(const std::string &windir, std::string *output);

// One call of the host's message callback, with the texts copied.
struct Report {
  int phase;  // 1 or 2
  WORD flags;
  WORD id;
  WORD component;
  WORD componentClass;
  HINSTANCE module;
  std::string internalName;
  std::string sourceModule;
  LONG line;
  std::string text;
  bool hasHelp;
  std::string helpFile;
  int answer;
};

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost &) = delete;
  RecordingHost &operator=(const RecordingHost &) = delete;

  // A CallerInfo naming this host's profile and callback.
  CallerInfo Caller(const char *appName = "ZrTest", HWND owner = nullptr);
  static MessageCallback Callback();

  // The answer to each call; by default 1 (send the text) in phase 1 and
  // 0 in phase 2.
  std::function<int(const MessageRecord &record, int phase)> answer;

  std::vector<Report> reports;
  // Reports that reached phase 2, in order.
  std::vector<Report> Texts() const;
  void Clear() { reports.clear(); }

  const std::string &windowsDirectory() const { return dir_.path(); }
  const std::string &profile() const { return profile_; }
  std::string Path(const std::string &name) const { return dir_ / name; }
  void SetProfile(const char *section, const char *key, const char *value);
  void SetWinIni(const char *section, const char *key, const char *value);

 private:
  static int CALLBACK Dispatch(MessageRecord *record);
  TempDir dir_;
  std::string profile_;
  std::string appName_;
};

// A library loaded by name and bound through its information export.
class Bound {
 public:
  Bound() = default;
  ~Bound();
  Bound(const Bound &) = delete;
  Bound &operator=(const Bound &) = delete;
  // Loads `file` and binds `exportName` with `version`; false on any failure.
  bool Load(const std::string &file, const char *exportName, WORD version, WORD slots);
  void Unload();
  void *Open(const CallerInfo &info) const;
  int Close(void *instance) const;
  template <typename T>
  T Slot(int i) const {
    return reinterpret_cast<T>(table[static_cast<size_t>(i)]);
  }

  HMODULE module = nullptr;
  ModuleInfo info{};
  std::vector<void *> table;
};

}  // namespace zrtest
