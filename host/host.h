// The trying host: its jobs and what they share.
#pragma once

#include <string>
#include <vector>
#include "zri.h"

#include "args.h"
#include "win/win.h"
#include "zrmodule.h"

namespace zrhost {

// Prints each report the libraries send, with its kind and source.
int CALLBACK PrintReport(MessageRecord *record);
// The kind zrhost takes a report as (ZRMSG_ERROR, ZRMSG_WARNING, ...): its
// own, but for the worksheet's words on cells it stored cut to the sheet
// (10017) or as OVERFLOW (10016), which are warnings: the cells were
// read. Every job fails on an error and goes on after a warning.
int ReportKind(const MessageRecord *record);
// The host's CallerInfo: application "ZrHost", its profile, PrintReport.
CallerInfo HostCaller();
// A job's status under the rule every job keeps: a warning is said and
// fails nothing, an error that a library reported through PrintReport in
// this run fails the job (1) even where the job itself found nothing
// wrong. zrhost asks it when the job ends.
int FailedOnErrors(int status);

// The extension of a path's last name, without its dot, as the import
// filters and the output processors are chosen by it; "" when it has none.
std::string ExtensionOf(const std::string &path);

// Why a file that a job is to read does not open, from the host's own look
// at it: errno's words for a path that is missing or cannot be searched,
// "it is a folder", "it is not a regular file", "it is too large (...)"
// past the filters' 2 GB, errno's words for no permission to read; "" when
// nothing is in the way.
std::string OpenProblem(const std::string &path);
// The one wording of a file that a job is to read and that does not open,
// whichever job reads it (sheet FILE and --load, cells, import, grid FILE
// and open:, a draw script, math --file): "PATH cannot be opened: WHY",
// WHY as OpenProblem finds it, else "it does not open".
std::string CannotBeOpened(const std::string &path);

// The most bytes of a text file that zrhost reads whole (a draw script, a
// math file).
constexpr size_t kMostTextFileBytes = size_t(16) << 20;
// A text file read whole, opened as the system's readers open a file
// (regular files only: never a pipe, a device or a folder); "" or why not,
// said whole: "PATH cannot be opened: ..." as CannotBeOpened words it, or
// "PATH cannot be read: ..." for one too large or a read error.
std::string ReadTextFile(const std::string &path, std::string *text);

// "FILE cannot be written", with why when the platform's safe writer says
// (": No space left on device"): for the files zrhost writes through it.
std::string CannotBeWritten(const std::string &file);

// An import filter's result in words: the meaning of results 1 to 7 (for
// 7, and for "Can't open import file" when the host finds why, `path` as
// CannotBeOpened words it), else the filter's text of that string id.
std::string ImportResultText(HMODULE filter, int result, const std::string &path);

// The host's profile with this run's writes held in the process: the
// libraries write their settings into it as they run (an options string's
// values among them), and those are seen by this run alone and never
// reach the file, unless Commit writes the keys the run changed. The hold
// ends when the object goes.
class ProfileHold {
 public:
  explicit ProfileHold(const std::string &path);
  ~ProfileHold();
  ProfileHold(const ProfileHold &) = delete;
  ProfileHold &operator=(const ProfileHold &) = delete;
  // The run's changes written into the file, every other key as the file
  // holds it then; false after one line on standard error that names the
  // profile and why.
  bool Commit();

 private:
  std::string path_;
};

// Handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE: the job's
// temporary files and scratch folders are removed, the files it is
// writing left as they were (OutputGuard), and zrhost ends by the signal.
void CatchExitSignals();

// Says on one line of standard error what is wrong with a job's
// arguments; the exit status 2.
int ArgumentError(const char *job, const std::string &what);

// The jobs, each given its checked arguments (main.cpp holds their table).
int Info(const Args &args);
int Import(const Args &args);
// import --dialog: scripts the options dialog of the coming import (OK
// after saving its picture, and with `info` the information dialog's) and
// paints the line samples; whether every picture was saved.
void ScriptOptionsDialog(ZRI_TABLE &table, const std::string &picture, const std::string *info);
bool OptionsDialogSaved();
// Whether the filter showed an options dialog to the script.
bool OptionsDialogShown();
// Paints a window and what it holds and saves its picture as PNG; false
// when it cannot.
bool SaveWindowPicture(HWND window, const std::string &path);
// --verbose: the libraries' information reports are printed too.
void SetVerbose(bool on);
int Sheet(const Args &args);
int Fonts(const Args &args);
int Cells(const Args &args);
int Gdi(const Args &args);
int Dxf(const Args &args);
int Cgm(const Args &args);
int Eval(const Args &args);
// The expression language's operators and functions, for zrhost eval --help.
void EvalHelp();
int Grid(const Args &args);
int Draw(const Args &args);
// The calls of a draw script, with their arguments, for zrhost draw --help.
void DrawCallsHelp();
// The style words and heights of zrhost fonts, after its usage.
void FontsHelp();
// The keys of the output processors' options strings and what they do:
// of the processor `library` (such as "ZRODXF32.DLL"), or of all (null).
void ProcessorOptionsHelp(const char *library = nullptr);
// The keys of the graphics import filters' options strings.
void FilterOptionsHelp();
int Export(const Args &args);
int Math(const Args &args);

}  // namespace zrhost
