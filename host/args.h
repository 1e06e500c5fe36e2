// The trying host's command line: each job's options and operands.
//
// Rules, the same for every job: "--help" (or "-h") before "--" asks for
// the job's usage; an option of the job takes its value as the next
// argument or after '=' ("--filter csv", "--filter=csv"), a switch takes
// none (and is kept with an empty value); "--" ends the
// options, so that an operand may begin with '-'; "-" alone is an
// operand (standard input); any other argument that begins with '-' is
// an unknown option.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zrhost {

struct ArgRules {
  std::vector<std::string_view> options;  // each takes a value
  size_t minOperands;
  size_t maxOperands;
  std::vector<std::string_view> switches = {};  // options without a value ("--selected")
  // Options whose value is a path, and the operands that are paths (bit i
  // for operand i): each is made absolute from the directory zrhost starts
  // in before a library or a dialog sees it.
  std::vector<std::string_view> paths = {};
  unsigned pathOperands = 0;
  // Options that take a library's name or its path ("--filter csv",
  // "--filter build/testbin/X.DLL"): only a value with '/' is a path.
  std::vector<std::string_view> namesOrPaths = {};
};
constexpr unsigned kEveryOperand = ~0u;

struct Args {
  bool help = false;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // what is wrong, "" when nothing is

  // The value of the last use of an option, or nullptr.
  const std::string *Option(std::string_view name) const;
  // An option's value as the user wrote it, before its path was made
  // absolute (for messages about the words themselves).
  const std::string *AsGiven(std::string_view name) const;
  std::vector<std::pair<std::string, std::string>> given;  // the options before MakePathsAbsolute
  // Whether the option or switch was given.
  bool Has(std::string_view name) const { return Option(name) != nullptr; }
};

Args ParseArgs(const std::vector<std::string> &args, const ArgRules &rules);

// `path` made absolute from the current directory; "-" (standard input),
// "" and absolute paths stay as they are.
std::string AbsolutePath(const std::string &path);
// The rules' path options and operands of `args` made absolute.
void MakePathsAbsolute(Args *args, const ArgRules &rules);

}  // namespace zrhost
