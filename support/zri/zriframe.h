// The graphics-import frame: the import entries of a graphics import
// filter, its import context, the driver every filter's import runs, the
// delivery of drawing records, progress, pumping, the status dialog and
// the defaults of the host's slots. The dialogs themselves, the About box
// and the help are the shared ones of status/status.h, for this kind.
//
// Each filter links its own copy together with the plug-in frame of its
// kind and defines kZriFilter: the size of its own fields in the context and
// the steps that only it knows. It puts kZriTable into its kFrameLibrary.
#pragma once

#include "frame/frame.h"
#include "options/options.h"
#include "source/source.h"
#include "zri.h"

// Strings of the graphics import kind.
enum : UINT {
  kZriSectionId = 14000,  // "Zarnow Software"
  kZriDirectoryKeyId = 14001,
  kZriDisplayNameId = 14002,
  kZriCreditsId = 14005,
  kZriOptionsSectionId = 14006,
  kZriHelpFileId = 14007,
  kZriVersionWordId = 14008,  // "Version "
  kZriVersionTextId = 14009,
  kZriAboutItemId = 14011,  // "&About..." of the dialogs' system menus
  kZriStatusFailedId = 14106,
  kZriLineAttrMissingId = 14110,
  kZriColorMissingId = 14111,
};

// The system-menu command of the options dialogs that opens the About box.
constexpr UINT kZriAboutCommand = 600;
// The Help buttons of the options dialogs.
constexpr int kZriHelpButton = 500;

// One import, from the entry to its return. The host holds its address as
// an opaque value (begin record, dialog hook, slots 6 and 10 to 12); every
// use from a host's call first checks it against the running imports.
struct ZriImportContext {
  DWORD magic;  // kZriContextMagic while the import runs
  CallerInstance *instance;
  void *instanceKey;  // its key: whether it is still open is looked up by this
  WORD flags;         // ZRIF_* of the request; slots 11 and 12 change ZRIF_DISABLEOWNER and ZRIF_PUMP
  ZRI_TABLE *table;   // the host's copy; may be null
  ULONG_PTR userValue;
  const char *options;   // the request's options string, or null
  HWND owner;            // the instance's owner window, taken at the start
  bool ownerWasEnabled;  // before this import disabled it
  bool ownerHeld;        // this import disabled the owner and gives it back
  HCURSOR savedCursor;
  bool cursorSet;
  HWND statusDialog;
  DWORD cancel;        // set by the status dialog's Cancel and OK
  Source source;       // path, stream, file handle, size, position, memory block
  void *filterFields;  // the filter's own fields, zeroed, kZriFilter.fieldsSize bytes
  ZriImportContext *nextLive;
};

constexpr DWORD kZriContextMagic = 0x5A524943;  // "ZRIC"

// What a filter gives its frame. Steps left null take the frame's default.
struct ZriFilter {
  size_t fieldsSize;  // bytes of the filter's own fields
  // The import hooks of the two entries, after the instance and the
  // request have been checked (and, for a file, the file opened once).
  // Default: RunImportMain.
  int (*importFile)(CallerInstance *instance, const ZRI_REQUEST *request);
  int (*importMemory)(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size);
  // Driver step 1: the settings, and the options dialog on ZRIF_OPTIONS.
  // ZRIR_DONE to go on, else the import's result. Default: nothing to read.
  int (*settings)(ZriImportContext &context);
  // The pre-check: 1 when the source is of the filter's kind, 0 when it is
  // not, or the error (already reported) that kept it from telling.
  // Default: it is.
  int (*precheck)(ZriImportContext &context);
  // The import: opens the source, sends the begin record, the drawing
  // records and the end record, closes the source on every path. Its
  // result. Default: ZRIR_DONE with nothing sent.
  int (*import)(ZriImportContext &context);
};
extern const ZriFilter kZriFilter;

// The entry table of every graphics import filter, with the defaults of
// the host's slots.
extern const ZRI_TABLE kZriTable;

// ---- Entries (slots 3, 4, 6, 10, 11, 12) and host-slot defaults ---------------
int WINAPI ZRIImportFile(void *instance, const ZRI_REQUEST *request);
int WINAPI ZRIImportMemory(void *instance, const ZRI_REQUEST *request, const void *block, DWORD size);
void WINAPI ZRISetStatusText(void *context, const char *text);
int WINAPI ZRIShowStatus(void *context);
BOOL WINAPI ZRIEnableHost(void *context, BOOL enable);
void WINAPI ZRIPumpMessages(void *context, BOOL on);
int WINAPI ZriDefaultRecordSink(const ZRI_RECORD *record, ULONG_PTR userValue);
int WINAPI ZriDefaultDialogHook(HWND dialog, void *context);
int WINAPI ZriDefaultLineAttrDialog(HWND owner, LineAttr *line);
int WINAPI ZriDefaultColorDialog(HWND owner, ZriColor *color);
int WINAPI ZriDefaultLineSample(int code, HWND control, HDC dc, const RECT *rect, const LineAttr *line);

// ---- The import main and the context ---------------------------------------------
// Allocates the context, fills its head from the instance and the request
// (`block` null: the file is the source), runs the driver, frees the
// context; the driver's result. An allocation failure reports
// ZRIE_GLOBALMEMORY, a path longer than ZRI_MAX_PATH ZRIE_OPEN.
int RunImportMain(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size);
// The first half: a new context, or null with `*result` the error reported.
ZriImportContext *NewImportContext(CallerInstance *instance, const ZRI_REQUEST *request, const BYTE *block, DWORD size,
                                   int *result);
void FreeImportContext(ZriImportContext *context);
// The running import behind an opaque value, or null for any other value.
ZriImportContext *LiveImportContext(const void *context);
// False once the host has destroyed the instance that runs the import.
bool InstanceAlive(const ZriImportContext &context);

// Runs the driver's steps on a filled context.
int RunImportDriver(ZriImportContext &context);
// The driver's steps 2 to 4 and what undoes each, once, at its end.
void SetWaitCursor(ZriImportContext &context);
void RestoreCursor(ZriImportContext &context);
int ShowStatus(ZriImportContext &context);
void DestroyStatus(ZriImportContext &context);
void DisableOwner(ZriImportContext &context);
void RestoreOwner(ZriImportContext &context);

// ---- Records ---------------------------------------------------------------------
// Stamps the source position into the record and hands it to the host's
// record sink: 1 go on, 3 cancelled by the user, 4 the sink answered 0, 6
// the instance was destroyed meanwhile.
int SendRecord(ZriImportContext &context, ZRI_RECORD &record);
// The begin record: the filter's component number, the context, and the
// extents when given.
int SendBeginRecord(ZriImportContext &context, const ImportExtents *extents);
int SendEndRecord(ZriImportContext &context);

// ---- While importing ----------------------------------------------------------------
// On ZRIF_PUMP dispatches every message waiting for the thread: 1 go on, 6
// when the instance was destroyed by a message handler.
int PumpMessages(ZriImportContext &context);
// Sets the status gauge to the part of the source read, when the status
// dialog exists and the source is not empty.
void UpdateProgress(ZriImportContext &context);
// The status dialog's text line, when it exists.
void SetStatusLine(ZriImportContext &context, const char *text);

// ---- Host services through the request's table copy ------------------------------
int CallDialogHook(ZriImportContext &context, HWND dialog);
int CallLineAttrDialog(ZriImportContext &context, HWND owner, LineAttr *line);
int CallLineSample(ZriImportContext &context, int code, HWND control, HDC dc, const RECT *rect, const LineAttr *line);

// ---- Dialogs ----------------------------------------------------------------------
// As an options dialog initialises: the file's name after its caption (a
// file import), the About item (kZriAboutCommand) in its system menu, and
// the dialog centred on its owner.
void InitOptionsDialog(const ZriImportContext &context, HWND dialog);

// ---- Reports and settings ------------------------------------------------------------
// Reports through the import's instance, or answers as a host without
// callback would once the instance is gone.
int ZriReport(const ZriImportContext &context, int line, UINT id, const char *text, WORD flags);
// A failure tied to the source: the message, a line break, the path and,
// when `fileLine` is not 0, the line string and the line number.
int ZriReportFileError(const ZriImportContext &context, int line, UINT id, long fileLine, WORD flags);
// Where the import's settings come from: its options string and profile.
OptionSource ImportOptions(const ZriImportContext &context);
