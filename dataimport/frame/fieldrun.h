// The run of short fields that a field reader sends at once from the
// characters in hand: the filters' fast path for the bulk of a data text,
// with the number reading and the delivery inline.
#pragma once

#include <stdint.h>

#include "decimal.h"
#include "field.h"
#include "stream.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fieldrun {

#if defined(__SSE2__)
// Bit i set when p[i] is `delimiter` or a character up to 0x1A, for the 64
// characters from p: every character that ends a field, and the other
// control characters (a run ends before a field that holds one). Two tests
// a character where the exact set takes four.
ZR_INLINE uint64_t EndCandidates64(const BYTE *p, BYTE delimiter) {
  const __m128i ends = _mm_set1_epi8(static_cast<char>(delimiter)), controls = _mm_set1_epi8(0x1A);
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, ends), _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v));
    bits |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * i);
  }
  return bits;
}
#endif

// Sends the fields that begin in the characters in hand, one after
// another, as ReadCells would send them, while each one is 1 to 31
// characters that hold no control character, ended by `delimiter`, a LF or
// a CR (with the LF of a CR LF), and begins at least
// ByteStream::kSourceReadable characters before the end of the characters
// in hand. A plain decimal is a number cell of its value; for any other
// field `other(text, length, source, &value)` answers its kind (WSIC_NUMBER
// with the value, or WSIC_TEXT), or -1 to leave it to the reader's
// character loop. `text` is the field's terminated copy in field.text,
// `source` where it stands. A filter without a delimiter passes '\n'.
//
// Stops before the first other field; the stream then stands past the
// last field sent and its end. Answers 1, or the sink's other answer.
//
// The loop is compiled twice: for processors with SSSE3 and LZCNT, with
// the digits read by SSSE3 (decimal::UseVectorDigits), and for the others,
// with the digits read eight at a time in a word; the choice is made once
// a run.
template <class Digits, class Other, class Sink>
ZR_INLINE int SendShortFieldsWith(ByteStream &stream, BYTE delimiter, Field &field, Sink &sink, CellPlace &place,
                                  Other other) {
#if defined(__SSE2__)
  static_assert(kFieldMax >= 32);
  const ByteStream::Span span = stream.InHand();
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
  // The place stays in registers until the end.
  CellPlace at = place;
  int answer = 1;
  field.quoted = false;
  field.cut = false;
  field.source = nullptr;
  // Held here, not reloaded through `field` after each call.
  char *const text = field.text;
  while (p <= last) {
    if (ends == 0) {
      // The field's end lies past the window: the next one begins here.
      if (limit - p < 64) break;
      window = p;
      ends = EndCandidates64(p, delimiter);
      if (ends == 0) break;
    }
    const BYTE *stop = window + __builtin_ctzll(ends);
    const int n = static_cast<int>(stop - p);
    const BYTE end = *stop;
    const bool lineEnd = end == '\n' || end == '\r';
    // Empty, long, going on past a dropped 0x1A, or holding another control
    // character: the character loop's.
    if (static_cast<unsigned>(n - 1) >= 31 || !(lineEnd || end == delimiter)) break;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    const char *source = reinterpret_cast<const char *>(p);
    double value;
    int kind = WSIC_NUMBER;
    const bool plain = decimal::PlainDecimal<Digits>(source, n, low, high, &value);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(text), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(text + 16), high);
    text[n] = '\0';
    if (!plain) {
      // Its own variable, so that `value` never lives in memory.
      double otherValue = 0.0;
      kind = other(static_cast<const char *>(text), n, source, &otherValue);
      if (kind < 0) break;
      value = otherValue;
    }
    field.length = n;
    field.end = lineEnd ? FieldEnd::kLine : FieldEnd::kDelimiter;
    ends &= ends - 1;
    p = stop + 1;
    stream.Leave(p);
    answer = sink.Cell(kind, at.row, at.column, field, value);
    if (answer != 1) break;
    at.NextColumn();
    if (lineEnd) {
      at.NextRow();
      answer = sink.RowEnd();
      if (answer != 1) break;
      // The LF of a CR LF, which belongs to this line end; it is the
      // window's next end when it lies in the window.
      if (end == '\r' && p != limit && *p == '\n') {
        stream.Leave(++p);
        ends &= ends - 1;
      }
    }
  }
  place = at;
  return answer;
#else
  (void)stream, (void)delimiter, (void)field, (void)sink, (void)place, (void)other;
  return 1;
#endif
}

#if defined(__SSE2__)
template <class Other, class Sink>
__attribute__((target("ssse3,lzcnt"))) int SendShortFieldsSsse3(ByteStream &stream, BYTE delimiter, Field &field,
                                                                Sink &sink, CellPlace &place, Other other) {
  return SendShortFieldsWith<decimal::VectorDigits>(stream, delimiter, field, sink, place, other);
}
#endif

template <class Other, class Sink>
ZR_INLINE int SendShortFields(ByteStream &stream, BYTE delimiter, Field &field, Sink &sink, CellPlace &place,
                              Other other) {
#if defined(__SSE2__)
  if (decimal::UseVectorDigits()) return SendShortFieldsSsse3(stream, delimiter, field, sink, place, other);
#endif
  return SendShortFieldsWith<decimal::WordDigits>(stream, delimiter, field, sink, place, other);
}

}  // namespace fieldrun
