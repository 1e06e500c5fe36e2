// The folder of fonts the engine must not trust that make_hostile.py
// writes, for the tests that list it: the engine's and zrhost's.
#pragma once

#include <string>

#include "zrtest.h"

namespace hostile {

// Writes the fonts into `folder`: the script's exit status, and what it said.
inline int MakeFonts(const std::string &folder, std::string *out) {
  return zrtest::MakeFonts("type/truetype/tests/fixtures/make_hostile.py", folder, out);
}

// The files that hold no face, in the order of their names, and why.
struct PassedOver {
  const char *file, *why;
};
inline constexpr PassedOver kPassedOver[] = {
    {"empty.ttf", "the file is empty"},
    {"garbage.ttf", "the file is not a font"},
    {"half.ttf", "the file is truncated or damaged"},
    {"header.ttf", "the file is truncated or damaged"},
};

}  // namespace hostile
