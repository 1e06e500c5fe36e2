// The TIFF files other programs write (fixtures/tiffset/, made by
// make_tiffset.py through libtiff's tiffcp and tiffset, Pillow and
// GraphicsMagick): every kind of picture in strips and tiles, contiguous
// and in separate planes, uncoded, LZW, Deflate and PackBits coded, in
// each Orientation. Each decodes at 24 bits to the pixels GraphicsMagick
// makes of it as it is meant to be seen (16-bit samples narrowed as gm
// narrows them, the colours under an alpha as stored), with a step of
// progress for each stored row.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accu_test.h"

using namespace accutest;

namespace {

struct SetFile {
  std::string kind, file, pixels;
};

std::string SetPath(const std::string &name) { return Fixture("tiffset/" + name); }

std::vector<SetFile> ReadSet() {
  std::vector<SetFile> set;
  std::ifstream in(SetPath("tiffset.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    SetFile f;
    if (fields >> f.kind >> f.file >> f.pixels) set.push_back(f);
  }
  return set;
}

std::vector<std::string> Kinds() {
  std::vector<std::string> kinds;
  for (const SetFile &f : ReadSet())
    if (kinds.empty() || kinds.back() != f.kind) kinds.push_back(f.kind);
  return kinds;
}

// A binary PPM or PGM as the generator writes it ("P6" or "P5", the width,
// the height and 255 on a line each).
Picture ReadDump(const std::string &path) {
  std::string bytes = zrtest::ReadFile(path);
  std::istringstream head(bytes);
  std::string magic;
  int width = 0, height = 0, top = 0;
  head >> magic >> width >> height >> top;
  const int channels = magic == "P6" ? 3 : 1;
  const size_t at = size_t(head.tellg()) + 1;
  Picture p;
  if ((magic != "P5" && magic != "P6") || top != 255 || bytes.size() < at + size_t(width) * height * channels) return p;
  p.width = width;
  p.height = height;
  p.rgb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < p.rgb.size(); ++i) {
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.data() + at + i * channels);
    p.rgb[i] = channels == 3 ? uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2] : uint32_t(s[0]) * 0x010101;
  }
  return p;
}

struct Counter {
  int calls = 0, lastTotal = 0, stopAt = 0;
  static int WINAPI Callback(void *context, int total) {
    auto *c = static_cast<Counter *>(context);
    c->lastTotal = total;
    return ++c->calls == c->stopAt ? -1 : 0;
  }
};

int Decode(const Library &lib, const std::string &file, Counter &counter) {
  EXPECT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
  HFILE f = _lopen(file.c_str(), OF_READ);
  int image = f == HFILE_ERROR ? -100 : lib.t.decompressBitmapFd(f, 0, 0);
  if (f != HFILE_ERROR) _lclose(f);
  EXPECT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
  return image;
}

class TiffSet : public ::testing::TestWithParam<std::string> {};

TEST_P(TiffSet, EachFileDecodesToTheReferencePixels) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  for (const SetFile &f : ReadSet()) {
    if (f.kind != GetParam()) continue;
    SCOPED_TRACE(f.file);
    const std::string file = SetPath(f.file);
    EXPECT_EQ(lib.t.getFiletype(file.c_str()), IMG_TYPE_TIF);
    Counter counter;
    int image = Decode(lib, file, counter);
    EXPECT_GE(image, 0);
    if (image < 0) continue;
    int bits = 0;
    Picture got = ImagePicture(lib, image, &bits);
    lib.t.deleteBitmap(image);
    EXPECT_EQ(bits, 24);
    const Picture want = ReadDump(SetPath(f.pixels));
    ASSERT_GT(want.width, 0) << f.pixels;
    EXPECT_EQ(FirstDifference(got, want), "");
    // A step for each stored row: rows of the picture, or its columns
    // when the Orientation swaps them.
    EXPECT_EQ(counter.calls, counter.lastTotal);
    EXPECT_TRUE(counter.calls == want.height || counter.calls == want.width) << counter.calls;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TiffSet, ::testing::ValuesIn(Kinds()), [](const auto &info) {
  std::string name = info.param;
  for (char &c : name)
    if (!isalnum(uint8_t(c))) c = '_';
  return name;
});

// A stop asked for while a page of tiles is read, one whose rows are the
// picture's columns, ends the decode at that row.
TEST(TiffSetProgress, AStopEndsATiledTurnedPageAtItsRow) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  for (const char *name : {"rgb8-tiles-lzw-o5.tif", "greyalpha16u-tiles-separate-packbits-o5.tif"})
    for (int stopAt : {1, 5, 17}) {
      SCOPED_TRACE(std::string(name) + " stopped at " + std::to_string(stopAt));
      Counter counter;
      counter.stopAt = stopAt;
      EXPECT_EQ(Decode(lib, SetPath(name), counter), IMG_ERR_CANCELLED);
      EXPECT_EQ(counter.calls, stopAt);
    }
}

}  // namespace
