// The worksheet-import frame: the import entries of a worksheet import
// filter, its import context, the driver every filter's import runs, the
// delivery of cell records and progress. The status dialog, the About box
// and the help are the shared ones of status/status.h, for this kind.
//
// Each filter links its own copy, together with the plug-in frame of its
// kind, and gives it kWsiFilter: its data-file type, the size of its own
// fields in the context, and the steps the frame cannot know.
#pragma once

#include "field.h"
#include "frame/frame.h"
#include "source/source.h"
#include "status/status.h"
#include "stream.h"
#include "wsi.h"

// Strings of the worksheet import kind.
enum : UINT {
  kWsiDisplayNameId = 13802,
  kWsiCreditsId = 13805,
  kWsiVersionWordId = 13808,  // "Version "
  kWsiVersionTextId = 13809,
  kWsiAboutItemId = 13811,  // "&About..." of the dialogs' system menus
  kWsiStatusDialogErrorId = 13906,
  kWsiInconsistencyId = 13904,
  kWsiFormatId = 13909,  // "Worksheet file is of incorrect format or type"
};

// The status dialog stays hidden for the first second of an import.
constexpr DWORD kWsiStatusDelayMs = 1000;
// Once it shows, a row's update that changes no percent serves the
// dialog's messages only when this long has passed since they were last
// served: Cancel still takes effect at once for a person, and a quick row
// costs no more than reading the clock.
constexpr DWORD kWsiStatusPumpMs = 50;

// One import, from the entry to its return. The caller holds its address as
// an opaque value (begin record, slots 6 and 7); it carries no magic, so
// every use from a caller's call first checks it against the live imports.
struct WsiImportContext {
  CallerInstance *instance;
  void *instanceKey;  // its key: whether it is still open is looked up by this
  WORD flags;         // WSIF_* of the request
  HWND owner;
  const WSI_TABLE *table;  // the caller's copy; may be null
  ULONG_PTR userValue;
  HCURSOR savedCursor;
  bool cursorSet;
  bool ownerDisabled;  // by this import, which enables it again
  HWND statusDialog;
  DWORD statusCreated;    // tick count at the status dialog's creation
  DWORD cancel;           // set by the status dialog's Cancel and OK
  uint64_t statusNextAt;  // the source position where the percent shown changes next
  DWORD statusPumped;     // tick count of the last update that showed the dialog
  Source source;          // path, memory text, stream, size, position
  ByteStream stream;      // the source's characters
  HLOCAL fieldBlock;      // kFieldMax + 1 characters
  char *field;
  void *filterFields;   // the filter's own fields, zeroed, kWsiFilter.fieldsSize bytes
  bool zeroReported;    // a field holding a zero byte, reported once an import
  bool columnReported;  // a cell past the worksheet's last column, reported once
  WsiImportContext *nextLive;
};

// What a filter gives its frame.
struct WsiFilter {
  WORD fileType;      // data-file type of the begin record (WSIT_*)
  size_t fieldsSize;  // bytes of the filter's own fields (trivial, zeroed)
  // Reads the settings and runs the options dialog on WSIF_OPTIONS:
  // WSIR_DONE to go on, else the import's result.
  int (*settings)(WsiImportContext &context);
  // Reads the rows of the open source and sends their cells: 1, or the
  // result that ended the pass.
  int (*rows)(WsiImportContext &context);
};
extern const WsiFilter kWsiFilter;

// The entry table of every worksheet import filter.
extern const WSI_TABLE kWsiTable;

// Entries of the table (slots 3, 4, 6) and the defaults of the caller's
// slots 5 and 7.
int WINAPI WSIImportFile(void *instance, const WSI_REQUEST *request);
int WINAPI WSIImportMemory(void *instance, const WSI_REQUEST *request, const void *text, DWORD size);
void WINAPI WSISetStatusText(void *context, const char *text);
int WINAPI WsiDefaultCellSink(const WSI_CELLREC *record, ULONG_PTR userValue);
int WINAPI WsiDefaultDialogHook(HWND dialog, void *context);

// The context of a running import, or null for any other value.
WsiImportContext *LiveContext(const void *context);

// Runs the driver's steps on a filled context.
int RunWsiDriver(WsiImportContext &context);
// The import pass: opens the text source, sends the begin record, the
// filter's rows and the end record, closes the source on every path.
int RunWsiPass(WsiImportContext &context);

// Stamps the position and hands the record to the caller's cell sink:
// 1 go on, 3 cancelled by the user, 4 the sink answered 0. Inline: the
// filters' rows send each cell through it.
inline int DeliverCell(WsiImportContext &context, WSI_CELLREC &record) {
  record.position = context.source.position;
  WSICellSinkProc sink = context.table ? context.table->cellSink : nullptr;
  if (sink && sink(&record, context.userValue) == 0) return WSIR_SINKSTOP;
  return context.cancel ? WSIR_USERCANCEL : WSIR_DONE;
}
// Calls the caller's dialog hook for a dialog of the filter; its answer.
int CallDialogHook(WsiImportContext &context, HWND dialog);
// Reports through the import's instance, or as a host without callback
// would answer when the caller has closed that instance meanwhile.
int WsiReport(const WsiImportContext &context, int line, UINT id, const char *text, WORD flags);
// A failure tied to the source: the message, a line break and the path.
int WsiReportFileError(const WsiImportContext &context, int line, UINT id);

// The worksheet's last column (IV).
constexpr LONG kWsiLastColumn = 255;
// Warns, once an import each, of a text cell that holds a zero byte (its
// text ends there) and of a cell past kWsiLastColumn, with the row. A cell
// past kWsiLastColumn is still sent with its own column, never moved onto
// the last one (which would put one column's value into another's): the
// worksheet drops it and reports the clipping. This is the chosen
// behaviour.
void ReportOddCell(WsiImportContext &context, int kind, LONG row, LONG column, const Field &field);

// The wait cursor and the disabled owner, each undone once at the end.
void SetWaitCursor(WsiImportContext &context);
void RestoreCursor(WsiImportContext &context);
void DisableOwner(WsiImportContext &context);
void RestoreOwner(WsiImportContext &context);

// The status dialog: made hidden on WSIF_STATUS, shown by the first
// progress update that comes at least one second after its creation.
bool CreateWsiStatus(WsiImportContext &context);
// Sets the status gauge to the part of the source read and, without
// WSIF_PUMP, dispatches the status dialog's own waiting messages.
void UpdateWsiProgress(WsiImportContext &context);
// The same at the end of a row: it reads the clock as UpdateWsiProgress
// does, but does the rest only when the percent shown changes, or when
// kWsiStatusPumpMs have passed since it was last done.
void UpdateWsiRowProgress(WsiImportContext &context);
// On WSIF_PUMP: dispatches every message waiting for the thread.
void PumpWsiMessages(WsiImportContext &context);

// Sends each field the reader gives as a cell: the sink of ReadCells for a
// filter's rows. Progress and pumping follow every row.
struct CellDelivery {
  WsiImportContext &context;
  int Cell(int kind, LONG row, LONG column, const Field &field, double value) {
    // The context once, in a register: a store through any pointer might
    // otherwise change where this reference points.
    WsiImportContext &c = context;
    WSI_CELLREC record;
    record.kind = static_cast<DWORD>(kind);
    record.row = row;
    record.column = column;
    record.reserved = 0;
    if (kind == WSIC_NUMBER) record.data.number = value;
    if (kind == WSIC_TEXT) record.data.text = field.text;
    if (column > kWsiLastColumn || (c.stream.zeroRead() && !c.zeroReported)) [[unlikely]]
      ReportOddCell(c, kind, row, column, field);
    c.source.position = static_cast<DWORD>(c.stream.Consumed());
    return DeliverCell(c, record);
  }
  int RowEnd() {
    context.source.position = static_cast<DWORD>(context.stream.Consumed());
    if (context.statusDialog) UpdateWsiRowProgress(context);
    if (context.flags & WSIF_PUMP) PumpWsiMessages(context);
    return 1;
  }
};

// Sends the cells of the fields `reader` reads from the context's stream.
template <class Reader>
int SendRows(WsiImportContext &context, Reader &reader) {
  Field field{context.field, 0, false, FieldEnd::kSource};
  CellDelivery sink{context};
  return ReadCells(reader, field, sink);
}
