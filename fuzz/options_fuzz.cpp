// The options string from outside bytes: the bytes give a key, an options
// string and a buffer size; the lookup finds only a whole item key, copies
// within the buffer given, and agrees with a plain walk over the items.
// The conversions read the value found within its text.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "options/options.h"

// The number conversions report through the plug-in frame, which wants a library.
const FrameLibrary kFrameLibrary = {};

namespace {

// The first item of `options` whose key is `key`: its value (after '='),
// or with `anyEnding` an item that is the key alone. Items are separated
// by commas.
bool Reference(std::string_view options, std::string_view key, bool anyEnding, std::string *value) {
  for (size_t at = 0;;) {
    size_t comma = options.find(',', at);
    std::string_view item = options.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    if (item.substr(0, key.size()) == key) {
      if (item.size() > key.size() && item[key.size()] == '=') {
        *value = std::string(item.substr(key.size() + 1));
        return true;
      }
      if (anyEnding && item.size() == key.size()) {
        value->clear();
        return true;
      }
    }
    if (comma == std::string_view::npos) return false;
    at = comma + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  // First byte: the buffer size; then the key up to a NUL, then the string.
  int bufferSize = data[0] % 40;
  std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
  size_t nul = rest.find('\0');
  // Keys come from the library's own strings and hold no comma.
  std::string key = rest.substr(0, std::min(nul, rest.find(',')));
  std::string options = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
  options = options.substr(0, options.find('\0'));

  OptionSource source{nullptr, options.c_str()};
  std::string buffer(static_cast<size_t>(bufferSize) + 16, '\x5A');
  int n = GetOptionString(source, "Options,FUZZ", key.c_str(), "dflt", bufferSize ? &buffer[0] : nullptr, bufferSize);
  for (size_t i = static_cast<size_t>(bufferSize); i < buffer.size(); ++i)
    if (buffer[i] != '\x5A') abort();

  std::string want;
  bool found = !key.empty() && Reference(options, key, false, &want);
  if (bufferSize > 0) {
    if (n < 0 || n >= bufferSize || buffer[static_cast<size_t>(n)] != '\0') abort();
    if (strlen(buffer.c_str()) != static_cast<size_t>(n)) {
      // A value may hold no NUL, so the copy is its length exactly.
      abort();
    }
    if (found) {
      size_t max = bufferSize >= 2 ? static_cast<size_t>(bufferSize - 2) : 0;
      if (want.substr(0, max) != buffer.substr(0, static_cast<size_t>(n))) abort();
    }
  } else if (n != 0) {
    abort();
  }
  std::string ignored;
  bool has = !key.empty() && Reference(options, key, true, &ignored);
  if (HasOption(source, key.c_str()) != (has ? 1 : 0)) abort();

  // The value's number, read through both conversions alike.
  if (found) {
    double a = ParseDouble(want.c_str());
    (void)IsNumber(want.c_str());
    (void)ParseInt(want.c_str());
    char text[kDoubleTextSize];
    if (DoubleToStr(text, sizeof text, a) > 0 && ParseDouble(text) != a) abort();
  }
  return 0;
}
