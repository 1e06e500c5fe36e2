// The field reader of the delimited-text filter: fields separated by one
// delimiter character, a line to a row.
#pragma once

#include "frame/field.h"
#include "frame/stream.h"

// Delimiter settings: 0 is no delimiter (a line is one field); a line-end
// character or a code outside 1-255 is refused.
constexpr int kNoDelimiter = 0;
bool IsValidDelimiter(int delimiter);

class TextFieldReader {
 public:
  TextFieldReader(ByteStream &stream, int delimiter);

  // The next field:
  // - the delimiter ends it, except inside a quoted part;
  // - a line end (LF, CR LF, or a lone CR) ends it and the row, also inside
  //   a quoted part;
  // - 0x1A is dropped;
  // - a double or single quote opens a quoted part when only blanks came
  //   before it in the field; the same character closes it, and doubled
  //   stands for one; the quotes themselves are not kept;
  // - the first kFieldMax characters are kept.
  void Read(Field &field);

  // A field whose cleaned copy (leading blanks skipped, '$' and ',' taken
  // out, trailing blanks cut) is a number is a number cell; any other, and
  // a field that was cut, is a text cell with the field as read.
  static int Kind(const Field &field, double *value);

 private:
  ByteStream &stream_;
  int delimiter_;         // -2 for none: never equal to a character
  bool afterCR_ = false;  // the last field ended at a CR: an LF right after it belongs to it
  EndSet ends_;           // characters that end an unquoted field, or are dropped
};
