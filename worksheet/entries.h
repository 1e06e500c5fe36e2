// The entries of WKS_TABLE, and the two exports' bodies.
#pragma once

#include "records.h"

int WksGetInfoEntry(WKS_INFO *info);
int WksInitEntry(WksInitRec *record, void *table);
// Process detach: whatever the host left open is freed.
void WksDetach();
// Frees every equation the host left.
void FreeEquations();

extern "C" {
int WINAPI wksDone(WKSKEY key);
HWKS WINAPI wksCreate(WKSKEY key);
int WINAPI wksDestroy(HWKS doc);
int WINAPI wksLock(HWKS doc);
int WINAPI wksUnlock(HWKS doc);
HWND WINAPI wksCreateWindow(HWKS doc, const RECT *rect, UINT flags);
int WINAPI wksDestroyWindow(HWND window);
int WINAPI wksAssociate(HWND window, HWKS doc);
int WINAPI wksSetCell(HWKS doc, LONG row, LONG column, const void *data, int kind);
int WINAPI wksGetCell(HWKS doc, LONG row, LONG column, void *buffer, int size);
int WINAPI wksGetFormattedCell(HWKS doc, LONG row, LONG column, char *buffer, int size);
void WINAPI WksGetUsedLimits(HWKS doc, LONG *firstColumn, LONG *firstRow, LONG *lastColumn, LONG *lastRow);
int WINAPI wksGetFileName(HWKS doc, char *buffer, int size);
int WINAPI wksGetTitle(HWKS doc, char *buffer, int size);
int WINAPI wksGetColumnInfo(HWKS doc, int code, int column, void *data);
int WINAPI wksLoadString(UINT id, char *buffer, int size);
HWKS WINAPI wksLoadFile(WKSKEY key, HWND owner, const char *path, UINT flags);
HWKS WINAPI wksQueryLoadFile(WKSKEY key, HWND owner, UINT flags);
int WINAPI wksSaveFile(HWND owner, HWKS doc, const char *path);
int WINAPI wksQuerySaveFile(HWND owner, HWKS doc);
HWKSEQU WINAPI wksEquCreate(const char *equation, const char *variables, WORD *code, char *text);
int WINAPI wksEquDestroy(HWKSEQU equation);
int WINAPI wksEquEvaluate(HWKSEQU equation, double *values);
int WINAPI wksEquGetEvalError(HWKSEQU equation, char *text, void *record);
int WINAPI WksCommand(int code, HWKS doc, int columnX, int columnY, void *data);
int WINAPI wksIsDirty(HWKS doc);
int WINAPI wksGetWindows(HWKS doc, HWND *windows, int maximum);
}

extern const WKS_TABLE kWksTable;
