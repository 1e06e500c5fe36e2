// The file of texts of zrhost math.

#include "mathfile.h"

#include <errno.h>
#include <math.h>
#include <stdlib.h>

#include <sstream>

#include "codepage.h"

namespace zrhost {
namespace {

// Parses an alignment word: decimal or 0x hexadecimal, 16 bits.
bool ParseAlign(const std::string &word, unsigned *out) {
  char *end = nullptr;
  errno = 0;
  unsigned long v = strtoul(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0' || errno != 0 || v > 0xFFFF) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

}  // namespace

bool ParseNumber(const std::string &word, float *out) {
  char *end = nullptr;
  double v = strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || !std::isfinite(v) || fabs(v) > 1e6) return false;
  *out = static_cast<float>(v);
  return true;
}

bool ParseSamples(const std::string &bytes, std::vector<Sample> *samples, std::string *error) {
  std::istringstream in(bytes);
  std::string line;
  int number = 0;
  Sample next;
  bool open = false;  // a text is being gathered
  auto finish = [&] {
    if (open) samples->push_back(next);
    next = Sample{};
    open = false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) {
      *error = std::to_string(number) + ": a NUL byte in the line";
      return false;
    }
    if (line.empty()) {
      finish();
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '@' && !open) {
      std::istringstream words(line.substr(1));
      std::string x, y, align, rest;
      words >> x >> y >> align >> rest;
      if (!ParseNumber(x, &next.x) || !ParseNumber(y, &next.y) || !rest.empty() ||
          (!align.empty() && !ParseAlign(align, &next.align))) {
        *error = std::to_string(number) + ": a place is \"@ X Y [ALIGN]\": " + line;
        return false;
      }
      next.placed = true;
      continue;
    }
    // The file is in the user's codeset; the math text library takes its
    // texts in the libraries'.
    std::string ansi;
    TextFault fault;
    if (!AnsiText(line, &ansi, &fault)) {
      *error = std::to_string(number) + ": " + FaultText(line, fault, "in column " + std::to_string(fault.byte + 1));
      return false;
    }
    if (open) next.text += '\n';
    next.text += ansi;
    open = true;
  }
  finish();
  return true;
}

}  // namespace zrhost
