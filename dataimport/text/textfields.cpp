#include "textfields.h"

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool IsValidDelimiter(int delimiter) {
  return delimiter >= 0 && delimiter <= 255 && delimiter != '\n' && delimiter != '\r';
}

TextFieldReader::TextFieldReader(ByteStream &stream, int delimiter, bool runs)
    : stream_(stream),
      delimiter_(delimiter == kNoDelimiter ? -2 : delimiter),
      runs_(runs),
      ends_('\n', '\r', 0x1A, static_cast<BYTE>(delimiter_ >= 0 ? delimiter_ : '\n')) {}

void TextFieldReader::Read(Field &field) {
  char *text = field.text;
  int n = 0;
  bool open = false;    // inside a quoted part
  bool opening = true;  // only blanks so far: a quote here opens a part
  int quote = 0;        // the character of the part that is open or was just closed
  bool justClosed = false;
  bool dropped = false;  // characters past kFieldMax
  field.quoted = false;

  StreamCursor in(stream_);
  int c = in.Next();
  if (afterCR_) {
    afterCR_ = false;
    if (c == '\n') c = in.Next();
  }
  field.source = nullptr;
  // Most fields: no blank or quote at their start, kept up to the
  // character that ends them.
  if (c >= 0 && !ends_.Has(c) && !IsQuote(c) && c != ' ') {
    const BYTE *start = in.At() - 1;  // where c stands
    text[n++] = static_cast<char>(c);
    opening = false;
    in.TakeRun(ends_, text, n);
    // All of the field is one run of the block in hand, the character
    // after it in hand too (fetching the next block would overwrite the
    // buffer it stands in): it stands there as it was copied.
    const bool whole = in.At() - start == n && n < kFieldMax && in.At() < in.Limit() &&
                       (stream_.Padded() || in.Limit() - start >= static_cast<ptrdiff_t>(ByteStream::kSourceReadable));
    c = in.Next();
    if (whole && (c == delimiter_ || c == '\n' || c == '\r')) field.source = reinterpret_cast<const char *>(start);
  }
  for (;; c = in.Next()) {
    if (c == ByteStream::kEnd) {
      field.end = FieldEnd::kSource;
      break;
    }
    if (c == delimiter_ && !open) {
      field.end = FieldEnd::kDelimiter;
      break;
    }
    if (c == '\n' || c == '\r') {
      afterCR_ = c == '\r';
      field.end = FieldEnd::kLine;
      break;
    }
    if (c == 0x1A) continue;
    if (open) {
      if (c == quote) {
        open = false;
        justClosed = true;
        continue;
      }
    } else if (justClosed && c == quote) {
      open = true;  // a doubled quote: one quote character, and the part goes on
      justClosed = false;
    } else {
      justClosed = false;
      if (opening && IsQuote(c)) {
        open = field.quoted = true;
        opening = false;
        quote = c;
        continue;
      }
      if (c != ' ') opening = false;
    }
    if (n < kFieldMax)
      text[n++] = static_cast<char>(c);
    else
      dropped = true;
    // Most characters of most fields: kept, up to one that may end the field.
    if (!opening && !open && !justClosed) in.TakeRun(ends_, text, n);
  }
  text[n] = '\0';
  field.length = n;
  field.cut = dropped || in.Cut();
}

bool TextFieldReader::NeedsNoCleaning(const char *source, int length) {
  if (length > 32) return false;
#if defined(__SSE2__)
  auto cleaned = [](__m128i v) {
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$'))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    return static_cast<uint32_t>(_mm_movemask_epi8(hit));
  };
  const uint32_t bits = cleaned(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source))) |
                        cleaned(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 16))) << 16;
  const uint32_t field = length == 32 ? ~uint32_t{0} : (uint32_t{1} << length) - 1;
  return (bits & field) == 0;
#else
  for (int i = 0; i < length; ++i)
    if (source[i] == ' ' || source[i] == '$' || source[i] == ',') return false;
  return true;
#endif
}

int TextFieldReader::Kind(const Field &field, double *value) {
  if (field.cut) return WSIC_TEXT;
  // Most fields: the cleaned copy would be the field itself, which is read
  // where it stands in the source.
  if (field.source && NeedsNoCleaning(field.source, field.length))
    return FieldNumber(field.text, static_cast<size_t>(field.length), value, field.source) ? WSIC_NUMBER : WSIC_TEXT;
  return CleanedKind(field.text, field.length, value);
}

int TextFieldReader::CleanedKind(const char *text, int length, double *value) {
  char clean[kFieldMax + 1] = {};  // all of it is read by the number test
  const char *p = text;
  while (*p == ' ') ++p;
  size_t n = 0;
  for (; *p; ++p)
    if (*p != '$' && *p != ',') clean[n++] = *p;
  // A zero byte, where cleaning stopped, is no character of a number.
  if (p != text + length) return WSIC_TEXT;
  while (n > 0 && clean[n - 1] == ' ') --n;
  clean[n] = '\0';
  return FieldNumber(clean, n, value) ? WSIC_NUMBER : WSIC_TEXT;
}
