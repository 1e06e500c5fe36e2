// The output-processor frame: what every output processor adds to the
// plug-in frame of its kind. The list of live device contexts and their
// keys, the services of an export (status dialog and gauge, cancel,
// pumping, the wait cursor), the export file routines (source module
// zroio), the options of a device context, the About box, help and the
// pattern of the processors' options dialogs.
//
// Each processor's record starts with the ODC head (zro.h); the frame reads
// and writes only the head. A processor registers its record when it
// creates it and unregisters it before freeing it; every slot finds the
// record behind its handle with FindOdc or CheckOdc.
#pragma once

#include <stddef.h>

#include <string>

#include "frame/frame.h"
#include "zro.h"

// ---- Live device contexts ----------------------------------------------------

// Fills the head for a new device context of `kind`: the instance's key,
// the kind, no file, everything else zero. The record itself is the
// caller's.
void InitOdcHead(ODC *odc, CallerInstance *instance, OdcKind kind);
// The open instance that made the device context; null once the host has
// closed it (its reports then go nowhere).
CallerInstance *OdcInstance(const ODC *odc);
// Gives the record its key (never reused in the process, never another
// library's) and adds it to the list; the key, also in odc->handle, or
// null when memory runs out.
HODC RegisterOdc(ODC *odc);
// Takes the record out of the list; its key is dead from now on.
void UnregisterOdc(ODC *odc);
// The live record behind a key, or null.
ODC *FindOdc(HODC handle);
// As FindOdc; a key that is not live is reported as 13604 (flags 0x8001)
// to the newest open instance of the library.
ODC *CheckOdc(HODC handle, const char *sourceModule, int line);
// Reports through the device context's instance (frame reporter).
int ReportOdc(const ODC *odc, const char *sourceModule, int line, UINT id, WORD flags);

// ---- Export services ------------------------------------------------------------

// Copies what the request gives a processor into the head: owner, flags,
// descriptor, hooks, options, and the file name. False, after the report
// 13612 (flags 0x8001), when the name is empty or longer than the head's
// field holds. Writes nothing back.
bool TakeExportRequest(ODC *odc, const ExportParams *request, const char *file, const char *sourceModule);
// Writes the cancel-state getter and the key back into the request.
void AnswerExportRequest(const ODC *odc, ExportParams *request);
// The wait cursor (ZROX_WAITCURSOR), the status dialog (ZROX_STATUS; when
// it cannot be shown, 13624 as a warning), the owner disabled
// (ZROX_DISABLEOWNER), as the flags ask.
void BeginExportUi(ODC *odc, const char *sourceModule);
// The owner enabled again, the status dialog destroyed, the cursor back;
// safe to call more than once.
void EndExportUi(ODC *odc);

// Creates the modeless status dialog "ZROSTATUSDLG": 1 shown or already
// shown, 0 when it cannot be made.
int ShowExportStatus(ODC *odc);
INT_PTR CALLBACK ExportStatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Steps the gauge by 10 (wrapping at 100) when 500 ms have passed since
// the last step.
void ExportStatusTick(ODC *odc);
// With ZROX_PUMP: removes, translates and dispatches every queued message
// of the thread. The host may destroy the device context meanwhile: the
// answer is false when `handle` is no longer live, and the caller must
// then stop without touching its record.
bool PumpExportMessages(HODC handle);
// What every drawing slot of an export runs first: pump, then tick. The
// record again (it may have gone during the pump), or null.
ODC *ExportStep(HODC handle);
// The cancelled flag; 0 for a key that is not live. Its address is the
// cancel-state getter of the request.
int WINAPI GetCancelState(HODC handle);
// The cancel of the status dialog: the flag set, the cancel hook called.
void CancelExport(ODC *odc);

// ---- Export files (zroio) -----------------------------------------------------------
// The file is written safely: into a new file created exclusively beside
// the target, and only a complete close puts it in the target's place (a
// symbolic link is followed, the target's mode kept). Discarding, or a
// close that fails, leaves the target as it was.

// Opens the export file for unbuffered writing (binary); 1 or 0.
int OpenExportFile(ODC *odc);
// 1 when all `count` bytes were written.
int WriteExportBytes(ODC *odc, const void *data, size_t count);
int SeekExportFile(ODC *odc, long position);
// 0 when the file was closed and is in place, else -1; with no open file
// the report 13604 (flags 3) and -1.
int CloseExportFile(ODC *odc);
// The same file as a buffered stream; "wt" ends each line with CR LF.
int OpenExportStream(ODC *odc, const char *mode);
int SeekExportStream(ODC *odc, long position);
// Writes the text of `buffer` and a line end; the buffer is not changed.
int WriteExportLine(ODC *odc, const char *buffer);
int CloseExportStream(ODC *odc);
// Drops an export file or stream that is open: the target stays as it was.
void DiscardExportFile(ODC *odc);
// Why the last open, write or close of an export file failed, in the
// system's words ("No space left on device"); "" when none did since the
// last open. A writer that writes the file itself sets it.
const char *ExportFileCause();
void SetExportFileCause(const char *cause);
// The failure `id` (opening or writing) of the export file, with the file's
// name and why: "<message>\r\n<file>: <cause>".
int ReportExportFileError(ODC *odc, const char *sourceModule, int line, UINT id);
// Where an export file named `name` goes: the existing name in any letter
// case, through a symbolic link to its target (as the routines above
// write it), for a writer that takes a path and writes safely itself.
std::string ExportTargetPath(const char *name);

// ---- Options of a device context ----------------------------------------------------
// The options string of the export, then the profile of its instance; as
// the plug-ins' options (options/options.h). Numbers convert directly.
int GetOutputOption(ODC *odc, const char *section, const char *key, const char *defaultValue, char *buffer, int size);
int GetOutputOptionById(ODC *odc, UINT sectionId, const char *key, char *buffer, int size);
int GetOutputOptionInt(ODC *odc, UINT sectionId, UINT keyId, int defaultValue);
double GetOutputOptionDouble(ODC *odc, UINT sectionId, UINT keyId, double defaultValue);
int HasOutputOptionById(ODC *odc, UINT keyId);

// ---- Capabilities of the file processors ------------------------------------------------
// The size in millimetres that the DXF and CGM processors answer for the
// capability indexes 4 and 6: the largest coordinate at `resolution` units
// an inch, rounded, kept within 0x7FFFFFFF. False for a resolution below 1,
// which has no size.
bool ExportSizeMm(LONG resolution, LONG *millimetres);
// The capability answers of the file processors at `resolution`, with or
// without user line styles and text entities. False for an index they do
// not answer (the caller reports it) and for a size without resolution.
bool FileOutputCaps(int index, LONG resolution, bool userStyles, bool textEntities, LONG *answer);

// ---- Dialogs and help -----------------------------------------------------------------

// Items of the status dialog and the About box.
enum : int {
  kZroStatusName = 101,
  kZroStatusFile = 102,
  kZroStatusLabel = 103,
  kZroStatusGauge = 104,
  kZroAboutTitle = 100,
  kZroAboutVersion = 101,
  kZroAboutNote = 102,
  kZroAboutItem = 600,  // the About item of the options dialogs' system menu
  kZroHelpButton = 500,
};
constexpr UINT kZroHelpContents = 3;

// "ZROABOUTDLG", modal with the key of the device context as parameter.
INT_PTR CALLBACK OutputAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ShowOutputAbout(HWND owner, ODC *odc);

// The options dialogs' shared steps. At WM_INITDIALOG: the title (the name
// given, a blank, the dialog's caption, " - ", the file-name part of the
// export file), the About item in the system menu, centred; the answer of
// the dialog hook (TRUE when there is none).
BOOL InitOptionsDialog(HWND dialog, ODC *odc, const char *name);
// WM_SYSCOMMAND of the About item opens the About box: true when handled.
bool OptionsDialogSysCommand(HWND dialog, ODC *odc, WPARAM command);
// Runs an options dialog modally, owned by the instance's owner window,
// with the key as parameter: 1 for OK, 0 for Cancel or when it cannot be
// shown.
INT_PTR RunOptionsDialog(ODC *odc, const char *templateName, DLGPROC proc);
// The record behind the key a dialog of the frame keeps (DWLP_USER).
ODC *DialogOdc(HWND dialog);
