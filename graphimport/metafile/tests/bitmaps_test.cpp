// Bitmaps inside records: the header checks, the colour count, palette
// indices, and cropping at every depth against a plain pixel reader.

#include <string.h>

#include "wmftest.h"

namespace wmftest {
namespace {

using BitmapTest = WmfTest;

size_t Stride(LONG width, WORD bits) { return (size_t(width) * bits + 31) / 32 * 4; }

// The value of pixel x of a row, whatever the depth.
DWORD Pixel(const BYTE *row, LONG x, WORD bits) {
  if (bits < 8) {
    size_t bit = size_t(x) * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
  }
  DWORD v = 0;
  for (int i = 0; i < bits / 8; ++i) v |= DWORD{row[size_t(x) * (bits / 8) + i]} << (8 * i);
  return v;
}

void SetPixel(BYTE *row, LONG x, WORD bits, DWORD v) {
  if (bits < 8) {
    size_t bit = size_t(x) * bits;
    row[bit / 8] = static_cast<BYTE>(row[bit / 8] | (v << (8 - bits - bit % 8)));
    return;
  }
  for (int i = 0; i < bits / 8; ++i) row[size_t(x) * (bits / 8) + i] = static_cast<BYTE>(v >> (8 * i));
}

DWORD Value(LONG x, LONG y, WORD bits) {
  DWORD v = DWORD(x * 7 + y * 13 + 1) * 0x9E3779B1u;
  return bits == 32 ? v : v & ((1u << bits) - 1);
}

std::string Image(LONG width, LONG height, WORD bits) {
  LONG rows = height < 0 ? -height : height;
  std::string data(Stride(width, bits) * size_t(rows), '\0');
  for (LONG y = 0; y < rows; ++y)
    for (LONG x = 0; x < width; ++x)
      SetPixel(reinterpret_cast<BYTE *>(data.data()) + Stride(width, bits) * size_t(y), x, bits, Value(x, y, bits));
  std::string table;
  if (bits <= 8)
    for (DWORD i = 0; i < (1u << bits); ++i) table += std::string{char(i), char(i * 3), char(i * 5), 0};
  return Dib(width, height, bits, table, data);
}

std::string StretchDib(const std::string &dib, int sx, int sy, int sw, int sh, int usage = 0) {
  return Rec(0x0F43, {0x20, 0xCC, usage, sh, sw, sy, sx, sh, sw, 0, 0}, dib);
}

TEST_F(BitmapTest, CroppingAtEveryDepthOddXAndBothRowOrders) {
  struct Case {
    WORD bits;
    LONG height;  // negative: rows stored top-down
    int x, y, w, h;
  };
  const Case cases[] = {
      {1, 5, 3, 1, 9, 3},  {1, -5, 1, 0, 7, 5},  {4, 4, 1, 1, 3, 2},  {4, -4, 3, 2, 2, 2},
      {8, 6, 5, 2, 3, 3},  {8, -6, 1, 0, 9, 6},  {16, 3, 1, 1, 4, 2}, {16, -3, 0, 1, 3, 1},
      {24, 4, 3, 1, 5, 2}, {24, -4, 1, 2, 2, 2}, {32, 3, 1, 0, 2, 3}, {32, -3, 2, 1, 7, 1},
  };
  const LONG width = 11;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, height " << c.height << ", at " << c.x << "," << c.y);
    int result = 0;
    auto r = Drawn(Metafile({StretchDib(Image(width, c.height, c.bits), c.x, c.y, c.w, c.h)}), &result);
    ASSERT_EQ(result, ZRIR_DONE);
    ASSERT_EQ(r.size(), 1u);
    const BYTE *dib = reinterpret_cast<const BYTE *>(r[0].bitmap.data());
    LONG rows = c.height < 0 ? -c.height : c.height;
    LONG w = std::min<LONG>(c.w, width - c.x), h = std::min<LONG>(c.h, rows - c.y);
    LONG gotW, gotH;
    memcpy(&gotW, dib + 4, 4);
    memcpy(&gotH, dib + 8, 4);
    EXPECT_EQ(gotW, w);
    EXPECT_EQ(gotH, c.height < 0 ? -h : h) << "the row order is kept";
    DWORD image;
    memcpy(&image, dib + 20, 4);
    EXPECT_EQ(image, 0u);
    size_t colours = c.bits <= 8 ? 1u << c.bits : 0;
    const BYTE *bits = dib + 40 + colours * 4;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x)
        ASSERT_EQ(Pixel(bits + Stride(w, c.bits) * size_t(y), x, c.bits), Value(c.x + x, c.y + y, c.bits))
            << "pixel " << x << "," << y;
    // The padding bits of each row stay 0.
    if (c.bits < 8) {
      for (LONG x = w; x < LONG(Stride(w, c.bits) * 8 / c.bits); ++x) EXPECT_EQ(Pixel(bits, x, c.bits), 0u);
    }
  }
}

TEST_F(BitmapTest, SourceRectangles) {
  std::string dib = Image(6, 4, 8);
  int result = 0;
  // Equal to the DIB: sent as it is.
  auto r = Drawn(Metafile({StretchDib(dib, 0, 0, 6, 4)}), &result);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].bitmap, dib);
  // Larger than the DIB, or from a negative origin: clipped to it.
  r = Drawn(Metafile({StretchDib(dib, -2, -1, 20, 20)}), &result);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].bitmap, dib);
  r = Drawn(Metafile({StretchDib(dib, 4, 2, 20, 20)}), &result);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].bitmap.size(), 40u + 1024 + 4 * 2);
  // Outside the DIB: nothing is sent.
  r = Drawn(Metafile({StretchDib(dib, 6, 0, 2, 2), StretchDib(dib, 0, -3, 2, 3), StretchDib(dib, 1, 1, 0, 2)}),
            &result);
  EXPECT_EQ(result, ZRIR_DONE);
  EXPECT_TRUE(r.empty());
}

TEST_F(BitmapTest, ColourUsageOneTakesThePalettesColours) {
  std::string palette16 = Rec(0x00F7, {0x300, 16}, std::string(64, '\x11'));
  std::string palette2 = Rec(0x00F7, {0x300, 2}, std::string("\x10\x20\x30\x00\x40\x50\x60\x00", 8));
  std::string indices2;
  for (int i : {1, 0}) indices2 += std::string{char(i), 0};
  std::string oneBit = Dib(8, 1, 1, indices2, std::string("\xF0\0\0\0", 4), 2);
  std::string badIndex = Dib(8, 1, 1, std::string("\x01\x00\x05\x00", 4), std::string("\xF0\0\0\0", 4), 2);
  std::string indices256;
  for (int i = 0; i < 256; ++i) indices256 += std::string{char(i % 16), 0};
  std::string eightBit = Dib(4, 1, 8, indices256, std::string(4, '\0'));
  struct Case {
    const char *what;
    std::vector<std::string> records;
    int result;
  };
  const Case cases[] = {
      {"an 8-bit DIB and a palette of 16 entries",
       {palette16, Rec(0x0234, {0}), StretchDib(eightBit, 0, 0, 4, 1, 1)},
       14104},
      {"an index beyond the palette", {palette2, Rec(0x0234, {0}), StretchDib(badIndex, 0, 0, 8, 1, 1)}, 14104},
      {"the default palette has no entries", {StretchDib(oneBit, 0, 0, 8, 1, 1)}, 14104},
      {"two indices into two entries", {palette2, Rec(0x0234, {0}), StretchDib(oneBit, 0, 0, 8, 1, 1)}, ZRIR_DONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host.Clear();
    int result = 0;
    auto r = Drawn(Metafile(c.records), &result);
    EXPECT_EQ(result, c.result);
    if (c.result != ZRIR_DONE) {
      EXPECT_EQ(Heard(), std::vector<UINT>{static_cast<UINT>(c.result)});
      continue;
    }
    ASSERT_EQ(r.size(), 1u);
    // Entries as blue, green, red, flags: index 1 first, then index 0.
    EXPECT_EQ(r[0].bitmap.substr(40, 8), std::string("\x60\x50\x40\x00\x30\x20\x10\x00", 8));
    EXPECT_EQ(r[0].bitmap.substr(48), std::string("\xF0\0\0\0", 4));
  }
}

TEST_F(BitmapTest, HeaderChecks) {
  auto patch = [](std::string dib, size_t at, std::string bytes) {
    dib.replace(at, bytes.size(), bytes);
    return dib;
  };
  std::string good = Image(4, 2, 8);
  struct Case {
    const char *what;
    std::string dib;
    int result;
  };
  std::string core = std::string("\x0C\0\0\0\x04\0\x02\0\x01\0\x18\0", 12) + std::string(24, '\x7F');
  std::string rle = patch(good, 16, std::string("\x01\0\0\0\x04\0\0\0", 8));
  rle.resize(40 + 1024 + 4);
  const Case cases[] = {
      {"a header of 39 bytes", patch(good, 0, std::string("\x27", 1)), ZRIE_FORMAT},
      {"a header beyond the record", patch(good, 0, std::string("\x00\x10", 2)), ZRIE_FORMAT},
      {"two planes", patch(good, 12, std::string("\x02", 1)), ZRIE_FORMAT},
      {"7 bits", patch(good, 14, std::string("\x07", 1)), ZRIE_FORMAT},
      {"300 colours of 8 bits", patch(good, 32, std::string("\x2C\x01", 2)), ZRIE_FORMAT},
      {"colours beyond the record", patch(Image(4, 2, 24), 32, std::string("\xFF\xFF\xFF\x0F", 4)), ZRIE_FORMAT},
      {"bits beyond the record", good.substr(0, good.size() - 2), ZRIE_FORMAT},
      {"a huge width", patch(good, 4, std::string("\xFF\xFF\xFF\x7F", 4)), ZRIE_FORMAT},
      {"width 0", patch(good, 4, std::string("\0\0\0\0", 4)), ZRIE_FORMAT},
      {"height 0", patch(good, 8, std::string("\0\0\0\0", 4)), ZRIE_FORMAT},
      {"an unknown compression", patch(good, 16, std::string("\x09", 1)), ZRIE_FORMAT},
      {"16 bits", Image(4, 2, 16), ZRIR_DONE},
      {"32 bits", Image(4, 2, 32), ZRIR_DONE},
      {"the core header", core, ZRIR_DONE},
      {"run-length compressed", rle, ZRIR_DONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host.Clear();
    int result = 0;
    auto r = Drawn(Metafile({StretchDib(c.dib, 1, 0, 2, 2), Rec(0x0325, {1}, Points({{1, 1}}))}), &result);
    EXPECT_EQ(result, c.result);
    if (c.result == ZRIR_DONE) {
      ASSERT_EQ(r.size(), 2u) << "the records after it are read";
      EXPECT_EQ(r[0].type, DWORD{ZRI_BITMAP});
    }
  }
  // The core header becomes a 40-byte one; a compressed DIB goes uncropped.
  auto r = Drawn(Metafile({StretchDib(core, 0, 0, 4, 2), StretchDib(rle, 1, 0, 2, 2)}));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].bitmap.substr(0, 16), std::string("\x28\0\0\0\x04\0\0\0\x02\0\0\0\x01\0\x18\0", 16));
  EXPECT_EQ(r[0].bitmap.substr(40), std::string(24, '\x7F'));
  EXPECT_EQ(r[1].bitmap, rle);
}

}  // namespace
}  // namespace wmftest
