// Progress of the long operations (sort, Transform, statistics, saving):
// the status dialog with its Cancel button, message pumping that keeps the
// host responsive, and the module state of the running operation kept
// intact across what the pumped messages run.
//
// A caller calls BeginProgress, then StepProgress every `step` units of work
// (stopping when it answers 1), then EndProgress, also after a cancel. One
// run at a time an instance: a run begun while another runs there (a host
// call from a pumped message) is refused and changes nothing.
#pragma once

#include <stdint.h>

#include "records.h"

// Operation ids: string ids whose texts are the dialog's first line.
constexpr UINT kOpSortStep = 3901;    // "Sorting - please be patient": the sort's progress text
constexpr UINT kOpReading = 3902;     // "Reading Data File"
constexpr UINT kOpWriting = 3903;     // "Writing Data File"
constexpr UINT kOpStatistics = 3904;  // "Computing Statistics"
constexpr UINT kOpTransform = 3905;   // "Computing Transform"
constexpr UINT kOpSort = 3906;        // "Sorting - Initial Step - please be patient"

constexpr int kStatusDialogId = 3199;
constexpr int kStatusTextId = 101;
constexpr UINT kSetStatusText = WM_USER + 3099;  // wParam control id, lParam text

// What BeginProgress answers.
constexpr int kProgressRefused = -1;  // another run of the instance is going on (reported)
constexpr int kProgressCursor = 0;    // short: only the wait cursor
constexpr int kProgressDialog = 1;    // the status dialog is shown

// Opens a run of `total` units for the current document's instance; a
// refused run (kProgressRefused) needs no EndProgress. With a
// step of at least the total only the wait cursor shows and later steps do
// nothing. `operation` names the state saved around pumping and the first
// text; `textId` the text each step shows with its percentage.
int BeginProgress(HWND owner, int64_t total, int64_t step, UINT operation, UINT textId);
// Units done (or -1: the total less those remaining). The cancel flag: 1
// when the user cancelled, or when the run's document or window was
// destroyed by a pumped message; 0 when no status dialog runs.
int StepProgress(int64_t done, int64_t remaining);
// Ends the run: the cursor back, or the dialog closed and the host's main
// window enabled again; the state block freed.
void EndProgress(HWND owner);
// done x 100 / total, or done / (total / 100) from a total of 32,769 on.
int ProgressPercent(int64_t done, int64_t total);

// The text (with " - n%" when the percent is above 0) in the status
// dialog's control, messages pumped; the cancel flag.
int ShowStatusText(int control, const char *text, int percent);
// "Reading " with the file name behind the path's last '/', and the
// percentage; the cancel flag.
int ShowReadingProgress(const char *path, int64_t done, int64_t remaining);
// Sets the control's text in the status dialog and dispatches the waiting
// messages; the current window and document are the same afterwards.
void PumpStatus(int control, const char *text);

// The modeless dialog `id`, the host's main window disabled meanwhile.
HWND OpenStatusDialog(HWND owner, int id);
void CloseStatusDialog();
INT_PTR CALLBACK WksStatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The running operation's module state into and out of the state block.
void SaveOperationState();
void RestoreOperationState();
// The block for the operation's state (none for an operation without one):
// 1, or 0 when it cannot be made (reported).
int AllocOperationState(UINT operation);
void FreeOperationState();

// While a data file is written, pumping lets only the status dialog and
// its Cancel button have input.
void SetInputLocking(bool on);
bool InputLocking();

// Process detach: no run is going on any more.
void ResetProgress();

// True while a run of the instance is going on (between BeginProgress and
// EndProgress).
bool ProgressRunning(const WksInstance *instance);
// True, after the report, when the current document's instance runs a
// long operation: a command started from a pumped message stops before it
// touches anything that run holds.
bool ProgressBusy();
// The report of a command refused because another one is going on.
void ReportOperationRunning();
// Whether the run's document and window (those current at BeginProgress)
// still live; a command checks this after a step before it touches them.
bool ProgressTargetsLive();
