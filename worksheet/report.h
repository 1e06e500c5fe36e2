// The worksheet's reporter: every message of the library reaches the host
// through it, with component 100, class 2 and the internal name "ZRWKS".
#pragma once

#include "msgids.h"
#include "records.h"

// The source module and line that the next report names.
void WksSetReportSource(const char *module, int line);

// Reports to the host: the text of string `id` (at most 79 characters of
// it) is the format of the arguments; for id 0 the first argument is the
// format. The text holds at most 199 characters. 1 go on, 0 stop.
int wksReportMessage(WORD flags, UINT id, ...);
// Reports a wrong field of a dialog (flags 0x8001, text as for
// wksReportMessage), then puts the focus on the control and, for an edit
// control, selects all of its text. 0.
int wksReportDialogError(HWND dialog, int control, UINT id, ...);
// Reports `text` as it stands, cut only to the text limit.
int WksReportText(WORD flags, UINT id, const char *text);

constexpr size_t kReportFormatMax = 79;
constexpr size_t kReportTextMax = 199;

#define WKS_REPORT(module, ...) (WksSetReportSource(module, __LINE__), wksReportMessage(__VA_ARGS__))
// An internal condition: "Internal Error!".
#define WKS_INTERNAL(module) WKS_REPORT(module, ZRMSG_INTERNALERROR, kIdInternal)
// An internal condition with a text: "Internal Error!\n%s".
#define WKS_INTERNAL_TEXT(module, text) WKS_REPORT(module, ZRMSG_INTERNALERROR, kIdInternalText, text)
// A diagnostic literal.
#define WKS_DIAG(module, text) WKS_REPORT(module, ZRMSG_STOPWARNING, 0, text)
// A failed entry check: the internal error, then the entry's diagnostic.
#define WKS_CHECK_FAILED(module, text) (WKS_INTERNAL(module), WKS_DIAG(module, text))
// Exhausted memory in `what`: "Insufficient memory:  %s".
#define WKS_NO_MEMORY(module, what) WKS_REPORT(module, ZRMSG_INTERNALERROR, kIdNoMemory, what)
