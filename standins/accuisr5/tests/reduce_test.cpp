// The colour reductions and depth conversions of the raster image library,
// as tables of pictures and what each makes of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "accu_test.h"

using namespace accutest;

namespace {

// Synthetic pictures go through the library's reductions and promotions, and the pixels and depth
// read back are compared with what each conversion must give. Two helpers build pictures with
// known colours and counts, row by row, so the expected result can be worked out by hand. Each
// test binds the library first, since the calls go through its table, then makes an image,
// converts it through its handle and reads it back with ImagePicture. A conversion changes the
// image behind the handle, so a test that needs the untouched source makes a new image.
Picture Flat(int width, int height, std::vector<uint32_t> colours) {
  Picture p{width, height, {}};
  for (int i = 0; i < width * height; ++i) p.rgb.push_back(colours[size_t(i) % colours.size()]);
  return p;
}

// A picture with `n` colours, colour k covering n - k pixels.
Picture Weighted(int n) {
  // The width is unknown until the runs are laid out: n colours fill n(n+1)/2 pixels in one row,
  // so 300 colours make 45150.
  Picture p{0, 1, {}};
  // No two colours share a count, so the ranking by frequency has no ties. The remainder is at
  // most 0xFFFFFE, so adding the odd bit still fits in 24 bits.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n - k; ++i) p.rgb.push_back(uint32_t(k) * 0x010203 % 0xFFFFFF + uint32_t(k & 1));
  p.width = int(p.rgb.size());
  return p;
}

TEST(Reductions, DepthsAndColoursAfterEach) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  struct Case {
    const char *name;
    int (*run)(const Library &, int);
    int bits;     // the depth made
    size_t most;  // the most colours it may use
  } cases[] = {
      {"promote 24", [](const Library &l, int i) { return l.t.promote24(i); }, 24, 1u << 24},
      {"popularity", [](const Library &l, int i) { return l.t.popularityColor(i); }, 8, 256},
      {"diffusion", [](const Library &l, int i) { return l.t.diffusionColor(i); }, 4, 16},
      {"halftone", [](const Library &l, int i) { return l.t.halftoneMono(i); }, 1, 2},
      {"promote 8", [](const Library &l, int i) { return l.t.promote8(i); }, 8, 256},
  };
  Picture source = TestPicture(40, 30);
  // The XOR value reaches 39 * 5 + 29 * 3 = 282, so it alters blue and the lowest bit of green and
  // leaves red alone.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) source.rgb[size_t(y * 40 + x)] ^= uint32_t(x * 5 + y * 3);  // many colours
  for (const Case &c : cases) {
    int image = MakeImage(lib, source);
    ASSERT_GE(image, 0);
    ASSERT_EQ(c.run(lib, image), 0) << c.name;
    int bits = 0;
    Picture got = ImagePicture(lib, image, &bits);
    EXPECT_EQ(bits, c.bits) << c.name;
    EXPECT_EQ(got.width, 40);
    EXPECT_EQ(got.height, 30);
    std::set<uint32_t> colours(got.rgb.begin(), got.rgb.end());
    EXPECT_LE(colours.size(), c.most) << c.name;
    // The source is already 24 bits deep, so promotion must leave each pixel as it was; the other
    // depths are held only to a colour limit.
    if (c.bits == 24) {
      EXPECT_EQ(got, source);
    }
    lib.t.deleteBitmap(image);
  }
}

TEST(Reductions, PopularityKeepsThe256CommonestAndMapsTheRestToTheNearest) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  // Fewer than 257 colours stay exactly.
  for (int n : {1, 2, 200, 256}) {
    Picture p = Weighted(n);
    int image = MakeImage(lib, p);
    ASSERT_GE(image, 0);
    ASSERT_EQ(lib.t.popularityColor(image), 0);
    EXPECT_EQ(ImagePicture(lib, image), p) << n;
    lib.t.deleteBitmap(image);
  }
  // 300 colours: the 256 commonest stay, the 44 rarest become the nearest kept.
  Picture p = Weighted(300);
  int image = MakeImage(lib, p);
  ASSERT_EQ(lib.t.popularityColor(image), 0);
  Picture got = ImagePicture(lib, image);
  std::set<uint32_t> kept;
  for (int k = 0; k < 256; ++k) kept.insert(uint32_t(k) * 0x010203 % 0xFFFFFF + uint32_t(k & 1));
  // Squared distance over the three channels, at most 3 * 255 * 255 = 195075, which fits an int.
  auto distance = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d += (int(a >> s & 255) - int(b >> s & 255)) * (int(a >> s & 255) - int(b >> s & 255));
    return d;
  };
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    ASSERT_TRUE(kept.count(got.rgb[i])) << i;
    if (kept.count(p.rgb[i])) {
      EXPECT_EQ(got.rgb[i], p.rgb[i]);
    } else {
      int best = INT32_MAX;
      for (uint32_t k : kept) best = std::min(best, distance(k, p.rgb[i]));
      // Distances are compared, not colours, because two kept colours may be equally near and
      // either is a right answer.
      EXPECT_EQ(distance(got.rgb[i], p.rgb[i]), best) << i;
    }
  }
  lib.t.deleteBitmap(image);
}

TEST(Reductions, DiffusionUsesTheStandardSixteenAndKeepsTheirExactColours) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  const std::vector<uint32_t> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  // Sixteen colours across a width of 16 put the whole set in each row. An exact match leaves no
  // error to spread to its neighbours.
  Picture exact = Flat(16, 4, standard);
  int image = MakeImage(lib, exact);
  ASSERT_EQ(lib.t.diffusionColor(image), 0);
  EXPECT_EQ(ImagePicture(lib, image), exact);
  lib.t.deleteBitmap(image);
  // A mid grey between two of them: the average of the dithered area
  // stays close to it, the error carried on rather than dropped.
  Picture grey = Flat(32, 32, {0x606060});
  image = MakeImage(lib, grey);
  ASSERT_EQ(lib.t.diffusionColor(image), 0);
  Picture got = ImagePicture(lib, image);
  double sum = 0;
  for (uint32_t c : got.rgb) {
    EXPECT_NE(std::find(standard.begin(), standard.end(), c), standard.end());
    // Only blue is summed, so the average checks that channel alone.
    sum += double(c & 255);
  }
  EXPECT_NEAR(sum / double(got.rgb.size()), 0x60, 3);
  std::set<uint32_t> used(got.rgb.begin(), got.rgb.end());
  EXPECT_GE(used.size(), 2u);
  lib.t.deleteBitmap(image);
}

TEST(Reductions, HalftoneKeepsBlackAndWhiteAndDithersGreys) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  struct Case {
    uint32_t colour;
    double whiteShare;  // of the pixels
    double tolerance;
  } cases[] = {
      {0x000000, 0, 0}, {0xFFFFFF, 1, 0}, {0x808080, 0.5, 0.05}, {0x404040, 0.25, 0.05}, {0xC0C0C0, 0.75, 0.05}};
  for (const Case &c : cases) {
    int image = MakeImage(lib, Flat(16, 16, {c.colour}));
    ASSERT_EQ(lib.t.halftoneMono(image), 0);
    Picture got = ImagePicture(lib, image);
    double white = 0;
    for (uint32_t p : got.rgb) {
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF);
      white += p ? 1 : 0;
    }
    // The divisor is the 16 x 16 pixels. A tolerance of 0.05 allows 12 pixels either way, so
    // 0x404040 may give 52 to 76 white ones.
    EXPECT_NEAR(white / 256, c.whiteShare, c.tolerance) << std::hex << c.colour;
    lib.t.deleteBitmap(image);
  }
  // Black lines on white stay exactly as they were.
  Picture lines = Flat(10, 3, {0xFFFFFF, 0x000000, 0xFFFFFF});
  int image = MakeImage(lib, lines);
  ASSERT_EQ(lib.t.halftoneMono(image), 0);
  EXPECT_EQ(ImagePicture(lib, image), lines);
  lib.t.deleteBitmap(image);
}

TEST(Reductions, PromotionsKeepThePixels) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  // 1 and 4 bits up to 8, then 24: the colours stay.
  Picture p = TestPicture(23, 11);
  // The unary plus turns each lambda into a plain function pointer; two lambdas have different
  // types and could not share the list.
  for (auto first : {+[](const Library &l, int i) { return l.t.halftoneMono(i); },
                     +[](const Library &l, int i) { return l.t.diffusionColor(i); }}) {
    int image = MakeImage(lib, p);
    ASSERT_EQ(first(lib, image), 0);
    // The reduced picture is the reference from here on, since the reduction has already lost
    // colours of p.
    Picture reduced = ImagePicture(lib, image);
    int bits = 0;
    ASSERT_EQ(lib.t.promote8(image), 0);
    EXPECT_EQ(ImagePicture(lib, image, &bits), reduced);
    EXPECT_EQ(bits, 8);
    ASSERT_EQ(lib.t.promote24(image), 0);
    EXPECT_EQ(ImagePicture(lib, image, &bits), reduced);
    EXPECT_EQ(bits, 24);
    lib.t.deleteBitmap(image);
  }
}

// A reduction makes a new packed DIB: the block handed out before goes.
TEST(Reductions, TheDibHandedOutIsRemadeAfterAChange) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  int image = MakeImage(lib, TestPicture(8, 8));
  int bits = 0;
  // Asking for the DIB before the reduction matters: it makes the library hand out a 24-bit block
  // that the later call must not return.
  ASSERT_NE(lib.t.bitmapInfo(image, nullptr, nullptr, &bits), nullptr);
  EXPECT_EQ(bits, 24);
  ASSERT_EQ(lib.t.halftoneMono(image), 0);
  HGLOBAL after = lib.t.bitmapInfo(image, nullptr, nullptr, &bits);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(bits, 1);
  BITMAPINFOHEADER h;
  // The header is copied out while the block is locked, so the checks below do not depend on the
  // locked pointer.
  memcpy(&h, GlobalLock(after), sizeof h);
  GlobalUnlock(after);
  EXPECT_EQ(h.biBitCount, 1);
  // The palette size must be written out as 2; a zero here would also be valid in a DIB, meaning
  // the full palette for the depth.
  EXPECT_EQ(h.biClrUsed, 2u);
  lib.t.deleteBitmap(image);
}

}  // namespace
