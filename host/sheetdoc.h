// A worksheet document that zrhost fills from cell assignments and prints
// by its column formats (zrhost sheet, zrhost grid).
#pragma once

#include <stdio.h>

#include <set>
#include <string>

#include "wks.h"

namespace zrhost {

struct SheetDocument {
  WKS_TABLE t{};
  HWKS doc = nullptr;
  std::set<LONG> rows;  // rows that were given a value
};

// Stores each assignment line of `in`; a bad line is reported as
// "zrhost JOB: NAME:LINE: what". The count of bad lines.
int FillSheet(SheetDocument &sheet, FILE *in, const char *name, const char *job);
// The used range ("A1:C7"), then a tab-separated table of the rows that
// hold a cell, headed by the column letters.
void PrintSheet(const SheetDocument &sheet);

struct Args;
// zrhost sheet --load IN --save OUT: a data file converted through a
// worksheet window's Save As.
int SheetFiles(const Args &args);
// The format that the extension of the file `name` names when it is none
// of the two the worksheet writes ("an OpenDocument spreadsheet" for
// .ods), else null: --save refuses such a name unless --ascii is given.
const char *OtherFormat(const std::string &name);

}  // namespace zrhost
