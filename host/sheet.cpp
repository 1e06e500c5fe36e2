// zrhost sheet: opens the worksheet library as a host does, fills a new
// document from cell assignments and prints its used range, each number
// formatted by its column's format.
//
// Input: one assignment a line (assign.h); a bad line is reported with
// its number and the others are stored. Output: the used range
// ("A1:C7"), then a tab-separated table of the rows that hold a cell,
// headed by the column letters.

#include <stdio.h>

#include <set>
#include <string>

#include "assign.h"
#include "codepage.h"
#include "host.h"
#include "sheetdoc.h"
#include "wks.h"
#include "wkslib.h"

namespace zrhost {
namespace {

// One assignment; an error text, or "" when it was stored.
std::string Store(SheetDocument &sheet, const Assignment &a) {
  LONG row = static_cast<LONG>(a.row), column = static_cast<LONG>(a.column);
  int stored;
  if (a.kind == WKS_NUMBER)
    stored = sheet.t.wksSetCell(sheet.doc, row, column, &a.number, WKS_NUMBER);
  else if (a.kind == WKS_TEXT)
    stored = sheet.t.wksSetCell(sheet.doc, row, column, a.text.c_str(), WKS_TEXT);
  else
    stored = sheet.t.wksSetCell(sheet.doc, row, column, nullptr, WKS_EMPTY);
  if (!stored) return "the worksheet refused the cell";
  sheet.rows.insert(row);
  return "";
}

}  // namespace

void PrintSheet(const SheetDocument &sheet) {
  LONG c1, r1, c2, r2;
  sheet.t.WksGetUsedLimits(sheet.doc, &c1, &r1, &c2, &r2);
  if (c1 > c2 || r1 > r2) {
    printf("(empty)\n");
    return;
  }
  printf("%s%ld:%s%ld\n", ColumnName(c1).c_str(), static_cast<long>(r1) + 1, ColumnName(c2).c_str(),
         static_cast<long>(r2) + 1);
  for (LONG c = c1; c <= c2; ++c) printf("\t%s", ColumnName(c).c_str());
  printf("\n");
  char text[512];
  for (LONG r : sheet.rows) {
    if (r < r1 || r > r2) continue;
    std::string line = std::to_string(static_cast<long>(r) + 1);
    bool any = false;
    for (LONG c = c1; c <= c2; ++c) {
      any |= sheet.t.wksGetFormattedCell(sheet.doc, r, c, text, sizeof text) == 1;
      line += '\t';
      line += UserText(text);
    }
    if (any) printf("%s\n", line.c_str());
  }
}

int FillSheet(SheetDocument &sheet, FILE *in, const char *name, const char *job) {
  int errors = 0;
  std::string line, error;
  Assignment a;
  for (long number = 1; ReadAssignmentLine(in, &line, &error, number == 1); ++number) {
    if (error.empty() && ParseAssignment(line, &a, &error) && error.empty()) error = Store(sheet, a);
    if (!error.empty()) {
      fprintf(stderr, "zrhost %s: %s:%ld: %s\n", job, name, number, error.c_str());
      ++errors;
    }
  }
  if (ferror(in)) {
    fprintf(stderr, "zrhost %s: %s: a read error\n", job, name);
    ++errors;
  }
  return errors;
}

int Sheet(const Args &args) {
  if (args.Has("--load") || args.Has("--save")) return SheetFiles(args);
  FILE *in = stdin;
  std::string name = "<stdin>";
  if (!args.operands.empty() && args.operands[0] != "-") {
    name = args.operands[0];
    in = zr_fopen(name.c_str(), "r");
    if (in == nullptr) {
      fprintf(stderr, "zrhost sheet: %s\n", CannotBeOpened(name).c_str());
      return 1;
    }
  }

  int status = 1;
  {
    WorksheetLibrary library;
    SheetDocument sheet;
    bool open = library.Open("sheet");
    if (open && (sheet.doc = library.t.wksCreate(WorksheetLibrary::kHostKey)) == nullptr)
      fprintf(stderr, "zrhost sheet: the worksheet library does not open\n");
    if (sheet.doc) {
      sheet.t = library.t;
      int errors = FillSheet(sheet, in, name.c_str(), "sheet");
      PrintSheet(sheet);
      sheet.t.wksDestroy(sheet.doc);
      status = errors ? 1 : 0;
    }
  }
  if (in != stdin) fclose(in);
  return status;
}

}  // namespace zrhost
