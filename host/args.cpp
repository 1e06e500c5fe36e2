// The trying host's command line (args.h).

#include "args.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

namespace zrhost {

const std::string *Args::Option(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

const std::string *Args::AsGiven(std::string_view name) const {
  if (given.empty()) return Option(name);
  for (auto it = given.rbegin(); it != given.rend(); ++it)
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

std::string AbsolutePath(const std::string &path) {
  if (path.empty() || path == "-" || path[0] == '/') return path;
  std::string folder;
  if (char *cwd = getcwd(nullptr, 0)) {
    folder = cwd;
    free(cwd);
  }
  if (folder.empty()) return path;  // the directory is gone: the path stays the user's words
  std::string_view rest = path;
  while (rest.size() >= 2 && rest.substr(0, 2) == "./") {
    size_t next = rest.find_first_not_of('/', 1);
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
  }
  if (rest == ".") rest = "";
  if (folder.back() != '/' && !rest.empty()) folder += '/';
  return folder + std::string(rest);
}

void MakePathsAbsolute(Args *args, const ArgRules &rules) {
  auto listed = [](const std::vector<std::string_view> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  args->given = args->options;
  for (auto &[name, value] : args->options) {
    if (listed(rules.paths, name) || (listed(rules.namesOrPaths, name) && value.find('/') != std::string::npos))
      value = AbsolutePath(value);
  }
  for (size_t i = 0; i < args->operands.size() && i < 32; ++i)
    if (rules.pathOperands & (1u << i)) args->operands[i] = AbsolutePath(args->operands[i]);
}

}  // namespace zrhost
