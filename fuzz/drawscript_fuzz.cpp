// zrhost draw's scripts: any bytes, read line by line, give a call whose
// numbers are all finite, an empty line, or an error text.

#include <stdint.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "drawscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    zrhost::ScriptCall call{};
    bool empty = false;
    std::string error;
    bool ok = zrhost::ParseScriptLine(text.substr(start, end - start), ++number, &call, &empty, &error);
    if (!ok && error.empty()) abort();
    if (ok && !empty) {
      if (call.name.empty() || call.line != number) abort();
      for (const zrhost::ScriptArg &arg : call.args) {
        if (!std::isfinite(arg.number)) abort();
        for (double v : arg.list)
          if (!std::isfinite(v)) abort();
      }
    }
    start = end + 1;
  }
  return 0;
}
