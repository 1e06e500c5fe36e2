// The worksheet's records: instances and worksheet windows, and the
// library-wide state that holds them and the documents (docrecord.h).
#pragma once

#include <stdint.h>

#include "cells/docrecord.h"
#include "win/win.h"
#include "wks.h"

// ---- Instances and windows --------------------------------------------------

constexpr WORD kWndSignature = 0x5A5A;
constexpr WORD kWndDestroying = 0x0001;

struct WksInstance {
  WKSKEY hostKey;
  void *loader;  // the import-filter loader of this instance
  HWND mdiClient;
  HWND frame;
  HWND mainWindow;
  char appName[20];
  char profilePath[256];
  WORD callerWord;
  MessageCallback callback;
  DWORD processId;
  WORD saveOptions;
  HACCEL accelerators;  // handed to the host by wksInit; destroyed with the instance
  // Settings records of the commands, made by their initialisers.
  void *statistics;
  void *transform;
  void *sort;
  void *undo;
  // Progress and status dialog.
  int64_t progressTotal;  // 64-bit: a whole-sheet count passes 2^31
  BOOL progressActive;
  BOOL progressRunning;  // between BeginProgress and EndProgress
  char progressText[128];
  HWND statusDialog;
  BOOL cancelled;
  DWORD greyDialogs;
  // Long operations that pump messages save their state here.
  void *operationState;
  DWORD operationId;
  void *statisticsResults;
  char workBuffer[300];
};

// A block of cells: first column, first row, last column, last row.
struct CellRect {
  LONG firstColumn;
  LONG firstRow;
  LONG lastColumn;
  LONG lastRow;
};
static_assert(sizeof(CellRect) == 16);

constexpr int kMaxMarks = 20;
constexpr int kEdgeCount = WKS_COLUMNS + 1;

// Interaction state of the grid, kept in the flags of the shown document so
// that every window of the document shares it.
constexpr WORD kGridTimer = 0x0001;       // the mark-start timer runs
constexpr WORD kGridMarking = 0x0002;     // a mark is being made
constexpr WORD kGridCaptured = 0x0004;    // the button is held
constexpr WORD kGridJustMarked = 0x0008;  // the next move scrolls the mark into view
constexpr WORD kGridEditFocus = 0x0010;   // the edit line has the focus for editing
constexpr WORD kGridTyped = 0x0020;       // the edit line's text was typed
constexpr WORD kGridKeyMark = 0x0040;     // a mark is made from the keyboard
constexpr WORD kGridPainting = 0x0080;
constexpr WORD kGridCaret = 0x0400;   // Left and Right move the edit line's caret
constexpr WORD kGridOnEdge = 0x0800;  // over a column edge, or dragging one
constexpr WORD kGridOverBand = 0x1000;

// One worksheet window and the layout of its grid.
struct WksWnd {
  char tag[8];     // "WksWnd"
  WORD signature;  // kWndSignature while the window lives
  WORD flags;      // kWndDestroying
  HWND window;     // the worksheet (document) window: the handle the host holds
  HWND grid;
  HWND indicator;
  HWND editLine;
  WksDoc *doc;           // the window holds one lock on it
  LONG horizontalRange;  // last maxima given to the scroll bars
  LONG verticalRange;
  LONG indicatorWidth;  // pixels: 10 character widths
  LONG rowHeight;       // pixels: system-font height + 3
  LONG clientWidth;
  LONG clientHeight;
  LONG gridLeft;
  LONG headerTop;   // y of the column-header row
  LONG gridRight;   // right end of the last visible column
  LONG gridBottom;  // bottom of the last visible row
  // x of the right edge of the row-header column (0) and of each visible
  // column k (k + 1), in pixels and in character widths.
  LONG edges[kEdgeCount];
  LONG charStarts[kEdgeCount];
  LONG firstRow;
  LONG firstColumn;
  LONG lastRow;
  LONG lastColumn;
  LONG headerDigits;
  LONG activeColumn;
  LONG activeRow;
  LONG cursorColumn;  // moving end of an extension
  LONG cursorRow;
  LONG anchorColumn;  // fixed corner of the mark being made; -1 for a whole row
  LONG anchorRow;     // -1 for a whole column
  LONG pointerColumn;
  LONG pointerRow;
  CellRect marks[kMaxMarks];
  CellRect currentMark;
  RECT drawn;  // the current mark's pixels as last inverted
  LONG markCount;
};

// ---- Library-wide state ---------------------------------------------------

constexpr int kContextDepth = 40;

// An array of record pointers: a free slot is null, new entries take the
// first free slot. Its byte size stays a 16-bit count. Beside it, an index
// finds a record's slot, and a record by its key, without walking the slots.
struct TableIndex;
struct HandleTable {
  void **slots;
  WORD capacity;
  WORD count;
  TableIndex *index;  // made with the slots; null while there are none
};

// What the grid measures once for every window: the text metrics of the
// MDI client, widths of '8', '.' and '-' (each with the character extra),
// the button-face brush and the two cursors.
struct SharedMetrics {
  TEXTMETRIC text;
  int digitWidth;
  int pointWidth;
  int minusWidth;
  HBRUSH buttonFace;
  HCURSOR cursors[2];
};

struct WksLibrary {
  HINSTANCE module;
  bool classesRegistered;
  const char *reportModule;  // source of the next report
  int reportLine;
  WksWnd *currentWnd;
  WksDoc *currentDoc;
  WksWnd *wndStack[kContextDepth];
  int wndDepth;
  WksDoc *docStack[kContextDepth];
  int docDepth;
  WksWnd *wndCreating;                // the window record during WM_CREATE
  MessageCallback transientCallback;  // while wksInit has no instance yet
  HandleTable instances;
  HandleTable docs;
  HandleTable windows;
  DWORD docsLive;     // created and not destroyed
  uint64_t docsGone;  // documents destroyed so far
  DWORD lastSerial;   // of the last document created
  SharedMetrics metrics;
};

extern WksLibrary gWks;
