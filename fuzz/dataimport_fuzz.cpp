// The worksheet import filters' field readers on any bytes: the first byte
// chooses a memory text or a C stream (and, for the delimited-text filter,
// the delimiter); the cells must be sound whatever the rest holds.

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "frame/decimal.h"
#include "frame/frame.h"
#include "options/options.h"

#if ZR_FUZZ_zrwtxt
#include "text/textfields.h"
#else
#include "csv/csvfields.h"
#endif

// The number test reports through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

#if ZR_FUZZ_zrwcsv
// The float nearest the decimal of a number field, as strtof reads the
// number in the C library's spelling: the blanks around the sign passed
// over, a '+' left out, a 'D' exponent letter read as 'e', and an exponent
// without digits left out.
float DecimalFloat(const char *text) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  std::string number;
  if (*p == '-') number += '-';
  if (*p == '+' || *p == '-') ++p;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  for (; digit(*p) || *p == '.'; ++p) number += *p;
  if (*p != '\0' && strchr("DdEe", *p)) {
    const char *e = p + 1;
    const bool sign = *e == '+' || *e == '-';
    if (digit(e[sign])) {
      number += 'e';
      if (sign) number += *e++;
      for (; digit(*e); ++e) number += *e;
    }
  }
  return strtof(number.c_str(), nullptr);
}

// The double a filter sends for a number field: the C library's reading
// of it, but where that is the halfway point between FLT_MAX and 2^128
// (which a worksheet keeping floats narrows to infinity) and the decimal
// itself lies below the point (its own nearest float is FLT_MAX), the
// double just below the point, which narrows to FLT_MAX as the decimal
// does.
double SentNumber(const char *text) {
  const double general = ParseDouble(text);
  constexpr double kHalfway = 0x1.ffffffp127;
  if (fabs(general) != kHalfway || isinf(DecimalFloat(text))) return general;
  return copysign(nextafter(kHalfway, 0.0), general);
}
#endif

struct CheckingSink {
  ByteStream &stream;
  LONG lastRow = 0, lastColumn = -1;
  uint64_t lastPosition = 0;
  std::vector<std::string> cells;  // each cell as read, and where
  int Cell(int kind, LONG row, LONG column, const Field &field, double value) {
    std::string cell(reinterpret_cast<const char *>(&value), kind == WSIC_NUMBER ? sizeof value : 0);
    cell += std::to_string(kind) + ' ' + std::to_string(row) + ' ' + std::to_string(column) + ' ' +
            std::to_string(stream.Consumed()) + ' ' + std::string(field.text, static_cast<size_t>(field.length));
    cells.push_back(cell);
    if (kind != WSIC_NUMBER && kind != WSIC_TEXT && kind != WSIC_EMPTY) abort();
    if (field.length < 0 || field.length > kFieldMax || field.text[field.length] != '\0') abort();
    if (kind == WSIC_TEXT && strlen(field.text) > static_cast<size_t>(field.length)) abort();
#if ZR_FUZZ_zrwcsv
    // The fast conversions give what the general one gives, with the one
    // difference the filters make on purpose.
    if (kind == WSIC_NUMBER) {
      const double expected = SentNumber(field.text);
      if (memcmp(&expected, &value, sizeof value) != 0) abort();
    }
#else
    (void)value;
#endif
    // Cells come in reading order: along a row, then down.
    if (row < lastRow || (row == lastRow && column <= lastColumn)) abort();
    if (stream.Consumed() < lastPosition) abort();
    lastRow = row;
    lastColumn = column;
    lastPosition = stream.Consumed();
    return 1;
  }
  int RowEnd() { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  static ByteStream stream;  // its block buffer is large
  std::vector<std::string> first;
  const bool vector = decimal::UseVectorDigits();
  for (int pass = 0; pass < 3; ++pass) {
    FILE *file = nullptr;
    if (mode & 1) {
      file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
      if (file == nullptr) return 0;
      stream.OpenFile(file);
    } else {
      stream.OpenMemory(data, static_cast<DWORD>(size));
    }
    char text[kFieldMax + 1] = {};  // the whole buffer may be read by the number test
    Field field{text, 0, false, FieldEnd::kSource};
    CheckingSink sink{stream, 0, -1, 0, {}};
    // The second pass reads the digits of the short fields in a word
    // rather than with SSSE3, the third every field character by
    // character: the fast paths for short fields must give the same cells
    // at the same places.
    decimal::UseVectorDigits() = vector && pass == 0;
#if ZR_FUZZ_zrwtxt
    static const int kDelimiters[] = {'\t', ' ', ',', 0, ';', '"', '\'', 0x1A, 255};
    TextFieldReader reader(stream, kDelimiters[(mode >> 1) % (sizeof kDelimiters / sizeof kDelimiters[0])], pass < 2);
#else
    CsvFieldReader reader(stream, pass < 2);
#endif
    if (ReadCells(reader, field, sink) != 1) abort();
    // A file is read to its end; a memory text to its first zero or 0x1A.
    if (file) {
      if (stream.Consumed() != size) abort();
      fclose(file);
    } else if (stream.Consumed() > size) {
      abort();
    }
    if (pass == 0)
      first = std::move(sink.cells);
    else if (sink.cells != first)
      abort();
  }
  decimal::UseVectorDigits() = vector;
  return 0;
}
