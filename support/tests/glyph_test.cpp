// Glyph bitmaps and outlines, and the size answers of the glyph entries.

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "glyph/glyph.h"

namespace supporttest {
namespace {

// Pins down the byte formats in which glyphs are handed over. Bitmaps are built in a caller's
// buffer, drawn into and inspected at fixed offsets; outlines are written from paths, then read
// back through two readers that must agree. Buffers are filled with a marker byte beforehand
// wherever untouched bytes matter. Sizes come first in both halves, because the caller allocates
// by them and because a size must fit in 16 bits to be returned at all.
TEST(GlyphBitmaps, StrideImageAndReportedSize) {
  const struct {
    // Rows are padded to 32 bits: 17 pixels take 4 bytes, 33 take 8. The reported size is the
    // 56-byte head, the image and 3 bytes of slack, so 17 x 20 gives 56 + 80 + 3 = 139.
    DWORD width, height, stride, image, reported;
  } cases[] = {{17, 20, 4, 80, 139}, {1, 1, 4, 4, 63},   {32, 2, 4, 8, 67},
               {33, 2, 8, 16, 75},   {64, 3, 8, 24, 83}, {0, 0, 0, 0, 59}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(ZrGlyphStride(c.width), c.stride);
    EXPECT_EQ(ZrGlyphImageSize(c.width, c.height), c.image);
    EXPECT_EQ(ZrGlyphBitmapReportedSize(c.width, c.height), c.reported);
    std::vector<BYTE> buffer(c.reported, 0xAA);
    ASSERT_TRUE(InitGlyphBitmap(buffer.data(), buffer.size(), c.width, c.height, -1, 7));
    const GlyphBitmap *head = reinterpret_cast<const GlyphBitmap *>(buffer.data());
    EXPECT_EQ(head->info.size, 40u);
    EXPECT_EQ(head->info.width, static_cast<LONG>(c.width));
    // A positive height is the DIB convention for rows stored from the bottom up.
    EXPECT_EQ(head->info.height, static_cast<LONG>(c.height));
    EXPECT_EQ(head->info.planes, 1);
    EXPECT_EQ(head->info.bitCount, 1);
    EXPECT_EQ(head->info.sizeImage, c.image);
    // The two palette entries follow the 40-byte header: black for a clear bit, white for a set
    // one.
    EXPECT_EQ(memcmp(buffer.data() + 40, "\0\0\0\0\xFF\xFF\xFF\0", 8), 0);
    EXPECT_EQ(head->left, -1);
    EXPECT_EQ(head->top, 7);
    for (size_t i = ZR_GLYPHBITMAP_HEAD; i < ZR_GLYPHBITMAP_HEAD + c.image; ++i) ASSERT_EQ(buffer[i], 0);
    for (size_t i = ZR_GLYPHBITMAP_HEAD + c.image; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAA);  // the slack
  }
}

TEST(GlyphBitmaps, RowsAreStoredBottomUp) {
  std::vector<BYTE> buffer(ZrGlyphBitmapReportedSize(17, 3));
  ASSERT_TRUE(InitGlyphBitmap(buffer.data(), buffer.size(), 17, 3, 0, 0));
  // Row 0 of 3 is stored at index 2, so this pixel lands in byte 56 + 8; the leftmost pixel of a
  // byte is its highest bit.
  SetGlyphPixel(buffer.data(), 0, 0);   // top left
  // Column 16 is the first pixel of the third byte, and the bottom row is stored first, which
  // gives byte 56 + 2.
  SetGlyphPixel(buffer.data(), 16, 2);  // bottom right
  EXPECT_EQ(buffer[56 + 2 * 4], 0x80);  // the top row is stored last
  EXPECT_EQ(buffer[56 + 0 * 4 + 2], 0x80);
  EXPECT_TRUE(GlyphPixel(buffer.data(), 16, 2));
  EXPECT_FALSE(GlyphPixel(buffer.data(), 15, 2));
}

TEST(GlyphBitmaps, TooLargeOrTooSmallIsRefused) {
  std::vector<BYTE> buffer(70000, 0xAA);
  EXPECT_FALSE(InitGlyphBitmap(buffer.data(), buffer.size(), 2048, 256, 0, 0));  // 65536 + 59 bytes
  // One row fewer makes 255 x 256 + 59 = 65339 bytes, which still fits in 16 bits.
  EXPECT_TRUE(InitGlyphBitmap(buffer.data(), buffer.size(), 2048, 255, 0, 0));
  // The head and the rows, 136 bytes, are what the buffer must hold.
  EXPECT_FALSE(InitGlyphBitmap(buffer.data(), 56 + 79, 17, 20, 0, 0));  // one byte short of the rows
  EXPECT_FALSE(InitGlyphBitmap(nullptr, 1000, 1, 1, 0, 0));
}

TEST(GlyphResults, SizeInTheHighWord) {
  // The size sits in the high word and 1 in the low word: 100 is 0x64, hence 0x00640001. Zero is
  // left to mean failure.
  EXPECT_EQ(ZrGlyphResult(100), 0x00640001u);
  EXPECT_EQ(ZrGlyphResult(2), 0x00020001u);
  EXPECT_EQ(ZrGlyphResult(65535), 0xFFFF0001u);
  EXPECT_EQ(ZrGlyphResult(65536), 0u);  // cannot be delivered
  EXPECT_EQ(ZrGlyphResultSize(0x00640001u), 100u);
  EXPECT_EQ(ZrMetricsReplySize(0), 1088u);
  // Three entries add 24 bytes to the fixed 1088, so an entry takes 8.
  EXPECT_EQ(ZrMetricsReplySize(3), 1112u);
}

// The empty path in the middle tests a count with no points after it. The coordinates are exact as
// floats, so they can be compared for equality.
std::vector<OutlinePath> Sample() { return {{{0, 0}, {1.5f, 0}, {1.5f, 2}, {0, 0}}, {}, {{-3, 4}, {5, -6.25f}}}; }

TEST(GlyphOutlines, BothLayoutsRoundTripOverUnalignedCounts) {
  std::vector<OutlinePath> paths = Sample();
  // Two bytes hold the number of paths, then come 4 bytes per path for its count and 8 bytes per
  // point: 62 in all.
  EXPECT_EQ(GlyphOutlineBytes(paths), 2u + 3 * 4 + 6 * 8);
  for (OutlineLayout layout : {OutlineLayout::kFilled, OutlineLayout::kStroke}) {
    std::vector<BYTE> buffer(GlyphOutlineBytes(paths) + 5, 0xEE);
    ASSERT_EQ(WriteGlyphOutline(paths, layout, buffer.data(), buffer.size()), GlyphOutlineBytes(paths));
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 0);
    int32_t first;
    // Offset 2 is not aligned for a 32-bit integer, so the count is copied out instead of read
    // through a pointer.
    memcpy(&first, buffer.data() + 2, 4);
    EXPECT_EQ(first, 4);  // the first count sits at offset 2 in both layouts
    int32_t second;
    // The filled layout keeps all counts together, so the second is at 6. The stroke layout puts a
    // path's points straight after its count, so the second follows four points, at 38.
    memcpy(&second, buffer.data() + (layout == OutlineLayout::kFilled ? 6 : 2 + 4 + 4 * 8), 4);
    EXPECT_EQ(second, 0);
    std::vector<OutlinePath> back;
    ASSERT_TRUE(ReadGlyphOutline(buffer.data(), buffer.size(), layout, back));  // trailing bytes ignored
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(back[i].size(), paths[i].size());
      for (size_t j = 0; j < paths[i].size(); ++j) {
        EXPECT_EQ(back[i][j].x, paths[i][j].x);
        EXPECT_EQ(back[i][j].y, paths[i][j].y);
      }
    }
  }
}

// The filled layout read into one run of points gives the contours that
// ReadGlyphOutline gives, less those shorter than asked.
TEST(GlyphOutlines, OneRunOfPointsHoldsTheContoursReadOneByOne) {
  std::vector<OutlinePath> paths = Sample();
  paths.push_back({{7, 8}, {9, 10.5f}, {11, -12}});
  std::vector<BYTE> buffer(GlyphOutlineBytes(paths) + 3, 0xEE);
  ASSERT_EQ(WriteGlyphOutline(paths, OutlineLayout::kFilled, buffer.data(), buffer.size()), GlyphOutlineBytes(paths));
  std::vector<OutlinePath> back;
  ASSERT_TRUE(ReadGlyphOutline(buffer.data(), buffer.size(), OutlineLayout::kFilled, back));
  // The paths have 4, 0, 2 and 3 points: a minimum of 3 drops the pair, 4 leaves one contour and 5
  // leaves none, which still succeeds.
  for (size_t fewest : {0u, 1u, 3u, 4u, 5u}) {
    SCOPED_TRACE(fewest);
    // The stale entries show that the reader replaces the contents of its output vectors instead
    // of appending.
    std::vector<float> points{99};
    std::vector<INT> counts{99};
    ASSERT_TRUE(ReadFilledOutline(buffer.data(), buffer.size(), fewest, points, counts));
    std::vector<float> wantPoints;
    std::vector<INT> wantCounts;
    for (const OutlinePath &path : back) {
      // Empty paths are left out even at a minimum of 0, so 0 and 1 give the same result.
      if (path.empty() || path.size() < fewest) continue;
      wantCounts.push_back(static_cast<INT>(path.size()));
      for (const OutlinePoint &p : path) wantPoints.insert(wantPoints.end(), {p.x, p.y});
    }
    EXPECT_EQ(points, wantPoints);
    EXPECT_EQ(counts, wantCounts);
  }
}

TEST(GlyphOutlines, EmptyGlyphAndDelivery) {
  std::vector<OutlinePath> none;
  // A null buffer asks for the size. An outline without paths is still 2 bytes, the zero count,
  // and so differs from a failure.
  EXPECT_EQ(DeliverGlyphOutline(none, OutlineLayout::kFilled, nullptr), 0x00020001u);
  BYTE two[2] = {0xFF, 0xFF};
  EXPECT_EQ(DeliverGlyphOutline(none, OutlineLayout::kFilled, two), 0x00020001u);
  EXPECT_EQ(two[0], 0);
  EXPECT_EQ(two[1], 0);
  std::vector<OutlinePath> back{{{1, 1}}};
  EXPECT_TRUE(ReadGlyphOutline(two, 2, OutlineLayout::kStroke, back));
  EXPECT_TRUE(back.empty());
  // More than 65,535 bytes: refused, nothing written.
  std::vector<OutlinePath> huge{OutlinePath(8192)};
  // 8192 points take 65536 bytes, and the two counts bring the total to 65542. The size query
  // fails just as the delivery does.
  EXPECT_EQ(DeliverGlyphOutline(huge, OutlineLayout::kFilled, nullptr), 0u);
  std::vector<BYTE> big(70000, 0xEE);
  EXPECT_EQ(DeliverGlyphOutline(huge, OutlineLayout::kFilled, big.data()), 0u);
  EXPECT_EQ(big[0], 0xEE);
  EXPECT_EQ(WriteGlyphOutline(Sample(), OutlineLayout::kFilled, big.data(), 10), 0u);  // too small
}

TEST(GlyphOutlines, ReadersNeverRunPastTheBytes) {
  std::vector<OutlinePath> paths = Sample();
  for (OutlineLayout layout : {OutlineLayout::kFilled, OutlineLayout::kStroke}) {
    std::vector<BYTE> buffer(GlyphOutlineBytes(paths));
    WriteGlyphOutline(paths, layout, buffer.data(), buffer.size());
    std::vector<OutlinePath> back;
    // Tries every shorter length from 0 to 61, so a cut inside any count or point must be noticed.
    for (size_t size = 0; size < buffer.size(); ++size) {
      std::vector<BYTE> cut(buffer.begin(), buffer.begin() + static_cast<long>(size));  // exact size for ASan
      EXPECT_FALSE(ReadGlyphOutline(cut.data(), cut.size(), layout, back)) << size;
      // A failed read leaves the output empty, with no paths from before the cut.
      EXPECT_TRUE(back.empty());
      if (layout == OutlineLayout::kFilled) {
        std::vector<float> points{1};
        std::vector<INT> counts{1};
        EXPECT_FALSE(ReadFilledOutline(cut.data(), cut.size(), 0, points, counts)) << size;
        EXPECT_TRUE(points.empty() && counts.empty());
      }
    }
    // A negative or huge count is refused.
    std::vector<float> points;
    std::vector<INT> counts;
    // The largest count times 8 bytes per point does not fit in 32 bits, so the bounds check must
    // hold without wrapping round.
    for (int32_t bad : {-1, 0x7FFFFFFF}) {
      memcpy(buffer.data() + 2, &bad, 4);
      EXPECT_FALSE(ReadGlyphOutline(buffer.data(), buffer.size(), layout, back));
      if (layout == OutlineLayout::kFilled) {
        EXPECT_FALSE(ReadFilledOutline(buffer.data(), buffer.size(), 0, points, counts));
      }
    }
  }
}

}  // namespace
}  // namespace supporttest
