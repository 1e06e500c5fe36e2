// SYLK and delimited ASCII text of a document.

#include "documents/sheetwrite.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cells/textstore.h"
#include "commands/progress.h"
#include "format/numformat.h"

namespace {

constexpr char kEscape = '\x1B';
constexpr size_t kChunk = 16 * 1024;

// Bytes gathered and handed to the sink in chunks.
class Out {
 public:
  explicit Out(ByteSink &sink) : sink_(sink) { buffer_.reserve(kChunk + 512); }
  void Put(const char *s, size_t n) {
    buffer_.append(s, n);
    if (buffer_.size() >= kChunk) Flush();
  }
  void Put(const std::string &s) { Put(s.data(), s.size()); }
  // A stored number as a file keeps it.
  void PutNumber(float value) {
    char text[kNumberTextMax];
    Put(text, static_cast<size_t>(FileNumberChars(text, value)));
  }
  void Put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kChunk) Flush();
  }
  // `count` copies of the two bytes CR LF.
  void LineEnds(int64_t count) {
    while (count-- > 0 && ok_) Put("\r\n", 2);
  }
  bool Flush() {
    if (ok_ && !buffer_.empty()) {
      // Whole chunks, so that a failing write fails at a known byte.
      size_t at = 0;
      while (ok_ && at < buffer_.size()) {
        size_t n = std::min(kChunk, buffer_.size() - at);
        ok_ = sink_.Put(buffer_.data() + at, n);
        at += n;
      }
    }
    buffer_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  ByteSink &sink_;
  std::string buffer_;
  bool ok_ = true;
};

float FloatOf(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

char FormatLetter(WORD format) {
  if (format & WKSF_GENERAL) return 'G';
  if (format & WKSF_FIXED) return 'F';
  if (format & WKSF_EXPONENTIAL) return 'E';
  if (format & WKSF_CURRENCY) return '$';
  if (format & WKSF_PERCENT) return '%';
  return 'G';
}

bool Empty(const WksDoc *doc) { return doc->firstRow > doc->lastRow || doc->firstColumn > doc->lastColumn; }

}  // namespace

std::string SheetNumberText(float value) {
  char text[kNumberTextMax];
  return std::string(text, static_cast<size_t>(FileNumberChars(text, value)));
}

std::string SylkEscape(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    switch (*p) {
      case ';':
        out += ";;";
        break;
      case '\r':
        out += "\x1B =";
        break;
      case '\n':
        out += "\x1B :";
        break;
      case kEscape:
        out += "\x1B!;";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

std::string SylkBounds(LONG firstColumn, LONG firstRow, LONG lastColumn, LONG lastRow) {
  if (firstRow > lastRow || lastColumn < firstColumn) return "B;D0 0 0 0\r\n";
  char text[64];
  snprintf(text, sizeof text, "B;D%ld %ld %ld %ld\r\n", static_cast<long>(firstRow), static_cast<long>(firstColumn),
           static_cast<long>(lastRow), static_cast<long>(lastColumn));
  return text;
}

std::string SylkFileFormat(WORD format, LONG column) {
  int digits = format & 0x7F;
  if (digits > 9) digits = 9;
  char alignment = (format & WKSF_RIGHT) ? 'R' : (format & WKSF_CENTER) ? 'C' : 'G';
  char text[48];
  snprintf(text, sizeof text, "F;%sF%c%d%c;C%ld\r\n", (format & WKSF_THOUSANDS) ? "K;" : "", FormatLetter(format),
           digits, alignment, static_cast<long>(column + 1));
  return text;
}

std::string SylkWidthRuns(const WksDoc *doc, LONG firstColumn, LONG lastColumn) {
  std::string out;
  char text[64];
  for (LONG a = firstColumn; a <= lastColumn;) {
    int width = doc->columns[a].width & 0x7F;
    LONG b = a;
    while (b < lastColumn && (doc->columns[b + 1].width & 0x7F) == width) ++b;
    snprintf(text, sizeof text, "F;W%ld %ld %d\r\n", static_cast<long>(a + 1), static_cast<long>(b + 1), width);
    out += text;
    a = b + 1;
  }
  return out;
}

bool RowProgress::Reached(int64_t row) {
  if (every <= 0 || cancelled) return cancelled;
  while (row - first + 1 >= next) {
    if (StepProgress(next, 0) == 1) {
      cancelled = true;
      return true;
    }
    next += every;
  }
  return false;
}

bool WriteSylk(const WksDoc *doc, ByteSink &sink, bool *cancelled) {
  Out out(sink);
  out.Put("ID;PWKS\r\n");
  out.Put(SylkBounds(doc->firstColumn, doc->firstRow, doc->lastColumn, doc->lastRow));
  RowProgress progress;
  if (!Empty(doc)) {
    LONG c1 = doc->firstColumn, c2 = doc->lastColumn;
    char text[64];
    out.Put(SylkWidthRuns(doc, c1, c2));
    for (LONG c = c1; c <= c2; ++c) out.Put(SylkFileFormat(doc->columns[c].format, c));
    int64_t rows = int64_t{doc->lastRow} - doc->firstRow + 1;
    progress.every = rows / 100;
    progress.next = progress.every;
    progress.first = doc->firstRow;
    LONG previousRow = -1;
    ForEachCellByRow(doc, c1, doc->firstRow, c2, doc->lastRow, [&](LONG row, LONG column, uint8_t kind, uint32_t v) {
      if (row != previousRow && previousRow >= 0 && progress.Reached(row - 1)) return false;
      out.Put('C');
      if (row != previousRow) {
        snprintf(text, sizeof text, ";Y%ld", static_cast<long>(row + 1));
        out.Put(text);
        previousRow = row;
      }
      snprintf(text, sizeof text, ";X%ld;K", static_cast<long>(column + 1));
      out.Put(text);
      if (kind & kCellNumber) {
        out.PutNumber(FloatOf(v));
      } else {
        const char *t = TextGet(doc->texts, v);
        out.Put('"');
        out.Put(SylkEscape(t ? t : ""));
        out.Put('"');
      }
      out.Put("\r\n", 2);
      return out.ok();
    });
  }
  out.Put("E\r\n");
  bool ok = out.Flush();
  if (cancelled) *cancelled = progress.cancelled;
  return ok && !progress.cancelled;
}

bool WriteAscii(const WksDoc *doc, WORD options, ByteSink &sink, bool *cancelled) {
  Out out(sink);
  RowProgress progress;
  if (!Empty(doc)) {
    bool comma = options & kSaveComma, quote = options & kSaveQuote;
    LONG c1 = doc->firstColumn, c2 = doc->lastColumn;
    int64_t rows = int64_t{doc->lastRow} - doc->firstRow + 1;
    progress.every = rows / 100;
    progress.next = progress.every;
    progress.first = doc->firstRow;
    // Rows keep their sheet positions: every row down to the first used one ends.
    out.LineEnds(doc->firstRow);
    int64_t row = doc->firstRow;  // the row being written
    LONG previousColumn = -1;     // of the last cell written in the row; -1 before the first
    auto endRowsUpTo = [&](int64_t target) {
      // Ends the row being written and the rows of no cell before `target`.
      while (row < target && out.ok()) {
        out.LineEnds(1);
        if (progress.Reached(row)) return false;
        ++row;
        // A run of empty rows goes in bulk up to the next progress step.
        int64_t runEnd = target;
        if (progress.every > 0) runEnd = std::min(runEnd, progress.first + progress.next - 1);
        if (row < runEnd) {
          out.LineEnds(runEnd - row);
          row = runEnd;
        }
        previousColumn = -1;
      }
      return out.ok();
    };
    bool whole =
        ForEachCellByRow(doc, c1, doc->firstRow, c2, doc->lastRow, [&](LONG r, LONG column, uint8_t kind, uint32_t v) {
          if (!endRowsUpTo(r)) return false;
          if (comma) {
            int64_t commas = previousColumn < 0 ? column : column - previousColumn;
            for (int64_t i = 0; i < commas; ++i) out.Put(',');
          } else if (previousColumn >= 0) {
            out.Put(' ');
          }
          previousColumn = column;
          if (kind & kCellNumber) {
            out.PutNumber(FloatOf(v));
            return out.ok();
          }
          const char *stored = TextGet(doc->texts, v);
          const char *text = stored ? stored : "";
          if (quote) {
            out.Put('"');
            for (const char *ch = text; *ch; ++ch) {
              if (*ch == '"') out.Put('"');
              out.Put(*ch);
            }
            out.Put('"');
          } else {
            out.Put(text, strlen(text));
          }
          return out.ok();
        });
    if (whole) endRowsUpTo(int64_t{doc->lastRow} + 1);
  }
  bool ok = out.Flush();
  if (cancelled) *cancelled = progress.cancelled;
  return ok && !progress.cancelled;
}
