// zrhost sheet: opens the worksheet library as a host does, fills a new
// document from cell assignments and prints its used range, each number
// formatted by its column's format.
//
// Input, one assignment a line (blank lines and lines starting with '#'
// are passed over):
//   B3=1.5        a number (stored as a 32-bit float)
//   A1="text"     a text; "" inside stands for one quote
//   C7=           an empty cell
// Output: the used range ("A1:C7"), then a tab-separated table of the rows
// that hold a cell, headed by the column letters.

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "host.h"
#include "wks.h"

namespace zrhost {
namespace {

constexpr WKSKEY kHostKey = 1;

std::string ColumnName(LONG column) {
  std::string name;
  if (column >= 26) name += static_cast<char>('A' - 1 + column / 26);
  name += static_cast<char>('A' + column % 26);
  return name;
}

// "B3" -> column 1, row 2; false for anything else.
bool ParseReference(const std::string &ref, LONG *column, LONG *row) {
  size_t i = 0;
  long c = 0;
  while (i < ref.size() && isalpha(static_cast<unsigned char>(ref[i])) && i < 2)
    c = c * 26 + (toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
  if (i == 0 || c > WKS_COLUMNS || i == ref.size() || !isdigit(static_cast<unsigned char>(ref[i]))) return false;
  char *end = nullptr;
  errno = 0;
  long long r = strtoll(ref.c_str() + i, &end, 10);
  if (*end != '\0' || errno != 0 || r < 1 || r > static_cast<long long>(WKS_LASTROW) + 1) return false;
  *column = static_cast<LONG>(c - 1);
  *row = static_cast<LONG>(r - 1);
  return true;
}

std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

struct Document {
  WKS_TABLE t{};
  HWKS doc = nullptr;
  std::set<LONG> rows;  // rows that were given a value
};

// One assignment; an error text, or "" when it was stored.
std::string Assign(Document &sheet, const std::string &line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return "expected CELL=VALUE";
  LONG column = 0, row = 0;
  if (!ParseReference(Trim(line.substr(0, eq)), &column, &row)) return "not a cell: " + Trim(line.substr(0, eq));
  std::string value = Trim(line.substr(eq + 1));
  int stored;
  if (value.empty()) {
    stored = sheet.t.wksSetCell(sheet.doc, row, column, nullptr, WKS_EMPTY);
  } else if (value[0] == '"') {
    std::string text;
    size_t i = 1;
    for (; i < value.size(); ++i) {
      if (value[i] != '"') {
        text += value[i];
      } else if (i + 1 < value.size() && value[i + 1] == '"') {
        text += '"';
        ++i;
      } else {
        break;
      }
    }
    if (i != value.size() - 1) return "a text ends with its closing quote";
    stored = sheet.t.wksSetCell(sheet.doc, row, column, text.c_str(), WKS_TEXT);
  } else {
    char *end = nullptr;
    double d = strtod(value.c_str(), &end);
    if (*end != '\0' || !isfinite(d)) return "not a number: " + value;
    float f = static_cast<float>(d);
    if (!isfinite(f)) return "too large for a cell: " + value;
    stored = sheet.t.wksSetCell(sheet.doc, row, column, &f, WKS_NUMBER);
  }
  if (!stored) return "the worksheet refused the cell";
  sheet.rows.insert(row);
  return "";
}

void Print(Document &sheet) {
  LONG c1, r1, c2, r2;
  sheet.t.WksGetUsedLimits(sheet.doc, &c1, &r1, &c2, &r2);
  if (c1 > c2 || r1 > r2) {
    printf("(empty)\n");
    return;
  }
  printf("%s%ld:%s%ld\n", ColumnName(c1).c_str(), static_cast<long>(r1) + 1, ColumnName(c2).c_str(),
         static_cast<long>(r2) + 1);
  for (LONG c = c1; c <= c2; ++c) printf("\t%s", ColumnName(c).c_str());
  printf("\n");
  char text[512];
  for (LONG r : sheet.rows) {
    if (r < r1 || r > r2) continue;
    std::string line = std::to_string(static_cast<long>(r) + 1);
    bool any = false;
    for (LONG c = c1; c <= c2; ++c) {
      any |= sheet.t.wksGetFormattedCell(sheet.doc, r, c, text, sizeof text) == 1;
      line += '\t';
      line += text;
    }
    if (any) printf("%s\n", line.c_str());
  }
}

int Fill(Document &sheet, FILE *in, const char *name) {
  int errors = 0;
  char buffer[4096];
  std::string line;
  long number = 0;
  while (fgets(buffer, sizeof buffer, in)) {
    line += buffer;
    if (!line.empty() && line.back() != '\n' && !feof(in)) continue;  // a long line goes on
    ++number;
    std::string s = Trim(line);
    line.clear();
    if (s.empty() || s[0] == '#') continue;
    std::string error = Assign(sheet, s);
    if (!error.empty()) {
      fprintf(stderr, "zrhost sheet: %s:%ld: %s\n", name, number, error.c_str());
      ++errors;
    }
  }
  return errors;
}

}  // namespace

int Sheet(const std::vector<std::string> &args) {
  if (args.size() > 1) {
    fprintf(stderr, "usage: zrhost sheet [FILE]\n");
    return 2;
  }
  FILE *in = stdin;
  std::string name = "<stdin>";
  if (!args.empty() && args[0] != "-") {
    name = args[0];
    in = zr_fopen(name.c_str(), "r");
    if (in == nullptr) {
      fprintf(stderr, "zrhost sheet: cannot read %s\n", name.c_str());
      return 1;
    }
  }

  int status = 1;
  HMODULE module = LoadLibrary("ZRWKS32.DLL");
  auto getInfo = module ? reinterpret_cast<WksGetInfoProc>(GetProcAddress(module, "wksGetInfo")) : nullptr;
  auto init = module ? reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit")) : nullptr;
  WKS_INFO info = {WKS_VERSION, 0};
  CallerInfo caller = HostCaller();
  WksInitRec record{};
  record.hostKey = kHostKey;
  record.appName = caller.appName;
  record.profilePath = caller.profilePath;
  record.callback = caller.callback;
  Document sheet;
  if (getInfo == nullptr || init == nullptr || getInfo(&info) != 1) {
    fprintf(stderr, "zrhost sheet: ZRWKS32.DLL does not load or speaks another version\n");
  } else if (init(&record, &sheet.t) != 1 || (sheet.doc = sheet.t.wksCreate(kHostKey)) == nullptr) {
    fprintf(stderr, "zrhost sheet: the worksheet library does not open\n");
  } else {
    int errors = Fill(sheet, in, name.c_str());
    Print(sheet);
    sheet.t.wksDestroy(sheet.doc);
    status = errors ? 1 : 0;
  }
  if (sheet.t.wksDone) sheet.t.wksDone(kHostKey);
  if (module) FreeLibrary(module);
  if (in != stdin) fclose(in);
  return status;
}

}  // namespace zrhost
