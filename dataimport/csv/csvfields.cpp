#include "csvfields.h"

#include "frame/number.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

}  // namespace

#if defined(__SSE2__)
// Most fields of most files: unquoted, fewer than 32 characters, ended by
// a comma or a line end, starting right where the last one ended and in
// hand with 32 characters more. They are taken whole at once, as the
// character loop below would take them; false leaves the rest to it.
bool CsvFieldReader::ReadShort(Field &field) {
  static_assert(kFieldMax >= 32);
  ByteStream::Span span = stream_.InHand();
  if (span.end - span.next < 32) return false;
  const BYTE first = span.next[0];
  if (IsBlank(first) || IsQuote(first) || kCsvEnds.Has(first)) return false;
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(span.next));
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(span.next + 16));
  unsigned bits = kCsvEnds.Match(low) | kCsvEnds.Match(high) << 16;
  if (bits == 0) return false;
  const int n = __builtin_ctz(bits);
  const BYTE end = span.next[n];
  if (end == 0x1A) return false;  // dropped, and the field goes on
  _mm_storeu_si128(reinterpret_cast<__m128i *>(field.text), low);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(field.text + 16), high);
  field.text[n] = '\0';
  field.length = n;
  field.quoted = false;
  field.cut = false;
  field.end = end == ',' ? FieldEnd::kDelimiter : FieldEnd::kLine;
  field.source = stream_.Padded() || span.end - span.next >= static_cast<ptrdiff_t>(ByteStream::kSourceReadable)
                     ? reinterpret_cast<const char *>(span.next)
                     : nullptr;
  stream_.Leave(span.next + n + 1);
  afterComma_ = end == ',';
  return true;
}
#else
bool CsvFieldReader::ReadShort(Field &) { return false; }
#endif

void CsvFieldReader::Read(Field &field) {
  if (shortFields_ && ReadShort(field)) return;
  char *text = field.text;
  int n = 0;
  bool open = false;    // inside a quoted part
  bool closed = false;  // a quoted part has been closed
  bool justClosed = false;
  int quote = 0;
  bool dropped = false;  // characters past kFieldMax
  field.quoted = false;

  StreamCursor in(stream_);
  // Line ends before the first field of a row are skipped; after a comma
  // a line end ends the row (its last field is empty).
  int c = in.Next();
  while (IsBlank(c) || (IsLineEnd(c) && !afterComma_)) c = in.Next();
  field.source = nullptr;
  // Most fields: no quote, kept up to the character that ends them.
  if (c >= 0 && !kCsvEnds.Has(c) && !IsQuote(c)) {
    const BYTE *start = in.At() - 1;  // where c stands
    text[n++] = static_cast<char>(c);
    in.TakeRun(kCsvEnds, text, n);
    // The field is all of one run of the block in hand: it stands there as
    // it was copied (a run that went on into the next block, or past the
    // characters kept, leaves a distance other than n).
    // The character after it must be in hand too: fetching the next block
    // would overwrite the buffer the field stands in.
    const bool whole = in.At() - start == n && n < kFieldMax && in.At() < in.Limit() &&
                       (stream_.Padded() || in.Limit() - start >= static_cast<ptrdiff_t>(ByteStream::kSourceReadable));
    c = in.Next();
    if (whole && (c == ',' || IsLineEnd(c))) field.source = reinterpret_cast<const char *>(start);
  }
  for (;; c = in.Next()) {
    if (c == ByteStream::kEnd) {
      field.end = FieldEnd::kSource;
      break;
    }
    if (IsLineEnd(c)) {
      // The LF of a CR LF is skipped before the next field.
      field.end = FieldEnd::kLine;
      break;
    }
    if (c == ',' && !open) {
      field.end = FieldEnd::kDelimiter;
      break;
    }
    if (c == 0x1A) continue;
    if (open) {
      if (c == quote) {
        open = false;
        closed = justClosed = true;
        continue;
      }
    } else if (justClosed && c == quote) {
      open = true;  // a doubled quote: one quote character, and the part goes on
      justClosed = false;
    } else if (n == 0 && !field.quoted && IsQuote(c)) {
      open = field.quoted = true;
      quote = c;
      continue;
    } else {
      justClosed = false;
      if (closed && IsBlank(c)) continue;
    }
    if (n < kFieldMax)
      text[n++] = static_cast<char>(c);
    else
      dropped = true;
    // Most characters of most fields: kept, up to one that may end the field.
    if (!open && !closed) in.TakeRun(kCsvEnds, text, n);
  }
  text[n] = '\0';
  field.length = n;
  field.cut = dropped || in.Cut();
  afterComma_ = field.end == FieldEnd::kDelimiter;
}

int CsvFieldReader::Kind(const Field &field, double *value) {
  if (field.quoted || field.cut) return WSIC_TEXT;
  return FieldNumber(field.text, static_cast<size_t>(field.length), value, field.source) ? WSIC_NUMBER : WSIC_TEXT;
}
