// The rasteriser's row-at-a-time painting against a pixel-by-pixel model:
// block transfers for raster operations (common and rare codes) over clip
// shapes, stretched, mirrored, partly outside their source and from
// monochrome bitmaps; binary raster operations on spans; lines in every
// octant and starting outside the clip; GetDIBits at every colour depth
// and band; region arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

// Pseudo-random colours, the same on every run.
std::vector<uint32_t> Noise(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t &p : px) {
    seed = seed * 1664525u + 1013904223u;
    p = (seed >> 8) & 0xFFFFFF;
  }
  return px;
}

// Writes COLORREF pixels, top row first.
void Paint(const Canvas &cv, const std::vector<uint32_t> &colors) {
  std::vector<uint32_t> bits(colors.size());
  for (size_t i = 0; i < colors.size(); ++i)
    bits[i] = ((colors[i] & 0xFF) << 16) | (colors[i] & 0xFF00) | ((colors[i] >> 16) & 0xFF);
  BITMAPINFO bi = DibInfo(cv.width(), -cv.height(), 32);
  ASSERT_EQ(SetDIBits(cv.dc(), cv.bitmap(), 0, static_cast<UINT>(cv.height()), bits.data(), &bi, DIB_RGB_COLORS),
            cv.height());
}

// The ternary raster operation, bit by bit: bit (P << 2 | S << 1 | D) of the code.
uint32_t ModelRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int b = 0; b < 24; ++b) {
    int i = static_cast<int>((((p >> b) & 1) << 2) | (((s >> b) & 1) << 1) | ((d >> b) & 1));
    r |= static_cast<uint32_t>((code >> i) & 1) << b;
  }
  return r;
}

// The binary raster operation R2_*: bit (P << 1 | D) of (code - 1).
uint32_t ModelRop2(int code, uint32_t p, uint32_t d) {
  uint32_t r = 0;
  for (int b = 0; b < 24; ++b) {
    int i = static_cast<int>((((p >> b) & 1) << 1) | ((d >> b) & 1));
    r |= static_cast<uint32_t>(((code - 1) >> i) & 1) << b;
  }
  return r;
}

constexpr int kW = 40, kH = 32;

enum class ClipKind { None, Rect, Ellipse, Holed };

HRGN MakeClip(ClipKind k) {
  switch (k) {
    case ClipKind::None:
      return nullptr;
    case ClipKind::Rect:
      return CreateRectRgn(5, 4, 31, 25);
    case ClipKind::Ellipse:
      return CreateEllipticRgn(3, 2, 37, 30);
    case ClipKind::Holed: {
      HRGN r = CreateRectRgn(2, 1, 36, 29), hole = CreateRectRgn(12, 9, 22, 18), side = CreateRectRgn(30, 0, 33, 32);
      CombineRgn(r, r, hole, RGN_DIFF);
      CombineRgn(r, r, side, RGN_XOR);
      DeleteObject(hole);
      DeleteObject(side);
      return r;
    }
  }
  return nullptr;
}

// Which pixels of the canvas the clip lets through.
std::vector<bool> ClipMask(ClipKind k) {
  std::vector<bool> in(static_cast<size_t>(kW) * kH, true);
  HRGN r = MakeClip(k);
  if (r == nullptr) return in;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) in[static_cast<size_t>(y) * kW + x] = PtInRegion(r, x, y) != FALSE;
  DeleteObject(r);
  return in;
}

// A block transfer: destination and source boxes as StretchBlt takes them.
struct Blit {
  const char *name;
  int x, y, w, h, xs, ys, ws, hs;
  bool mono;  // from a monochrome bitmap
};

constexpr int kSrcW = 24, kSrcH = 20;

// The source column (or row) a destination column of a box of `d` pixels
// reads from a source box of `s` pixels: the nearest, mirrored where the
// extents differ in sign; -1 outside the source bitmap.
int SourceIndex(int i, int d, int at, int s, int limit) {
  int ad = std::abs(d), as = std::abs(s);
  int si = static_cast<int>((int64_t{2} * i + 1) * as / (2 * int64_t{ad}));
  if ((d < 0) != (s < 0)) si = as - 1 - si;
  int v = (s < 0 ? at + s : at) + si;
  return v >= 0 && v < limit ? v : -1;
}

constexpr uint8_t kCodes[] = {0xCC, 0xE2, 0x66, 0x88, 0xEE, 0x33, 0xB8, 0x44, 0x11, 0xBB, 0xC0,
                              0xF0, 0x5A, 0x55, 0x00, 0xFF, 0x1B, 0x96, 0x6A, 0xE8, 0x3C, 0xD1};

TEST(GdiTransfers, EveryRasterOperationAndClipShapeMatchesThePixelModel) {
  const Blit blits[] = {
      {"same size", 6, 5, 20, 16, 2, 3, 20, 16, false},
      {"partly outside the source", 3, 2, 30, 24, -4, 6, 30, 24, false},
      {"stretched", 2, 2, 33, 27, 1, 1, 15, 11, false},
      {"shrunk", 1, 3, 11, 9, 0, 0, 23, 19, false},
      {"mirrored", 30, 4, -22, 18, 2, 1, 22, 18, false},
      {"flipped and stretched", 4, 28, 25, -20, 0, 0, 22, 18, false},
      {"monochrome", 7, 3, 22, 19, 1, 0, 22, 19, true},
      {"monochrome stretched", 0, 0, 40, 32, 3, 2, 17, 13, true},
  };
  const std::vector<uint32_t> dstPx = Noise(kW, kH, 7), srcPx = Noise(kSrcW, kSrcH, 99);
  // The monochrome source: a checker of 3 x 2 cells, set bits white.
  std::vector<uint8_t> monoBits(static_cast<size_t>(2) * kSrcH * 2, 0);
  std::vector<bool> monoWhite(static_cast<size_t>(kSrcW) * kSrcH);
  for (int y = 0; y < kSrcH; ++y)
    for (int x = 0; x < kSrcW; ++x) {
      bool white = ((x / 3) + (y / 2)) % 2 == 0 || x == y;
      monoWhite[static_cast<size_t>(y) * kSrcW + x] = white;
      if (white) monoBits[static_cast<size_t>(y) * 4 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  Canvas src(kSrcW, kSrcH);
  Paint(src, srcPx);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HBITMAP monoBmp = CreateBitmap(kSrcW, kSrcH, 1, 1, monoBits.data());
  HGDIOBJ monoOld = SelectObject(monoDc, monoBmp);
  // The pattern brush: an 8 x 8 colour image.
  Canvas patImage(8, 8);
  const std::vector<uint32_t> patPx = Noise(8, 8, 3);
  Paint(patImage, patPx);
  const COLORREF text = RGB(10, 20, 200), bk = RGB(250, 240, 5), solid = RGB(0x5A, 0xC3, 0x0F);
  for (ClipKind clip : {ClipKind::None, ClipKind::Rect, ClipKind::Ellipse, ClipKind::Holed}) {
    const std::vector<bool> mask = ClipMask(clip);
    for (bool patterned : {false, true}) {
      for (const Blit &b : blits)
        for (uint8_t code : kCodes) {
          Canvas dst(kW, kH);
          Paint(dst, dstPx);
          HRGN r = MakeClip(clip);
          SelectClipRgn(dst.dc(), r);
          if (r) DeleteObject(r);
          SetTextColor(dst.dc(), text);
          SetBkColor(dst.dc(), bk);
          Selected brush(dst.dc(), patterned ? CreatePatternBrush(patImage.bitmap()) : CreateSolidBrush(solid));
          const DWORD rop = static_cast<DWORD>(code) << 16;
          ASSERT_TRUE(
              StretchBlt(dst.dc(), b.x, b.y, b.w, b.h, b.mono ? monoDc : src.dc(), b.xs, b.ys, b.ws, b.hs, rop));
          const std::vector<uint32_t> got = dst.Pixels();
          const int left = b.w < 0 ? b.x + b.w : b.x, top = b.h < 0 ? b.y + b.h : b.y;
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              const size_t k = static_cast<size_t>(y) * kW + x;
              uint32_t want = dstPx[k];
              const int i = x - left, j = y - top;
              if (mask[k] && i >= 0 && j >= 0 && i < std::abs(b.w) && j < std::abs(b.h)) {
                int sx = SourceIndex(i, b.w, b.xs, b.ws, kSrcW), sy = SourceIndex(j, b.h, b.ys, b.hs, kSrcH);
                // An operation that reads no source paints the whole box.
                const bool readsSource =
                    ModelRop3(code, 0, 0, 0xFFFFFF) != ModelRop3(code, 0, 0xFFFFFF, 0xFFFFFF) ||
                    ModelRop3(code, 0, 0, 0) != ModelRop3(code, 0, 0xFFFFFF, 0) ||
                    ModelRop3(code, 0xFFFFFF, 0, 0) != ModelRop3(code, 0xFFFFFF, 0xFFFFFF, 0) ||
                    ModelRop3(code, 0xFFFFFF, 0, 0xFFFFFF) != ModelRop3(code, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
                if (!readsSource || (sx >= 0 && sy >= 0)) {
                  size_t sk = readsSource ? static_cast<size_t>(sy) * kSrcW + sx : 0;
                  uint32_t s = b.mono ? (monoWhite[sk] ? bk : text) : srcPx[sk];
                  uint32_t p = patterned ? patPx[static_cast<size_t>(y % 8) * 8 + x % 8] : solid;
                  want = ModelRop3(code, p, s, dstPx[k]);
                }
              }
              ASSERT_EQ(got[k], want) << b.name << ", code 0x" << std::hex << int(code) << std::dec << ", clip "
                                      << int(clip) << (patterned ? ", pattern" : ", solid") << " at " << x << "," << y;
            }
        }
      // The operations that read no source, drawn by PatBlt.
      for (uint8_t code : {0xF0, 0x5A, 0x55, 0x00, 0xFF, 0xA0, 0x0F, 0xAF, 0x50}) {
        Canvas dst(kW, kH);
        Paint(dst, dstPx);
        HRGN r = MakeClip(clip);
        SelectClipRgn(dst.dc(), r);
        if (r) DeleteObject(r);
        Selected brush(dst.dc(), patterned ? CreatePatternBrush(patImage.bitmap()) : CreateSolidBrush(solid));
        ASSERT_TRUE(PatBlt(dst.dc(), 36, 30, -33, -27, static_cast<DWORD>(code) << 16));
        const std::vector<uint32_t> got = dst.Pixels();
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const size_t k = static_cast<size_t>(y) * kW + x;
            uint32_t want = dstPx[k];
            if (mask[k] && x >= 3 && x < 36 && y >= 3 && y < 30) {
              uint32_t p = patterned ? patPx[static_cast<size_t>(y % 8) * 8 + x % 8] : solid;
              want = ModelRop3(code, p, 0, dstPx[k]);
            }
            ASSERT_EQ(got[k], want) << "PatBlt code 0x" << std::hex << int(code) << std::dec << ", clip " << int(clip)
                                    << " at " << x << "," << y;
          }
      }
    }
  }
  SelectObject(monoDc, monoOld);
  DeleteObject(monoBmp);
  DeleteDC(monoDc);
}

TEST(GdiTransfers, StretchDIBitsMatchesThePixelModel) {
  constexpr int kDw = 21, kDh = 13;
  const std::vector<uint32_t> dibPx = Noise(kDw, kDh, 41), dstPx = Noise(kW, kH, 5);
  // A top-down 24-bit DIB of the colours.
  const size_t stride = (kDw * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bits(stride * kDh, 0);
  for (int y = 0; y < kDh; ++y)
    for (int x = 0; x < kDw; ++x) {
      uint32_t c = dibPx[static_cast<size_t>(y) * kDw + x];
      uint8_t *p = &bits[y * stride + 3 * x];
      p[0] = static_cast<uint8_t>(c >> 16);  // blue
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  BITMAPINFO info = DibInfo(kDw, -kDh, 24);
  const Blit blits[] = {
      {"same size", 4, 3, 21, 13, 0, 0, 21, 13, false},
      {"partly outside the DIB", 1, 1, 30, 20, 5, -3, 30, 20, false},
      {"stretched", 0, 0, 40, 32, 2, 1, 17, 11, false},
      {"mirrored", 35, 2, -21, 13, 0, 0, 21, 13, false},
  };
  for (ClipKind clip : {ClipKind::None, ClipKind::Ellipse, ClipKind::Holed}) {
    const std::vector<bool> mask = ClipMask(clip);
    for (const Blit &b : blits)
      for (uint8_t code : {0xCC, 0x66, 0xE2, 0x1B}) {
        Canvas dst(kW, kH);
        Paint(dst, dstPx);
        HRGN r = MakeClip(clip);
        SelectClipRgn(dst.dc(), r);
        if (r) DeleteObject(r);
        Selected brush(dst.dc(), CreateSolidBrush(RGB(1, 2, 3)));
        StretchDIBits(dst.dc(), b.x, b.y, b.w, b.h, b.xs, b.ys, b.ws, b.hs, bits.data(), &info, DIB_RGB_COLORS,
                      static_cast<DWORD>(code) << 16);
        const std::vector<uint32_t> got = dst.Pixels();
        const int left = b.w < 0 ? b.x + b.w : b.x, top = b.h < 0 ? b.y + b.h : b.y;
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const size_t k = static_cast<size_t>(y) * kW + x;
            uint32_t want = dstPx[k];
            const int i = x - left, j = y - top;
            if (mask[k] && i >= 0 && j >= 0 && i < std::abs(b.w) && j < std::abs(b.h)) {
              int sx = SourceIndex(i, b.w, b.xs, b.ws, kDw), sy = SourceIndex(j, b.h, b.ys, b.hs, kDh);
              if (sx >= 0 && sy >= 0)
                want = ModelRop3(code, RGB(1, 2, 3), dibPx[static_cast<size_t>(sy) * kDw + sx], dstPx[k]);
            }
            ASSERT_EQ(got[k], want) << b.name << ", code 0x" << std::hex << int(code) << std::dec << ", clip "
                                    << int(clip) << " at " << x << "," << y;
          }
      }
  }
}

TEST(GdiSpans, BinaryRasterOperationsOverClipShapesMatchThePixelModel) {
  const std::vector<uint32_t> dstPx = Noise(kW, kH, 11);
  Canvas patImage(8, 8);
  const std::vector<uint32_t> patPx = Noise(8, 8, 17);
  Paint(patImage, patPx);
  const COLORREF solid = RGB(0x93, 0x3C, 0xE1);
  for (ClipKind clip : {ClipKind::None, ClipKind::Rect, ClipKind::Ellipse, ClipKind::Holed}) {
    const std::vector<bool> mask = ClipMask(clip);
    for (bool patterned : {false, true})
      for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        Canvas dst(kW, kH);
        Paint(dst, dstPx);
        HRGN r = MakeClip(clip);
        SelectClipRgn(dst.dc(), r);
        if (r) DeleteObject(r);
        SetROP2(dst.dc(), rop2);
        SelectObject(dst.dc(), GetStockObject(NULL_PEN));
        Selected brush(dst.dc(), patterned ? CreatePatternBrush(patImage.bitmap()) : CreateSolidBrush(solid));
        // Without a pen a rectangle fills [2, 37) x [1, 30); the two
        // overlapping squares of the polygon pair are painted once where
        // they overlap under the winding rule.
        ASSERT_TRUE(Rectangle(dst.dc(), 2, 1, 38, 31));
        const POINT squares[] = {{4, 3}, {20, 3}, {20, 19}, {4, 19}, {12, 10}, {30, 10}, {30, 28}, {12, 28}};
        const INT counts[] = {4, 4};
        SetPolyFillMode(dst.dc(), WINDING);
        ASSERT_TRUE(PolyPolygon(dst.dc(), squares, counts, 2));
        const std::vector<uint32_t> got = dst.Pixels();
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const size_t k = static_cast<size_t>(y) * kW + x;
            uint32_t want = dstPx[k];
            uint32_t p = patterned ? patPx[static_cast<size_t>(y % 8) * 8 + x % 8] : solid;
            if (mask[k]) {
              if (x >= 2 && x < 37 && y >= 1 && y < 30) want = ModelRop2(rop2, p, want);
              bool a = x >= 4 && x < 20 && y >= 3 && y < 19, c = x >= 12 && x < 30 && y >= 10 && y < 28;
              if (a || c) want = ModelRop2(rop2, p, want);
            }
            ASSERT_EQ(got[k], want) << "rop2 " << rop2 << ", clip " << int(clip)
                                    << (patterned ? ", pattern" : ", solid") << " at " << x << "," << y;
          }
      }
  }
}

// Polygons in copy mode, whose fill and outline take quicker paths, give
// the pixels of the merge mode on black, which paints every pixel the
// same way but takes the general paths: with pen, brush or both of one
// colour, through no clip and a smaller rectangle, both fill modes, the
// text mapping and a mirrored one; over rings flattened as glyphs are,
// with repeated and collinear points, self-crossing stars, long and
// horizontal edges, rings of one point repeated, rings partly or wholly
// outside the canvas, one that starts far from it, a comb with many
// crossings a row, stems and slanted edges wholly inside it, and walks
// inside it longer than the room the quick walk keeps for its long steps
// and for its crossings (on a taller canvas).
TEST(GdiPolygons, CopyModeGivesTheMergeModesPixelsOnBlack) {
  using Ring = std::vector<POINT>;
  const auto circle = RoundRing;
  struct Shape {
    const char *what;
    std::vector<Ring> rings;
    int height = kH;
  };
  // Up to forty crossings a row.
  auto comb = [] {
    Ring ring;
    for (LONG t = 0; t < 20; ++t) ring.insert(ring.end(), {{2 * t, 2 + t % 3}, {2 * t + 1, 20 + t % 9}});
    return ring;
  };
  // Rows 2 to 28 walked to and fro in steps of two pixels, back up a
  // column: over four hundred steps longer than one.
  auto serpentine = [] {
    Ring ring;
    for (LONG y = 2; y <= 28; ++y)
      for (LONG i = 0; i <= 17; ++i) ring.push_back({y % 2 == 0 ? 2 + 2 * i : 36 - 2 * i, y});
    ring.insert(ring.end(), {{1, 28}, {1, 2}});
    return ring;
  };
  // Four tall slim ellipses in steps of one row, each begun at its middle:
  // over a thousand crossings, eight a row.
  constexpr int kTall = 200;
  auto slim = [] {
    std::vector<Ring> rings;
    for (LONG cx = 5; cx < 40; cx += 9) {
      auto half = [](LONG y) {
        const double t = (y - 97) / 92.0;
        return static_cast<LONG>(std::lround(2 * std::sqrt(std::max(0.0, 1 - t * t))));
      };
      Ring ring;
      for (LONG y = 97; y < 189; ++y) ring.push_back({cx - half(y), y});
      for (LONG y = 189; y > 5; --y) ring.push_back({cx + half(y), y});
      for (LONG y = 5; y < 97; ++y) ring.push_back({cx - half(y), y});
      rings.push_back(ring);
    }
    return rings;
  };
  const Shape shapes[] = {
      {"an o of many short steps", {circle(20, 16, 11, 90, false), circle(20, 16, 6, 60, true)}},
      {"repeated and collinear points", {{{3, 3}, {3, 3}, {9, 3}, {15, 3}, {15, 3}, {15, 20}, {15, 20}, {3, 20}}}},
      {"a self-crossing star", {{{20, 1}, {31, 30}, {2, 11}, {38, 11}, {9, 30}}}},
      {"long and horizontal edges", {{{-300, 2}, {400, 2}, {400, 3}, {5, 29}, {-300, 29}}}},
      {"one point repeated", {{{7, 7}, {7, 7}, {7, 7}}, {{10, 5}, {10, 5}}}},
      {"partly outside", {circle(2, 2, 9, 40, false), circle(38, 30, 7, 33, true)}},
      {"wholly outside", {{{-20, -20}, {-5, -20}, {-5, -3}}, {{50, 40}, {60, 45}, {55, 50}}}},
      {"steps of one and two", {{{4, 4}, {5, 5}, {7, 6}, {8, 8}, {9, 8}, {11, 11}, {10, 13}, {6, 12}, {5, 9}}}},
      {"starting far below the canvas", {{{5, 1000}, {30, 1000}, {20, -5}}, {{2, 2}, {3, 3}, {2, 4}}}},
      {"a comb of twenty teeth", {comb()}},
      {"stems, a shoulder and slanted edges",
       {{{3, 2}, {6, 2}, {6, 12}, {9, 10}, {12, 12}, {12, 28}, {9, 28}, {9, 14}, {6, 14}, {6, 28}, {3, 28}},
        {{20, 3}, {22, 3}, {37, 29}, {31, 29}, {26, 17}, {24, 29}, {21, 29}, {21, 28}}}},
      {"rows and columns through the clip",
       {{{-5, -4}, {-5, 300}, {45, 300}, {45, 36}, {-300, 36}, {-300, -4}}, {{10, 8}, {30, 8}, {30, 20}, {10, 20}}}},
      {"a serpentine of long steps", {serpentine()}},
      {"slim ellipses of many crossings", slim(), kTall},
  };
  enum Paint { kPenOnly, kBrushOnly, kBoth };
  const COLORREF ink = RGB(0x2A, 0x81, 0xD3);
  for (const Shape &shape : shapes) {
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const Ring &ring : shape.rings) {
      points.insert(points.end(), ring.begin(), ring.end());
      counts.push_back(static_cast<INT>(ring.size()));
    }
    for (Paint paint : {kPenOnly, kBrushOnly, kBoth})
      for (bool clipped : {false, true})
        for (int fillMode : {ALTERNATE, WINDING})
          for (bool mirrored : {false, true}) {
            std::vector<uint32_t> pixels[2];
            for (int pass = 0; pass < 2; ++pass) {
              Canvas cv(kW, shape.height, kBlack);
              SetROP2(cv.dc(), pass == 0 ? R2_COPYPEN : R2_MERGEPEN);
              SetPolyFillMode(cv.dc(), fillMode);
              if (mirrored) {
                SetMapMode(cv.dc(), MM_ANISOTROPIC);
                SetWindowExtEx(cv.dc(), 1, 1, nullptr);
                SetViewportExtEx(cv.dc(), -1, 1, nullptr);
                SetViewportOrgEx(cv.dc(), kW - 1, 0, nullptr);
              }
              if (clipped) {
                HRGN r = CreateRectRgn(5, 4, 33, 27);
                SelectClipRgn(cv.dc(), r);
                DeleteObject(r);
              }
              Selected pen(cv.dc(), paint == kBrushOnly ? GetStockObject(NULL_PEN) : CreatePen(PS_SOLID, 0, ink));
              Selected brush(cv.dc(), paint == kPenOnly ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(ink));
              ASSERT_TRUE(PolyPolygon(cv.dc(), points.data(), counts.data(), static_cast<int>(counts.size())));
              pixels[pass] = cv.Pixels();
            }
            for (size_t k = 0; k < pixels[0].size(); ++k)
              ASSERT_EQ(pixels[0][k], pixels[1][k])
                  << shape.what << ", paint " << paint << (clipped ? ", clipped" : "") << ", fill mode " << fillMode
                  << (mirrored ? ", mirrored" : "") << " at " << k % kW << "," << k / kW;
          }
  }
}

// Device points are held within 2^30 units of the origin: a polygon
// reaching further draws as the one with its points clamped there, for
// odd and even counts of points.
TEST(GdiPolygons, FarPointsAreClampedToTheDeviceRange) {
  constexpr LONG kFar = INT32_MAX, kEdge = 1 << 30;
  const std::vector<POINT> rings[] = {
      {{3, 3}, {kFar, 20}, {5, 29}},
      {{-kFar, -kFar}, {30, 4}, {36, 30}, {10, kFar}},
      {{20, -kEdge - 7}, {38, 31}, {1, 31}, {2, 30}, {kEdge + 3, 16}},
  };
  auto clamp = [](LONG v) { return std::clamp<LONG>(v, -(1 << 30), 1 << 30); };
  for (const std::vector<POINT> &ring : rings) {
    std::vector<POINT> clamped;
    for (POINT q : ring) clamped.push_back({clamp(q.x), clamp(q.y)});
    std::vector<uint32_t> pixels[2];
    for (int pass = 0; pass < 2; ++pass) {
      Canvas cv(kW, kH);
      Selected pen(cv.dc(), CreatePen(PS_SOLID, 0, kRed));
      Selected brush(cv.dc(), CreateSolidBrush(kBlue));
      const std::vector<POINT> &points = pass == 0 ? ring : clamped;
      ASSERT_TRUE(Polygon(cv.dc(), points.data(), static_cast<int>(points.size())));
      pixels[pass] = cv.Pixels();
    }
    ASSERT_EQ(pixels[0], pixels[1]) << "ring of " << ring.size();
  }
}

// Points that the mapping leaves as they are, taken in place, draw as the
// same device points reached through a mapping that moves them: glyph-like
// rings, and corners at the ends of the device range.
TEST(GdiPolygons, PointsTakenInPlaceDrawAsMappedOnes) {
  const std::vector<POINT> rings[] = {
      {{3, 3}, {4, 4}, {6, 4}, {9, 12}, {9, 20}, {8, 21}, {3, 21}},
      {{20, 2}, {38, 30}, {2, 30}},
      {{5, 5}, {1 << 30, 9}, {30, 1 << 30}, {-(1 << 30), 28}, {6, -(1 << 30)}},
  };
  for (const std::vector<POINT> &ring : rings)
    for (bool moved : {false, true}) {
      std::vector<uint32_t> pixels[2];
      for (int pass = 0; pass < 2; ++pass) {
        Canvas cv(kW, kH);
        std::vector<POINT> points = ring;
        if (pass == 1) {
          // One unit left in the window, one unit right in the points.
          SetWindowOrgEx(cv.dc(), 1, moved ? -2 : 0, nullptr);
          for (POINT &q : points) q = POINT{q.x + 1, q.y - (moved ? 2 : 0)};
        }
        Selected pen(cv.dc(), CreatePen(PS_SOLID, 0, kRed));
        Selected brush(cv.dc(), CreateSolidBrush(kRed));
        ASSERT_TRUE(Polygon(cv.dc(), points.data(), static_cast<int>(points.size())));
        pixels[pass] = cv.Pixels();
      }
      ASSERT_EQ(pixels[0], pixels[1]) << "ring of " << ring.size() << (moved ? ", moved in y too" : "");
    }
}

// The pixels of a cosmetic line: step i along the major axis, the minor
// coordinate rounded half up, the last pixel left out.
std::vector<POINT> ModelLine(POINT a, POINT b) {
  std::vector<POINT> out;
  int64_t dx = b.x - a.x, dy = b.y - a.y, adx = std::llabs(dx), ady = std::llabs(dy);
  auto floorDiv = [](int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
  for (int64_t i = 0; i < std::max(adx, ady); ++i) {
    if (adx >= ady)
      out.push_back(
          {static_cast<LONG>(a.x + (dx >= 0 ? i : -i)), static_cast<LONG>(a.y + floorDiv(2 * dy * i + adx, 2 * adx))});
    else
      out.push_back(
          {static_cast<LONG>(a.x + floorDiv(2 * dx * i + ady, 2 * ady)), static_cast<LONG>(a.y + (dy >= 0 ? i : -i))});
  }
  return out;
}

TEST(GdiLines, EveryOctantAndAClippedStartFollowTheRoundedLine) {
  struct Case {
    POINT a, b;
    int style;
  };
  std::vector<Case> cases;
  const POINT ends[] = {{39, 20}, {39, 27}, {39, 39}, {27, 39}, {20, 39}, {13, 39}, {0, 39}, {0, 26},
                        {0, 20},  {0, 13},  {0, 0},   {13, 0},  {20, 0},  {27, 0},  {39, 0}, {39, 13},
                        {36, 21}, {21, 36}, {4, 19},  {19, 4},  {38, 24}, {2, 17}};
  for (POINT e : ends) cases.push_back({{20, 20}, e, PS_SOLID});
  // Starting far outside the canvas: the walk begins where the clip does.
  cases.push_back({{-30, 5}, {60, 37}, PS_SOLID});
  cases.push_back({{70, 38}, {-25, 1}, PS_SOLID});
  cases.push_back({{3, -50}, {17, 45}, PS_SOLID});
  cases.push_back({{-30, 5}, {60, 37}, PS_DOT});
  cases.push_back({{20, 20}, {0, 27}, PS_DOT});
  for (const Case &c : cases) {
    Canvas cv(40, 40);
    Selected pen(cv.dc(), CreatePen(c.style, 0, kBlack));
    SetBkMode(cv.dc(), TRANSPARENT);
    MoveToEx(cv.dc(), c.a.x, c.a.y, nullptr);
    ASSERT_TRUE(LineTo(cv.dc(), c.b.x, c.b.y));
    std::vector<bool> want(40 * 40, false);
    std::vector<POINT> line = ModelLine(c.a, c.b);
    for (size_t i = 0; i < line.size(); ++i) {
      POINT p = line[i];
      bool on = c.style == PS_SOLID || i % 6 < 3;  // dots of 3 pixels, gaps of 3
      if (on && p.x >= 0 && p.y >= 0 && p.x < 40 && p.y < 40) want[static_cast<size_t>(p.y) * 40 + p.x] = true;
    }
    const std::vector<uint32_t> got = cv.Pixels();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(got[static_cast<size_t>(y) * 40 + x], want[static_cast<size_t>(y) * 40 + x] ? kBlack : kWhite)
            << "line " << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y << " at " << x << "," << y << "\n"
            << cv.Art();
  }
}

TEST(GdiDibs, GetDIBitsGivesEveryColourDepthAndBand) {
  constexpr int kBw = 13, kBh = 7;
  Canvas cv(kBw, kBh);
  const std::vector<uint32_t> px = Noise(kBw, kBh, 23);
  Paint(cv, px);
  struct Case {
    int bits, width, height;  // the caller's header: a negative height is top-down
    UINT start, lines;
  };
  const Case cases[] = {
      {32, 13, 7, 0, 7}, {32, 13, -7, 0, 7}, {24, 13, 7, 0, 7}, {24, 13, -7, 2, 4}, {24, 16, 9, 1, 20},
      {16, 13, 7, 0, 7}, {16, 15, -9, 3, 3}, {32, 10, 5, 1, 3}, {24, 11, -4, 0, 4}, {32, 20, -10, 5, 5},
  };
  for (const Case &c : cases) {
    const int outH = std::abs(c.height);
    const size_t stride = (static_cast<size_t>(c.width) * c.bits + 31) / 32 * 4;
    std::vector<uint8_t> got(stride * outH + 16, 0xAB), want(stride * outH + 16, 0xAB);
    BITMAPINFO bi = DibInfo(c.width, c.height, c.bits);
    int lines = GetDIBits(cv.dc(), cv.bitmap(), c.start, c.lines, got.data(), &bi, DIB_RGB_COLORS);
    int expectLines = 0;
    for (UINT k = 0; k < c.lines && c.start + k < static_cast<UINT>(outH); ++k, ++expectLines) {
      const int scan = static_cast<int>(c.start + k);
      const int y = c.height < 0 ? scan : outH - 1 - scan;  // the bitmap row of the scan line
      uint8_t *r = &want[stride * k];
      std::memset(r, 0, stride);
      for (int x = 0; x < c.width; ++x) {
        uint32_t v = x < kBw && y < kBh ? px[static_cast<size_t>(y) * kBw + x] : 0;  // COLORREF
        uint8_t red = v & 0xFF, green = (v >> 8) & 0xFF, blue = (v >> 16) & 0xFF;
        if (c.bits == 16) {
          uint16_t w = static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
          r[2 * x] = static_cast<uint8_t>(w);
          r[2 * x + 1] = static_cast<uint8_t>(w >> 8);
        } else {
          uint8_t *q = r + (c.bits / 8) * x;
          q[0] = blue;
          q[1] = green;
          q[2] = red;
        }
      }
    }
    EXPECT_EQ(lines, expectLines) << c.bits << " bits, " << c.width << " x " << c.height;
    EXPECT_EQ(got, want) << c.bits << " bits, " << c.width << " x " << c.height << ", from " << c.start;
  }
}

// One bit a pixel: each pixel the nearer of black and white (black on a
// tie), pixels beyond the bitmap black and the bits beyond the width clear,
// whether a byte's pixels are all black or white or not, at widths short of
// a byte, of whole bytes, between and beyond the bitmap's.
TEST(GdiDibs, OneBitRowsTakeTheNearerColourOfEachPixel) {
  constexpr int kBw = 41, kBh = 8;
  Canvas cv(kBw, kBh);
  // Rows 0-2 black and white only; rows 3-5 with other colours in one byte
  // or another; rows 6 and 7 with one other colour only past the first
  // sixteen pixels, or the first thirty-two.
  std::vector<uint32_t> px = Noise(kBw, kBh, 31);
  for (int y = 0; y < kBh; ++y)
    for (int x = 0; x < kBw; ++x) {
      uint32_t &p = px[static_cast<size_t>(y) * kBw + x];
      const bool other = (y >= 3 && y < 6 && (x + 3 * y) % 7 == 0) || (y == 6 && x == 19) || (y == 7 && x == 35);
      if (!other) p = (p & 0x100) ? 0xFFFFFF : 0;
    }
  px[static_cast<size_t>(4) * kBw + 9] = 0x808080;  // a tie goes to black
  Paint(cv, px);
  for (int width : {1, 5, 8, 9, 15, 16, 17, 21, 24, 30, 32, 33, 40, 41, 47}) {
    const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    std::vector<uint8_t> got(stride * kBh + 8, 0xAB), want(stride * kBh + 8, 0xAB);
    struct {
      BITMAPINFOHEADER head;
      RGBQUAD colours[2];
    } bi{};
    bi.head = DibInfo(width, -kBh, 1).bmiHeader;
    ASSERT_EQ(GetDIBits(cv.dc(), cv.bitmap(), 0, kBh, got.data(), reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS),
              kBh);
    for (int y = 0; y < kBh; ++y) {
      uint8_t *r = &want[stride * static_cast<size_t>(y)];
      std::memset(r, 0, stride);
      for (int x = 0; x < width; ++x) {
        const uint32_t v = x < kBw ? px[static_cast<size_t>(y) * kBw + x] : 0;
        int black = 0, white = 0;
        for (int shift : {0, 8, 16}) {
          const int c = static_cast<int>((v >> shift) & 255);
          black += c * c;
          white += (255 - c) * (255 - c);
        }
        if (white < black) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    EXPECT_EQ(got, want) << "width " << width;
  }
}

TEST(GdiRegions, CombiningMatchesThePixelModelAndStaysInItsSimplestForm) {
  struct Shape {
    const char *name;
    HRGN (*make)();
  };
  const Shape shapes[] = {
      {"rect", [] { return CreateRectRgn(3, 2, 20, 15); }},
      {"touching rect", [] { return CreateRectRgn(20, 2, 31, 15); }},
      {"overlapping rect", [] { return CreateRectRgn(10, 8, 28, 25); }},
      {"ellipse", [] { return CreateEllipticRgn(0, 0, 26, 22); }},
      {"round rect", [] { return CreateRoundRectRgn(8, 5, 38, 30, 12, 9); }},
      {"holed", [] { return MakeClip(ClipKind::Holed); }},
      {"empty", [] { return CreateRectRgn(0, 0, 0, 0); }},
  };
  const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF};
  for (const Shape &a : shapes)
    for (const Shape &b : shapes)
      for (int mode : modes) {
        HRGN ra = a.make(), rb = b.make(), out = CreateRectRgn(0, 0, 0, 0);
        int kind = CombineRgn(out, ra, rb, mode);
        int inside = 0;
        RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = -2; y < 34; ++y)
          for (int x = -2; x < 42; ++x) {
            bool ia = PtInRegion(ra, x, y), ib = PtInRegion(rb, x, y);
            bool w = mode == RGN_AND ? ia && ib : mode == RGN_OR ? ia || ib : mode == RGN_XOR ? ia != ib : ia && !ib;
            ASSERT_EQ(PtInRegion(out, x, y) != FALSE, w)
                << a.name << " " << mode << " " << b.name << " at " << x << "," << y;
            if (w) {
              ++inside;
              box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                         std::max<LONG>(box.bottom, y + 1)};
            }
          }
        // A result that is one rectangle says so, and equals that rectangle.
        bool oneRect = inside > 0 && inside == (box.right - box.left) * (box.bottom - box.top);
        EXPECT_EQ(kind, inside == 0 ? NULLREGION
                        : oneRect   ? SIMPLEREGION
                                    : COMPLEXREGION)
            << a.name << " " << mode << " " << b.name;
        if (oneRect) {
          HRGN r = CreateRectRgn(box.left, box.top, box.right, box.bottom);
          EXPECT_TRUE(EqualRgn(out, r)) << a.name << " " << mode << " " << b.name;
          DeleteObject(r);
        }
        DeleteObject(ra);
        DeleteObject(rb);
        DeleteObject(out);
      }
}

}  // namespace
