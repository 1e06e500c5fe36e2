// Statistics of marked cells: the walk over the union of the marks with
// progress, the results, dialog 10178 and the copy of the checked items.

#include "commands/stats.h"

#include <string.h>

#include "cells/cells.h"
#include "commands/commands.h"
#include "commands/dialogs.h"
#include "commands/moments.h"
#include "commands/progress.h"
#include "format/numformat.h"
#include "grid/marks.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"

namespace {

// Computes the figures in one pass over the marked cells, shows them in a modal dialog and hands
// the chosen ones to the document's copyValues command. StatisticsCommand runs WksStat, hangs the
// result block on the document instance and opens the dialog, whose procedure finds the block
// again through Instance(). The mask of chosen items also lives on the instance, so it carries
// over from one opening to the next. An item number from 0 to 5 ties everything together: it picks
// the value, the mask bit, the label, the check box and the text field.
const char kModule[] = "wksstat";
constexpr int64_t kStep = 1000;
constexpr double kFloatMax = 3.4028234663852886e38;
constexpr double kOverflowMark = 3.4028234663852886e39;
constexpr WORD kCountFormat = 0;
constexpr WORD kValueFormat = 0x2009;  // General, 9 digits
constexpr int kFirstBox = 101, kFirstField = 107, kLabelsBox = 113;

// Must stay in the item order of Value. StatCopy carries a pointer to this array, which remains
// valid because the array is static.
const char *const kLabels[kStatItems] = {"Number of numeric cells", "Sum",     "Average",
                                         "Standard Deviation",      "Minimum", "Maximum"};

WksInstance *Instance() {
  WksDoc *doc = gWks.currentDoc;
  return doc ? doc->instance : nullptr;
}

// Item 0 gives 0x8000 and item 5 gives 0x0400; the six bits together make kStatAllItems, 0xFC00.
WORD ItemBit(int item) { return static_cast<WORD>(0x8000u >> item); }

// Returns a pointer into r itself, so a caller can change the result through it. The item must be
// 0 to 5.
double *Value(StatResults &r, int item) {
  double *values[kStatItems] = {&r.count, &r.sum, &r.mean, &r.deviation, &r.minimum, &r.maximum};
  return values[item];
}

void ShowResults(HWND dialog, StatResults &r) {
  char text[kNumberTextMax + 1];
  FormatNumber(text, sizeof text, kCountFormat, r.count);
  SetDlgItemText(dialog, kFirstField, text);
  for (int item = 1; item < kStatItems; ++item) {
    // The deviation needs at least two numbers, the other items one. A single marked number
    // therefore shows its sum, average, minimum and maximum, but "N/A" for the deviation.
    bool show = item == 3 ? r.count > 1 : r.count > 0;
    // Works on the caller's results and not on a copy: a value marked as overflow here is what a
    // later OK copies.
    FormatStatValue(show, Value(r, item), text, sizeof text);
    SetDlgItemText(dialog, kFirstField + item, text);
  }
}

void EndStatistics(HWND dialog, INT_PTR result) {
  ForgetDialogContext(dialog);
  EndDialog(dialog, result);
}

// The results the dialog shows and the instance's mask; without them the
// dialog ends (reported).
bool DialogState(HWND dialog, StatResults **results, WORD **mask) {
  WksInstance *instance = Instance();
  *results = instance ? static_cast<StatResults *>(instance->statisticsResults) : nullptr;
  *mask = instance ? static_cast<WORD *>(instance->statistics) : nullptr;
  // A false return means the dialog has already been ended, so callers must return at once without
  // touching the results.
  if (*results && *mask) return true;
  WKS_INTERNAL(kModule);
  EndStatistics(dialog, 0);
  return false;
}

// The mask is stored even when no box is checked, so the next opening shows the same boxes; only
// the copy is skipped then. With just Sum and Average checked, the mask is 0x4000 | 0x2000 =
// 0x6000.
void AcceptStatistics(HWND dialog) {
  StatResults *results;
  WORD *mask;
  if (!DialogState(dialog, &results, &mask)) return;
  WORD chosen = 0;
  for (int item = 0; item < kStatItems; ++item)
    if (IsDlgButtonChecked(dialog, kFirstBox + item) == BST_CHECKED) chosen |= ItemBit(item);
  *mask = chosen;
  if (chosen != 0) {
    StatCopy copy = MakeStatCopy(*results, chosen, IsDlgButtonChecked(dialog, kLabelsBox) == BST_CHECKED);
    WksWnd *wnd = DialogWnd(dialog);
    if (auto copyValues = GivenDocumentCommands().copyValues)
      copyValues(wnd ? wnd->window : nullptr, copy.values, copy.present, copy.labels, kStatItems, gWks.currentDoc);
  }
  EndStatistics(dialog, 1);
}

}  // namespace

WORD *OpenPermStatMem() {
  auto *mask = static_cast<WORD *>(LocalAlloc(LPTR, sizeof(WORD)));
  if (mask == nullptr) {
    WKS_NO_MEMORY(kModule, "Internal - OpenPermStatMem");
    return nullptr;
  }
  *mask = kStatAllItems;
  // The block belongs to the caller, who gives it back through ClosePermStatMem.
  return mask;
}

void ClosePermStatMem(WORD *mask) {
  if (mask) LocalFree(mask);
}

void FormatStatValue(bool show, double *value, char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  if (!show) {
    CopyText(buffer, static_cast<size_t>(size), "N/A");
  } else if (*value >= -kFloatMax && *value <= kFloatMax) {
    FormatNumber(buffer, size, kValueFormat, *value);
  } else {
    CopyText(buffer, static_cast<size_t>(size), "OVERFLOW");
    *value = kOverflowMark;
  }
}

StatCopy MakeStatCopy(const StatResults &results, WORD mask, bool labels) {
  StatCopy copy;
  // Value needs a results object it may point into for writing, hence the local copy of the const
  // argument.
  StatResults r = results;
  for (int item = 0; item < kStatItems; ++item) {
    // Values are filled in for unchosen items too; only the present flag tells them apart.
    copy.values[item] = *Value(r, item);
    copy.present[item] = (mask & ItemBit(item)) != 0;
  }
  copy.labels = labels ? kLabels : nullptr;
  return copy;
}

StatResults *WksStat(HWND owner, WksWnd *wnd) {
  if (wnd == nullptr || wnd->doc == nullptr || wnd->markCount == 0) return nullptr;
  WksDoc *doc = wnd->doc;
  // Handle and window are saved before any message is pumped, so that the check after each step
  // can look them up afresh and compare pointers without reading through one that may be gone.
  HWKS handle = doc->handle;
  HWND window = wnd->window;
  // Counts are 64-bit: a whole-sheet mark over a tall document passes 2^31.
  int64_t total = 0;
  // The walk keeps its place in run, so this starting value is set again before the second pass.
  // The first pass only adds up the cells for the progress total.
  CellRect run = {0, -1, 0, -1};
  while (NextMarkedRun(*wnd, *doc, &run))
    total += (int64_t{run.lastRow} - run.firstRow + 1) * (int64_t{run.lastColumn} - run.firstColumn + 1);
  // A refusal returns before EndProgress; from here on each path, cancelled or not, passes through
  // EndProgress.
  if (BeginProgress(owner, total, kStep, kOpStatistics, kOpStatistics) == kProgressRefused) return nullptr;
  Moments m;
  int64_t done = 0, countdown = kStep;
  bool cancelled = false;
  run = {0, -1, 0, -1};
  // Column by column in each run, row by row in each column. Only cells
  // that hold something are visited; the count of cells passed decides the
  // steps, every 1,000 cells.
  while (!cancelled && NextMarkedRun(*wnd, *doc, &run)) {
    for (LONG c = run.firstColumn; c <= run.lastColumn && !cancelled; ++c) {
      for (LONG r = run.firstRow; r <= run.lastRow;) {
        // Takes the rest of the column or the cells left until the next step, whichever is
        // smaller. A column of 2,500 rows at a full countdown goes in chunks of 1,000, 1,000 and
        // 500, and the next column starts with 500 left to count.
        LONG chunk = countdown < int64_t{run.lastRow} - r + 1 ? static_cast<LONG>(countdown) : run.lastRow - r + 1;
        ForEachCell(doc->columns[c], r, r + chunk - 1, [&](LONG, uint8_t kind, uint32_t bits) {
          if (kind & kCellNumber) {
            // The cell's 32 bits are the float's own pattern, so they are copied over, not
            // converted.
            float x;
            memcpy(&x, &bits, sizeof x);
            m.Add(x);
          }
          return true;
        });
        r += chunk;
        countdown -= chunk;
        if (countdown > 0) continue;
        countdown = kStep;
        done += kStep;
        if (StepProgress(done, 0)) {
          cancelled = true;
          break;
        }
        // A pumped message may have closed the window or its document.
        if (DocFromHandle(handle) != doc || WndFromWindow(window) != wnd) {
          cancelled = true;
          break;
        }
      }
    }
  }
  EndProgress(owner);
  // Partial sums are dropped: a cancelled run gives no results at all.
  if (cancelled) return nullptr;
  auto *results = static_cast<StatResults *>(LocalAlloc(LPTR, sizeof(StatResults)));
  if (results == nullptr) {
    WKS_NO_MEMORY(kModule, "WksStat");
    return nullptr;
  }
  // Without any number the mean is set to 0 to avoid dividing by zero; ShowResults prints "N/A" in
  // that case.
  double n = static_cast<double>(m.count);
  *results = {n, m.sum, m.count ? m.sum / n : 0.0, m.Deviation(), m.min, m.max};
  return results;
}

void StatisticsCommand(HWND owner) {
  WksWnd *wnd = gWks.currentWnd;
  WksInstance *instance = Instance();
  if (wnd == nullptr || instance == nullptr || ProgressBusy()) return;
  // The dialog runs its own message loop: a second Statistics from a
  // message of it would take the results away from under it.
  if (instance->statisticsResults) {
    ReportOperationRunning();
    return;
  }
  StatResults *results = WksStat(owner, wnd);
  if (results == nullptr) return;
  // Set before RunDialog because WM_INITDIALOG already reads it, and cleared before the block is
  // freed so that the instance never points at freed memory.
  instance->statisticsResults = results;
  RunDialog(gWks.module, owner, kStatisticsDialogId, StatisticsDlgProc);
  instance->statisticsResults = nullptr;
  LocalFree(results);
}

INT_PTR CALLBACK StatisticsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    KeepDialogContext(dialog);
  else
    UseDialogContext(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      DefaultDialogProc(dialog, message, wParam, lParam);
      StatResults *results;
      WORD *mask;
      // The dialog has already been ended, so the boxes and fields are left alone.
      if (!DialogState(dialog, &results, &mask)) return TRUE;
      for (int item = 0; item < kStatItems; ++item)
        CheckDlgButton(dialog, kFirstBox + item, (*mask & ItemBit(item)) ? BST_CHECKED : BST_UNCHECKED);
      ShowResults(dialog, *results);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          AcceptStatistics(dialog);
          return TRUE;
        case IDCANCEL:
          EndStatistics(dialog, 0);
          return TRUE;
      }
      break;
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}
