/* The worksheet import interface: the entry table of a worksheet import
 * filter, the import request, the cell records a filter sends to its
 * caller's cell sink, the request flags and the import results.
 *
 * A filter turns a data file, or data text its caller holds in memory (a
 * clipboard paste), into a stream of cell records: one begin record, the
 * number, text, empty-cell and column-format records, and one end record
 * when the import ran to its end.
 *
 * Filters are single-threaded, as their hosts are: a host calls a filter
 * from one thread. */
#ifndef ZR_WSI_H
#define ZR_WSI_H

#include <stddef.h>

#include "win/types.h"
#include "zrmodule.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Request flags ---------------------------------------------------------- */
#define WSIF_PRECHECK 0x0001 /* test that the source is of the filter's kind, before anything else */
#define WSIF_IMPORT 0x0002   /* read the source and send the cells */
#define WSIF_WAITCURSOR 0x0004
#define WSIF_STATUS 0x0008       /* the modeless status dialog, shown after one second of work */
#define WSIF_DISABLEOWNER 0x0010 /* the owner window is disabled during the call */
#define WSIF_PUMP 0x0020         /* all of the thread's messages are dispatched while importing */
#define WSIF_OPTIONS 0x0040      /* the filter's options dialog first */

/* ---- Import results ----------------------------------------------------------
 * Any other result is the string id of the error that stopped the import,
 * already reported to the caller (WSIE_*). */
#define WSIR_DONE 1 /* also a call without WSIF_IMPORT */
#define WSIR_OPTIONSCANCELLED 2
#define WSIR_USERCANCEL 3 /* Cancel in the status dialog */
#define WSIR_SINKSTOP 4   /* the cell sink answered 0 */
#define WSIR_PRECHECKFAILED 5
#define WSIR_BADINSTANCE 6
#define WSIR_NOFILE 7 /* the file does not open; nothing reported */

#define WSIE_PROFILE 13901      /* "Error reading Worksheet Import Filter profile item" */
#define WSIE_LOCALMEMORY 13902  /* "Out of local memory" */
#define WSIE_GLOBALMEMORY 13903 /* "Out of global memory" */
#define WSIE_OPEN 13907         /* "Can't open worksheet file" */
#define WSIE_READ 13908         /* "Error reading worksheet file" */
#define WSIE_BADPARAMETER 13911 /* "Worksheet Import Filter passed bad parameter" */

/* ---- Cell records ------------------------------------------------------------ */
#define WSIC_BEGIN 0
#define WSIC_END 1
#define WSIC_NUMBER 2
#define WSIC_TEXT 3
#define WSIC_EMPTY 4
#define WSIC_COLUMNFORMAT 5

/* Data-file type codes of the begin record. */
#define WSIT_CSV 1
#define WSIT_TEXT 2

/* Items of a column-format record. */
#define WSICF_COLUMN 0x0002 /* the record names its column; without it the record is ignored */
#define WSICF_WIDTH 0x0004
#define WSICF_FORMAT 0x0008
#define WSICF_DIGITS 0x0010
#define WSICF_ALIGN 0x0020
#define WSICF_THOUSANDS 0x0040 /* thousands separators on */

typedef struct WsiBeginData {
  WORD component;   /* the filter's component number */
  void *context;    /* the import context: opaque, for slots 6 and 7 */
  DWORD sourceSize; /* bytes */
  WORD fileType;    /* WSIT_* */
} WsiBeginData;

typedef struct WsiColumnFormat {
  WORD mask;       /* WSICF_* */
  LONG width;      /* characters */
  LONG formatKind; /* 0 to 5 */
  LONG digits;
  LONG alignment;
} WsiColumnFormat;

/* One record, valid only during the sink call. The fields of `data` that a
 * kind does not use are undefined; the end record carries only its kind
 * and position. */
typedef struct WSI_CELLREC {
  DWORD kind;     /* WSIC_* */
  LONG row;       /* from 0 at the first row of the source (cells and column formats) */
  LONG column;    /* from 0 */
  DWORD position; /* bytes of the source consumed so far, in every record */
  WORD reserved;  /* 0 in the begin record */
  union {
    WsiBeginData begin;
    double number;
    const char *text; /* terminated, at most 79 characters */
    WsiColumnFormat format;
  } data;
} WSI_CELLREC;

/* ---- The entry table (16 slots) ---------------------------------------------
 * WSI_INFO copies it into the caller's buffer; the caller puts its cell sink
 * (and may put its dialog hook) into its copy and passes the copy in every
 * request. The filter calls the caller's services only through that copy. */
typedef struct WSI_REQUEST WSI_REQUEST;
typedef int(WINAPI *WSIImportFileProc)(void *instance, const WSI_REQUEST *request);
typedef int(WINAPI *WSIImportMemoryProc)(void *instance, const WSI_REQUEST *request, const void *text, DWORD size);
/* Nonzero to go on, 0 to stop the import (result WSIR_SINKSTOP). */
typedef int(WINAPI *WSICellSinkProc)(const WSI_CELLREC *record, ULONG_PTR userValue);
typedef void(WINAPI *WSISetStatusTextProc)(void *context, const char *text);
/* Called as each filter dialog initialises; 0 makes the dialog answer FALSE. */
typedef int(WINAPI *WSIDialogHookProc)(HWND dialog, void *context);

typedef struct WSI_TABLE {
  CreateInstanceProc createInstance;   /* 0 WSICreateInstance */
  DestroyInstanceProc destroyInstance; /* 1 WSIDestroyInstance */
  InfoExportProc info;                 /* 2 WSI_INFO */
  WSIImportFileProc importFile;        /* 3 WSIImportFile */
  WSIImportMemoryProc importMemory;    /* 4 WSIImportMemory */
  WSICellSinkProc cellSink;            /* 5 the caller's; the filter's own answers 1 */
  WSISetStatusTextProc setStatusText;  /* 6 WSISetStatusText: line 103 of the status dialog */
  WSIDialogHookProc dialogHook;        /* 7 the caller's; the filter's own answers 1 */
  void *unused[8];                     /* 8-15 null */
} WSI_TABLE;

/* ---- The import request (caller-owned) ------------------------------------------ */
struct WSI_REQUEST {
  WORD flags;             /* WSIF_* */
  HWND owner;             /* owner of the filter's dialogs, disabled with WSIF_DISABLEOWNER */
  const char *path;       /* the data file; for a memory import a name only */
  const WSI_TABLE *table; /* the caller's copy */
  ULONG_PTR userValue;    /* opaque, pointer-sized: handed back to the cell sink */
};

#ifdef __cplusplus
}

static_assert(sizeof(WSI_TABLE) == WSI_SLOTS * sizeof(void *), "one pointer a slot");
static_assert(offsetof(WSI_TABLE, cellSink) == 5 * sizeof(void *) &&
              offsetof(WSI_TABLE, dialogHook) == 7 * sizeof(void *));
static_assert(offsetof(WSI_CELLREC, row) == 4 && offsetof(WSI_CELLREC, column) == 8 &&
              offsetof(WSI_CELLREC, position) == 12 && offsetof(WSI_CELLREC, reserved) == 16);
static_assert(offsetof(WSI_CELLREC, data) % alignof(void *) == 0 && offsetof(WSI_CELLREC, data) % alignof(double) == 0);
static_assert(offsetof(WsiBeginData, component) < offsetof(WsiBeginData, context) &&
              offsetof(WsiBeginData, context) < offsetof(WsiBeginData, sourceSize) &&
              offsetof(WsiBeginData, sourceSize) < offsetof(WsiBeginData, fileType));
static_assert(offsetof(WsiColumnFormat, width) == 4 && offsetof(WsiColumnFormat, formatKind) == 8 &&
              offsetof(WsiColumnFormat, digits) == 12 && offsetof(WsiColumnFormat, alignment) == 16 &&
              sizeof(WsiColumnFormat) == 20);
static_assert(offsetof(WSI_REQUEST, owner) < offsetof(WSI_REQUEST, path) &&
              offsetof(WSI_REQUEST, path) < offsetof(WSI_REQUEST, table) &&
              offsetof(WSI_REQUEST, table) < offsetof(WSI_REQUEST, userValue) &&
              sizeof(((WSI_REQUEST *)0)->userValue) == sizeof(void *));
#endif

#endif
