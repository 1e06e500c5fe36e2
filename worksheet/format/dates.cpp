// Date and time formats and the imported-format table.

#include "format/dates.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "report.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr const char *kModule = "wksdate";
constexpr UINT kIdFirstMonth = 3501;    // "January" to "December"
constexpr UINT kIdFirstWeekday = 3521;  // "Sunday" to "Saturday"
constexpr int kTableStep = 10;
constexpr int kMapColumns = 256;
constexpr int kMapLastIndex = 127;  // one signed byte a column

struct FormatEntry {
  DWORD format;  // of a number picture; 0 for a date picture
  char *text;    // the date picture, or null
};

struct DateState {
  FormatEntry *table;
  int count;
  int capacity;
  int8_t *map;  // kMapColumns entries, or null
  int base1904;
};

DateState gDate;

const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

LONG DaysBeforeYear(LONG y) { return y * 365 + (y + 3) / 4; }

// Appends to a bounded text.
struct Out {
  char *p;
  size_t left;  // room for characters, the zero byte not counted
  void Put(char c) {
    if (left > 0) {
      *p++ = c;
      --left;
    }
  }
  void Put(const char *s, size_t n) {
    for (size_t i = 0; i < n && s[i]; ++i) Put(s[i]);
  }
  void Number(const char *format, int value) {
    char digits[16];
    snprintf(digits, sizeof digits, format, value);
    Put(digits, sizeof digits);
  }
};

bool Starts(const char *p, const char *token) {
  for (; *token; ++p, ++token)
    if (*p == '\0' || (*p | 0x20) != *token) return false;
  return true;
}

}  // namespace

DateParts SplitSerial(double serial, LONG *dayNumber) {
  DateParts parts{};
  double whole = floor(serial);
  LONG day = static_cast<LONG>(whole);
  long long seconds = llround((serial - whole) * 86400.0);
  if (seconds >= 86400) {
    ++day;
    seconds -= 86400;
  }
  if (dayNumber) *dayNumber = day;
  LONG y = static_cast<LONG>(day * 0.0027378507871321013);
  LONG before = DaysBeforeYear(y);
  if (y > 0 && day <= before) before = DaysBeforeYear(--y);
  LONG d = day - before;
  bool leap = y % 4 == 0;
  LONG dd = leap && d >= 60 ? d - 1 : d;
  int m = 0;
  for (int i = 11; i > 0; --i)
    if (kDaysBefore[i] < dd) {
      m = i;
      break;
    }
  parts.year = static_cast<int16_t>(y);
  parts.month = static_cast<int16_t>(m);
  parts.day = static_cast<int16_t>(dd - kDaysBefore[m] + (m == 1 && leap && d >= 60 ? 1 : 0));
  parts.hours = static_cast<int16_t>(seconds / 3600);
  parts.minutes = static_cast<int16_t>(seconds / 60 % 60);
  parts.seconds = static_cast<int16_t>(seconds % 60);
  return parts;
}

const char *ScanDateToken(const char *position, int *token) {
  static const struct {
    const char *text;
    int token;
  } kTokens[] = {
      // Longest first, so that the first match is the longest token.
      {"yyyy", kTokYear4},     {"mmmm", kTokMonthName},   {"dddd", kTokWeekday}, {"am/pm", kTokAmPm},
      {"mmm", kTokMonthShort}, {"ddd", kTokWeekdayShort}, {"yy", kTokYear2},     {"mm", kTokMonth2},
      {"dd", kTokDay2},        {"hh", kTokHour2},         {"ss", kTokSeconds2},  {"m", kTokMonth},
      {"d", kTokDay},          {"h", kTokHour},
  };
  *token = kTokNone;
  if (*position == '"') {
    *token = kTokQuote;
    return position + 1;
  }
  if (*position == '\\') {
    *token = kTokEscape;
    return position + 1;
  }
  for (const auto &t : kTokens)
    if (Starts(position, t.text)) {
      *token = t.token;
      return position + strlen(t.text);
    }
  return position;
}

int FormatDate(const char *picture, double serial, char *out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  Out o{out, size - 1};
  // A serial before the base is no date on either base.
  const bool before = !(serial >= 0);
  if (gDate.base1904) serial += 1462;
  // A day that the time's rounding carries past the last one is no date either.
  if (before || !std::isfinite(serial) || serial >= kLastSerialDay + 1.0 - 0.5 / 86400) {
    o.Put(kBadDateText, sizeof kBadDateText);
    *o.p = '\0';
    return 0;
  }
  LONG dayNumber = 0;
  DateParts t = SplitSerial(serial, &dayNumber);
  bool afterHour = false;
  bool twelve = false;
  const char *p = picture ? picture : "";
  while (*p) {
    int token;
    const char *next = ScanDateToken(p, &token);
    if (next == p) {
      o.Put(*p++);
      continue;
    }
    char name[32];
    switch (token) {
      case kTokYear4:
        o.Number("%4.4d", 1900 + t.year);
        break;
      case kTokYear2:
        o.Number("%2.2d", t.year);
        break;
      case kTokMonthName:
      case kTokMonthShort:
      case kTokWeekday:
      case kTokWeekdayShort: {
        bool month = token == kTokMonthName || token == kTokMonthShort;
        UINT id = month ? kIdFirstMonth + t.month : kIdFirstWeekday + (dayNumber + 6) % 7;
        if (LoadString(gWks.module, id, name, sizeof name) == 0) {
          WKS_DIAG(kModule, "Missing Date String");
          *o.p = '\0';
          return 0;
        }
        o.Put(name, token == kTokMonthName || token == kTokWeekday ? sizeof name : 3);
        break;
      }
      case kTokMonth2:
        o.Number("%.2d", afterHour ? t.minutes : t.month + 1);
        break;
      case kTokMonth:
        o.Number("%d", afterHour ? t.minutes : t.month + 1);
        break;
      case kTokDay2:
        o.Number("%.2d", t.day);
        break;
      case kTokDay:
        o.Number("%d", t.day);
        break;
      case kTokHour2:
      case kTokHour: {
        afterHour = true;
        twelve = strstr(next, "AM/PM") != nullptr;
        int h = t.hours;
        if (twelve) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
        o.Number(token == kTokHour2 ? "%.2d" : "%d", h);
        break;
      }
      case kTokSeconds2:
        o.Number("%2.2d", t.seconds);
        break;
      case kTokAmPm:
        o.Put(t.hours > 11 ? "PM" : "AM", 2);
        break;
      case kTokQuote:
        while (*next) {
          if (*next == '"') {
            if (next[1] != '"') {
              ++next;
              break;
            }
            ++next;
          }
          o.Put(*next++);
        }
        break;
      case kTokEscape:
        if (*next) o.Put(*next++);
        break;
    }
    p = next;
  }
  *o.p = '\0';
  return 0;
}

WORD ParseFormatPicture(const char *picture) {
  if (picture == nullptr) return 0;
  if (strcmp(picture, "General") == 0) return WKSF_GENERAL | 7;
  WORD format = 0;
  if (strstr(picture, "#,#")) format |= WKSF_THOUSANDS;
  if (picture[0] == '$' || (picture[0] && picture[1] == '$'))
    format |= WKSF_CURRENCY;
  else if (strstr(picture, "E+0"))
    format |= WKSF_EXPONENTIAL;
  else if (strpbrk(picture, "0#"))
    format |= WKSF_FIXED;
  else
    return 0;
  if (const char *point = strchr(picture, '.')) {
    int digits = 0;
    while (point[1 + digits] == '0' && digits < 9) ++digits;
    format |= static_cast<WORD>(digits);
  }
  return format;
}

int FindText(const char *text, const char *part) {
  return text != nullptr && part != nullptr && strstr(text, part) != nullptr;
}

int AddImportedFormat(const char *picture) {
  if (picture == nullptr) return 0;
  if (gDate.table == nullptr || gDate.count >= gDate.capacity) {
    int capacity = gDate.table ? gDate.capacity + kTableStep : kTableStep;
    SIZE_T bytes = static_cast<SIZE_T>(capacity) * sizeof(FormatEntry);
    void *grown =
        gDate.table ? LocalReAlloc(gDate.table, bytes, LMEM_MOVEABLE | LMEM_ZEROINIT) : LocalAlloc(LPTR, bytes);
    if (grown == nullptr) return 0;
    gDate.table = static_cast<FormatEntry *>(grown);
    gDate.capacity = capacity;
  }
  FormatEntry &entry = gDate.table[gDate.count++];
  entry.format = ParseFormatPicture(picture);
  entry.text = nullptr;
  if (entry.format == 0) {
    size_t length = strlen(picture) + 1;
    if (auto *copy = static_cast<char *>(LocalAlloc(LMEM_FIXED, length))) {
      memcpy(copy, picture, length);
      entry.text = copy;
    }
  }
  return 1;
}

int FormatImportedDate(char *out, size_t size, int index, double serial, LONG column) {
  if (index < 0) {
    if (gDate.map == nullptr || column < 0 || column >= kMapColumns) return 0;
    index = gDate.map[column];
  }
  if (index < 0 || index >= gDate.count) return 0;
  const FormatEntry &entry = gDate.table[index];
  if (entry.format != 0 || entry.text == nullptr) return 0;
  FormatDate(entry.text, serial, out, size);
  return 1;
}

WORD SetColumnFormat(LONG column, int index) {
  if (column < 0 || column >= kMapColumns || index < 0 || index > kMapLastIndex) return 0;
  if (gDate.map == nullptr) {
    gDate.map = static_cast<int8_t *>(LocalAlloc(LPTR, kMapColumns));
    if (gDate.map == nullptr) return 0;
  }
  gDate.map[column] = static_cast<int8_t>(index);
  return index < gDate.count ? static_cast<WORD>(gDate.table[index].format) : 0;
}

void SetDate1904() { gDate.base1904 = 1; }

void ResetDateState() {
  for (int i = 0; i < gDate.count; ++i)
    if (gDate.table[i].text) LocalFree(gDate.table[i].text);
  if (gDate.table) LocalFree(gDate.table);
  if (gDate.map) LocalFree(gDate.map);
  gDate = DateState{};
}

size_t DateStateSize() { return sizeof(DateState); }
void SaveDateState(void *block) { memcpy(block, &gDate, sizeof gDate); }
void RestoreDateState(const void *block) { memcpy(&gDate, block, sizeof gDate); }

int ImportedFormatCount() { return gDate.count; }
