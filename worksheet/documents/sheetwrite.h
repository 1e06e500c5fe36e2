// Writing a document's cells as SYLK or delimited ASCII text: the records,
// the file writers and the walk over the cells that passes empty blocks by.
#pragma once

#include <stdint.h>

#include <string>

#include "records.h"

// Save option bits (the instance's save options).
constexpr WORD kSaveComma = 0x0001;
constexpr WORD kSaveSpace = 0x0002;
constexpr WORD kSaveBackup = 0x0004;
constexpr WORD kSaveQuote = 0x0008;

// A number as written: FormatNumber's General 7 digits when that reads back
// as the same float, else the shortest General text of 8 or 9 digits that does.
std::string SheetNumberText(float value);
// A SYLK text field's contents: ';' doubled, CR, LF and ESC as the format's
// escape sequences.
std::string SylkEscape(const char *text);
// The B record, "B;D%ld %ld %ld %ld\r\n" (rows and columns from 0), or
// "B;D0 0 0 0\r\n" for an empty block.
std::string SylkBounds(LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow);
// The "F;W" records of the columns: one a run of the same width (its
// hidden bit left out), columns from 1.
std::string SylkWidthRuns(const WksDoc *doc, LONG firstColumn, LONG lastColumn);
// The "F;F..." letter, digit and alignment of a column's format word for a file.
std::string SylkFileFormat(WORD format, LONG column);

// Where the writers' bytes go: a buffer handed on in pieces.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be taken; the writers stop then.
  virtual bool Put(const char *bytes, size_t size) = 0;
};

// Calls f(row, column, kind, value) for every non-empty cell of the block
// in row order, then column order; rows of no cell cost nothing. Stops when
// f answers false (and answers false).
template <typename F>
bool ForEachCellByRow(const WksDoc *doc, LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow, F f);

// Progress of a writer: a step every `every` rows (none for 0); true when
// the user cancelled.
struct RowProgress {
  int64_t every = 0;
  int64_t next = 0;
  int64_t first = 0;
  bool cancelled = false;
  // Rows up to `row` are written.
  bool Reached(int64_t row);
};

// The whole document as SYLK or as delimited ASCII (options kSave*) into
// the sink; false when the sink failed or the user cancelled
// (`*cancelled` tells which).
bool WriteSylk(const WksDoc *doc, ByteSink &sink, bool *cancelled);
bool WriteAscii(const WksDoc *doc, WORD options, ByteSink &sink, bool *cancelled);

#include "documents/sheetwalk.inl"
