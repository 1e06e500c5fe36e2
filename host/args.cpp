// The trying host's command line (args.h).

#include "args.h"

#include <algorithm>

namespace zrhost {

const std::string *Args::Option(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

Args ParseArgs(const std::vector<std::string> &args, const ArgRules &rules) {
  Args out;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &a = args[i];
    if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
      out.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out.help = true;
      return out;
    }
    size_t eq = a.find('=');
    std::string_view name = std::string_view(a).substr(0, eq);
    if (std::find(rules.switches.begin(), rules.switches.end(), name) != rules.switches.end()) {
      if (eq != std::string::npos) {
        out.error = std::string(name) + " takes no value";
        return out;
      }
      out.options.emplace_back(name, "");
      continue;
    }
    if (std::find(rules.options.begin(), rules.options.end(), name) == rules.options.end()) {
      out.error = "unknown option " + std::string(name);
      return out;
    }
    if (eq != std::string::npos) {
      out.options.emplace_back(name, a.substr(eq + 1));
    } else if (i + 1 < args.size()) {
      out.options.emplace_back(name, args[++i]);
    } else {
      out.error = std::string(name) + " needs a value";
      return out;
    }
  }
  if (out.operands.size() < rules.minOperands) {
    out.error = out.operands.empty() ? "missing operand" : "too few operands";
  } else if (out.operands.size() > rules.maxOperands) {
    out.error = "unexpected operand " + out.operands[rules.maxOperands];
  }
  return out;
}

}  // namespace zrhost
