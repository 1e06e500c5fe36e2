// zrhost eval: compiles an equation through the worksheet library's entry
// table, as a host does, and evaluates it once on the values given.
//
// The variable list is the names of the NAME=VALUE operands in their
// order, and the destination (the name left of "=") after them when it is
// not one of them. The result is printed as "NAME = VALUE" with 17
// significant digits; a refused equation or a math error is shown with
// its message (the marked text for a compile error) and exit status 1.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <string>
#include <vector>

#include "host.h"
#include "wks.h"
#include "wkslib.h"

namespace zrhost {
namespace {

// The library's texts end their lines with CR LF.
std::string Lines(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p)
    if (*p != '\r') out += *p;
  return out;
}

std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t\r\n\v\f"), e = s.find_last_not_of(" \t\r\n\v\f");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

int Eval(const Args &args) {
  const std::string &equation = args.operands[0];
  std::vector<std::string> names;
  std::vector<double> values;
  for (size_t i = 1; i < args.operands.size(); ++i) {
    const std::string &operand = args.operands[i];
    size_t eq = operand.find('=');
    if (eq == std::string::npos || eq == 0) return ArgumentError("eval", "not NAME=VALUE: " + operand);
    std::string number = operand.substr(eq + 1);
    char *end = nullptr;
    double v = strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0') return ArgumentError("eval", "not a number: " + operand);
    names.push_back(operand.substr(0, eq));
    values.push_back(v);
  }
  size_t eq = equation.find('=');
  std::string destination = eq == std::string::npos ? "" : Trim(equation.substr(0, eq));
  size_t index = names.size();
  for (size_t i = 0; i < names.size(); ++i)
    if (strcasecmp(names[i].c_str(), destination.c_str()) == 0) index = i;
  if (index == names.size() && !destination.empty()) {
    names.push_back(destination);
    values.push_back(0);
  }
  std::string list;
  for (const std::string &n : names) list += (list.empty() ? "" : " ") + n;

  WorksheetLibrary library;
  if (!library.Open("eval")) return 1;
  WORD code = 0;
  char text[WKS_EQU_TEXTMAX] = "";
  HWKSEQU h = library.t.wksEquCreate(equation.c_str(), list.c_str(), &code, text);
  if (h == nullptr) {
    fprintf(stderr, "zrhost eval: the equation is refused (code %u)\n%s\n", code, Lines(text).c_str());
    return 1;
  }
  int status = 0;
  if (library.t.wksEquEvaluate(h, values.data())) {
    printf("%s = %.17g\n", destination.c_str(), values[index]);
  } else {
    WKS_MATHERR record{};
    int type = library.t.wksEquGetEvalError(h, text, &record);
    fprintf(stderr, "zrhost eval: error type 0x%X\n%s\n", static_cast<unsigned>(type), Lines(text).c_str());
    status = 1;
  }
  library.t.wksEquDestroy(h);
  return status;
}

}  // namespace zrhost
