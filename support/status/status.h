// The import status dialog, the About box and the credits scroller of the
// import filters, and the help of their dialogs.
//
// Both kinds of import filter use them, each with its own templates and
// strings ("ZRISTATUSDLG" and "ZRIABOUTDLG" for graphics import,
// "WSISTATUSDLG" and "WSIABOUTDLG" for worksheet import). The kind's import
// frame defines kStatusKind: the templates, the string ids, when the status
// dialog shows, and how to reach the running import behind the opaque
// context value that the dialogs get as their parameter. The templates are
// resources of each library; see status/templates.h.
#pragma once

#include "findfile/findfile.h"
#include "frame/frame.h"
#include "source/source.h"

struct StatusKind {
  const char *statusTemplate;  // "ZRISTATUSDLG"
  const char *aboutTemplate;   // "ZRIABOUTDLG"
  UINT displayNameId;          // the library's display name: filter name and About title
  UINT versionWordId;          // "Version "
  UINT versionTextId;          // the library's version text
  UINT creditsId;              // the credits text (80 characters at most)
  // The running import behind an opaque context value; null for any value
  // that is not a running import of this library.
  void *(*live)(const void *context);
  // The import's path: the status dialog shows its file-name part.
  const char *(*path)(void *import);
  // Sets the import's cancel flag (0 or 1).
  void (*setCancel)(void *import, DWORD value);
  // The host's dialog hook for a dialog of the import: nonzero goes on.
  int (*hook)(void *import, HWND dialog);
  // Called last in the status dialog's initialisation, before the hook;
  // null when the kind needs nothing there.
  void (*statusInit)(void *import, HWND dialog);
  // 0: the import shows its status dialog as soon as it has made it
  // (graphics import). Otherwise the dialog stays hidden until the first
  // progress update that comes at least this many milliseconds after its
  // creation (worksheet import: 1000), so that a short import never shows
  // it.
  DWORD showAfterMs;
};
extern const StatusKind kStatusKind;

// Items of the status dialog.
enum : int {
  kStatusGauge = 100,
  kStatusFilter = 101,
  kStatusFileName = 102,
  kStatusText = 103,
};

// Items of the About box.
enum : int {
  kAboutTitle = 100,
  kAboutVersion = 101,
  kAboutNote = 102,
  kAboutCredits = 103,
};

// Steps of the credits scroll in the About box.
constexpr DWORD kCreditsStepMs = 25;

// The modeless status dialog owned by `owner`, hidden (its owner shows it);
// null when it cannot be made (a gauge that cannot be created fails it).
HWND CreateStatusDialog(HWND owner, const void *context);
INT_PTR CALLBACK StatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Sets the gauge of an import's status dialog (null or destroyed: nothing)
// to the part of `source` read; an empty source leaves it where it is.
// With the kind's showAfterMs, nothing happens before that many
// milliseconds have passed since `createdAt` (the tick count of the
// dialog's creation), and the first update after shows the dialog. True
// when the dialog exists and its wait is over.
bool UpdateStatusDialog(HWND dialog, DWORD createdAt, const Source &source);
// The status dialog's text line, when the dialog exists.
void SetStatusDialogLine(HWND dialog, const char *text);
// Destroys the status dialog when it still exists, and forgets it.
void DestroyStatusDialog(HWND &dialog);

// The About box, modal over `owner`: 1 for OK, 0 for Cancel, -1 when it
// cannot be shown.
INT_PTR ShowAboutBox(HWND owner, const void *context);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Scrolls `text` up through the client area of `window`, white on black,
// one pixel every `millisecondsPerStep` on the system clock, until it has
// passed or a key press, system key press or left-button press for the
// window is waiting (it is taken from the queue). The window is then
// invalidated to repaint normally. 1 when shown, 0 when the drawing
// resources cannot be made.
int ScrollCredits(HWND window, const char *text, DWORD millisecondsPerStep);
