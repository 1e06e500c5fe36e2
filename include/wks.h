/* The worksheet library's host interface: the handshake record, the record
 * a host gives wksInit, the 51-slot entry table, cell kinds, format words
 * and the messages the library sends to (and takes from) the host's windows.
 *
 * A document handle (HWKS) and the host key are opaque pointer-sized values:
 * a host may fill the key with a pointer of its own, and a document handle is
 * never an address the host could read through.
 *
 * The worksheet library is single-threaded, as its host is: a host calls it
 * from one thread. */
#ifndef ZR_WKS_H
#define ZR_WKS_H

#include <stddef.h>

#include "win/types.h"
#include "zrmodule.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handshake (wksGetInfo), 4 bytes, no pointers ---------------------- */
typedef struct WKS_INFO {
  WORD versionAsked; /* the host's interface version */
  WORD versionGiven; /* always written as WKS_VERSION */
} WKS_INFO;

/* ---- Handles ------------------------------------------------------------- */
typedef ULONG_PTR WKSKEY;   /* the host's own key for one of its instances; 0 is none */
ZR_DECLARE_HANDLE(HWKS);    /* a document */
ZR_DECLARE_HANDLE(HWKSEQU); /* a compiled host equation */

/* ---- WksInitRec: given to wksInit; the library copies what it keeps ----- */
typedef struct WksInitRec {
  WORD callerWord;         /* kept, never read */
  WKSKEY hostKey;          /* names the host instance in wksCreate, wksDone, wksLoadFile... */
  HWND mdiClient;          /* parent of the worksheet windows */
  HWND frame;              /* receives every host notification (WKSM_*) */
  HWND mainWindow;         /* owner of import filters and the status dialog */
  DWORD reserved;          /* not read */
  const char *appName;     /* copied, at most 19 characters */
  const char *profilePath; /* copied, at most 255 characters */
  MessageCallback callback;
  HACCEL accelerators; /* written by wksInit: the library's accelerator table */
} WksInitRec;

/* ---- Cell kinds, as wksGetCell answers them (0: the call failed) -------- */
#define WKS_NUMBER 1 /* data: a 32-bit float */
#define WKS_TEXT 2   /* data: a zero-terminated text */
#define WKS_EMPTY 3

/* ---- Sheet limits --------------------------------------------------------- */
#define WKS_COLUMNS 256            /* columns A to IV, 0 to 255 */
#define WKS_LASTROW 0x3FFFFFFF     /* rows 0 to 1,073,741,823 */
#define WKS_EMPTY_FIRST 0x7FFFFFFF /* first column and row of an empty document's extents */
#define WKS_EMPTY_LAST (-1)        /* last column and row of an empty document's extents */

/* ---- Column format word --------------------------------------------------- */
#define WKSF_DIGITS 0x000F /* significant digits (General) or decimals (others) */
#define WKSF_CENTER 0x0100
#define WKSF_RIGHT 0x0200
#define WKSF_THOUSANDS 0x0400
#define WKSF_CURRENCY 0x0800
#define WKSF_PERCENT 0x1000
#define WKSF_GENERAL 0x2000
#define WKSF_EXPONENTIAL 0x4000
#define WKSF_FIXED 0x8000
#define WKSF_DEFAULT 0x2007 /* General, 7 digits */
#define WKS_DEFAULT_WIDTH 9
#define WKS_WIDTH_HIDDEN 0x80

/* ---- wksGetColumnInfo codes ----------------------------------------------- */
#define WKSCI_HASDATA 1 /* a cell between the document's used rows */
#define WKSCI_ROWS 2    /* out: i32 first, last non-empty row */
#define WKSCI_RANGE 3   /* out: float min, max number; answers the count */
#define WKSCI_MOMENTS 4 /* out: double count, mean, sample deviation */
#define WKSCI_COUNT 5   /* answers the count of numbers */
#define WKSCI_WITHIN 6  /* in/out: float low, high; min and max within them */
#define WKSCI_NUMROWS 7 /* out: i32 first, last row holding a number */

/* ---- WksCommand codes ------------------------------------------------------ */
#define WKSCMD_RANGES 3 /* out: float min x, max x, min y, max y */
#define WKSCMD_ROWS 7   /* out: i32 first, last row */

/* ---- wksCreateWindow flags and load flags --------------------------------- */
#define WKSW_MAXIMIZED 0x0001
#define WKSL_REUSE 0x02    /* reuse a document of this host key open under the name */
#define WKSL_MULTIPLE 0x04 /* let the user choose several files */
#define WKSL_ASK 0x08      /* ask before reusing */

/* ---- Results of wksSaveFile and wksQuerySaveFile -------------------------- */
#define WKS_SAVE_NO (-1)
#define WKS_SAVE_FAILED (-2)
#define WKS_SAVE_BADHANDLE (-3)

/* ---- Messages to the host's frame window (WM_USER = 0x400) ---------------- */
#define WKSM_WINDOWCREATED (0x0400 + 3000)   /* document, worksheet window */
#define WKSM_WINDOWDESTROYED (0x0400 + 3001) /* document, worksheet window */
#define WKSM_ACTIVATION (0x0400 + 3002)      /* 1 or 0, worksheet window */
#define WKSM_CELLSCHANGED (0x0400 + 3004)    /* document, changed cell rectangle or NULL */
#define WKSM_MENU (0x0400 + 3006)            /* posted: module, 102; or host key, 0 */
#define WKSM_HELPCONTEXT (0x0400 + 3007)     /* message or dialog id, then 0 */
#define WKSM_DOCSWITCHED (0x0400 + 3008)     /* previous document, worksheet window */
#define WKSM_QUERYHELPID (0x0400 + 3011)     /* from the host to a worksheet window */

/* ---- Equations (wksEquCreate ... wksEquGetEvalError) ---------------------- */
/* The last math error of an equation's evaluation, as wksEquGetEvalError
 * copies it out. */
typedef struct WKS_MATHERR {
  INT type;         /* 0 none yet; WKSE_* */
  INT padding;      /* 0 */
  const char *name; /* the failed operation or function: a constant text of the library */
  double arg1;      /* its first argument */
  double arg2;      /* its second argument (two-argument operations) */
  double result;    /* the library's default result, or DBL_MAX */
} WKS_MATHERR;

/* The bound of every text the equation entries write into a host buffer,
 * terminator included: a host buffer holds at least this many characters. */
#define WKS_EQU_TEXTMAX 512
/* Equation texts and variable lists longer than this are refused. */
#define WKS_EQU_INPUTMAX 255

/* Creation codes (wksEquCreate's code word). */
#define WKSEC_MEMORY 1   /* "Memory Allocation Error" */
#define WKSEC_PARSE 2    /* "Cannot allocate or set parse structure" */
#define WKSEC_LIST 3     /* the variable list is wrong */
#define WKSEC_EQUATION 4 /* null arguments, or the equation does not compile */
#define WKSEC_NODEST 5   /* "No destination or no '='" */

/* Math error types. */
#define WKSE_DOMAIN 1         /* "Argument domain" */
#define WKSE_SINGULARITY 2    /* "Argument singularity" */
#define WKSE_OVERFLOW 3       /* "Overflow range" */
#define WKSE_UNDERFLOW 4      /* "Underflow range" */
#define WKSE_INVALID 0x81     /* "Invalid Number": the result is not a number */
#define WKSE_ZERODIVIDE 0x83  /* "Divide by 0" */
#define WKSE_FPOVERFLOW 0x84  /* "Overflow" */
#define WKSE_FPUNDERFLOW 0x85 /* "Underflow" */

/* ---- The entry table ---------------------------------------------------- */
typedef int(WINAPI *WksDoneProc)(WKSKEY key);
typedef HWKS(WINAPI *WksCreateProc)(WKSKEY key);
typedef int(WINAPI *WksDestroyProc)(HWKS doc);
typedef int(WINAPI *WksLockProc)(HWKS doc);
typedef int(WINAPI *WksUnlockProc)(HWKS doc);
typedef HWND(WINAPI *WksCreateWindowProc)(HWKS doc, const RECT *rect, UINT flags);
typedef int(WINAPI *WksDestroyWindowProc)(HWND window);
typedef int(WINAPI *WksAssociateProc)(HWND window, HWKS doc);
typedef int(WINAPI *WksSetCellProc)(HWKS doc, LONG row, LONG column, const void *data, int kind);
typedef int(WINAPI *WksGetCellProc)(HWKS doc, LONG row, LONG column, void *buffer, int size);
typedef int(WINAPI *WksGetFormattedCellProc)(HWKS doc, LONG row, LONG column, char *buffer, int size);
typedef void(WINAPI *WksGetUsedLimitsProc)(HWKS doc, LONG *firstColumn, LONG *firstRow, LONG *lastColumn,
                                           LONG *lastRow);
typedef int(WINAPI *WksGetFileNameProc)(HWKS doc, char *buffer, int size);
typedef int(WINAPI *WksGetTitleProc)(HWKS doc, char *buffer, int size);
typedef int(WINAPI *WksGetColumnInfoProc)(HWKS doc, int code, int column, void *data);
typedef int(WINAPI *WksLoadStringProc)(UINT id, char *buffer, int size);
typedef HWKS(WINAPI *WksLoadFileProc)(WKSKEY key, HWND owner, const char *path, UINT flags);
typedef HWKS(WINAPI *WksQueryLoadFileProc)(WKSKEY key, HWND owner, UINT flags);
typedef int(WINAPI *WksSaveFileProc)(HWND owner, HWKS doc, const char *path);
typedef int(WINAPI *WksQuerySaveFileProc)(HWND owner, HWKS doc);
typedef HWKSEQU(WINAPI *WksEquCreateProc)(const char *equation, const char *variables, WORD *code, char *text);
typedef int(WINAPI *WksEquDestroyProc)(HWKSEQU equation);
typedef int(WINAPI *WksEquEvaluateProc)(HWKSEQU equation, double *values);
typedef int(WINAPI *WksEquGetEvalErrorProc)(HWKSEQU equation, char *text, void *record);
typedef int(WINAPI *WksCommandProc)(int code, HWKS doc, int columnX, int columnY, void *data);
typedef int(WINAPI *WksIsDirtyProc)(HWKS doc);
typedef int(WINAPI *WksGetWindowsProc)(HWKS doc, HWND *windows, int maximum);

typedef struct WKS_TABLE {
  WksDoneProc wksDone;                         /* 0 */
  WksCreateProc wksCreate;                     /* 1 */
  WksDestroyProc wksDestroy;                   /* 2 */
  WksLockProc wksLock;                         /* 3 */
  WksUnlockProc wksUnlock;                     /* 4 */
  WksCreateWindowProc wksCreateWindow;         /* 5 */
  WksDestroyWindowProc wksDestroyWindow;       /* 6 */
  WksAssociateProc wksAssociate;               /* 7 */
  WksSetCellProc wksSetCell;                   /* 8 */
  WksGetCellProc wksGetCell;                   /* 9 */
  WksGetFormattedCellProc wksGetFormattedCell; /* 10 */
  WksGetUsedLimitsProc WksGetUsedLimits;       /* 11 */
  WksGetFileNameProc wksGetFileName;           /* 12 */
  WksGetTitleProc wksGetTitle;                 /* 13 */
  WksGetColumnInfoProc wksGetColumnInfo;       /* 14 */
  WksLoadStringProc wksLoadString;             /* 15 */
  WksLoadFileProc wksLoadFile;                 /* 16 */
  WksQueryLoadFileProc wksQueryLoadFile;       /* 17 */
  WksSaveFileProc wksSaveFile;                 /* 18 */
  WksQuerySaveFileProc wksQuerySaveFile;       /* 19 */
  WksEquCreateProc wksEquCreate;               /* 20 */
  WksEquDestroyProc wksEquDestroy;             /* 21 */
  WksEquEvaluateProc wksEquEvaluate;           /* 22 */
  WksEquGetEvalErrorProc wksEquGetEvalError;   /* 23 */
  WksCommandProc WksCommand;                   /* 24 */
  WksIsDirtyProc wksIsDirty;                   /* 25 */
  WksGetWindowsProc wksGetWindows;             /* 26 */
  void *unused[WKS_SLOTS - 27];                /* 27 to 50: null */
} WKS_TABLE;

/* ---- The two exports -------------------------------------------------------- */
typedef int(WINAPI *WksGetInfoProc)(WKS_INFO *info);
/* `table` receives WKS_SLOTS pointers (a WKS_TABLE). */
typedef int(WINAPI *WksInitProc)(WksInitRec *record, void *table);

#ifdef __cplusplus
}

static_assert(sizeof(WKS_INFO) == 4 && offsetof(WKS_INFO, versionGiven) == 2);
static_assert(offsetof(WksInitRec, hostKey) == sizeof(void *) && sizeof(WKSKEY) == sizeof(void *));
static_assert(offsetof(WksInitRec, hostKey) < offsetof(WksInitRec, mdiClient) &&
              offsetof(WksInitRec, mdiClient) < offsetof(WksInitRec, frame) &&
              offsetof(WksInitRec, frame) < offsetof(WksInitRec, mainWindow) &&
              offsetof(WksInitRec, mainWindow) < offsetof(WksInitRec, reserved) &&
              offsetof(WksInitRec, reserved) < offsetof(WksInitRec, appName) &&
              offsetof(WksInitRec, appName) < offsetof(WksInitRec, profilePath) &&
              offsetof(WksInitRec, profilePath) < offsetof(WksInitRec, callback) &&
              offsetof(WksInitRec, callback) < offsetof(WksInitRec, accelerators));
static_assert(sizeof(WKS_TABLE) == ZR_TABLE_BYTES(WKS_SLOTS), "the table is its slots times the pointer size");
static_assert(offsetof(WKS_TABLE, wksGetWindows) == 26 * sizeof(void *));
static_assert(sizeof(WKS_MATHERR) == 40 && offsetof(WKS_MATHERR, name) == 8 && offsetof(WKS_MATHERR, arg1) == 16 &&
                  offsetof(WKS_MATHERR, arg2) == 24 && offsetof(WKS_MATHERR, result) == 32,
              "the math error record as hosts of this build read it");
static_assert(WKS_EQU_TEXTMAX == 512);
#endif

#endif
