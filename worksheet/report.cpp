// The reporter: the two-phase message protocol with the host.

#include "report.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "context.h"
#include "hostmsg.h"
#include "tables.h"
#include "textcopy.h"

namespace {

const char kInternalName[] = "ZRWKS";

// Reports go to the first instance of the calling process.
WksInstance *ReportInstance() {
  DWORD pid = GetCurrentProcessId();
  for (WORD i = 0; i < gWks.instances.capacity; ++i) {
    auto *instance = static_cast<WksInstance *>(gWks.instances.slots[i]);
    if (instance && instance->processId == pid) return instance;
  }
  return nullptr;
}

// The first 79 characters of a format, without a conversion the cut left unfinished.
void CutFormat(char *out, const char *format) {
  CopyText(out, kReportFormatMax + 1, format);
  DropUnfinishedConversion(out);
}

int Send(WORD flags, UINT id, const char *text) {
  const char *sourceModule = gWks.reportModule ? gWks.reportModule : "";
  int line = gWks.reportLine;
  gWks.reportModule = nullptr;
  gWks.reportLine = 0;

  WksInstance *instance = ReportInstance();
  MessageCallback callback = instance ? instance->callback : gWks.transientCallback;
  if (callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;

  // The host may call back into the library from its callback.
  WksWnd *savedWnd = gWks.currentWnd;
  WksDoc *savedDoc = gWks.currentDoc;
  HWND frame = instance ? instance->frame : nullptr;
  if (instance) SendHostMessage(frame, WKSM_HELPCONTEXT, id, 0);

  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  record.component = ZR_COMP_WORKSHEET;
  record.componentClass = ZR_CLASS_LIBRARY;
  int answer = callback(&record);
  if (answer == ZRMSG_WANTTEXT) {
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.component = ZR_COMP_WORKSHEET;
    record.componentClass = ZR_CLASS_LIBRARY;
    record.module = gWks.module;
    record.internalName = kInternalName;
    record.sourceModule = sourceModule;
    record.line = line;
    record.text = text;
    record.helpFile = nullptr;
    answer = callback(&record);
  }

  if (instance) SendHostMessage(frame, WKSM_HELPCONTEXT, 0, 0);
  RestoreContext(savedWnd, savedDoc);
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}

// The report's text: string `id` (or, for id 0, the first argument) used
// as the format of the arguments.
void FormatReport(char *text, UINT id, va_list args) {
  char format[kReportFormatMax + 1];
  if (id != 0) {
    char loaded[256];
    if (LoadString(gWks.module, id, loaded, sizeof loaded) == 0) {
      snprintf(text, kReportTextMax + 1, "%s", "Unable to load error message");
      return;
    }
    CutFormat(format, loaded);
  } else {
    const char *given = va_arg(args, const char *);
    CutFormat(format, given ? given : "");
  }
  vsnprintf(text, kReportTextMax + 1, format, args);
}

}  // namespace

void WksSetReportSource(const char *module, int line) {
  gWks.reportModule = module;
  gWks.reportLine = line;
}

int wksReportMessage(WORD flags, UINT id, ...) {
  char text[kReportTextMax + 1];
  va_list args;
  va_start(args, id);
  FormatReport(text, id, args);
  va_end(args);
  return Send(flags, id, text);
}

int wksReportDialogError(HWND dialog, int control, UINT id, ...) {
  char text[kReportTextMax + 1];
  va_list args;
  va_start(args, id);
  FormatReport(text, id, args);
  va_end(args);
  Send(ZRMSG_FAILURE, id, text);
  // The user goes back to the field that was wrong, its text ready to retype.
  HWND item = dialog ? GetDlgItem(dialog, control) : nullptr;
  if (item) {
    SetFocus(item);
    char name[16];
    if (GetClassName(item, name, sizeof name) > 0 && strcasecmp(name, "Edit") == 0) SendMessage(item, EM_SETSEL, 0, -1);
  }
  return 0;
}

int WksReportText(WORD flags, UINT id, const char *text) {
  char cut[kReportTextMax + 1];
  snprintf(cut, sizeof cut, "%s", text ? text : "");
  return Send(flags, id, cut);
}
