// The script language of zrhost draw: one imaging call a line, the slot's
// name and its arguments (numbers, "quoted texts", [bracketed lists of
// numbers]); "#" starts a comment. A script is in the user's codeset and
// its texts come out in the libraries' (codepage.h).
#pragma once

#include <string>
#include <vector>

namespace zrhost {

struct ScriptArg {
  enum Kind { kNumber, kText, kList } kind;
  double number = 0;  // finite
  std::string text;   // Windows-1252
  std::vector<double> list;  // finite
};

struct ScriptCall {
  int line;
  std::string name;
  std::vector<ScriptArg> args;
};

// Splits one line into a call. False with `error` set when it does not
// parse; `empty` when it holds no call (blank or a comment).
bool ParseScriptLine(const std::string &line, int number, ScriptCall *call, bool *empty, std::string *error);

}  // namespace zrhost
