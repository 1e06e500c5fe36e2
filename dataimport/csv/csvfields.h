// The field reader of the comma-separated filter.
#pragma once

#include <stddef.h>

#include "frame/field.h"
#include "frame/fieldrun.h"
#include "frame/number.h"
#include "frame/stream.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Characters that end an unquoted field, or are dropped.
inline constexpr EndSet kCsvEnds(',', '\n', '\r', 0x1A);

class CsvFieldReader {
 public:
  // `shortFields` false reads every field character by character, as a
  // check of the fast path for short fields (it gives the same fields).
  explicit CsvFieldReader(ByteStream &stream, bool shortFields = true) : stream_(stream), shortFields_(shortFields) {}

  // The next field:
  // - blanks and tabs before it are skipped, and so are line ends before
  //   the first field of a row (empty lines leave no row); after a comma a
  //   line end ends the row with an empty last field, as every CSV reader
  //   has it (the chosen behaviour), so that the next line never joins
  //   this row;
  // - a line end (LF, CR LF, or a lone CR) ends it and the row, also inside
  //   a quoted part;
  // - a comma ends it, except inside a quoted part;
  // - a double or single quote at its start opens a quoted part; the same
  //   character closes it, and doubled stands for one; the quotes
  //   themselves are not kept;
  // - blanks and tabs after a closed quoted part are dropped; 0x1A is dropped;
  // - the first kFieldMax characters are kept.
  void Read(Field &field);

  // A quoted field, or one that was cut, is a text cell; an unquoted one
  // that is a number as read is a number cell, any other a text cell.
  static int Kind(const Field &field, double *value);

  // Sends the fields that are taken whole by ReadShort, one after another
  // from the characters in hand, as ReadCells would send them; stops
  // before any other field. 1, or the sink's other answer.
  template <class Sink>
  int SendRun(Field &field, Sink &sink, CellPlace &place);

 private:
  // Whether c may begin a field that ReadShort takes: no blank, quote, line
  // end, comma or 0x1A.
  static bool BeginsShort(BYTE c) {
    constexpr uint64_t kNot = 1ull << ' ' | 1ull << '\t' | 1ull << '"' | 1ull << '\'' | 1ull << ',' | 1ull << '\n' |
                              1ull << '\r' | 1ull << 0x1A;
    return c >= 64 || !(kNot >> c & 1);
  }

  // The common short field, taken at once; false when it is not one.
  bool ReadShort(Field &field);

  ByteStream &stream_;
  bool shortFields_;
  bool afterComma_ = false;  // the last field ended at a comma
};

template <class Sink>
int CsvFieldReader::SendRun(Field &field, Sink &sink, CellPlace &place) {
  if (!shortFields_) return 1;
  const BYTE *const first = stream_.InHand().next;
  const int answer = fieldrun::SendShortFields(
      stream_, ',', field, sink, place, [](const char *text, int n, const char *source, double *value) {
        if (!BeginsShort(static_cast<BYTE>(*source))) return -1;  // a blank or a quote first
        return OtherFieldNumber(text, static_cast<size_t>(n), value, source) ? WSIC_NUMBER : WSIC_TEXT;
      });
  // The stream stands past the last field sent, and past its end (or the
  // LF after its CR).
  const BYTE *const taken = stream_.InHand().next;
  if (taken != first) afterComma_ = taken[-1] == ',';
  return answer;
}
