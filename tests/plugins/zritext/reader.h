// The drawing text of the test filter: one command per line.
//
//   ZRTEXT 1                       the first line of every drawing
//   # a comment                    blank lines are skipped too
//   pen <red> <green> <blue> [<width> [<style>]]
//                                  colours 0-255, width >= 0, style 0-5
//   line <x> <y> <x> <y> ...       a polyline of 2 to kMaxPoints points
//   rect <left> <top> <right> <bottom>
//   text <x> <y> <height> <text>   the rest of the line, at most 79 characters
//   status <text>                  the status dialog's text line
//
// Words are separated by blanks or tabs; numbers are decimal, finite, read
// without regard to the locale. A line ends at its line feed (a carriage
// return before it is dropped).
#pragma once

#include <stddef.h>

#include <string_view>

namespace zritext {

constexpr int kMaxPoints = 64;
constexpr size_t kMaxText = 79;
constexpr std::string_view kMagic = "ZRTEXT";

enum class Command { kNothing, kPen, kLine, kRect, kText, kStatus };

struct Parsed {
  Command command = Command::kNothing;
  // pen: red, green, blue; line and rect: the points; text: x, y, height.
  int red = 0, green = 0, blue = 0, style = 0;
  double width = 0;
  bool hasWidth = false, hasStyle = false;
  int pointCount = 0;
  double points[2 * kMaxPoints] = {};
  double height = 0;
  char text[kMaxText + 1] = {};
};

// True when `line` is the first line of a drawing ("ZRTEXT" and a version).
bool IsHeader(std::string_view line);
// Parses one line after the first; false for a line that is no command.
bool ParseLine(std::string_view line, Parsed &out);

}  // namespace zritext
