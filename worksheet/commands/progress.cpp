// The status dialog of long operations, message pumping, and the running
// operation's module state kept across the pumped messages.

#include "commands/progress.h"

#include <stdio.h>
#include <string.h>

#include "commands/sort.h"
#include "context.h"
#include "expr/expr.h"
#include "format/dates.h"
#include "format/utils.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"

namespace {

const char kModule[] = "wksprog";
const char kWndProperty[] = "pWksWnd";
const char kDocProperty[] = "pWksDoc";
const char kPercentDone[] = "Percent done";
constexpr int kStatusMax = 127;
constexpr int kRunsMax = 16;
// Messages one pump dispatches at most: a window that never validates its
// paint, or a timer that is always due, cannot hold the operation there.
constexpr int kPumpBudget = 4096;

// The module state an operation keeps while messages are pumped.
struct StateOwner {
  UINT operation;
  size_t (*size)();
  void (*save)(void *block);
  void (*restore)(const void *block);
};

size_t ParseSaveSize() { return sizeof(ParseSave); }
void SaveParse(void *block) { SaveParseStruct(static_cast<ParseSave *>(block)); }
void RestoreParse(const void *block) { RestoreParseStruct(static_cast<const ParseSave *>(block)); }

// Both sort operations share one state. kOpWriting and kOpStatistics have no row, so they run
// without a state block and saving or restoring does nothing for them.
const StateOwner kOwners[] = {
    {kOpSortStep, SortStateSize, SaveSortState, RestoreSortState},
    {kOpReading, DateStateSize, SaveDateState, RestoreDateState},
    {kOpTransform, ParseSaveSize, SaveParse, RestoreParse},
    {kOpSort, SortStateSize, SaveSortState, RestoreSortState},
};

const StateOwner *OwnerOf(UINT operation) {
  for (const StateOwner &owner : kOwners)
    if (owner.operation == operation) return &owner;
  return nullptr;
}

// A run: its instance and what was current when it began. Runs nest only
// through pumped messages, so the innermost run is the one that steps.
struct Run {
  WksInstance *instance;
  // The document and window are kept as handles, so ProgressTargetsLive can look them up after
  // they were destroyed without touching a freed record.
  HWKS doc;
  HWND window;
};
Run gRuns[kRunsMax];
// gRuns is a stack: BeginProgress pushes, EndProgress pops, and the entries below gRunCount are
// the runs still open.
int gRunCount;
bool gInputLocking;
char gText[kStatusMax + 1];  // texts as they are loaded

// The line last given to a status dialog's control: a step that shows the
// same text with the same percent (nearly every step of a long run) neither
// formats it nor sends it again. Forgotten when a dialog opens or closes.
struct SentLine {
  HWND dialog;
  int control;
  // -1 when the line came to PumpStatus ready-made, so that no text and percent pair is taken to
  // match it.
  int percent;
  char text[kStatusMax + 1];   // as given
  char line[kStatusMax + 16];  // as formatted and sent
};
SentLine gSent;

// Clearing the dialog alone is enough, because both places that reuse the line first compare the
// dialog with a live or non-null one.
void ForgetSentLine() { gSent.dialog = nullptr; }

Run *CurrentRun() { return gRunCount > 0 ? &gRuns[gRunCount - 1] : nullptr; }

WksInstance *RunInstance() {
  Run *run = CurrentRun();
  return run ? run->instance : nullptr;
}

// The instance a new run belongs to: the current document's, else the first.
WksInstance *InstanceForRun() {
  if (gWks.currentDoc && gWks.currentDoc->instance) return gWks.currentDoc->instance;
  for (WORD i = 0; i < gWks.instances.capacity; ++i)
    if (gWks.instances.slots && gWks.instances.slots[i]) return static_cast<WksInstance *>(gWks.instances.slots[i]);
  return nullptr;
}

void LoadText(UINT id) {
  if (LoadString(gWks.module, id, gText, sizeof gText) <= 0) CopyText(gText, sizeof gText, kPercentDone);
}

// Keyboard, mouse and non-client mouse messages (0xA0 to 0xA9).
bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= 0x00A0 && message <= 0x00A9);
}

bool ForDialog(HWND dialog, HWND window) { return window == dialog || (window && IsChild(dialog, window)); }

// The instance whose run shows the dialog; while the dialog is being made,
// the innermost run's.
WksInstance *InstanceOfDialog(HWND dialog) {
  for (int i = gRunCount - 1; i >= 0; --i)
    if (gRuns[i].instance->statusDialog == dialog) return gRuns[i].instance;
  return RunInstance();
}

bool StatusDialogLive(const WksInstance *instance) {
  // The handle may outlast its window, so the window itself is checked too.
  return instance && instance->statusDialog && IsWindow(instance->statusDialog);
}

}  // namespace

// Large totals divide first, which keeps done * 100 from growing: 25000 of 50000 is 25000 / 500 =
// 50. Small totals multiply first, since total / 100 would be 0 below 100: 3 of 7 is 300 / 7 = 42.
// A done beyond the total is held at 100.
int ProgressPercent(int64_t done, int64_t total) {
  if (total <= 0 || done <= 0) return 0;
  int64_t percent = total >= 32769 ? done / (total / 100) : done * 100 / total;
  return static_cast<int>(percent > 100 ? 100 : percent);
}

bool ProgressRunning(const WksInstance *instance) { return instance && instance->progressRunning; }

bool ProgressBusy() {
  // This asks about the instance a new command would belong to, not the innermost run's, so a run
  // of one instance does not block a command on another.
  const WksInstance *instance = InstanceForRun();
  if (instance == nullptr || !instance->progressRunning) return false;
  ReportOperationRunning();
  return true;
}

void ReportOperationRunning() {
  WKS_REPORT(kModule, ZRMSG_FAILURE, 0, "Another operation is still running: wait until it ends.");
}

bool ProgressTargetsLive() {
  const Run *run = CurrentRun();
  // With no run there is nothing that could have been lost. Likewise a document or window that was
  // null at the start is not counted as gone.
  if (run == nullptr) return true;
  if (run->doc && DocFromHandle(run->doc) == nullptr) return false;
  if (run->window && WndFromWindow(run->window) == nullptr) return false;
  return true;
}

void ResetProgress() {
  gRunCount = 0;
  gInputLocking = false;
  ForgetSentLine();
}

void SetInputLocking(bool on) { gInputLocking = on; }
bool InputLocking() { return gInputLocking; }

int AllocOperationState(UINT operation) {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return 0;
  // An instance has one state block at a time, so a block left from an earlier operation is
  // released before the id changes. SaveOperationState and RestoreOperationState choose their
  // functions by that id, and it must match the block.
  FreeOperationState();
  instance->operationId = operation;
  const StateOwner *owner = OwnerOf(operation);
  // An operation without module state succeeds with no block.
  if (owner == nullptr) return 1;
  instance->operationState = LocalAlloc(LPTR, owner->size());
  if (instance->operationState == nullptr) {
    instance->operationId = 0;
    WKS_NO_MEMORY(kModule, "AllocOperationState");
    return 0;
  }
  return 1;
}

void FreeOperationState() {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return;
  if (instance->operationState) LocalFree(instance->operationState);
  instance->operationState = nullptr;
  instance->operationId = 0;
}

// Called before messages are pumped, with RestoreOperationState after. Pumped code may use the
// same sort, date or parser state, and without the pair the operation would go on with what that
// code left behind.
void SaveOperationState() {
  const WksInstance *instance = RunInstance();
  const StateOwner *owner = instance ? OwnerOf(instance->operationId) : nullptr;
  if (owner && instance->operationState) owner->save(instance->operationState);
}

void RestoreOperationState() {
  const WksInstance *instance = RunInstance();
  const StateOwner *owner = instance ? OwnerOf(instance->operationId) : nullptr;
  if (owner && instance->operationState) owner->restore(instance->operationState);
}

HWND OpenStatusDialog(HWND owner, int id) {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return nullptr;
  HWND dialog = CreateDialog(gWks.module, MAKEINTRESOURCE(id), owner, WksStatusDlgProc);
  if (dialog == nullptr) return nullptr;
  // CreateDialog has already delivered WM_INITDIALOG by now, which is why InstanceOfDialog falls
  // back to the innermost run while this member is not yet set.
  instance->statusDialog = dialog;
  ForgetSentLine();
  if (instance->mainWindow) EnableWindow(instance->mainWindow, FALSE);
  return dialog;
}

void CloseStatusDialog() {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return;
  // The main window is enabled before the dialog goes. If it were still disabled, Windows could
  // activate another application's window instead.
  if (instance->mainWindow) EnableWindow(instance->mainWindow, TRUE);
  if (StatusDialogLive(instance)) DestroyWindow(instance->statusDialog);
  instance->statusDialog = nullptr;
  ForgetSentLine();
}

void PumpStatus(int control, const char *text) {
  WksInstance *instance = RunInstance();
  if (!StatusDialogLive(instance)) return;
  // What was current is noted here because dispatched messages can make another window or document
  // current. RestoreContext brings it back at the end.
  WksWnd *wnd = gWks.currentWnd;
  WksDoc *doc = gWks.currentDoc;
  HWND dialog = instance->statusDialog;
  // A line the dialog already shows is not sent again, but the messages are pumped all the same.
  if (!(gSent.dialog == dialog && gSent.control == control && text && strcmp(gSent.line, text) == 0)) {
    SendMessage(dialog, kSetStatusText, static_cast<WPARAM>(control), reinterpret_cast<LPARAM>(text));
    // What the dialog shows now; a pumped message may show another.
    gSent.dialog = text && strlen(text) < sizeof gSent.line ? dialog : nullptr;
    gSent.control = control;
    // The text and percent behind this line are not known here; ShowStatusText fills them in after
    // the pump.
    gSent.percent = -1;
    gSent.text[0] = '\0';
    if (gSent.dialog) CopyText(gSent.line, sizeof gSent.line, text);
  }
  const bool locking = gInputLocking;
  // While input is locked, the Cancel button captures the mouse, so that clicks reach it.
  HWND cancel = locking ? GetDlgItem(dialog, IDCANCEL) : nullptr;
  if (cancel) SetCapture(cancel);
  MSG msg;
  for (int budget = kPumpBudget; budget > 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | (locking ? PM_NOYIELD : 0));
       --budget) {
    // PeekMessage has taken the quit message off the queue, so it is posted again with its exit
    // code. The loop must stop at once, or it would fetch the same message again.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the host's loop ends, not ours
      break;
    }
    // Read afresh for each message, since the one dispatched before may have closed the dialog.
    // IsDialogMessage handles what it accepts, so such a message must not be dispatched a second
    // time.
    dialog = instance->statusDialog;
    if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
    // Locked: the keyboard and the mouse of other windows go nowhere; paints,
    // timers and the rest still run, or their windows would ask forever.
    if (locking && IsInput(msg.message) && !(dialog && ForDialog(dialog, msg.hwnd))) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The capture is released only while the button still holds it, as a dispatched message may have
  // given it to another window.
  if (cancel && GetCapture() == cancel) ReleaseCapture();
  RestoreContext(wnd, doc);
}

int ShowStatusText(int control, const char *text, int percent) {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return 0;
  // Room for the longest line: 127 characters, " - 100%" with 7 and the terminator make 135 of
  // 143.
  char line[kStatusMax + 16];
  const HWND dialog = instance->statusDialog;
  if (gSent.dialog && gSent.dialog == dialog && gSent.control == control && gSent.percent == percent && text &&
      strncmp(gSent.text, text, sizeof gSent.text) == 0) {
    CopyText(line, sizeof line, gSent.line);
  } else {
    if (percent > 0)
      snprintf(line, sizeof line, "%.*s - %d%%", kStatusMax, text ? text : "", percent);
    else
      snprintf(line, sizeof line, "%.*s", kStatusMax, text ? text : "");
  }
  // Called even for an unchanged line, because this is also where the host's messages and the
  // Cancel button get their turn.
  PumpStatus(control, line);
  // The text and percent of the line the dialog shows now, unless a pumped
  // message showed another.
  if (gSent.dialog == dialog && dialog && gSent.control == control && text && strcmp(gSent.line, line) == 0 &&
      strlen(text) < sizeof gSent.text) {
    gSent.percent = percent;
    CopyText(gSent.text, sizeof gSent.text, text);
  }
  // The run is looked up again after the pump, which may have changed the stack. The cancel flag
  // is set by the dialog's procedure while messages are dispatched.
  instance = RunInstance();
  return instance && instance->cancelled ? 1 : 0;
}

int ShowReadingProgress(const char *path, int64_t done, int64_t remaining) {
  WksInstance *instance = RunInstance();
  if (instance == nullptr || !instance->progressActive) return 0;
  // A negative done means that only the rest is known: with a total of 1000 and 250 remaining, 750
  // are done, which shows as 75%.
  if (done < 0) done = instance->progressTotal - remaining;
  const char *name = path ? strrchr(path, '/') : nullptr;
  name = name ? name + 1 : path ? path : "";
  char text[kStatusMax + 1];
  snprintf(text, sizeof text, "Reading %s", name);
  SaveOperationState();
  int cancelled = ShowStatusText(kStatusTextId, text, ProgressPercent(done, instance->progressTotal));
  RestoreOperationState();
  // A document or window lost during the pump counts as a cancel, so the reader stops before it
  // touches either.
  return cancelled || !ProgressTargetsLive() ? 1 : 0;
}

int BeginProgress(HWND owner, int64_t total, int64_t step, UINT operation, UINT textId) {
  WksInstance *instance = InstanceForRun();
  if (instance == nullptr || gRunCount >= kRunsMax) {
    WKS_INTERNAL(kModule);
    return kProgressRefused;
  }
  // The test comes before the push, so a refused run leaves the stack and the running operation's
  // fields as they were.
  if (ProgressBusy()) return kProgressRefused;
  gRuns[gRunCount++] = {instance, gWks.currentDoc ? gWks.currentDoc->handle : nullptr,
                        gWks.currentWnd ? gWks.currentWnd->window : nullptr};
  // Set before anything here can pump messages, so that a command started from one of them is
  // refused.
  instance->progressRunning = TRUE;
  instance->progressActive = FALSE;
  // A total of 50 with a step of 100 would never reach a second step, so no dialog is made. The
  // run is on the stack all the same and needs its EndProgress.
  if (step >= total || total <= 0) {
    ShowWaitCursor(owner, TRUE);
    return kProgressCursor;
  }
  instance->progressTotal = total;
  if (!AllocOperationState(operation)) {
    ShowWaitCursor(owner, TRUE);  // the work goes on, without pumping
    return kProgressCursor;
  }
  // Creating the dialog and showing its first line already run messages, so the state is saved
  // here and restored only once both are done.
  SaveOperationState();
  instance->cancelled = FALSE;
  // The operation id is also the id of the string for the first line.
  LoadText(operation);
  if (OpenStatusDialog(owner, kStatusDialogId) == nullptr) {
    WKS_INTERNAL_TEXT(kModule, "Status dialog");
    FreeOperationState();
    ShowWaitCursor(owner, TRUE);
    return kProgressCursor;
  }
  instance->progressActive = TRUE;
  ShowStatusText(kStatusTextId, gText, 0);
  LoadText(textId);
  // gText is shared by all runs, so the step text is copied to the instance, where a nested run of
  // another instance cannot replace it.
  CopyText(instance->progressText, sizeof instance->progressText, gText);
  RestoreOperationState();
  return kProgressDialog;
}

int StepProgress(int64_t done, int64_t remaining) {
  WksInstance *instance = RunInstance();
  // A run with only the wait cursor ends here: it pumps nothing and cannot be cancelled.
  if (instance == nullptr || !instance->progressActive) return 0;
  if (done < 0) done = instance->progressTotal - remaining;
  char text[sizeof instance->progressText];
  CopyText(text, sizeof text, instance->progressText);
  SaveOperationState();
  int cancelled = ShowStatusText(kStatusTextId, text, ProgressPercent(done, instance->progressTotal));
  RestoreOperationState();
  if (!ProgressTargetsLive()) {
    // The flag is kept as well as answered, so later steps of this run report the cancel too.
    instance->cancelled = TRUE;
    return 1;
  }
  return cancelled;
}

void EndProgress(HWND owner) {
  WksInstance *instance = RunInstance();
  if (instance == nullptr) return;
  // progressActive tells which of the two BeginProgress put up, the dialog or the wait cursor.
  if (instance->progressActive)
    CloseStatusDialog();
  else
    ShowWaitCursor(owner, FALSE);
  FreeOperationState();
  instance->progressActive = FALSE;
  instance->progressRunning = FALSE;
  // The run is popped last, because CloseStatusDialog and FreeOperationState find their instance
  // through the innermost run.
  --gRunCount;
}

INT_PTR CALLBACK WksStatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto *wnd = static_cast<WksWnd *>(GetProp(dialog, kWndProperty));
  auto *doc = static_cast<WksDoc *>(GetProp(dialog, kDocProperty));
  // Each message works with the window and document noted when the dialog opened, as far as they
  // still live. Before WM_INITDIALOG neither property exists.
  if (IsLiveWnd(wnd)) SetWksContext(wnd, nullptr);
  if (IsLiveDoc(doc)) SetWksContext(nullptr, doc);
  // A document destroyed under a run is told once a dialog, not a message.
  if (gWks.currentDoc == nullptr && !GetProp(dialog, "zeroDoc")) {
    SetProp(dialog, "zeroDoc", reinterpret_cast<HANDLE>(1));
    WKS_DIAG(kModule, " zero pWksDoc ");
  }
  switch (message) {
    case WM_INITDIALOG: {
      SetProp(dialog, kWndProperty, gWks.currentWnd);
      SetProp(dialog, kDocProperty, gWks.currentDoc);
      if (WksInstance *instance = InstanceOfDialog(dialog)) instance->cancelled = FALSE;
      return TRUE;
    }
    case WM_COMMAND:
      // Cancel and closing the dialog only set the flag. The dialog stays up until the operation
      // sees the flag at its next step and calls EndProgress.
      if (LOWORD(wParam) != IDCANCEL) return TRUE;
      [[fallthrough]];
    case WM_CLOSE:
      if (WksInstance *instance = InstanceOfDialog(dialog)) instance->cancelled = TRUE;
      return TRUE;
    case kSetStatusText: {
      const char *text = reinterpret_cast<const char *>(lParam);
      HWND control = GetDlgItem(dialog, static_cast<int>(wParam));
      if (text == nullptr || control == nullptr) return TRUE;
      char shown[kStatusMax + 1] = "";
      GetWindowText(control, shown, sizeof shown);
      // Setting a text the control already shows would only make it repaint.
      if (strncmp(shown, text, kStatusMax) != 0) SetWindowText(control, text);
      return TRUE;
    }
    case WM_DESTROY:
      RemoveProp(dialog, kWndProperty);
      RemoveProp(dialog, kDocProperty);
      RemoveProp(dialog, "zeroDoc");
      return TRUE;
  }
  return FALSE;
}
