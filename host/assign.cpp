// The input of zrhost sheet (assign.h).

#include "assign.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include "codepage.h"
#include "wks.h"

namespace zrhost {
namespace {

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string_view::npos ? std::string_view() : s.substr(b, e - b + 1);
}

bool IsAlpha(char c) { return isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Steps over a UTF-8 byte-order mark that begins the input, `c` its first
// byte read; the byte after it. The bytes of a mark begun but not
// finished stay the line's own.
int AfterByteOrderMark(FILE *in, int c, std::string *line) {
  static const char kMark[] = "\xEF\xBB\xBF";
  size_t matched = 0;
  while (matched < 3 && c == static_cast<unsigned char>(kMark[matched])) {
    ++matched;
    c = getc(in);
  }
  if (matched < 3) line->append(kMark, matched);
  return c;
}

}  // namespace

bool ParseReference(std::string_view ref, long *column, long *row) {
  size_t i = 0;
  long c = 0;
  while (i < ref.size() && i < 2 && IsAlpha(ref[i]))
    c = c * 26 + (toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
  if (i == 0 || c > WKS_COLUMNS || i == ref.size()) return false;
  long long r = 0;
  for (; i < ref.size(); ++i) {
    if (!IsDigit(ref[i])) return false;
    r = r * 10 + (ref[i] - '0');
    if (r > static_cast<long long>(WKS_LASTROW) + 1) return false;
  }
  if (r < 1) return false;
  *column = c - 1;
  *row = static_cast<long>(r - 1);
  return true;
}

std::string ColumnName(long column) {
  std::string name;
  if (column >= 26) name += static_cast<char>('A' - 1 + column / 26);
  name += static_cast<char>('A' + column % 26);
  return name;
}

bool ParseAssignment(std::string_view line, Assignment *out, std::string *error) {
  error->clear();
  const std::string_view whole = line;
  line = Trim(line);
  if (line.empty() || line[0] == '#') return false;
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    *error = "expected CELL=VALUE";
    return true;
  }
  std::string_view ref = Trim(line.substr(0, eq));
  if (!ParseReference(ref, &out->column, &out->row)) {
    *error = "not a cell: " + std::string(ref);
    return true;
  }
  std::string_view value = Trim(line.substr(eq + 1));
  out->text.clear();
  out->number = 0;
  if (value.empty()) {
    out->kind = WKS_EMPTY;
  } else if (value[0] == '"') {
    size_t i = 1;  // to the closing quote, over doubled ones
    while (i < value.size() && (value[i] != '"' || (i + 1 < value.size() && value[i + 1] == '"')))
      i += value[i] == '"' ? 2 : 1;
    if (i != value.size() - 1) {
      *error = "a text ends with its closing quote";
      return true;
    }
    // The text between the quotes, as the file holds it, into the
    // libraries' code page: a quote is the same byte in both, so the
    // doubled ones are undone after.
    const std::string_view given = value.substr(1, value.size() - 2);
    std::string ansi;
    TextFault fault;
    if (!AnsiText(given, &ansi, &fault)) {
      const size_t column = static_cast<size_t>(given.data() - whole.data()) + fault.byte + 1;
      *error = FaultText(given, fault, "in column " + std::to_string(column));
      return true;
    }
    for (size_t k = 0; k < ansi.size(); ++k) {
      out->text += ansi[k];
      if (ansi[k] == '"') ++k;
    }
    out->kind = WKS_TEXT;
  } else {
    std::string digits(value);
    char *end = nullptr;
    double d = strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size() || !isfinite(d)) {
      *error = "not a number: " + digits;
      return true;
    }
    // The float nearest the number, as strtof reads it: FLT_MAX up to the
    // halfway point between it and 2^128, and infinite from that point on
    // (ties go to the even float). A decimal just below the point whose
    // double rounded up onto it (17 digits or more) is read once more as a
    // float.
    constexpr double kFloatHalfway = 0x1.ffffffp127;
    const float f = fabs(d) < kFloatHalfway ? static_cast<float>(d) : strtof(digits.c_str(), nullptr);
    if (!isfinite(f)) {
      *error = "too large for a cell: " + digits;
      return true;
    }
    out->number = f;
    out->kind = WKS_NUMBER;
  }
  return true;
}

bool ReadAssignmentLine(FILE *in, std::string *line, std::string *error, bool first) {
  line->clear();
  error->clear();
  int c = getc(in);
  if (c == EOF) return false;
  if (first) c = AfterByteOrderMark(in, c, line);
  size_t column = line->size();  // of the byte just read, from 1
  for (; c != EOF && c != '\n'; c = getc(in)) {
    ++column;
    if (!error->empty()) continue;  // read past the rest of a bad line
    if (line->size() == kMaxAssignmentLine) {
      *error = "a line longer than " + std::to_string(kMaxAssignmentLine) + " bytes";
    } else if (c == '\r') {
      int next = getc(in);
      if (next == '\n' || next == EOF) break;  // CR LF, or a CR at the very end
      ungetc(next, in);
      *error = "a carriage return in column " + std::to_string(column) + " (lines end with LF or CR LF)";
    } else if (c == 0) {
      *error = "a NUL byte in column " + std::to_string(column);
    } else if (c < 0x20 && c != '\t') {
      char text[64];
      snprintf(text, sizeof text, "a control byte 0x%02X in column %zu", static_cast<unsigned>(c), column);
      *error = text;
    } else {
      *line += static_cast<char>(c);
    }
  }
  if (!error->empty()) line->clear();
  return true;
}

}  // namespace zrhost
