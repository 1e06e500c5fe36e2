// One field of a data text, as the filters' field readers leave it, and the
// loop that turns a text's fields into cells.
#pragma once

#include <stdint.h>

#include "wsi.h"

// The characters of a field that are kept; the rest of a longer field is
// read and dropped.
constexpr int kFieldMax = 79;

enum class FieldEnd { kDelimiter, kLine, kSource };

struct Field {
  char *text;  // kFieldMax + 1 characters, terminated by the reader
  int length;
  bool quoted;  // a quoted part was opened
  FieldEnd end;
  // Characters past the first kFieldMax were dropped: the field is sent as
  // a text of the characters kept, never as a number of them.
  bool cut = false;
  // When the reader knows them: the same `length` characters where they
  // stand in the source, with ByteStream::kSourceReadable bytes readable from there (the
  // number test reads them several at a time, without waiting for the
  // stores that made the copy); else null.
  const char *source = nullptr;
};

// The character that opens a quoted part: it does so only at the start of
// a field, and the same character closes it; doubled inside the part it
// stands for itself.
inline bool IsQuote(int c) { return c == '"' || c == '\''; }

// Where the next cell of a text goes: along a row, then down; each count
// stops at INT32_MAX.
struct CellPlace {
  LONG row = 0, column = 0;
  void NextColumn() {
    if (column < INT32_MAX) ++column;
  }
  void NextRow() {
    if (row < INT32_MAX) ++row;
    column = 0;
  }
};

// Reads fields with `reader` (Read(Field &), Kind(const Field &, double *))
// until the text ends and hands each cell to `sink` (Cell(kind, row,
// column, field, value) and RowEnd(), each answering 1 to go on). Returns 1,
// or the first other answer of the sink.
//
// A row is a line; each field is one cell, but an empty field that ends a
// line sends nothing, and neither does the empty end of a text after its
// last line end. An empty text is one empty cell at (0, 0).
//
// A reader that has SendRun(field, sink, place) sends there, before each
// field it reads, the run of common fields it can take at once from the
// characters in hand, each as the steps below would send it (a field of
// at least one character ended by a delimiter or a line end), and answers
// 1 or the sink's other answer.
template <class Reader, class Sink>
int ReadCells(Reader &reader, Field &field, Sink &sink) {
  CellPlace place;
  for (;;) {
    if constexpr (requires { reader.SendRun(field, sink, place); }) {
      int answer = reader.SendRun(field, sink, place);
      if (answer != 1) return answer;
    }
    reader.Read(field);
    const bool lineEnd = field.end == FieldEnd::kLine;
    const bool textEnd = field.end == FieldEnd::kSource;
    if (field.length > 0 || !(lineEnd || (textEnd && place.column == 0 && place.row > 0))) {
      double value = 0.0;
      int kind = field.length > 0 ? reader.Kind(field, &value) : WSIC_EMPTY;
      int answer = sink.Cell(kind, place.row, place.column, field, value);
      if (answer != 1) return answer;
      place.NextColumn();
    }
    if (lineEnd) {
      place.NextRow();
      int answer = sink.RowEnd();
      if (answer != 1) return answer;
    }
    if (textEnd) return 1;
  }
}
