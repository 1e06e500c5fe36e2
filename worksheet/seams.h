// What the entry and the handle tables ask of parts of the library that
// grow elsewhere: the window classes and the drawing objects the grid
// measures once, the spin-button class, the commands' settings records and
// the import-filter loader of an instance; and what the commands ask of the
// clipboard.
#pragma once

#include "cellrect.h"

// "ZR_UpDown", registered before anything else; 0 when it cannot be.
int RegisterUpDownClass(HINSTANCE module);
// "WksDoc" and "WksClient", each only when the module has no class of that
// name yet; 0 when one cannot be registered.
int RegisterWindowClasses(HINSTANCE module);
// At process detach: the classes go with the module, whose procedures they name.
void UnregisterWindowClasses(HINSTANCE module);
// Text metrics of the MDI client and the widths of '8', '.' and '-', the
// button-face brush and cursors 409 and 410.
void MakeSharedMetrics(const WksInstance *instance);
void FreeSharedMetrics();
// Accelerator table 201 for the host's message loop.
HACCEL LoadWorksheetAccelerators(HINSTANCE module);

// The settings records of statistics, Transform, sort and undo, in that
// order; 0 (nothing left made) when one cannot be made.
int MakeInstanceSettings(WksInstance *instance);
void FreeInstanceSettings(WksInstance *instance);
// The import-filter loader of an instance; 0 when it cannot be made.
int MakeImportLoader(WksInstance *instance, const WksInitRec *record);
void FreeImportLoader(WksInstance *instance);

// ---- The document window and the grid ----------------------------------------

// Creates the MDI child showing the record's document; 1 with the window in
// the record, 0 when it cannot be made.
int CreateDocWindow(HINSTANCE module, WksWnd *wnd, UINT flags, const RECT *rect);
// Commits a cell being edited in the current window.
void CommitEdit();
// Records the cell for undo ("Edit Cell") when an edit of it starts.
void RecordEditCellUndo(LONG column, LONG row);
// After the record's document changed: the window's property and title,
// the view back to the top-left cell, layout, edit line and scroll bars.
void ShowDocInWindow(WksWnd *wnd);
// Invalidates the rectangle's cells of the current window (all for null),
// recomputing its layout, scroll bars and title first when `reset`.
void InvalidateCells(WksWnd *wnd, const CellRect *cells, bool reset);

// ---- Data files ---------------------------------------------------------------

// Saves the document (into `path` when given, else its own path) for the
// command (10124 Save, 10125 Save As). The document takes the new path only
// after a complete write. 1 saved, 0 failed (reported).
int SaveDataFile(HWND owner, WksDoc *doc, UINT command, const char *path);
// Loads a data file into a new or reused document of the host key: the
// document with a lock for the caller, or null.
HWKS LoadDataFile(WKSKEY key, HWND owner, const char *path, UINT flags);
// The open dialog, then the files chosen into a document, as LoadDataFile.
HWKS QueryLoadDataFile(WKSKEY key, HWND owner, UINT flags);

// ---- The clipboard -------------------------------------------------------------

// Puts `count` values on the clipboard as SYLK text, one row each for those
// whose present flag is set, with its label in the second column when
// labels are given; the document window owns the clipboard. 1 copied, 0
// not (reported). Built in clipboard.cpp.
int CopyValuesToClipboard(HWND window, const double *values, const BOOL *present, const char *const *labels, int count,
                          WksDoc *doc);
