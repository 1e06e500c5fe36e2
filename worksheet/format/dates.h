// Date and time formats: serial day numbers (1 = 1 January 1900, 1900 taken
// as a leap year, the fraction the time of day) shown through pictures of
// date and time tokens, and the table of format pictures a data file
// defines, with the map from columns to pictures and the 1904 day base.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "records.h"

// A broken-down serial: years since 1900, month 0 to 11, day of the month,
// and the time of day rounded to whole seconds.
struct DateParts {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
};

// Picture tokens.
enum DateToken {
  kTokNone = 0,
  kTokYear4 = 1,
  kTokYear2 = 2,
  kTokMonthName = 3,
  kTokMonthShort = 4,
  kTokMonth2 = 5,
  kTokMonth = 6,
  kTokDay2 = 7,
  kTokDay = 8,
  kTokHour2 = 11,
  kTokHour = 12,
  kTokSeconds2 = 15,
  kTokAmPm = 20,
  kTokWeekday = 21,
  kTokWeekdayShort = 22,
  kTokQuote = 23,
  kTokEscape = 24,
};

// The 23 '#' that stand for a serial no date can show.
constexpr const char kBadDateText[] = "#######################";
// The highest day number a date shows: 4 June 2079.
constexpr LONG kLastSerialDay = 65535;

// The time rounds to whole seconds, a full day carrying into the date. The
// serial must lie in 0 to 65,536 (the caller checks); the parts, and in
// `dayNumber` the day number after the carry.
DateParts SplitSerial(double serial, LONG *dayNumber = nullptr);
// The token at `position` (letters in any case, the longest token); the
// position behind it, or `position` itself when none starts there.
const char *ScanDateToken(const char *position, int *token);
// Writes the serial through the picture into `out` (at most size - 1
// characters and a zero byte). A serial that is negative, not finite or
// beyond the last day (after the 1904 shift) gives kBadDateText. 0.
int FormatDate(const char *picture, double serial, char *out, size_t size);
// The format word of a number picture; 0 for a date picture.
WORD ParseFormatPicture(const char *picture);
// Non-zero when `part` occurs in `text`.
int FindText(const char *text, const char *part);

// The imported-format table. 1 added, 0 out of memory (nothing changed).
int AddImportedFormat(const char *picture);
// 1 and the date in `out` when the entry (a negative index: the column's)
// is a date picture with its text; 0 otherwise.
int FormatImportedDate(char *out, size_t size, int index, double serial, LONG column);
// Maps the column (0 to 255) to the entry (0 to 127); the entry's format
// word, 0 for a date picture, an entry not yet added or a refused column or
// index (a refused one changes nothing).
WORD SetColumnFormat(LONG column, int index);
void SetDate1904();
// Frees the table, its texts and the column map; the 1900 base; empty.
void ResetDateState();
// The date state copied into or out of a running operation's state block
// of DateStateSize() bytes.
size_t DateStateSize();
void SaveDateState(void *block);
void RestoreDateState(const void *block);

// The count of entries, for tests and the clipboard rendering.
int ImportedFormatCount();
