#include "textfields.h"

#include "frame/number.h"

bool IsValidDelimiter(int delimiter) {
  return delimiter >= 0 && delimiter <= 255 && delimiter != '\n' && delimiter != '\r';
}

TextFieldReader::TextFieldReader(ByteStream &stream, int delimiter)
    : stream_(stream),
      delimiter_(delimiter == kNoDelimiter ? -2 : delimiter),
      ends_('\n', '\r', 0x1A, static_cast<BYTE>(delimiter_ >= 0 ? delimiter_ : '\n')) {}

void TextFieldReader::Read(Field &field) {
  char *text = field.text;
  int n = 0;
  bool open = false;    // inside a quoted part
  bool opening = true;  // only blanks so far: a quote here opens a part
  int quote = 0;        // the character of the part that is open or was just closed
  bool justClosed = false;
  field.quoted = false;

  StreamCursor in(stream_);
  int c = in.Next();
  if (afterCR_) {
    afterCR_ = false;
    if (c == '\n') c = in.Next();
  }
  // Most fields: no blank or quote at their start, kept up to the
  // character that ends them.
  if (c >= 0 && !ends_.Has(c) && !IsQuote(c) && c != ' ') {
    text[n++] = static_cast<char>(c);
    opening = false;
    in.TakeRun(ends_, text, n);
    c = in.Next();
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
    if (n < kFieldMax) text[n++] = static_cast<char>(c);
    // Most characters of most fields: kept, up to one that may end the field.
    if (!opening && !open && !justClosed) in.TakeRun(ends_, text, n);
  }
  text[n] = '\0';
  field.length = n;
}

int TextFieldReader::Kind(const Field &field, double *value) {
  char clean[kFieldMax + 1] = {};  // all of it is read by the number test
  const char *p = field.text;
  while (*p == ' ') ++p;
  size_t n = 0;
  for (; *p; ++p)
    if (*p != '$' && *p != ',') clean[n++] = *p;
  while (n > 0 && clean[n - 1] == ' ') --n;
  clean[n] = '\0';
  return FieldNumber(clean, n, value) ? WSIC_NUMBER : WSIC_TEXT;
}
