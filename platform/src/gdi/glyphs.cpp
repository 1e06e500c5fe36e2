// GetGlyphOutline: metrics, the native quadratic outline and the 1-bit
// bitmap of a glyph, all from the unhinted outline at the selected size.
//
// A glyph without contours (a space) answers GGO_METRICS with a 1 x 1
// black box at the origin and its advance, GGO_NATIVE and GGO_BITMAP with
// size 0.

#include "gdi/glyphs.h"

#include FT_BBOX_H

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "internal.h"
#include "win/test.h"

namespace zrwin::gdi {
namespace {

// The whole pixels below and above a 26.6 value, in integers: a shift
// floors for either sign. Values are within the sizes kept to 2^16 pixels.
int FloorPixel(FT_Pos v) { return static_cast<int>(v >> 6); }
int CeilPixel(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

FT_Outline *LoadGlyph(const SizedFont &f, FT_UInt glyph, const FT_Matrix *matrix, FT_Vector *advance) {
  SetFtSize(f);
  FT_Face ft = f.face->ft;
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // The linear advance (16.16) in whole pixels, halves away from zero.
  const FT_Fixed linear = ft->glyph->linearHoriAdvance;
  const FT_Pos whole = linear >= 0 ? (linear + 0x8000) >> 16 : -((0x8000 - linear) >> 16);
  FT_Vector adv{whole * 64, 0};
  if (matrix != nullptr) {
    FT_Outline_Transform(&ft->glyph->outline, matrix);
    FT_Vector_Transform(&adv, matrix);
  }
  if (advance != nullptr) *advance = adv;
  return &ft->glyph->outline;
}

bool RenderMono(FT_Outline *outline, FT_Pos dx, FT_Pos dy, GlyphImage &out) {
  out.left = out.top = out.width = out.height = out.pitch = 0;
  out.bits.clear();
  if (outline == nullptr || outline->n_contours == 0) return true;
  // The box of the shifted outline is the outline's box shifted; the
  // outline itself is moved once, to the image's corner, and back.
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  int x0 = FloorPixel(box.xMin + dx), x1 = CeilPixel(box.xMax + dx);
  int y0 = FloorPixel(box.yMin + dy), y1 = CeilPixel(box.yMax + dy);
  if (x1 <= x0 || y1 <= y0 || int64_t{x1 - x0} * (y1 - y0) > (1 << 24)) return true;
  int w = x1 - x0, h = y1 - y0, pitch = (w + 7) / 8;
  // FreeType's one-bit rows are the image's own: rendered in place.
  out.bits.assign(static_cast<size_t>(pitch) * h, 0);
  FT_Bitmap bm{};
  bm.rows = static_cast<unsigned>(h);
  bm.width = static_cast<unsigned>(w);
  bm.pitch = pitch;
  bm.buffer = out.bits.data();
  bm.num_grays = 2;
  bm.pixel_mode = FT_PIXEL_MODE_MONO;
  const FT_Pos sx = dx - FT_Pos{x0} * 64, sy = dy - FT_Pos{y0} * 64;
  FT_Outline_Translate(outline, sx, sy);
  FT_Error e = FT_Outline_Get_Bitmap(FtLibrary(), outline, &bm);
  FT_Outline_Translate(outline, -sx, -sy);
  if (e != 0) {
    out.bits.clear();
    return false;
  }
  out.left = x0;
  out.top = -y1;
  out.width = w;
  out.height = h;
  out.pitch = pitch;
  return true;
}

}  // namespace zrwin::gdi

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// Little-endian stores into a buffer sized beforehand, each one store.
uint8_t *Put32(uint8_t *at, uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  memcpy(at, &v, 4);
  return at + 4;
}
uint8_t *Put16(uint8_t *at, unsigned v) {
  uint16_t le = static_cast<uint16_t>(v);
  if constexpr (std::endian::native == std::endian::big) le = __builtin_bswap16(le);
  memcpy(at, &le, 2);
  return at + 2;
}
[[maybe_unused]] uint8_t *PutFixed(uint8_t *at, FT_Pos v26) {
  return Put32(at, static_cast<uint32_t>(static_cast<int32_t>(v26 * 1024)));  // 26.6 to 16.16
}

// The box of some of an outline's points in 26.6 units; empty (low above
// high) until a point is taken.
struct PointBox {
  FT_Pos lowX = LONG_MAX, lowY = LONG_MAX, highX = LONG_MIN, highY = LONG_MIN;
  [[gnu::always_inline]] void Take(const FT_Vector &v) {
    lowX = std::min(lowX, v.x), highX = std::max(highX, v.x);
    lowY = std::min(lowY, v.y), highY = std::max(highY, v.y);
  }
  bool Empty() const { return lowX > highX; }
};

PointBox BoxOfPoints(const FT_Outline &o) {
  PointBox box;
  for (int i = 0; i < o.n_points; ++i) box.Take(o.points[i]);
  return box;
}

// The box of all of the loaded outline's points. An upright, unhinted load
// of a scalable face has it already: the slot's metrics are that box
// (bearings at its low x and high y, width and height its extent), made
// while loading, before any transform of ours. A tricky face is hinted
// whatever the flags, and its metrics are rounded: its points are read.
PointBox BoxOfLoaded(FT_Face ft, const FT_Outline &o, bool upright) {
  if (!upright || FT_IS_TRICKY(ft) || !FT_IS_SCALABLE(ft)) return BoxOfPoints(o);
  const FT_Glyph_Metrics &m = ft->glyph->metrics;
  PointBox box;
  box.lowX = m.horiBearingX;
  box.highY = m.horiBearingY;
  box.highX = m.horiBearingX + m.width;
  box.lowY = m.horiBearingY - m.height;
  return box;
}

// The black box in whole pixels: FreeType's exact box of the outline with
// its edges floored and ceiled. That box holds the on-curve points and lies
// within the box of all points (each curve's extremum lies within the hull
// of its points), so where the box of all points and that of some on-curve
// points round out to the same pixels it is not computed. A cubic outline
// always asks FreeType.
struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox BlackBox(FT_Outline &o, const PointBox &all, const PointBox &on, bool cubic) {
  const PixelBox box{FloorPixel(all.lowX), FloorPixel(all.lowY), CeilPixel(all.highX), CeilPixel(all.highY)};
  if (!on.Empty() && !cubic && FloorPixel(on.lowX) == box.x0 && FloorPixel(on.lowY) == box.y0 &&
      CeilPixel(on.highX) == box.x1 && CeilPixel(on.highY) == box.y1)
    return box;
  FT_BBox b;
  FT_Outline_Get_BBox(&o, &b);
  return {FloorPixel(b.xMin), FloorPixel(b.yMin), CeilPixel(b.xMax), CeilPixel(b.yMax)};
}

PixelBox BlackBox(FT_Outline &o, const PointBox &all) {
  PointBox on;
  bool cubic = false;
  for (int i = 0; i < o.n_points; ++i) {
    const int t = FT_CURVE_TAG(o.tags[i]);
    cubic |= t == FT_CURVE_TAG_CUBIC;
    if (t == FT_CURVE_TAG_ON) on.Take(o.points[i]);
  }
  return BlackBox(o, all, on, cubic);
}

// The outline as polygons of line and quadratic spline records into
// `out` from its start, which grows to the most it can need and keeps its
// size; `length` is the bytes written. One spline record for each run of
// off-curve points, ending at the next on-curve point; each contour ends
// at its start point. False for cubic points. `on` takes the on-curve
// points of the contours on the way.
//
// A contour is walked from its first on-curve point round to the one
// before it, then that point again; a contour of only control points
// begins (and ends) at the midpoint of its last and first. Each point
// either extends the open record or, where the kind changes, starts one.
bool NativeOutline(const FT_Outline &o, std::vector<uint8_t> &out, size_t &length, PointBox &on) {
  PointBox onCurve;  // a local, kept in registers
  // At most: a polygon header of 16 bytes for each contour; for each point
  // (with the implied start and the closing one) its 8 bytes and a record
  // head of 4.
  const size_t most =
      16u * static_cast<size_t>(o.n_contours) + 12u * (static_cast<size_t>(o.n_points) + 2u * o.n_contours);
  if (out.size() < most) out.resize(most);
  uint8_t *w = out.data();
  const FT_Vector *points = o.points;
  // The outline's arrays in locals: the byte stores below could change any
  // field read through `o`.
  const char *tags = o.tags;
  const short *contours = o.contours;
  const int nPoints = o.n_points, nContours = o.n_contours;
  auto tag = [&](int i) { return FT_CURVE_TAG(tags[i]); };
  auto put = [&](const FT_Vector &v) {
#if defined(__SSE2__)
    // The low halves of x and y side by side, times 1024: the same 32 bits
    // as each 26.6 value times 1024 cut to 32 bits (the processors with
    // these registers are little-endian).
    static_assert(sizeof(FT_Vector) == 16 && sizeof(FT_Pos) == 8);
    const __m128i xy = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&v));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(w),
                     _mm_slli_epi32(_mm_shuffle_epi32(xy, _MM_SHUFFLE(3, 1, 2, 0)), 10));
    w += 8;
#else
    w = PutFixed(w, v.x);
    w = PutFixed(w, v.y);
#endif
  };
  int start = 0;
  for (int c = 0; c < nContours; ++c) {
    const int end = contours[c];
    if (end < start || end >= nPoints) return false;
    int first = start;
    while (first <= end && tag(first) != FT_CURVE_TAG_ON) {
      if (tag(first) == FT_CURVE_TAG_CUBIC) return false;
      ++first;
    }
    const bool implied = first > end;
    const FT_Vector from = implied
                               ? FT_Vector{(points[end].x + points[start].x) / 2, (points[end].y + points[start].y) / 2}
                               : points[first];
    if (!implied) onCurve.Take(from);
    uint8_t *header = w;
    w += 8;
    put(from);
    uint8_t *head = nullptr;  // of the open record
    bool spline = false;
    unsigned count = 0;
    auto step = [&](const FT_Vector &v, bool on) {
      if (head != nullptr && !spline && !on) {
        Put16(head, TT_PRIM_LINE);
        Put16(head + 2, count);
        head = nullptr;
      }
      if (head == nullptr) {
        head = w;
        w += 4;
        spline = !on;
        count = 0;
      }
      put(v);
      ++count;
      if (spline && on) {
        Put16(head, TT_PRIM_QSPLINE);
        Put16(head + 2, count);
        head = nullptr;
      }
    };
    auto visit = [&](int i) {
      const int t = tag(i);
      if (t == FT_CURVE_TAG_CUBIC) return false;
      if (t == FT_CURVE_TAG_ON) {
        onCurve.Take(points[i]);
        step(points[i], true);
      } else {
        step(points[i], false);
      }
      return true;
    };
    if (implied) {
      for (int i = start; i <= end; ++i)
        if (!visit(i)) return false;
    } else {
      for (int i = first + 1; i <= end; ++i)
        if (!visit(i)) return false;
      for (int i = start; i < first; ++i)
        if (!visit(i)) return false;
    }
    step(from, true);
    if (head != nullptr) {
      Put16(head, TT_PRIM_LINE);
      Put16(head + 2, count);
    }
    Put32(header, static_cast<uint32_t>(w - header));
    Put32(header + 4, TT_POLYGON_TYPE);
    start = end + 1;
  }
  length = static_cast<size_t>(w - out.data());
  on = onCurve;
  return true;
}

// One glyph's answer: its metrics and, for the native and bitmap formats,
// its data (none for a blank glyph): the first `length` bytes of `data`,
// which keeps its size from glyph to glyph.
struct LastGlyph {
  bool valid = false;
  const Face *face = nullptr;
  double ppemX = 0, ppemY = 0;
  FT_UInt glyph = 0;
  UINT kind = 0;
  FT_Matrix matrix{};
  GLYPHMETRICS metrics{};
  std::vector<uint8_t> data;
  size_t length = 0;
};

LastGlyph &Last() {
  static LastGlyph *last = new LastGlyph;
  return *last;
}

}  // namespace

void zrwin::gdi::ForgetLastGlyph() { Last().valid = false; }

namespace {

bool Make(const SizedFont &f, FT_UInt glyph, UINT kind, const FT_Matrix &m, LastGlyph &out) {
  const bool identity = m.xx == 0x10000 && m.yy == 0x10000 && m.xy == 0 && m.yx == 0;
  FT_Vector adv;
  FT_Outline *o = LoadGlyph(f, glyph, identity ? nullptr : &m, &adv);
  if (o == nullptr) return false;
  bool blank = o->n_contours == 0 || o->n_points == 0;
  GLYPHMETRICS gm{1, 1, {0, 0}, static_cast<short>(adv.x / 64), static_cast<short>(adv.y / 64)};
  out.length = 0;
  auto measure = [&](const PixelBox &b) {
    gm.gmBlackBoxX = static_cast<UINT>(std::max(1, b.x1 - b.x0));
    gm.gmBlackBoxY = static_cast<UINT>(std::max(1, b.y1 - b.y0));
    gm.gmptGlyphOrigin = POINT{b.x0, b.y1};
    out.metrics = gm;
  };
  if (blank) {
    out.metrics = gm;
    return true;
  }
  if (kind == GGO_NATIVE) {
    // The walk that writes the records takes the on-curve points' box.
    PointBox on;
    if (!NativeOutline(*o, out.data, out.length, on)) return false;
    measure(BlackBox(*o, BoxOfLoaded(f.face->ft, *o, identity), on, false));
    return true;
  }
  const PixelBox box = BlackBox(*o, BoxOfLoaded(f.face->ft, *o, identity));
  measure(box);
  if (kind == GGO_METRICS) return true;
  const int x0 = box.x0, y1 = box.y1;
  std::vector<uint8_t> &data = out.data;
  GlyphImage img;
  if (!RenderMono(o, 0, 0, img)) return false;
  // Rows of the black box, top first, each a multiple of 32 bits.
  size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
  if (uint64_t{gm.gmBlackBoxX} * gm.gmBlackBoxY > (uint64_t{1} << 26)) return false;
  out.length = stride * gm.gmBlackBoxY;
  data.assign(out.length, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (!img.Ink(x, y)) continue;
      int bx = img.left + x - x0, by = img.top + y + y1;
      if (bx < 0 || by < 0 || bx >= static_cast<int>(gm.gmBlackBoxX) || by >= static_cast<int>(gm.gmBlackBoxY))
        continue;
      data[stride * static_cast<size_t>(by) + static_cast<size_t>(bx / 8)] |= static_cast<uint8_t>(0x80 >> (bx % 8));
    }
  return true;
}

}  // namespace

extern "C" {

DWORD WINAPI GetGlyphOutline(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                             const MAT2 *matrix) {
  Dc *d = AsDc(dc);
  if (d == nullptr || d->kind == DcKind::Meta || matrix == nullptr || metrics == nullptr) return GDI_ERROR;
  const SizedFont *sized = SizedFontOf(*d);
  if (sized == nullptr) return GDI_ERROR;
  const SizedFont &f = *sized;  // nothing below sizes another font
  if (FailThisCall(ZRTEST_FAIL_GDI_GLYPHOUTLINE)) return GDI_ERROR;
  UINT kind = format & ~static_cast<UINT>(GGO_GLYPH_INDEX);
  if (kind != GGO_METRICS && kind != GGO_BITMAP && kind != GGO_NATIVE) return GDI_ERROR;
  FT_UInt glyph = (format & GGO_GLYPH_INDEX) ? code : GlyphOfCode(f, code & 0xFF);
  if (!(format & GGO_GLYPH_INDEX) && code > 0xFF) return GDI_ERROR;
  auto fx = [](const FIXED &v) { return static_cast<FT_Fixed>((int32_t{v.value} << 16) | v.fract); };
  FT_Matrix m{fx(matrix->eM11), fx(matrix->eM21), fx(matrix->eM12), fx(matrix->eM22)};
  // A caller asks for the size and then for the data: the last answer is
  // kept, as the system keeps its rendered glyphs.
  LastGlyph &last = Last();
  const bool same = last.valid && last.face == f.face && last.ppemX == f.ppemX && last.ppemY == f.ppemY &&
                    last.glyph == glyph && last.kind == kind && last.matrix.xx == m.xx && last.matrix.xy == m.xy &&
                    last.matrix.yx == m.yx && last.matrix.yy == m.yy;
  if (!same) {
    last.valid = false;
    if (!Make(f, glyph, kind, m, last)) return GDI_ERROR;
    last.valid = true;
    last.face = f.face;
    last.ppemX = f.ppemX;
    last.ppemY = f.ppemY;
    last.glyph = glyph;
    last.kind = kind;
    last.matrix = m;
  }
  *metrics = last.metrics;
  if (kind == GGO_METRICS) return 1;
  const DWORD length = static_cast<DWORD>(last.length);
  if (buffer == nullptr || size == 0) return length;
  if (size < length) return GDI_ERROR;
  memcpy(buffer, last.data.data(), length);
  return length;
}

}  // extern "C"
