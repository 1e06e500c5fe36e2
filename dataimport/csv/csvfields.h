// The field reader of the comma-separated filter.
#pragma once

#include "frame/field.h"
#include "frame/stream.h"

class CsvFieldReader {
 public:
  explicit CsvFieldReader(ByteStream &stream) : stream_(stream) {}

  // The next field:
  // - blanks and tabs before it are skipped, and so are line ends before
  //   the first field of a row (empty lines leave no row); after a comma a
  //   line end ends the row, so that an empty last field never joins the
  //   next line to this row;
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
  bool afterComma_ = false;  // the last field ended at a comma
};
