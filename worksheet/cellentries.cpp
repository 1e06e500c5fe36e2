// The host's cell entries: cells, used limits, names, the modified flag and
// the string table.

#include <stdio.h>
#include <string.h>

#include "cells/cells.h"
#include "cells/rangecheck.h"
#include "context.h"
#include "documents/documents.h"
#include "entries.h"
#include "format/numformat.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"

namespace {

const char kModule[] = "wksinter";

void EmptyBuffer(char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
}

}  // namespace

// Runs `f` with the handle's document current; `failure` after the entry's
// report when the handle names no document.
template <typename F>
int OnDocument(HWKS handle, const char *diagnostic, int failure, F f) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, diagnostic);
    return failure;
  }
  DocContext context(doc);
  return context.ok() ? f(doc) : failure;
}

int WINAPI wksSetCell(HWKS handle, LONG row, LONG column, const void *data, int kind) {
  return OnDocument(handle, "wksSetCell - invalid hWks passed", 0,
                    [&](WksDoc *) { return SetCell(row, column, data, kind); });
}

int WINAPI wksGetCell(HWKS handle, LONG row, LONG column, void *buffer, int size) {
  return OnDocument(handle, "wksGetCell - invalid hWks passed", 0,
                    [&](WksDoc *) { return GetCell(row, column, buffer, size); });
}

int WINAPI wksGetFormattedCell(HWKS handle, LONG row, LONG column, char *buffer, int size) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksGetFormattedCell - invalid hWks passed");
    EmptyBuffer(buffer, size);
    return 0;
  }
  if (size < 0) size = 0;
  if (size > 0 && buffer == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  DocContext context(doc);
  if (!context.ok()) {
    EmptyBuffer(buffer, size);
    return 0;
  }
  // A number is read into a float of our own, whatever the buffer's size.
  float value;
  int kind = GetCellType(row, column) == WKS_NUMBER ? GetCell(row, column, &value, sizeof value)
                                                    : GetCell(row, column, buffer, size);
  if (kind == WKS_NUMBER) {
    std::string text = FormatNumberText(doc->columns[column].format, value);
    CopyText(buffer, static_cast<size_t>(size), text.c_str());
    return 1;
  }
  if (kind == WKS_TEXT) return 1;
  EmptyBuffer(buffer, size);
  return 0;
}

void WINAPI WksGetUsedLimits(HWKS handle, LONG *firstColumn, LONG *firstRow, LONG *lastColumn, LONG *lastRow) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "WksGetUsedLimits - invalid hWks passed");
    return;
  }
  if (!firstColumn || !firstRow || !lastColumn || !lastRow) {
    WKS_INTERNAL(kModule);
    return;
  }
  *firstColumn = doc->firstColumn;
  *firstRow = doc->firstRow;
  *lastColumn = doc->lastColumn;
  *lastRow = doc->lastRow;
}

int WINAPI wksGetFileName(HWKS handle, char *buffer, int size) {
  if (buffer == nullptr || size < 1) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksGetFileName - invalid hWks passed");
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), doc->path));
}

int WINAPI wksGetTitle(HWKS handle, char *buffer, int size) {
  if (buffer == nullptr || size < 1) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_INTERNAL(kModule);
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), DocPathOrTitle(doc).c_str()));
}

int WINAPI wksIsDirty(HWKS handle) {
  WksDoc *doc = DocFromHandle(handle);
  if (doc == nullptr) {
    WKS_CHECK_FAILED(kModule, "wksIsDirty - invalid hWks passed");
    return 0;
  }
  return (doc->flags & kDocModified) ? 1 : 0;
}

int WINAPI wksLoadString(UINT id, char *buffer, int size) { return LoadString(gWks.module, id, buffer, size); }
