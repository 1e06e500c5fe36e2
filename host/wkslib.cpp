// Opening the worksheet library for a job.

#include "wkslib.h"

#include <stdio.h>

namespace zrhost {

bool WorksheetLibrary::Open(const char *job, HWND frame, HWND mdiClient, MessageCallback reporter) {
  module_ = LoadLibrary("ZRWKS32.DLL");
  auto getInfo = module_ ? reinterpret_cast<WksGetInfoProc>(GetProcAddress(module_, "wksGetInfo")) : nullptr;
  auto init = module_ ? reinterpret_cast<WksInitProc>(GetProcAddress(module_, "wksInit")) : nullptr;
  WKS_INFO info = {WKS_VERSION, 0};
  if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) {
    fprintf(stderr, "zrhost %s: ZRWKS32.DLL does not load or speaks another version\n", job);
    return false;
  }
  CallerInfo caller = HostCaller();
  WksInitRec record{};
  record.hostKey = kHostKey;
  record.appName = caller.appName;
  record.profilePath = caller.profilePath;
  record.callback = reporter ? reporter : caller.callback;
  record.frame = frame;
  record.mainWindow = frame;
  record.mdiClient = mdiClient;
  opened_ = init(&record, &t) == 1;
  if (opened_) keys = record.accelerators;
  if (!opened_) fprintf(stderr, "zrhost %s: the worksheet library does not open\n", job);
  return opened_;
}

WorksheetLibrary::~WorksheetLibrary() {
  if (opened_ && t.wksDone) t.wksDone(kHostKey);
  if (module_) FreeLibrary(module_);
}

}  // namespace zrhost
