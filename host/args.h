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
};

struct Args {
  bool help = false;
  std::vector<std::pair<std::string, std::string>> options;  // in the order given
  std::vector<std::string> operands;
  std::string error;  // what is wrong, "" when nothing is

  // The value of the last use of an option, or nullptr.
  const std::string *Option(std::string_view name) const;
  // Whether the option or switch was given.
  bool Has(std::string_view name) const { return Option(name) != nullptr; }
};

Args ParseArgs(const std::vector<std::string> &args, const ArgRules &rules);

}  // namespace zrhost
