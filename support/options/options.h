// A plug-in's settings: the caller's options string and the caller's
// profile file, the conversions between texts and numbers, and the name
// helpers.
//
// The options string is a list of items "key=value" separated by commas; a
// key matches only a whole item key (at the start of the string or right
// after a comma, followed by '='), compared with its exact letter case, and
// the first matching item counts. A value found there wins over the
// profile, which is read in the plug-in's own section ("Options," and its
// internal name, string kFrameKind.optionsSectionId).
//
// The import filters read both (the options string of their request), the
// output processors the same through their device context, the worksheet
// import filters the profile only.
#pragma once

#include <stddef.h>

#include "frame/frame.h"

// Where the settings come from: the instance (its profile file and its
// host, which hears the reports) and the request's options string.
struct OptionSource {
  const CallerInstance *instance;
  const char *options;  // null when the request has none
};

// How the number getters convert: through a local copy of the text, with
// the "Out of local memory" report when it cannot be made (import filters),
// or directly (output processors). Both read the same syntax.
enum class Conversion { kLocalCopy, kDirect };

// ---- Lookup ----------------------------------------------------------------

// The value of `key`: from the options string, at most size - 2 characters;
// otherwise the profile's (section, key, default), at most size - 1.
// Returns its length. An empty item value gives 0 and an empty buffer.
int GetOptionString(const OptionSource &source, const char *section, const char *key, const char *defaultValue,
                    char *buffer, int size);
// As GetOptionString with the section from its string and an empty
// default. Nonzero only when the value is not empty; 0 when the section
// string is missing.
int GetOptionById(const OptionSource &source, UINT sectionId, const char *key, char *buffer, int size);
// The value converted; the default when it is empty or a string is missing.
int GetOptionInt(const OptionSource &source, UINT sectionId, UINT keyId, int defaultValue,
                 Conversion conversion = Conversion::kLocalCopy);
double GetOptionDouble(const OptionSource &source, UINT sectionId, UINT keyId, double defaultValue,
                       Conversion conversion = Conversion::kLocalCopy);
// 1 when an item of the options string has the key (followed by '=', a
// comma or the end), else 0.
int HasOption(const OptionSource &source, const char *key);
int HasOptionById(const OptionSource &source, UINT keyId);

// ---- Profile only ------------------------------------------------------------
// A null instance has no profile: the readers give the default, the
// writers 0. A missing section or key string gives the default (numbers),
// 0 and an empty buffer (texts) or 0 (writers).

int ProfileInt(const CallerInstance *instance, const char *section, const char *key, int defaultValue);
int ProfileString(const CallerInstance *instance, const char *section, const char *key, const char *defaultValue,
                  char *buffer, int size);
int GetProfileIntById(const CallerInstance *instance, UINT sectionId, UINT keyId, int defaultValue);
int GetProfileStringWithDefault(const CallerInstance *instance, UINT sectionId, const char *key,
                                const char *defaultValue, char *buffer, int size);
int GetProfileStringByKey(const CallerInstance *instance, UINT sectionId, const char *key, char *buffer, int size);
int GetProfileStringById(const CallerInstance *instance, UINT sectionId, UINT keyId, char *buffer, int size);
// Write "1" or "0"; the value so that it reads back equal (a value
// that is not finite is not written); the text. Nonzero on success.
int WriteProfileFlag(const CallerInstance *instance, UINT sectionId, UINT keyId, int flag);
int WriteProfileDouble(const CallerInstance *instance, UINT sectionId, UINT keyId, double value);
int WriteProfileText(const CallerInstance *instance, UINT sectionId, UINT keyId, const char *text);

// A string of the library's own table, at most size - 2 characters; 0 (and
// an empty buffer) when it is missing.
int LoadResString(UINT id, char *buffer, int size);

// ---- Conversions --------------------------------------------------------------

// 1 when `text` is a number: blanks, an optional sign, blanks, then digits
// with at most one '.' before the exponent letter, at least one digit
// before that letter, at most one exponent letter (D, E, d or e), at most
// one '+' or '-' anywhere after it; nothing else, no trailing blank.
int IsNumber(const char *text);

// The longest number the conversion reads, in characters of its digits,
// point and exponent: as long as the longest field of the data filters and
// the longest setting value.
constexpr size_t kNumberTextMax = 79;

// The number a text begins with: blanks, a sign, blanks, digits with an
// optional point, and an exponent (D or E, optional sign, digits); 0 when
// it begins with none, or with one longer than kNumberTextMax. Out of range
// gives +-HUGE_VAL, as the C library does. It allocates nothing.
double ParseDouble(const char *text);
// The integer a text begins with (blanks, sign, decimal digits), clamped
// to the range of int; 0 when it begins with none.
int ParseInt(const char *text);

// The same through a local copy of the text; when the copy cannot be made
// the instance's host hears "Out of local memory" and the result is 0.
double StrToDouble(const CallerInstance *instance, const char *text);
int StrToInt(const CallerInstance *instance, const char *text);

// Room for any value DoubleToStr writes.
constexpr size_t kDoubleTextSize = 32;
// "%lf" when that fits and reads back as the value, else the shortest form
// of up to 17 significant digits that does. Returns the length; 0 and an
// empty buffer when no text fits or the value is not finite (it has no
// text that reads back).
int DoubleToStr(char *buffer, size_t size, double value);

// ---- Names ---------------------------------------------------------------------

// The part of a path after its last '/', copied and cut to fit.
void FileNamePart(const char *path, char *out, size_t size);
// Cuts a name at its last '.' unless a '/' comes after it.
void StripExtension(char *name);
