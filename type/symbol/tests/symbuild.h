// Symbol files made byte by byte for the tests, and the Hershey fixture.
#pragma once

#include <string>
#include <vector>

#include "symfile.h"
#include "zrtest_paths.h"

namespace symtest {

struct Point {
  int x, y, pen;
};

// "SYM" and records appended one by one.
class SymFile {
 public:
  SymFile() : bytes_("SYM") {}
  SymFile &Symbol(int code, int left, int right, const std::vector<Point> &points) {
    Head(code, left, right, static_cast<int>(points.size()));
    for (const Point &p : points) Raw({p.x, p.y, p.pen});
    return *this;
  }
  SymFile &Head(int code, int left, int right, int count) { return Raw({code, left, right, count}); }
  SymFile &Raw(const std::vector<int> &values) {
    for (int v : values) bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  const std::string &bytes() const { return bytes_; }
  std::span<const BYTE> span() const { return {reinterpret_cast<const BYTE *>(bytes_.data()), bytes_.size()}; }

 private:
  std::string bytes_;
};

inline const std::string kFixtures = std::string(ZRTEST_SOURCE_DIR) + "/type/symbol/tests/fixtures";
inline const std::string kGenerator = std::string(ZRTEST_SOURCE_DIR) + "/type/symbol/tools/hershey2sym.py";

// A Hershey glyph read straight from its .jhf line: edges and strokes in
// the symbol file's coordinates (y up, baseline 0, the advance starting at
// x = 0, so left is 0 and right is the advance).
struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<std::vector<Point>> strokes;
};

inline std::vector<HersheyGlyph> ReadHershey(const std::string &text) {
  std::vector<HersheyGlyph> glyphs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() < 10) continue;
    int count = std::stoi(line.substr(5, 3));
    HersheyGlyph g;
    int left = line[8] - 'R';
    g.right = line[9] - left - 'R';
    bool penUp = true;
    for (int i = 1; i < count; ++i) {
      char cx = line[8 + 2 * i], cy = line[9 + 2 * i];
      if (cx == ' ' && cy == 'R') {
        penUp = true;
        continue;
      }
      if (penUp) g.strokes.emplace_back();
      penUp = false;
      g.strokes.back().push_back({cx - 'R' - left, 9 - (cy - 'R'), 0});
    }
    glyphs.push_back(g);
  }
  return glyphs;
}

}  // namespace symtest
