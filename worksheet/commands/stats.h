// The Statistics command: count, sum, mean, sample standard deviation,
// minimum and maximum of the number cells of a window's marks, shown in
// dialog 10178 and copied to the clipboard as the user checks them.
#pragma once

#include "records.h"

// The result of one computation, in item order.
struct StatResults {
  double count;
  double sum;
  double mean;
  double deviation;
  double minimum;
  double maximum;
};
constexpr int kStatItems = 6;
constexpr WORD kStatAllItems = 0xFC00;  // bit 0x8000 >> i for item i
constexpr int kStatisticsDialogId = 10178;

// The mask of the items to copy (all six), or null after reporting.
WORD *OpenPermStatMem();
void ClosePermStatMem(WORD *mask);

// The dialog over the current window's marks.
void StatisticsCommand(HWND owner);
// The results over the window's marks (a block the caller frees with
// LocalFree), or null: no marks, cancelled, or no memory (reported).
StatResults *WksStat(HWND owner, WksWnd *wnd);
// "N/A" without `show`; the number in General with 9 digits within the
// float range; "OVERFLOW" beyond it, the value then made 3.4028234663852886e39
// so that its copy says so too.
void FormatStatValue(bool show, double *value, char *buffer, int size);

// What OK copies: the values in item order, a present flag per item from
// the mask, and the labels when asked.
struct StatCopy {
  double values[kStatItems];
  BOOL present[kStatItems];
  const char *const *labels;
};
StatCopy MakeStatCopy(const StatResults &results, WORD mask, bool labels);
INT_PTR CALLBACK StatisticsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
