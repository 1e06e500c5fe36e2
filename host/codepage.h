// Text at zrhost's edges. The libraries speak the system's ANSI code page,
// Windows-1252: every text they take and every text they give back is a
// string of its bytes, one a character. The user speaks the locale's
// codeset (UTF-8 on a modern system): the command line, the draw scripts,
// the math files and the cell assignment files are in it, and so is what
// zrhost prints. So each text is converted where it enters (AnsiText) and
// where it leaves (UserText); a character Windows-1252 has no form for,
// and bytes that are no character of the codeset, are reported where they
// stand, never dropped nor replaced.
//
// Paths are not texts: a path is the file system's bytes and goes to the
// libraries as given. Data files (the worksheet's, the graphics import
// filters', the files the output processors write) are not converted
// either: the libraries read and write them as Windows-1252.
//
// The locale is the one LC_ALL, LC_CTYPE or LANG names. The C and POSIX
// locales, whose codeset is ASCII, count as UTF-8, since a modern system's
// text is, and so does a locale that is not installed.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

namespace zrhost {

// What stops a text from converting, and where it stands.
struct TextFault {
  size_t byte = 0;        // its offset in the text
  size_t character = 0;   // the characters before it
  std::string subject;    // "\"Ω\" (U+03A9)", "the byte 0xFF"
  std::string complaint;  // "has no form in Windows-1252", "is not UTF-8"
};

// The codeset of the user's locale, as iconv names it ("UTF-8",
// "ISO-8859-15"); "UTF-8" for C and POSIX and for a locale not installed.
const std::string &UserCodeset();

// `text`, in `codeset`, as Windows-1252 bytes; false with the first fault
// (when `fault` is given), `out` left as it was.
bool ToWindows1252(std::string_view text, const std::string &codeset, std::string *out, TextFault *fault);
// Windows-1252 bytes in `codeset`. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are read as Windows reads them,
// the control characters of the same numbers, so that they convert back
// to the same bytes; a character `codeset` has no form for is '?'.
std::string FromWindows1252(std::string_view text, const std::string &codeset);
// Whether Windows-1252 gives the byte a character (all but the five).
bool Windows1252Defines(unsigned char byte);

// A text the user gave, for the libraries; false with the first fault.
bool AnsiText(std::string_view given, std::string *ansi, TextFault *fault);
// A text of the libraries, for printing; of a field of `most` bytes, the
// bytes before its first NUL.
std::string UserText(std::string_view ansi);
std::string UserText(const char *field, size_t most);
// A report of a library, for printing: it may quote a user's text, in
// Windows-1252, and a path, in the file system's bytes. In a UTF-8 locale
// each UTF-8 sequence of more than one byte stays (a path's), and every
// other byte is read as Windows-1252; in any other, the whole text is.
std::string ReportText(std::string_view text);

// The user's text in double quotes, its bytes that are no character of the
// codeset as \xNN.
std::string QuotedText(std::string_view given);
// The fault of a text in words: `"Ωmega": "Ω" (U+03A9) at character 1 has
// no form in Windows-1252`, its place said by `place` ("at character 1",
// "in column 5").
std::string FaultText(std::string_view given, const TextFault &fault, const std::string &place);

// A text argument of the command line for the libraries: "" with `ansi`
// set, or what is wrong with it (the place counted in characters).
std::string TextArgument(const std::string &given, std::string *ansi);

}  // namespace zrhost
