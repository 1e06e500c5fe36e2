// Message boxes, beeps and help calls: answered by script or by their
// default button, and recorded for tests to read.

#include <stdio.h>
#include <string.h>

#include <deque>
#include <vector>

#include "internal.h"
#include "win/test.h"
#include "win/user.h"

namespace zrwin {
namespace {

// Shows nothing on screen: each call appends a record to one process-wide store and returns at
// once. A message box takes the oldest scripted answer, or works one out from its flags when the
// script is empty. Tests queue answers first, run the code, then read the records by index.
// ResetFeedback empties script and records together, so no answer leaks into the next test.
struct Feedback {
  std::deque<int> script;
  std::vector<ZrMessageBoxRecord> boxes;
  std::vector<UINT> beeps;
  std::vector<ZrHelpRecord> help;
};

Feedback &State() {
  static Feedback *s = new Feedback;
  return *s;
}

// Each row is indexed by the button set, and a set with fewer buttons repeats its last one.
// MB_YESNOCANCEL (3) with MB_DEFBUTTON2 gives second[3], IDNO.
int DefaultAnswer(UINT type) {
  static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
  static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
  static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
  UINT kind = type & MB_TYPEMASK;
  // Larger values would index past the six entries.
  if (kind > 5) kind = 0;
  switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2:
      return second[kind];
    case MB_DEFBUTTON3:
      return third[kind];
    default:
      return first[kind];
  }
}

}  // namespace

void ResetFeedback() {
  Feedback &s = State();
  s.script.clear();
  s.boxes.clear();
  s.beeps.clear();
  s.help.clear();
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  Feedback &s = State();
  ZrMessageBoxRecord r{};
  r.owner = owner;
  snprintf(r.text, sizeof r.text, "%s", text ? text : "");
  snprintf(r.caption, sizeof r.caption, "%s", caption ? caption : "Error");
  r.type = type;
  // Scripted answers are used up in order and are not checked against the buttons of the box.
  if (!s.script.empty()) {
    r.answer = s.script.front();
    s.script.pop_front();
  } else {
    r.answer = DefaultAnswer(type);
  }
  s.boxes.push_back(r);
  return r.answer;
}

BOOL WINAPI MessageBeep(UINT type) {
  State().beeps.push_back(type);
  return TRUE;
}

BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  ZrHelpRecord r{};
  r.window = window;
  snprintf(r.file, sizeof r.file, "%s", helpFile ? helpFile : "");
  r.command = command;
  r.data = data;
  State().help.push_back(r);
  return TRUE;
}

ZRWIN_API int ZrTestHelpCount(void) { return static_cast<int>(State().help.size()); }
ZRWIN_API const ZrHelpRecord *ZrTestHelp(int index) {
  auto &h = State().help;
  return index >= 0 && static_cast<size_t>(index) < h.size() ? &h[static_cast<size_t>(index)] : nullptr;
}

ZRWIN_API void ZrTestScriptMessageBox(int answer) { State().script.push_back(answer); }
ZRWIN_API int ZrTestMessageBoxCount(void) { return static_cast<int>(State().boxes.size()); }
// The pointer leads into the vector, so the next MessageBox or a reset can invalidate it.
ZRWIN_API const ZrMessageBoxRecord *ZrTestMessageBox(int index) {
  auto &b = State().boxes;
  return index >= 0 && static_cast<size_t>(index) < b.size() ? &b[static_cast<size_t>(index)] : nullptr;
}
ZRWIN_API int ZrTestBeepCount(void) { return static_cast<int>(State().beeps.size()); }
// 0 is also a valid beep type, so compare the index with ZrTestBeepCount first.
ZRWIN_API UINT ZrTestBeep(int index) {
  auto &b = State().beeps;
  return index >= 0 && static_cast<size_t>(index) < b.size() ? b[static_cast<size_t>(index)] : 0;
}

}  // extern "C"
