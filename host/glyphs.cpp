// Glyph outlines of a text from the typeface manager.

#include "glyphs.h"

#include <stdio.h>

#include <cmath>

#include "faces.h"

namespace zrhost {

// Fetches the outlines of a text's characters and turns them into polygons in device units.
// Outlines reads the paths and metrics of each character through one font context; TextAsShapes
// picks the face, calls Outlines and scales the result along a moving pen. DrawsSomething is the
// filter on path length: a path of two points is kept as a stroke but dropped as a filled contour.
bool DrawsSomething(const OutlinePath &path, OutlineLayout layout) {
  return path.size() >= (layout == OutlineLayout::kStroke ? 2u : 3u);
}

bool Outlines(const TypeManager &m, WORD face, OutlineLayout layout, const std::string &text,
              std::vector<Glyph> *glyphs, const char *job) {
  FontRequest request{};
  request.typeface = face;
  void *context = m.t().openFontContext(m.instance(), &request);
  if (context == nullptr) {
    fprintf(stderr, "zrhost %s: no font context for typeface %u\n", job, face);
    return false;
  }
  bool ok = true;
  for (char ch : text) {
    Glyph g{static_cast<BYTE>(ch), {}, {}};
    // Asked without a buffer, the call gives the size, whose high word is the byte count:
    // 0x00400000 means 64 bytes. The second call must return the same value.
    DWORD size = m.t().getGlyphOutline(context, g.code, nullptr);
    std::vector<BYTE> data(size >> 16);
    if (size == 0 || m.t().getGlyphOutline(context, g.code, data.data()) != size ||
        !ReadGlyphOutline(data.data(), data.size(), layout, g.paths) ||
        !m.t().getCharMetrics(m.instance(), face, g.code, &g.metrics)) {
      fprintf(stderr, "zrhost %s: no outline of code %u\n", job, g.code);
      ok = false;
      // Leaves the loop, not the function, so the context is still closed. Glyphs read before the
      // failure stay in the caller's list.
      break;
    }
    glyphs->push_back(g);
  }
  m.t().closeFontContext(context);
  return ok;
}

std::vector<Rings> TextAsShapes(const std::string &family, const std::string &text, int x, int y, int height,
                                const char *job) {
  TypeManager m;
  if (!m.Open()) return {};
  const std::vector<TypefaceRecord> faces = m.Typefaces();
  const int index = PickFace(faces, family);
  if (index < 0 || !(faces[index].style & ZRT_OUTLINES)) {
    fprintf(stderr, "zrhost %s: the text is left out: no typeface %s with outlines\n", job, family.c_str());
    return {};
  }
  // PickFace gives a position in the list, while the typeface manager is asked by the record's own
  // index.
  const WORD face = faces[index].index;
  TypefaceMetrics metrics;
  std::vector<Glyph> glyphs;
  if (!m.t().getFontMetrics(m.instance(), face, &metrics) || metrics.ascent + metrics.descent <= 0 ||
      !Outlines(m, face, LayoutOfStyle(faces[index].style), text, &glyphs, job)) {
    fprintf(stderr, "zrhost %s: the text is left out\n", job);
    return {};
  }
  // The check above keeps the divisor positive. With a height of 30 and a cell of 1500 units the
  // scale is 0.02, so an advance of 1000 moves the pen 20.
  const double scale = static_cast<double>(height) / (metrics.ascent + metrics.descent);
  std::vector<Rings> shapes;
  double penX = x;
  for (const Glyph &g : glyphs) {
    Rings r;
    for (const OutlinePath &path : g.paths) {
      if (!DrawsSomething(path, OutlineLayout::kFilled)) continue;
      for (const OutlinePoint &p : path)
        r.points.push_back(
            POINT{static_cast<LONG>(std::lround(penX + p.x * scale)), static_cast<LONG>(std::lround(y - p.y * scale))});
      r.counts.push_back(static_cast<INT>(path.size()));
    }
    // A space adds no shape but still moves the pen, which stays unrounded so that rounding errors
    // do not add up along the text.
    if (!r.counts.empty()) shapes.push_back(std::move(r));
    penX += std::max(0, g.metrics.advance) * scale;
  }
  return shapes;
}

}  // namespace zrhost
