// The drawing text of the test filter: one command per line.

#include "reader.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zritext {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || IsBlank(s.back()))) s.remove_suffix(1);
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

// The next word of `s`, which loses it and the blanks after it.
std::string_view Word(std::string_view &s) {
  size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return w;
}

bool Number(std::string_view w, double &out) {
  if (w.empty()) return false;
  const char *first = w.data(), *last = w.data() + w.size();
  if (*first == '+' && w.size() > 1 && w[1] != '-') ++first;
  auto r = std::from_chars(first, last, out, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == last && std::isfinite(out);
}

bool Integer(std::string_view w, int low, int high, int &out) {
  const char *last = w.data() + w.size();
  auto r = std::from_chars(w.data(), last, out);
  return !w.empty() && r.ec == std::errc() && r.ptr == last && out >= low && out <= high;
}

bool Pen(std::string_view rest, Parsed &out) {
  if (!Integer(Word(rest), 0, 255, out.red) || !Integer(Word(rest), 0, 255, out.green) ||
      !Integer(Word(rest), 0, 255, out.blue))
    return false;
  if (!rest.empty()) {
    if (!Number(Word(rest), out.width) || out.width < 0) return false;
    out.hasWidth = true;
  }
  if (!rest.empty()) {
    if (!Integer(Word(rest), 0, 5, out.style)) return false;
    out.hasStyle = true;
  }
  return rest.empty();
}

// Pairs of coordinates, from `min` to `max` points.
bool Coordinates(std::string_view rest, int min, int max, Parsed &out) {
  int n = 0;
  while (!rest.empty()) {
    if (n == 2 * max || !Number(Word(rest), out.points[n])) return false;
    ++n;
  }
  if (n % 2 || n < 2 * min) return false;
  out.pointCount = n / 2;
  return true;
}

bool Text(std::string_view rest, Parsed &out) {
  if (!Number(Word(rest), out.points[0]) || !Number(Word(rest), out.points[1]) || !Number(Word(rest), out.height) ||
      out.height <= 0 || rest.empty() || rest.size() > kMaxText)
    return false;
  memcpy(out.text, rest.data(), rest.size());
  out.text[rest.size()] = '\0';
  return memchr(out.text, '\0', rest.size()) == nullptr;
}

bool Status(std::string_view rest, Parsed &out) {
  if (rest.size() > kMaxText || memchr(rest.data(), '\0', rest.size())) return false;
  memcpy(out.text, rest.data(), rest.size());
  out.text[rest.size()] = '\0';
  return true;
}

}  // namespace

bool IsHeader(std::string_view line) {
  std::string_view rest = Trim(line);
  int version;
  return Word(rest) == kMagic && Integer(Word(rest), 1, 1, version) && rest.empty();
}

bool ParseLine(std::string_view line, Parsed &out) {
  out = Parsed{};
  std::string_view rest = Trim(line);
  if (rest.empty() || rest.front() == '#') return true;
  std::string_view command = Word(rest);
  if (command == "pen") {
    out.command = Command::kPen;
    return Pen(rest, out);
  }
  if (command == "line") {
    out.command = Command::kLine;
    return Coordinates(rest, 2, kMaxPoints, out);
  }
  if (command == "rect") {
    out.command = Command::kRect;
    return Coordinates(rest, 2, 2, out);
  }
  if (command == "text") {
    out.command = Command::kText;
    return Text(rest, out);
  }
  if (command == "status") {
    out.command = Command::kStatus;
    return Status(rest, out);
  }
  return false;
}

}  // namespace zritext
