// The file of texts of zrhost math: a text is a paragraph of lines (joined
// by line feeds) ending at a blank line; "#" at the start of a line makes
// it a comment; "@ X Y [ALIGN]" places the next text at the point (X, Y)
// of the picture (pixels from its top left, at most a million either way)
// with the alignment word ALIGN (16 bits, 0x0101 unless given). Texts
// without a place are stacked down the left side. The file is in the
// user's codeset; its texts come out in the libraries' (codepage.h).
#pragma once

#include <string>
#include <vector>

namespace zrhost {

struct Sample {
  std::string text;  // Windows-1252
  bool placed = false;
  float x = 0, y = 0;  // page pixels from the top left
  unsigned align = 0x0101;
};

// A whole word that is a finite number of at most a million either way.
bool ParseNumber(const std::string &word, float *out);

// The texts of a file's bytes, added to `samples`; false with the reason
// ("LINE: what is wrong") in `error` at the first faulty line.
bool ParseSamples(const std::string &bytes, std::vector<Sample> *samples, std::string *error);

}  // namespace zrhost
