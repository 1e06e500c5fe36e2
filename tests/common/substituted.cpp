// Placeholder words of a test's command line replaced by paths.

#include <ctype.h>

#include "zrtest.h"

namespace zrtest {
namespace {

bool EndsWord(std::string_view text, size_t at) {
  return at == text.size() || !(isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_');
}

}  // namespace

std::string Substituted(std::string_view text,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> words) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\'' || text[at - 1] == '"';
    bool replaced = false;
    for (const auto &[word, with] : words) {
      if (starts && text.substr(at, word.size()) == word && EndsWord(text, at + word.size())) {
        out += with;
        at += word.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace zrtest
