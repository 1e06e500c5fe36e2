// Range errors of the cell store, reported as the profile's "bug" key asks.

#include "cells/rangecheck.h"

#include "report.h"

namespace {

struct CheckText {
  const char *text;
  UINT id;  // without "bug": kIdInternalText carries the text, kIdInternal does not
};

const CheckText kChecks[] = {
    {"SetCell: Invalid column\r\n", kIdInternalText},      {"SetCell: Invalid row\r\n", kIdInternal},
    {"   GetCell: Invalid column\r\n", kIdInternal},       {"   GetCell: Invalid row\r\n", kIdInternal},
    {"   GetColExtents: Invalid column\r\n", kIdInternal}, {"   ZapCol: Invalid column\r\n", kIdInternal},
    {"   CopyPartCol: Invalid column\r\n", kIdInternal},
};

bool BugReports() {
  const WksDoc *doc = gWks.currentDoc;
  if (doc == nullptr || doc->instance == nullptr) return false;
  return GetPrivateProfileInt("Worksheet", "bug", 0, doc->instance->profilePath) != 0;
}

}  // namespace

void ReportRangeError(CellCheck check, int line) {
  const CheckText &c = kChecks[static_cast<int>(check)];
  WksSetReportSource("wksio", line);
  if (BugReports())
    wksReportMessage(ZRMSG_STOPWARNING, 0, c.text);
  else if (c.id == kIdInternalText)
    wksReportMessage(ZRMSG_INTERNALERROR, c.id, c.text);
  else
    wksReportMessage(ZRMSG_INTERNALERROR, c.id);
}
