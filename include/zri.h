/* The graphics import interface: the entry table of a graphics import
 * filter, the import request, the request flags and the import results.
 *
 * A filter turns one foreign graphics file, or a copy of one in memory,
 * into a stream of drawing records (zrrecord.h) that it hands to the
 * host's record sink: one begin record, the drawing records, and one end
 * record when the import ran to its end.
 *
 * The host binds the filter through ZRI_INFO, keeps its own copy of the
 * table, puts its services into the slots marked "host" and passes the
 * address of its copy with every request; the filter calls the host only
 * through that copy, and a slot the host leaves null is not called.
 *
 * The import context. A filter hands the host an opaque value for the
 * running import (in the begin record and to the dialog hook). The host may
 * pass it back to slots 6, 10, 11 and 12 while that import runs, also from
 * its window procedures when the filter pumps messages; a value that is not
 * a running import (after the import returned, or any other value) is
 * ignored by those slots.
 *
 * The host's contract while an import pumps its messages (ZRIF_PUMP or slot
 * 12): its window procedures then run inside the import call. They must not
 * free the filter library (FreeLibrary) and should not destroy the caller
 * instance that runs the import; both are outside this contract. Freeing
 * the library unmaps the code that is running. A destroyed instance is
 * noticed: the import stops at the next record or pump with
 * ZRIR_BADINSTANCE and reports nothing more.
 *
 * Filters are single-threaded, as their hosts are: a host calls a filter
 * from one thread. */
#ifndef ZR_ZRI_H
#define ZR_ZRI_H

#include <stddef.h>

#include "win/types.h"
#include "zrmodule.h"
#include "zrrecord.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Request flags (the worksheet import filters share them) ------------ */
#define ZRIF_PRECHECK 0x0001     /* test that the source is of the filter's kind first */
#define ZRIF_IMPORT 0x0002       /* read the source and send the records */
#define ZRIF_WAITCURSOR 0x0004   /* the wait cursor during the call */
#define ZRIF_STATUS 0x0008       /* the modeless status dialog during the call */
#define ZRIF_DISABLEOWNER 0x0010 /* the owner window is disabled during the call */
#define ZRIF_PUMP 0x0020         /* all of the thread's messages are dispatched while importing */
#define ZRIF_OPTIONS 0x0040      /* the filter's options dialog first */

/* ---- Import results ----------------------------------------------------------
 * Any other result is the string id of the error that stopped the import,
 * already reported to the host (ZRIE_*). */
#define ZRIR_DONE 1 /* also a call without ZRIF_IMPORT */
#define ZRIR_OPTIONSCANCELLED 2
#define ZRIR_USERCANCEL 3 /* Cancel in the status dialog */
#define ZRIR_SINKSTOP 4   /* the record sink answered 0 */
#define ZRIR_PRECHECKFAILED 5
#define ZRIR_BADINSTANCE 6
#define ZRIR_NOFILE 7 /* the file does not open; nothing reported */

#define ZRIE_RESOURCE 14100     /* "Can't load Import Filter resource" */
#define ZRIE_LOCALMEMORY 14102  /* "Out of local memory" */
#define ZRIE_GLOBALMEMORY 14103 /* "Out of global memory" */
#define ZRIE_OPEN 14107         /* "Can't open import file" */
#define ZRIE_READ 14108         /* "Error reading import file" */
#define ZRIE_FORMAT 14109       /* "Import file is of incorrect format or type" */
#define ZRIE_BADPARAMETER 14112 /* "Import Filter passed bad parameter" */
#define ZRIE_OPTIONS 14113      /* "Bad values in .INI file or Options String" */

/* ---- Line samples (slot 13) -------------------------------------------------- */
#define ZRILS_BEGIN 0
#define ZRILS_END 1
#define ZRILS_DRAW 2

/* ---- The entry table (21 slots) ---------------------------------------------- */
typedef struct ZRI_REQUEST ZRI_REQUEST;
typedef int(WINAPI *ZRIImportFileProc)(void *instance, const ZRI_REQUEST *request);
/* A null block reads the file named in the request instead. */
typedef int(WINAPI *ZRIImportMemoryProc)(void *instance, const ZRI_REQUEST *request, const void *block, DWORD size);
/* Nonzero to go on, 0 to stop the import (ZRIR_SINKSTOP). The record and
 * what it points to are valid only during the call. */
typedef int(WINAPI *ZRIRecordSinkProc)(const ZRI_RECORD *record, ULONG_PTR userValue);
/* The text line of the status dialog, when it is shown. */
typedef void(WINAPI *ZRISetStatusTextProc)(void *context, const char *text);
/* Called as each filter dialog initialises; 0 makes the dialog answer its
 * initialisation with FALSE. */
typedef int(WINAPI *ZRIDialogHookProc)(HWND dialog, void *context);
/* Lets the user edit the block in place; nonzero when the user confirmed.
 * The filter's own slots show that the host has no such dialog and answer
 * 0: nothing was edited. */
typedef int(WINAPI *ZRILineAttrDialogProc)(HWND owner, LineAttr *line);
typedef int(WINAPI *ZRIColorDialogProc)(HWND owner, ZriColor *color);
/* 1 when the status dialog is shown (or was already), 0 when it failed. */
typedef int(WINAPI *ZRIShowStatusProc)(void *context);
/* Enables or disables the owner window for the rest of the import; the
 * previous disabled state, as EnableWindow answers it. */
typedef BOOL(WINAPI *ZRIEnableHostProc)(void *context, BOOL enable);
/* Switches message pumping on or off for the rest of the import. */
typedef void(WINAPI *ZRIPumpMessagesProc)(void *context, BOOL on);
/* Paints a line sample in a filter dialog: ZRILS_BEGIN and ZRILS_END around
 * the painting of a control, ZRILS_DRAW for one sample in the rectangle. */
typedef int(WINAPI *ZRILineSampleProc)(int code, HWND control, HDC dc, const RECT *rect, const LineAttr *line);

typedef struct ZRI_TABLE {
  CreateInstanceProc createInstance;    /* 0 ZRICreateInstance */
  DestroyInstanceProc destroyInstance;  /* 1 ZRIDestroyInstance */
  InfoExportProc info;                  /* 2 ZRI_INFO */
  ZRIImportFileProc importFile;         /* 3 ZRIImportFile */
  ZRIImportMemoryProc importMemory;     /* 4 ZRIImportMemory */
  ZRIRecordSinkProc recordSink;         /* 5 host; the filter's own answers 1 */
  ZRISetStatusTextProc setStatusText;   /* 6 ZRISetStatusText */
  ZRIDialogHookProc dialogHook;         /* 7 host; the filter's own answers 1 */
  ZRILineAttrDialogProc lineAttrDialog; /* 8 host */
  ZRIColorDialogProc colorDialog;       /* 9 host; no filter calls it */
  ZRIShowStatusProc showStatus;         /* 10 ZRIShowStatus */
  ZRIEnableHostProc enableHost;         /* 11 ZRIEnableHost */
  ZRIPumpMessagesProc pumpMessages;     /* 12 ZRIPumpMessages */
  ZRILineSampleProc lineSample;         /* 13 host; the filter's own answers 1 */
  void *unused[7];                      /* 14-20 null */
} ZRI_TABLE;

/* ---- The import request (host-owned, read during the call) ------------------- */
struct ZRI_REQUEST {
  WORD flags;          /* ZRIF_* */
  const char *path;    /* the file to import; for a memory import a name shown in messages and dialogs */
  ZRI_TABLE *table;    /* the host's copy, or null (no host services) */
  ULONG_PTR userValue; /* opaque, pointer-sized: handed back to the record sink */
  const char *options; /* the options string, or null */
};

/* The longest path an import takes; a longer one is refused with ZRIE_OPEN. */
#define ZRI_MAX_PATH 255

#ifdef __cplusplus
}

static_assert(sizeof(ZRI_TABLE) == ZRI_SLOTS * sizeof(void *), "one pointer a slot");
static_assert(offsetof(ZRI_TABLE, recordSink) == 5 * sizeof(void *) &&
              offsetof(ZRI_TABLE, dialogHook) == 7 * sizeof(void *) &&
              offsetof(ZRI_TABLE, showStatus) == 10 * sizeof(void *) &&
              offsetof(ZRI_TABLE, lineSample) == 13 * sizeof(void *));
static_assert(offsetof(ZRI_REQUEST, path) == sizeof(void *) && offsetof(ZRI_REQUEST, table) == 2 * sizeof(void *) &&
              offsetof(ZRI_REQUEST, userValue) == 3 * sizeof(void *) &&
              offsetof(ZRI_REQUEST, options) == 4 * sizeof(void *) && sizeof(ZRI_REQUEST) == 5 * sizeof(void *));
#endif

#endif
