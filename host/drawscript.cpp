// The script language of zrhost draw.

#include "drawscript.h"

#include <ctype.h>
#include <stdlib.h>

#include <cmath>

#include "codepage.h"

namespace zrhost {

bool ParseScriptLine(const std::string &line, int number, ScriptCall *call, bool *empty, std::string *error) {
  size_t i = 0;
  *empty = true;
  auto skip = [&] {
    while (i < line.size() && isspace(static_cast<unsigned char>(line[i]))) ++i;
  };
  auto parseNumber = [&](double *out) {
    const char *start = line.c_str() + i;
    char *end = nullptr;
    *out = strtod(start, &end);
    if (end == start || !std::isfinite(*out)) return false;
    i += static_cast<size_t>(end - start);
    return i >= line.size() || isspace(static_cast<unsigned char>(line[i])) || line[i] == ']' || line[i] == '#';
  };
  skip();
  if (i >= line.size() || line[i] == '#') return true;
  *empty = false;
  call->line = number;
  size_t start = i;
  while (i < line.size() && (isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
  call->name = line.substr(start, i - start);
  if (call->name.empty() || isdigit(static_cast<unsigned char>(call->name[0]))) {
    *error = "a call starts with the name of an imaging slot";
    return false;
  }
  for (;;) {
    skip();
    if (i >= line.size() || line[i] == '#') return true;
    ScriptArg arg{};
    if (line[i] == '"') {
      arg.kind = ScriptArg::kText;
      const size_t from = ++i;
      while (i < line.size() && line[i] != '"') ++i;
      if (i >= line.size()) {
        *error = "a text without its closing quote";
        return false;
      }
      // The script is in the user's codeset; the imaging system takes its
      // texts in the libraries'.
      const std::string given = line.substr(from, i - from);
      TextFault fault;
      if (!AnsiText(given, &arg.text, &fault)) {
        *error = FaultText(given, fault, "in column " + std::to_string(from + fault.byte + 1));
        return false;
      }
      ++i;
    } else if (line[i] == '[') {
      arg.kind = ScriptArg::kList;
      ++i;
      for (;;) {
        skip();
        if (i < line.size() && line[i] == ']') {
          ++i;
          break;
        }
        double v;
        if (i >= line.size() || line[i] == '#') {
          *error = "a list without its closing bracket";
          return false;
        }
        if (!parseNumber(&v)) {
          *error = "a list holds numbers only";
          return false;
        }
        arg.list.push_back(v);
      }
    } else {
      arg.kind = ScriptArg::kNumber;
      if (!parseNumber(&arg.number)) {
        *error = "not a number, a quoted text or a bracketed list: " + line.substr(i);
        return false;
      }
    }
    call->args.push_back(arg);
  }
}

}  // namespace zrhost
