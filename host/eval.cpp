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

#include "codepage.h"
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

// The functions of the worksheet's expression language, as its compiler
// takes them in an equation (the tests hold this list to the compiler's
// own tables): the call as written, and what it gives.
constexpr const char *kFunctions[][2] = {
    {"acos(x) asin(x) atan(x)", "arc cosine, sine and tangent, in radians"},
    {"cos(x) sin(x) tan(x)", "cosine, sine and tangent of radians"},
    {"cosh(x) sinh(x) tanh(x)", "hyperbolic cosine, sine and tangent"},
    {"exp(x) log(x) log10(x)", "e to the x, the natural and decimal logarithm"},
    {"sqrt(x)", "the square root"},
    {"fabs(x)", "the absolute value"},
    {"ceil(x) floor(x)", "the whole number not below, not above x"},
    {"d2r(x) r2d(x)", "degrees to radians, radians to degrees"},
    {"j0(x) j1(x) y0(x) y1(x)", "Bessel functions, first and second kind, order 0, 1"},
    {"jn(n,x) yn(n,x)", "the same of order n (cut to a whole number)"},
    {"atan2(y,x)", "the arc tangent of y/x in the quadrant of (x, y)"},
    {"pow(a,b)", "a to the power b"},
    {"fmod(a,b)", "the remainder of a/b, with the sign of a"},
    {"max(a,b) min(a,b)", "the larger, the smaller"},
    {"randu(x)", "a random number from 0 up to x"},
    {"randn(mean,spread)", "a random number, about normal, of that deviation"},
};

}  // namespace

void EvalHelp() {
  printf(
      "The language: numbers (2, 1.5, 3e-4), the names given (letters and digits\n"
      "from a letter; case is ignored), + - * / (* and / bind tighter, and each\n"
      "level groups from the left), a minus before one factor (-a*b is (-a)*b,\n"
      "2*-3 is -6), parentheses and the functions below. There is no power\n"
      "operator (x^2 is refused: pow(x,2) or x*x), no unary plus and no named\n"
      "constant (pi is 4*atan(1)). Functions:\n");
  for (const auto &f : kFunctions) printf("  %-25s %s\n", f[0], f[1]);
}

int Eval(const Args &args) {
  // The equation and the names go to the worksheet in the libraries' code
  // page, and what it says back is printed in the user's.
  std::string equation;
  if (std::string why = TextArgument(args.operands[0], &equation); !why.empty())
    return ArgumentError("eval", "the equation " + why);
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
    std::string name;
    if (std::string why = TextArgument(operand.substr(0, eq), &name); !why.empty())
      return ArgumentError("eval", "the name " + why);
    names.push_back(name);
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
    fprintf(stderr, "zrhost eval: the equation is refused (code %u)\n%s\n", code, UserText(Lines(text)).c_str());
    return 1;
  }
  int status = 0;
  if (library.t.wksEquEvaluate(h, values.data())) {
    printf("%s = %.17g\n", UserText(destination).c_str(), values[index]);
  } else {
    WKS_MATHERR record{};
    int type = library.t.wksEquGetEvalError(h, text, &record);
    fprintf(stderr, "zrhost eval: error type 0x%X\n%s\n", static_cast<unsigned>(type), UserText(Lines(text)).c_str());
    status = 1;
  }
  library.t.wksEquDestroy(h);
  return status;
}

}  // namespace zrhost
