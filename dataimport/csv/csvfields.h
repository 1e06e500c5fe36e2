// The field reader of the comma-separated filter.
#pragma once

#include "frame/field.h"
#include "frame/stream.h"

class CsvFieldReader {
 public:
  // `shortFields` false reads every field character by character, as a
  // check of the fast path for short fields (it gives the same fields).
  explicit CsvFieldReader(ByteStream &stream, bool shortFields = true) : stream_(stream), shortFields_(shortFields) {}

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
  // The common short field, taken at once; false when it is not one.
  bool ReadShort(Field &field);

  ByteStream &stream_;
  bool shortFields_;
  bool afterComma_ = false;  // the last field ended at a comma
};
