// The field reader of the comma-separated filter.
#pragma once

#include "frame/field.h"
#include "frame/stream.h"

class CsvFieldReader {
 public:
  explicit CsvFieldReader(ByteStream &stream) : stream_(stream) {}

  // The next field:
  // - blanks, tabs and line ends before it are skipped (a line end there
  //   ends no row: empty lines leave no row, and a line ending with a comma
  //   goes on in the next line);
  // - a line end (LF, CR LF, or a lone CR) ends it and the row, also inside
  //   a quoted part;
  // - a comma ends it, except inside a quoted part;
  // - a double or single quote at its start opens a quoted part; the same
  //   character closes it, and doubled stands for one; the quotes
  //   themselves are not kept;
  // - blanks and tabs after a closed quoted part are dropped; 0x1A is dropped;
  // - the first kFieldMax characters are kept.
  void Read(Field &field);

  // A quoted field is a text cell; an unquoted one that is a number as read
  // is a number cell, any other a text cell.
  static int Kind(const Field &field, double *value);

 private:
  ByteStream &stream_;
};
