// The worksheet library opened as a host opens it: loaded by name, its
// handshake, and wksInit with one host key; closed again with wksDone.
#pragma once

#include "host.h"
#include "wks.h"

namespace zrhost {

class WorksheetLibrary {
 public:
  static constexpr WKSKEY kHostKey = 1;

  WorksheetLibrary() = default;
  ~WorksheetLibrary();
  WorksheetLibrary(const WorksheetLibrary &) = delete;
  WorksheetLibrary &operator=(const WorksheetLibrary &) = delete;

  // True when the library is open; otherwise a line on standard error
  // names the job and what failed. A job that shows worksheet windows
  // gives its frame (also the main window) and MDI client; one that
  // watches the reports gives its own reporter in place of the host's.
  bool Open(const char *job, HWND frame = nullptr, HWND mdiClient = nullptr, MessageCallback reporter = nullptr);

  WKS_TABLE t{};
  // The accelerators the library hands its host for the message loop.
  HACCEL keys = nullptr;

 private:
  HMODULE module_ = nullptr;
  bool opened_ = false;
};

}  // namespace zrhost
