// The input of zrhost sheet: lines of cell assignments, one a line.
//   B3=1.5        a number (stored as a 32-bit float)
//   A1="text"     a text; "" inside stands for one quote
//   C7=           an empty cell
// Blank lines and lines starting with '#' are passed over; spaces and
// tabs around the cell and the value do not count. A UTF-8 byte-order
// mark that begins the input is no part of its first line. A text is in
// the user's codeset and is stored in the libraries' (codepage.h): one
// that does not convert makes the line a bad one.
#pragma once

#include <stdio.h>

#include <string>
#include <string_view>

namespace zrhost {

struct Assignment {
  long column = 0;  // 0 for A
  long row = 0;     // 0 for row 1
  int kind = 0;     // WKS_NUMBER, WKS_TEXT or WKS_EMPTY
  float number = 0;
  std::string text;
};

// The longest line read.
constexpr size_t kMaxAssignmentLine = 65536;

// "B3" -> column 1, row 2; false for anything else.
bool ParseReference(std::string_view ref, long *column, long *row);
// Column 1 -> "B": A to Z, then AA to IV.
std::string ColumnName(long column);

// One line: false when it holds no assignment (blank or a comment).
// Otherwise true, with *error "" and *out filled, or *error saying what
// is wrong with it.
bool ParseAssignment(std::string_view line, Assignment *out, std::string *error);

// The next line of `in`, without its line end (LF, or CR LF); false at
// the end of the input. A line holding a NUL or another control byte
// but the tab, or one longer than kMaxAssignmentLine, comes back with
// *error saying so (its column counted from 1), and the next line
// starts after its line end. The `first` line of the input loses a
// byte-order mark that begins it (its columns counted after the mark).
bool ReadAssignmentLine(FILE *in, std::string *line, std::string *error, bool first = false);

}  // namespace zrhost
