// Sorting whole rows of the current document by one or two key columns.
#pragma once

#include <stddef.h>

#include "records.h"

// The sort settings of an instance; they keep the last choices.
struct SortSettings {
  int32_t primaryColumn;
  int32_t secondaryColumn;
  int32_t primaryAscending;  // 1 ascending, 0 descending
  int32_t secondaryAscending;
  int32_t secondaryEnabled;
  int32_t firstRow;  // 0-based, -1 not chosen
  int32_t lastRow;
};

// Answers below 0 when row a belongs before row b, above 0 after, 0 tie.
using RowCompare = int (*)(LONG a, LONG b);
using RowSwap = void (*)(LONG a, LONG b);
// A progress step: rows done (-1 unknown) and rows remaining; 1 cancels.
using SortStep = int (*)(LONG done, LONG remaining);

constexpr int kSortDialogId = 10177;

// The Sort command of a document window: dialog 10177, the undo record,
// then the sort of the rows chosen over all used columns under progress.
void SortCommand(HWND window);
INT_PTR CALLBACK SortDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The settings block (primary A, secondary B, both ascending, secondary
// off, no rows), or null after reporting.
SortSettings *OpenPermSortMem();
void ClosePermSortMem(SortSettings *settings);

// Sorts `count` rows from `first`. 1 sorted, 0 cancelled (the rows are then
// partly sorted, every row whole).
int SortRows(LONG first, LONG count, RowCompare compare, RowSwap swap);
// The quicksort of the running sort over rows lo to hi. 1, 0 cancelled.
int QuickSortRows(LONG lo, LONG hi);
// By the current key: numbers, then texts, then empty cells ascending;
// texts, then numbers, then empty cells descending.
int CompareRows(LONG a, LONG b);
// By the primary key, then on a tie by the secondary key.
int CompareRowsTwoKeys(LONG a, LONG b);
// Exchanges the two rows over all used columns, cells moved whole.
void SwapRows(LONG a, LONG b);

// Makes the current key the settings' primary one (the instance of the
// current document; column A ascending without one).
void LoadSortKeys();
// Where the sort reports its progress; null: nowhere, never cancelled.
void SetSortStep(SortStep step);
// Whether a part whose rows do not tie may be sorted by a quicker sort of
// its keys, which puts them where the quicksort would (on unless turned
// off). Off, every part takes the quicksort: for measuring it alone.
void SetSortKeySort(bool allowed);

// The running sort's state, saved into and restored from a block of
// SortStateSize() bytes around a message pump.
size_t SortStateSize();
void SaveSortState(void *block);
void RestoreSortState(const void *block);
