// The field reader of the delimited-text filter: fields separated by one
// delimiter character, a line to a row.
#pragma once

#include "frame/field.h"
#include "frame/fieldrun.h"
#include "frame/number.h"
#include "frame/stream.h"

// Delimiter settings: 0 is no delimiter (a line is one field); a line-end
// character or a code outside 1-255 is refused.
constexpr int kNoDelimiter = 0;
bool IsValidDelimiter(int delimiter);

class TextFieldReader {
 public:
  // `runs` false leaves every field to Read, as a check of SendRun (it
  // gives the same cells).
  TextFieldReader(ByteStream &stream, int delimiter, bool runs = true);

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

  // Sends the short fields in hand that begin with neither a blank nor a
  // quote, one after another, as ReadCells would send them; stops before
  // any other field. 1, or the sink's other answer.
  template <class Sink>
  int SendRun(Field &field, Sink &sink, CellPlace &place);

 private:
  // Whether cleaning leaves the `length` characters at `source` (with
  // ByteStream::kSourceReadable bytes readable) as they are: none of them
  // is a blank, '$' or ','. False for more than 32 characters.
  static bool NeedsNoCleaning(const char *source, int length);
  // Kind for the `length` characters of a field's terminated copy `text`
  // that cleaning may change.
  static int CleanedKind(const char *text, int length, double *value);

  ByteStream &stream_;
  int delimiter_;  // -2 for none: never equal to a character
  bool runs_;
  bool afterCR_ = false;  // the last field ended at a CR: an LF right after it belongs to it
  EndSet ends_;           // characters that end an unquoted field, or are dropped
};

template <class Sink>
int TextFieldReader::SendRun(Field &field, Sink &sink, CellPlace &place) {
  if (!runs_) return 1;
  if (afterCR_) {
    // The LF of the last field's CR LF is taken before the run.
    const ByteStream::Span span = stream_.InHand();
    if (span.next == span.end) return 1;
    if (*span.next == '\n') stream_.Leave(span.next + 1);
    afterCR_ = false;
  }
  const BYTE *const first = stream_.InHand().next;
  const BYTE delimiter = static_cast<BYTE>(delimiter_ >= 0 ? delimiter_ : '\n');
  const int answer = fieldrun::SendShortFields(
      stream_, delimiter, field, sink, place, [](const char *text, int n, const char *source, double *value) {
        if (*source == ' ' || IsQuote(*source)) return -1;  // a quoted part may open
        if (NeedsNoCleaning(source, n))
          return OtherFieldNumber(text, static_cast<size_t>(n), value, source) ? WSIC_NUMBER : WSIC_TEXT;
        return CleanedKind(text, n, value);
      });
  // The stream stands past the last field sent and its end: a CR there may
  // have its LF still to come.
  const BYTE *const taken = stream_.InHand().next;
  if (taken != first) afterCR_ = taken[-1] == '\r';
  return answer;
}
