// The host's caller record and reporter (host.h), which every job and the
// libraries it opens share: the profile in the Windows directory, and the
// reports printed on standard error.

#include <stdio.h>

#include <string>

#include "codepage.h"
#include "host.h"

namespace zrhost {
namespace {

std::string gProfile;
bool gVerbose = false;
int gErrors = 0;  // the errors the libraries reported in this run

}  // namespace

void SetVerbose(bool on) { gVerbose = on; }

int ReportKind(const MessageRecord *record) {
  // The worksheet (component 100, class 2) reports the cells of a read it
  // finished, which are in the document, as it reports a failure.
  constexpr WORD kWorksheet = 100, kWorksheetClass = 2, kOverflow = 10016, kClipped = 10017;
  const int kind = record->flags & ZRMSG_KINDMASK;
  if (kind == ZRMSG_ERROR && record->component == kWorksheet && record->componentClass == kWorksheetClass &&
      (record->id == kOverflow || record->id == kClipped))
    return ZRMSG_WARNING;
  return kind;
}

int CALLBACK PrintReport(MessageRecord *record) {
  // Information (the libraries' version reports) only when asked for.
  if (ReportKind(record) == ZRMSG_INFO && !gVerbose) return 0;
  if (!(record->flags & ZRMSG_TEXT)) return ZRMSG_WANTTEXT;
  const char *kind = "message";
  switch (ReportKind(record)) {
    case ZRMSG_ERROR:
      kind = "error";
      ++gErrors;
      break;
    case ZRMSG_QUESTION:
      kind = "question";
      break;
    case ZRMSG_WARNING:
      kind = "warning";
      break;
    case ZRMSG_INFO:
      kind = "info";
      break;
  }
  // The text may quote a user's text, in the libraries' code page, and a
  // path, in the file system's bytes.
  fprintf(stderr, "[%s %u %s/%s:%ld] %s\n", kind, record->id, record->internalName ? record->internalName : "",
          record->sourceModule ? record->sourceModule : "", static_cast<long>(record->line),
          ReportText(record->text ? record->text : "").c_str());
  return 0;
}

int FailedOnErrors(int status) { return status == 0 && gErrors > 0 ? 1 : status; }

CallerInfo HostCaller() {
  if (gProfile.empty()) {
    char dir[MAX_PATH];
    GetWindowsDirectory(dir, sizeof dir);
    gProfile = std::string(dir) + "/zrhost.ini";
  }
  CallerInfo info{};
  info.version = 1;
  info.appName = "ZrHost";
  info.profilePath = gProfile.c_str();
  info.callback = PrintReport;
  return info;
}

}  // namespace zrhost
