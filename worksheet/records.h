// The worksheet's records: documents with their cell store, instances and
// worksheet windows, and the library-wide state that holds them.
#pragma once

#include <stdint.h>

#include "win/win.h"
#include "wks.h"

// ---- Cell store -----------------------------------------------------------

constexpr int kBlockRows = 256;  // rows of one block
constexpr int kBlockShift = 8;
constexpr int32_t kLastBlock = WKS_LASTROW >> kBlockShift;  // 4,194,303
constexpr int32_t kBlockSpan = kLastBlock + 1;              // block indices in a column
constexpr int kGroupShift = 6;                              // 64 block indices a summary bit
constexpr uint32_t kSummaryWords = static_cast<uint32_t>(kBlockSpan) >> (kGroupShift + 6);
constexpr uint32_t kSummaryFrom = 1024;  // smaller arrays are searched slot by slot

// Kind bits of a cell; an empty cell has neither.
constexpr uint8_t kCellNumber = 0x01;
constexpr uint8_t kCellText = 0x02;

// The cells of rows 256 b to 256 b + 255 of one column. A value is a 32-bit
// float or the text's reference in the document's text store, so a block
// costs 1,280 bytes whether it holds one cell or 256.
struct CellBlock {
  uint8_t kinds[kBlockRows];
  uint32_t values[kBlockRows];
};
static_assert(sizeof(CellBlock) == 1280);

struct WksColumn {
  int32_t firstBlock;   // block index of blocks[0], a multiple of 8
  int32_t lastBlock;    // firstBlock + a multiple of 8 - 1
  CellBlock **blocks;   // lastBlock - firstBlock + 1 slots; null when the column has no cells
  CellBlock **storage;  // the allocation the slots live in, with room to grow at either end
  uint32_t capacity;    // slots of storage; every slot outside the range is null
  // Of a column whose range has grown past kSummaryFrom slots, else null:
  // bit g set exactly when a block index of 64 g to 64 g + 63 holds a block
  // (kSummaryWords words), so that searches pass over empty runs in bulk.
  uint64_t *summary;
  WORD format;  // format word, WKSF_*
  BYTE width;   // characters, and WKS_WIDTH_HIDDEN
};

struct BlockSlab;
// Blocks come from slabs of the document's own: a block then costs its
// 1,280 bytes and nothing more, and handing one out is cheap.
struct BlockPool {
  BlockSlab *partial;  // slabs with a block to hand out
  uint32_t slabs;
  uint32_t blocks;  // blocks handed out
};

// The document's texts: a cell holds a 32-bit reference (1-based index of a
// slot), each live slot a text copy of its own. Free slots form a list.
struct TextStore {
  uintptr_t *slots;  // a text pointer, or (next free << 1) | 1
  uint32_t capacity;
  uint32_t used;      // slots handed out at least once
  uint32_t freeHead;  // 1-based, 0 when no slot is free
  uint32_t live;
};

// ---- Documents, instances and windows -------------------------------------

constexpr WORD kDocSignature = 0xA5A5;
constexpr WORD kWndSignature = 0x5A5A;
constexpr WORD kDocFromOtherApp = 0x0100;
constexpr WORD kDocModified = 0x0200;
constexpr WORD kWndDestroying = 0x0001;

struct WksInstance;

// One document; the host holds its handle, never its address.
struct WksDoc {
  char tag[8];     // "WksDoc"
  WORD signature;  // kDocSignature while the document lives; cleared when freed
  WORD flags;      // kDocModified, kDocFromOtherApp, and the grid's interaction state
  DWORD sheet;     // serial number at creation: the title "Sheet%d"
  LONG locks;
  DWORD fileType;  // data-file type letter, or 0
  char path[256];
  LONG firstColumn;  // used extents; WKS_EMPTY_FIRST / WKS_EMPTY_LAST when empty
  LONG firstRow;
  LONG lastColumn;
  LONG lastRow;
  WksInstance *instance;
  WksColumn *columns;  // WKS_COLUMNS entries
  HWKS handle;         // unique for the life of the process
  TextStore texts;
  BlockPool pool;
};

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
