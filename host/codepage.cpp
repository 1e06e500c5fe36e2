// Text at zrhost's edges (codepage.h).

#include "codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <map>

namespace zrhost {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// The characters of Windows-1252's bytes 0x80 to 0x9F; the five bytes it
// leaves undefined are kNone.
constexpr uint32_t kHighControls[32] = {
    0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kNone,  0x017D, kNone,   // 0x88
    kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNone,  0x017E, 0x0178,  // 0x98
};

// The character of a Windows-1252 byte; an undefined byte is the control
// character of its number, as Windows reads it.
uint32_t CharacterOf(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const uint32_t c = kHighControls[byte - 0x80];
  return c == kNone ? byte : c;
}

// The Windows-1252 byte of a character, or -1 when it has none.
int ByteOf(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c || (kHighControls[i] == kNone && c == 0x80u + i)) return 0x80 + i;
  return -1;
}

bool IsUtf8(const std::string &codeset) { return codeset == "UTF-8"; }

// One UTF-8 character at `at`, strictly (no overlong form, no surrogate,
// nothing past U+10FFFF); false when the bytes there are none.
bool NextUtf8(std::string_view text, size_t at, uint32_t *c, size_t *length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    *c = lead;
    *length = 1;
    return true;
  }
  size_t n;
  uint32_t least;
  if (lead >= 0xC2 && lead <= 0xDF)
    n = 2, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4, least = 0x10000;
  else
    return false;
  if (text.size() - at < n) return false;
  uint32_t value = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *c = value;
  *length = n;
  return true;
}

void PutUtf8(uint32_t c, std::string *out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | c >> 6);
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | c >> 12);
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | c >> 18);
    *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A converter between a codeset and UTF-32LE, opened once a direction and
// codeset and kept for the process (zrhost runs on one thread); null when
// iconv knows no such codeset.
iconv_t Converter(const std::string &to, const std::string &from) {
  static auto *open = new std::map<std::pair<std::string, std::string>, iconv_t>;
  auto [it, added] = open->try_emplace({to, from}, nullptr);
  if (added) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    it->second = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
  }
  return it->second;
}

// One character of a codeset other than UTF-8 at `at`, through iconv.
bool NextOther(std::string_view text, size_t at, const std::string &codeset, uint32_t *c, size_t *length) {
  iconv_t cd = Converter("UTF-32LE", codeset);
  if (cd == nullptr) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *in = const_cast<char *>(text.data() + at);
  size_t inLeft = text.size() - at;
  unsigned char out[4];
  char *outAt = reinterpret_cast<char *>(out);
  size_t outLeft = sizeof out;
  iconv(cd, &in, &inLeft, &outAt, &outLeft);  // one character fits, and stops it
  if (outLeft != 0 || inLeft == text.size() - at) return false;
  *c = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
  *length = text.size() - at - inLeft;
  return true;
}

// One character of `codeset` at `at`: its code point and length; false
// when the bytes there are no character of it.
bool NextCharacter(std::string_view text, size_t at, const std::string &codeset, uint32_t *c, size_t *length) {
  return IsUtf8(codeset) ? NextUtf8(text, at, c, length) : NextOther(text, at, codeset, c, length);
}

// A character put in `codeset`; '?' when it has no form there.
void PutCharacter(uint32_t c, const std::string &codeset, std::string *out) {
  if (IsUtf8(codeset)) return PutUtf8(c, out);
  iconv_t cd = Converter(codeset, "UTF-32LE");
  unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                         static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
  char bytes[16];
  char *inAt = reinterpret_cast<char *>(in), *outAt = bytes;
  size_t inLeft = sizeof in, outLeft = sizeof bytes;
  if (cd != nullptr) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
      out->append(bytes, static_cast<size_t>(outAt - bytes));
      return;
    }
  }
  *out += '?';
}

// The process's own character classes stay those of the C locale, which
// the libraries' letter tests rely on: the user's locale is taken only for
// as long as its codeset is read. (glibc's newlocale, which would not
// touch the process's, loses the LOCPATH list it reads.)
std::string FindCodeset() {
  const std::string own = setlocale(LC_CTYPE, nullptr);
  if (setlocale(LC_CTYPE, "") == nullptr) return "UTF-8";  // not installed
  std::string name = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, own.c_str());
  // C and POSIX say ASCII.
  if (name.empty() || name == "ANSI_X3.4-1968" || strcasecmp(name.c_str(), "UTF-8") == 0 ||
      strcasecmp(name.c_str(), "UTF8") == 0)
    return "UTF-8";
  return Converter("UTF-32LE", name) != nullptr && Converter(name, "UTF-32LE") != nullptr ? name : "UTF-8";
}

std::string Hex(unsigned char byte) {
  char text[8];
  snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

const std::string &UserCodeset() {
  static const std::string codeset = FindCodeset();
  return codeset;
}

bool Windows1252Defines(unsigned char byte) {
  return byte < 0x80 || byte >= 0xA0 || kHighControls[byte - 0x80] != kNone;
}

bool ToWindows1252(std::string_view text, const std::string &codeset, std::string *converted, TextFault *fault) {
  std::string out;  // `text` may be a view of *converted
  out.reserve(text.size());
  const bool utf8 = IsUtf8(codeset);
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) {
    if (utf8 && static_cast<unsigned char>(text[at]) < 0x80) {  // ASCII is never part of a longer UTF-8 sequence
      out += text[at++];
      continue;
    }
    uint32_t c;
    size_t length;
    const bool read = NextCharacter(text, at, codeset, &c, &length);
    const int byte = read ? ByteOf(c) : -1;
    if (byte < 0) {
      if (fault == nullptr) return false;
      *fault = TextFault{at, characters, "", ""};
      if (read) {
        char code[16];
        snprintf(code, sizeof code, "U+%04X", c);
        fault->subject = "\"" + std::string(text.substr(at, length)) + "\" (" + code + ")";
        fault->complaint = "has no form in Windows-1252";
      } else {
        fault->subject = "the byte " + Hex(static_cast<unsigned char>(text[at]));
        fault->complaint = "is not " + codeset;
      }
      return false;
    }
    out += static_cast<char>(byte);
    at += length;
  }
  *converted = std::move(out);
  return true;
}

std::string FromWindows1252(std::string_view text, const std::string &codeset) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80 && IsUtf8(codeset))
      out += ch;
    else
      PutCharacter(CharacterOf(byte), codeset, &out);
  }
  return out;
}

bool AnsiText(std::string_view given, std::string *ansi, TextFault *fault) {
  return ToWindows1252(given, UserCodeset(), ansi, fault);
}

std::string UserText(std::string_view ansi) { return FromWindows1252(ansi, UserCodeset()); }

std::string UserText(const char *field, size_t most) { return UserText(std::string_view(field, strnlen(field, most))); }

std::string ReportText(std::string_view text) {
  if (!IsUtf8(UserCodeset())) return UserText(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t c;
    size_t length;
    if (NextUtf8(text, at, &c, &length) && length > 1) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      PutUtf8(CharacterOf(static_cast<unsigned char>(text[at++])), &out);
    }
  }
  return out;
}

std::string QuotedText(std::string_view given) {
  const std::string &codeset = UserCodeset();
  std::string out = "\"";
  for (size_t at = 0; at < given.size();) {
    const auto byte = static_cast<unsigned char>(given[at]);
    uint32_t c;
    size_t length;
    if (byte < 0x20 || byte == 0x7F || !NextCharacter(given, at, codeset, &c, &length)) {
      out += "\\x" + Hex(byte).substr(2);  // a control byte too: the message stays one line
      ++at;
    } else {
      out.append(given.substr(at, length));
      at += length;
    }
  }
  return out + "\"";
}

std::string FaultText(std::string_view given, const TextFault &fault, const std::string &place) {
  return QuotedText(given) + ": " + fault.subject + " " + place + " " + fault.complaint;
}

std::string TextArgument(const std::string &given, std::string *ansi) {
  TextFault fault;
  if (AnsiText(given, ansi, &fault)) return "";
  return FaultText(given, fault, "at character " + std::to_string(fault.character + 1));
}

}  // namespace zrhost
