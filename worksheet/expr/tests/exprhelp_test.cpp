// zrhost eval --help lists the expression language as the compiler takes
// it: every function of the compiler's tables an equation may call, with
// its number of arguments, and no other; and the operators and the rules
// it states hold for the equations that a user then types.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "expr/exprnames.h"
#include "zrtest.h"

namespace {

std::string Zrhost(const std::string &args, int *status) {
  zrtest::TempDir windir;
  std::string out;
  *status = zrtest::RunCommand(
      "env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + args, &out);
  return out;
}

TEST(EvalHelp, ListsEveryFunctionOfTheCompilersTablesAndNoOther) {
  int status = 0;
  const std::string help = Zrhost("eval --help", &status);
  ASSERT_EQ(status, 0) << help;
  const size_t list = help.find("Functions:\n");
  ASSERT_NE(list, std::string::npos) << help;
  // The calls the list shows, each with its number of arguments.
  std::map<std::string, int> listed;
  const std::string calls = help.substr(list);
  const std::regex call("([a-z][a-z0-9]*)\\(([^)]*)\\)");
  for (auto it = std::sregex_iterator(calls.begin(), calls.end(), call); it != std::sregex_iterator(); ++it) {
    const std::string arguments = (*it)[2];
    listed[(*it)[1]] = 1 + static_cast<int>(std::count(arguments.begin(), arguments.end(), ','));
  }
  std::map<std::string, int> compiled;
  for (const FunctionName &f : kFunctions1) compiled[f.name] = 1;
  for (const FunctionName &f : kFunctions2) compiled[f.name] = 2;
  EXPECT_EQ(listed, compiled) << help;
}

TEST(EvalHelp, TheOperatorsAndRulesItStatesHold) {
  struct Case {
    const char *equation;
    const char *says;  // the result line, or a part of the refusal
  } cases[] = {
      {"'y = 7 - 2*3/4 + 1' ", "y = 6.5\n"},
      {"'y = 2*-3'", "y = -6\n"},
      {"'y = -a*b' a=2 b=3", "y = -6\n"},
      {"'y = 8/2/2'", "y = 2\n"},
      {"'y = (1+2)*3'", "y = 9\n"},
      {"'y = 4*atan(1)'", "y = 3.1415926535897931\n"},
      {"'Y = pow(X,2) + X*x' x=3", "Y = 18\n"},
      {"'y = fabs(x)' x=-2", "y = 2\n"},
      {"'y = x^2' x=3", "Illegal expression!"},
      {"'y = +x' x=3", "Expected variable name."},
      {"'y = pi'", "Variable not defined."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.equation);
    int status = 0;
    const std::string out = Zrhost(std::string("eval ") + c.equation, &status);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(status, out.rfind("y = ", 0) == 0 || out.rfind("Y = ", 0) == 0 ? 0 : 1) << out;
  }
}

}  // namespace
