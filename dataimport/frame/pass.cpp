// The import pass: begin record, the filter's rows, end record.

#include <stdio.h>
#include <string.h>

#include "wsiframe.h"

int WsiReport(const WsiImportContext &context, int line, UINT id, const char *text, WORD flags) {
  const CallerInstance *instance = InstanceOf(context.instanceKey) == context.instance ? context.instance : nullptr;
  return ReportToCaller(instance, kFrameKind.reportModule, line, id, text, flags);
}

int WsiReportFileError(const WsiImportContext &context, int line, UINT id) {
  const CallerInstance *instance = InstanceOf(context.instanceKey) == context.instance ? context.instance : nullptr;
  return ReportFileError(instance, kFrameKind.reportModule, line, id, context.source.path, 0, ZRMSG_FAILURE);
}

namespace {

// A warning of the file's format, with the row (counted from 1) and what
// is odd about it.
void ReportRow(const WsiImportContext &context, int line, LONG row, const char *what) {
  char message[120], text[240];
  if (LoadString(Frame().module, kWsiFormatId, message, sizeof message) == 0) message[0] = '\0';
  snprintf(text, sizeof text, "%s\r\nRow %lld: %s", message, static_cast<long long>(row) + 1, what);
  WsiReport(context, line, kWsiFormatId, text, ZRMSG_WARNING);
}

}  // namespace

void ReportOddCell(WsiImportContext &context, int kind, LONG row, LONG column, const Field &field) {
  if (kind == WSIC_TEXT && !context.zeroReported && memchr(field.text, 0, static_cast<size_t>(field.length))) {
    context.zeroReported = true;
    ReportRow(context, __LINE__, row, "a zero byte ends a field's text");
  }
  if (column > kWsiLastColumn && !context.columnReported) {
    context.columnReported = true;
    ReportRow(context, __LINE__, row, "cells past the last column (IV)");
  }
}

int RunWsiPass(WsiImportContext &context) {
  Source &source = context.source;
  if (!OpenTextSource(source, "rb")) {
    WsiReportFileError(context, __LINE__, WSIE_OPEN);
    return WSIE_OPEN;
  }
  if (IsMemorySource(source))
    context.stream.OpenMemory(source.block, source.size);
  else
    context.stream.OpenFile(source.stream);
  // Files saved by many editors and spreadsheets begin with one.
  context.stream.SkipByteOrderMark();

  WSI_CELLREC begin;
  begin.kind = WSIC_BEGIN;
  begin.row = begin.column = 0;
  begin.reserved = 0;
  begin.data.begin.component = kFrameLibrary.component;
  begin.data.begin.context = &context;
  begin.data.begin.sourceSize = source.size;
  begin.data.begin.fileType = kWsiFilter.fileType;
  int result = DeliverCell(context, begin);
  if (result == WSIR_DONE) result = kWsiFilter.rows(context);
  source.position = static_cast<DWORD>(context.stream.Consumed());

  // A read error is no end of the data: what came before it stays sent,
  // but the import does not end as done.
  if (result == WSIR_DONE && context.stream.failed()) {
    WsiReportFileError(context, __LINE__, WSIE_READ);
    result = WSIE_READ;
  }
  if (result == WSIR_DONE) {
    UpdateWsiProgress(context);
    WSI_CELLREC end;
    end.kind = WSIC_END;
    end.row = end.column = 0;
    end.reserved = 0;
    result = DeliverCell(context, end);
  }
  CloseTextSource(source);
  return result;
}
