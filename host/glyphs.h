// Glyph outlines of a text from the typeface manager, for the jobs that
// draw them: zrhost fonts, and the jobs that call an output processor
// directly and draw a text as shapes where the processor refuses text
// entities (capability 10001), as the imaging system does.
#pragma once

#include <string>
#include <vector>

#include "glyph/glyph.h"
#include "typemanager.h"
#include "win/types.h"

namespace zrhost {

struct Glyph {
  BYTE code;
  std::vector<OutlinePath> paths;
  CharMetrics metrics;
};

// Whether a path of a glyph outline draws anything, as the imaging
// system's text routes take them: a filled contour of fewer than three
// points encloses nothing and a stroke of one point draws nothing, so they
// are left out and the glyph's other paths drawn.
bool DrawsSomething(const OutlinePath &path, OutlineLayout layout);

// The outlines and metrics of each character of `text` in typeface
// `face`; false after one line on standard error.
bool Outlines(const TypeManager &m, WORD face, OutlineLayout layout, const std::string &text,
              std::vector<Glyph> *glyphs, const char *job);

// The rings of one shape: points, and the point count of each ring.
struct Rings {
  std::vector<POINT> points;
  std::vector<INT> counts;
};

// The outlines of `text` in the face `family` names (as zrhost fonts takes
// it), one shape a character with ink: the baseline starts at the device
// point (x, y), y growing downward, and the face's cell is `height` device
// units high. Empty when the text is left out, said on standard error.
std::vector<Rings> TextAsShapes(const std::string &family, const std::string &text, int x, int y, int height,
                                const char *job);

}  // namespace zrhost
