// The field reader of the comma-separated filter.
#pragma once

#include <stddef.h>

#include "frame/decimal.h"
#include "frame/field.h"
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

#if defined(__SSE2__)
  // Bit i set when p[i] is a comma or a character up to 0x1A, for the 64
  // characters from p: every character that ends a field, and the other
  // control characters (a run ends before a field that holds one). Two
  // tests a character where the exact set takes four.
  static uint64_t EndCandidates64(const BYTE *p) {
    const __m128i comma = _mm_set1_epi8(','), controls = _mm_set1_epi8(0x1A);
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v));
      bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * i);
    }
    return bits;
  }
#endif

  ByteStream &stream_;
  bool shortFields_;
  bool afterComma_ = false;  // the last field ended at a comma
};

template <class Sink>
int CsvFieldReader::SendRun(Field &field, Sink &sink, CellPlace &place) {
#if defined(__SSE2__)
  static_assert(kFieldMax >= 32);
  if (!shortFields_) return 1;
  const ByteStream::Span span = stream_.InHand();
  const BYTE *p = span.next;  // where the next field begins
  const BYTE *const limit = span.end;
  if (limit - p < 64) return 1;
  // Fields taken here begin at `last` or before it: kSourceReadable bytes
  // are readable from their start.
  const BYTE *const last = limit - ByteStream::kSourceReadable;
  // The fields are found through the bits of the characters that may end
  // them in a window of 64 characters in hand, so that finding the next
  // field waits only for the bits of this one, not for its characters.
  const BYTE *window = p;
  uint64_t ends = 0;  // of the window's characters, those at p and after it
  const BYTE *const first = p;
  // The place stays in registers until the end.
  CellPlace at = place;
  int answer = 1;
  field.quoted = false;
  field.cut = false;
  field.source = nullptr;
  // Held here, not reloaded through `this` and `field` after each call.
  ByteStream &stream = stream_;
  char *const text = field.text;
  while (p <= last) {
    if (ends == 0) {
      // The field's end lies past the window: the next one begins here.
      if (limit - p < 64) break;
      window = p;
      ends = EndCandidates64(p);
      if (ends == 0) break;
    }
    const BYTE *stop = window + __builtin_ctzll(ends);
    const int n = static_cast<int>(stop - p);
    const BYTE end = *stop;
    // Empty, long, going on past a dropped 0x1A, or holding another control
    // character: the character loop's.
    constexpr uint64_t kRunEnds = 1ull << ',' | 1ull << '\n' | 1ull << '\r';
    if (static_cast<unsigned>(n - 1) >= 31 || !(kRunEnds >> end & 1)) break;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const char *source = reinterpret_cast<const char *>(p);
    double value;
    int kind = WSIC_NUMBER;
    const bool plain = decimal::PlainDecimal(source, n, low, high, &value);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(text), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(text + 16), high);
    text[n] = '\0';
    if (!plain) {
      if (!BeginsShort(*p)) break;  // a blank or a quote first: the character loop's
      // Its own variable, so that `value` never lives in memory.
      double other = 0.0;
      if (!OtherFieldNumber(text, static_cast<size_t>(n), &other, source)) kind = WSIC_TEXT;
      value = other;
    }
    field.length = n;
    field.end = end == ',' ? FieldEnd::kDelimiter : FieldEnd::kLine;
    ends &= ends - 1;
    p = stop + 1;
    stream.Leave(p);
    answer = sink.Cell(kind, at.row, at.column, field, value);
    if (answer != 1) break;
    at.NextColumn();
    if (end != ',') {
      at.NextRow();
      answer = sink.RowEnd();
      if (answer != 1) break;
      // The LF of a CR LF, which the next field would skip before it; it
      // is the window's next end when it lies in the window.
      if (end == '\r' && p != limit && *p == '\n') {
        stream.Leave(++p);
        ends &= ends - 1;
      }
    }
  }
  place = at;
  // The stream stands past the last field sent, and past its end (or the
  // LF after its CR).
  const BYTE *const taken = stream.InHand().next;
  if (taken != first) afterComma_ = taken[-1] == ',';
  return answer;
#else
  (void)field, (void)sink, (void)place;
  return 1;
#endif
}
