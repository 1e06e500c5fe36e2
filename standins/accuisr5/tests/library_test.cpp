// The raster image library loaded by name as its callers load it: its
// names, the table of live images, images made from the platform's
// bitmaps and palettes, the packed DIB, the progress callback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "accu_test.h"

using namespace accutest;

namespace {

TEST(ImageLibrary, BindsEveryNameAndTheUncalledOnesAreUnsupported) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  auto *slots = reinterpret_cast<FARPROC *>(&lib.t);
  const int called[] = {0, 1, 2, 3, 4, 15, 38, 39, 45, 46, 50, 51};
  for (int slot = 0; slot < ACCUISR5_SLOTS; ++slot) {
    if (std::find(std::begin(called), std::end(called), slot) != std::end(called)) continue;
    EXPECT_EQ(reinterpret_cast<ImgUncalledProc>(slots[slot])(), IMG_ERR_UNSUPPORTED) << "slot " << slot;
  }
}

TEST(ImageLibrary, TheCopyWithoutOctreeColourLacksThatNameOnly) {
  Library lib(std::string(ZRTEST_TESTBIN_DIR) + "/accunooctree.so");
  ASSERT_NE(lib.module(), nullptr);
  EXPECT_FALSE(lib.Bound());
  EXPECT_EQ(lib.Proc("IMG_octree_color"), nullptr);
  EXPECT_NE(lib.Proc("IMG_mediancut_color"), nullptr);
  EXPECT_NE(lib.Proc("IMG_save_bitmap"), nullptr);
}

TEST(ImageLibrary, HandlesAreLiveSerialsAndNeverComeBack) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  Picture p = TestPicture(8, 6);
  int a = MakeImage(lib, p);
  ASSERT_GE(a, 0);
  EXPECT_EQ(lib.t.deleteBitmap(a), 0);
  int b = MakeImage(lib, p);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  // The deleted handle and handles never given are refused by everything.
  for (int dead : {a, -1, b + 1, 1 << 30}) {
    int w = 0;
    EXPECT_EQ(lib.t.bitmapInfo(dead, &w, &w, &w), nullptr);
    EXPECT_EQ(lib.t.deleteBitmap(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.promote8(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.promote24(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.popularityColor(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.diffusionColor(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.halftoneMono(dead), IMG_ERR_HANDLE);
    EXPECT_EQ(lib.t.saveBitmap(dead, "/tmp/never.tif", IMG_TYPE_TIF), IMG_ERR_HANDLE);
  }
  EXPECT_EQ(lib.t.deleteBitmap(b), 0);
}

TEST(ImageLibrary, BitmapInfoGivesThePackedBottomUpDibTheImageKeeps) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  Picture p = TestPicture(13, 7);
  int image = MakeImage(lib, p);
  ASSERT_GE(image, 0);
  int w = 0, h = 0, bits = 0;
  HGLOBAL block = lib.t.bitmapInfo(image, &w, &h, &bits);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(w, 13);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(GlobalFlags(block) & GMEM_INVALID_HANDLE, 0u);
  ASSERT_EQ(GlobalSize(block), 40u + 7 * 40);  // rows of 13 × 3 bytes padded to 40
  auto *dib = static_cast<const uint8_t *>(GlobalLock(block));
  BITMAPINFOHEADER header;
  memcpy(&header, dib, sizeof header);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_GT(header.biHeight, 0);  // bottom-up
  EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
  // The bottom row comes first.
  EXPECT_EQ(uint32_t(dib[40 + 2]) << 16 | uint32_t(dib[40 + 1]) << 8 | dib[40], p.At(0, 6));
  GlobalUnlock(block);
  EXPECT_EQ(ImagePicture(lib, image), p);
  // Asked again, the same block.
  EXPECT_EQ(lib.t.bitmapInfo(image, &w, &h, &bits), block);
  EXPECT_EQ(lib.t.deleteBitmap(image), 0);
}

// A reduction replaces the image's rows: the DIB handed out before goes
// with them, and the next one holds the reduced image. Each DIB read back
// gives the image, whether its rows and palette are held in place or not.
TEST(ImageLibrary, TheDibHandedOutGoesWithAReductionAndTheNextHoldsItsResult) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  const Picture p = TestPicture(13, 7);
  struct Case {
    const char *what;
    ImgImageProc first;  // made before the DIB is asked for, or null
    ImgImageProc reduce;
    int bits;
  };
  for (const Case &c :
       {Case{"popularity", nullptr, lib.t.popularityColor, 8}, Case{"halftone", nullptr, lib.t.halftoneMono, 1},
        Case{"diffusion", nullptr, lib.t.diffusionColor, 4},
        Case{"promoted from 8 to 24", lib.t.popularityColor, lib.t.promote24, 24}}) {
    SCOPED_TRACE(c.what);
    int image = MakeImage(lib, p);
    ASSERT_GE(image, 0);
    if (c.first) {
      ASSERT_EQ(c.first(image), 0);
    }
    int w = 0, h = 0, bits = 0;
    HGLOBAL before = lib.t.bitmapInfo(image, &w, &h, &bits);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(c.reduce(image), 0);
    EXPECT_NE(GlobalFlags(before) & GMEM_INVALID_HANDLE, 0u) << "the older DIB is gone";
    HGLOBAL after = lib.t.bitmapInfo(image, &w, &h, &bits);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(bits, c.bits);
    int read = 0;
    Picture got = ImagePicture(lib, image, &read);
    EXPECT_EQ(read, c.bits);
    EXPECT_EQ(got.width, 13);
    EXPECT_EQ(got.height, 7);
    if (c.reduce == lib.t.popularityColor) {
      EXPECT_EQ(got, p) << "13 x 7 pixels hold fewer than 256 colours";
    }
    EXPECT_EQ(lib.t.deleteBitmap(image), 0);
    EXPECT_NE(GlobalFlags(after) & GMEM_INVALID_HANDLE, 0u) << "the DIB goes with the image";
  }
}

TEST(ImageLibrary, MonochromeBitmapsGiveOneBitAndPalettesEightBits) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  // A monochrome bitmap of alternating columns.
  const uint8_t rows[4] = {0xAA, 0, 0xAA, 0};  // two rows of 16 bits
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, rows);
  ASSERT_NE(mono, nullptr);
  int image = lib.t.createHandleDdb(mono, nullptr);
  DeleteObject(mono);
  ASSERT_GE(image, 0);
  int bits = 0;
  Picture got = ImagePicture(lib, image, &bits);
  EXPECT_EQ(bits, 1);
  ASSERT_EQ(got.width, 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(got.At(x, 0), (x % 2) ? 0u : 0xFFFFFFu) << x;
  lib.t.deleteBitmap(image);

  // A colour bitmap drawn in a palette's colours keeps them, at 8 bits.
  uint8_t buffer[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
  auto *log = reinterpret_cast<LOGPALETTE *>(buffer);
  log->palVersion = 0x300;
  log->palNumEntries = 4;
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
  for (int i = 0; i < 4; ++i)
    log->palPalEntry[i] = {BYTE(colours[i] >> 16), BYTE(colours[i] >> 8), BYTE(colours[i]), 0};
  HPALETTE palette = CreatePalette(log);
  ASSERT_NE(palette, nullptr);
  Picture p{4, 3, {}};
  for (int i = 0; i < 12; ++i) p.rgb.push_back(colours[(i * 7) % 4]);
  HBITMAP colour = CreateBitmap(4, 3, 1, 32, nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_EQ(SetDIBits(nullptr, colour, 0, 3, p.rgb.data(), &info, DIB_RGB_COLORS), 3);
  DeleteDC(dc);
  image = lib.t.createHandleDdb(colour, palette);
  DeleteObject(colour);
  DeleteObject(palette);
  ASSERT_GE(image, 0);
  EXPECT_EQ(ImagePicture(lib, image, &bits), p);
  EXPECT_EQ(bits, 8);
  lib.t.deleteBitmap(image);
}

TEST(ImageLibrary, NoBitmapOrAForeignHandleIsRefused) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  EXPECT_EQ(lib.t.createHandleDdb(nullptr, nullptr), IMG_ERR_NOBITMAP);
  HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(lib.t.createHandleDdb(reinterpret_cast<HBITMAP>(brush), nullptr), IMG_ERR_NOBITMAP);
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_LT(lib.t.createHandleDdb(bitmap, reinterpret_cast<HPALETTE>(brush)), 0);
  DeleteObject(bitmap);
  DeleteObject(brush);
}

// A progress callback that counts, and asks to stop at a given call.
struct Counter {
  int calls = 0;
  int lastTotal = 0;
  int stopAt = 0;
  static int WINAPI Callback(void *context, int total) {
    auto *c = static_cast<Counter *>(context);
    ++c->calls;
    c->lastTotal = total;
    return c->calls == c->stopAt ? -1 : 0;
  }
};

TEST(ImageLibrary, ProgressIsOnceARowAndMinusOneStops) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  int image = MakeImage(lib, TestPicture(20, 9));
  ASSERT_GE(image, 0);
  // Saving and decoding each call once a row with the height as total.
  Counter counter;
  ASSERT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
  std::string file = dir / "a.tif";
  ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), IMG_TYPE_TIF), 0);
  EXPECT_EQ(counter.calls, 9);
  EXPECT_EQ(counter.lastTotal, 9);
  counter = {};
  HFILE f = _lopen(file.c_str(), OF_READ);
  int decoded = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  EXPECT_GE(decoded, 0);
  EXPECT_EQ(counter.calls, 9);
  lib.t.deleteBitmap(decoded);

  // A stop in the middle: the save fails cancelled and the older file stays.
  std::string before = zrtest::ReadFile(file);
  counter = {};
  counter.stopAt = 4;
  int other = MakeImage(lib, TestPicture(20, 30));
  EXPECT_EQ(lib.t.saveBitmap(other, file.c_str(), IMG_TYPE_TIF), IMG_ERR_CANCELLED);
  EXPECT_EQ(counter.calls, 4);
  EXPECT_EQ(zrtest::ReadFile(file), before);
  counter = {};
  counter.stopAt = 2;
  f = _lopen(file.c_str(), OF_READ);
  EXPECT_EQ(lib.t.decompressBitmapFd(f, 0, 0), IMG_ERR_CANCELLED);
  _lclose(f);

  // The formats written by hand and the metafile count their rows too, and stop alike.
  for (int type : {IMG_TYPE_BMP, IMG_TYPE_WMF, IMG_TYPE_JPG}) {
    counter = {};
    ASSERT_EQ(lib.t.saveBitmap(other, (dir / "b.out").c_str(), type), 0) << type;
    EXPECT_EQ(counter.calls, 30) << type;
    counter = {};
    counter.stopAt = 30;
    EXPECT_EQ(lib.t.saveBitmap(other, (dir / "c.out").c_str(), type), IMG_ERR_CANCELLED) << type;
    EXPECT_EQ(GetFileAttributes((dir / "c.out").c_str()), INVALID_FILE_ATTRIBUTES);
  }

  // Removed, nothing is called.
  ASSERT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
  counter = {};
  EXPECT_EQ(lib.t.saveBitmap(other, file.c_str(), IMG_TYPE_TIF), 0);
  EXPECT_EQ(counter.calls, 0);
  lib.t.deleteBitmap(image);
  lib.t.deleteBitmap(other);
}

// PNG files report each row as it is read, an interlaced one each row of
// each of its seven passes; a stop takes effect at the row it was asked at.
TEST(ImageLibrary, PngDecodesReportEachRowAndStopThere) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  struct Case {
    const char *file;
    int total;  // the steps of the whole decode
  };
  for (const Case &c : {Case{"n.png", 23}, Case{"n7.png", 23 * 7}}) {
    for (int stopAt : {0, 1, 5, c.total}) {
      Counter counter;
      counter.stopAt = stopAt;
      ASSERT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
      HFILE f = _lopen(Fixture(c.file).c_str(), OF_READ);
      ASSERT_NE(f, HFILE_ERROR) << c.file;
      int image = lib.t.decompressBitmapFd(f, 0, 0);
      _lclose(f);
      ASSERT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
      EXPECT_EQ(counter.lastTotal, c.total) << c.file;
      if (stopAt == 0) {
        EXPECT_GE(image, 0) << c.file;
        EXPECT_EQ(counter.calls, c.total) << c.file;
        lib.t.deleteBitmap(image);
      } else {
        EXPECT_EQ(image, IMG_ERR_CANCELLED) << c.file << " stopped at " << stopAt;
        EXPECT_EQ(counter.calls, stopAt) << c.file;
      }
    }
  }
}

// A TIFF file of several strips decodes to the picture saved; with a strip
// damaged it decodes to an error or to an image, and the progress never
// reports more steps than the total it gave.
TEST(ImageLibrary, TiffStripsDecodeWholeAndDamagedOnesStayWithinTheTotal) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  const Picture picture = TestPicture(40, 300);
  int image = MakeImage(lib, picture);
  ASSERT_GE(image, 0);
  std::string file = dir / "strips.tif";
  ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), IMG_TYPE_TIF), 0);
  lib.t.deleteBitmap(image);
  const std::string whole = zrtest::ReadFile(file);
  struct Case {
    const char *what;
    size_t from, length;  // the bytes overwritten with 0xFF
  };
  for (const Case &c :
       {Case{"whole", 0, 0}, Case{"a strip in the middle", whole.size() / 2, 64}, Case{"the first strip", 16, 32}}) {
    SCOPED_TRACE(c.what);
    std::string bytes = whole;
    for (size_t i = c.from; i < c.from + c.length; ++i) bytes[i] = char(0xFF);
    std::string damaged = dir.Write("damaged.tif", bytes);
    Counter counter;
    ASSERT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
    HFILE f = _lopen(damaged.c_str(), OF_READ);
    int decoded = lib.t.decompressBitmapFd(f, 0, 0);
    _lclose(f);
    ASSERT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
    EXPECT_LE(counter.calls, counter.lastTotal);
    if (c.length == 0) {
      ASSERT_GE(decoded, 0);
      EXPECT_EQ(counter.calls, 300);
      EXPECT_EQ(FirstDifference(ImagePicture(lib, decoded), picture), "");
    }
    if (decoded >= 0) lib.t.deleteBitmap(decoded);
  }
}

// A large TIFF file (its strips coded on several threads): every row in
// its place, a step for each row, and a stop at any row ends the save with
// the older file as it was.
TEST(ImageLibrary, LargeTiffFilesHoldEveryRowAndStopWhereAsked) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  Picture p;
  p.width = 1500;
  p.height = 1000;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.rgb.push_back(uint32_t((x ^ y) & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t(x * 3 & 255));
  int image = MakeImage(lib, p);
  ASSERT_GE(image, 0);
  std::string file = dir / "large.tif";
  Counter counter;
  ASSERT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
  ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), IMG_TYPE_TIF), 0);
  EXPECT_EQ(counter.calls, 1000);
  EXPECT_EQ(counter.lastTotal, 1000);
  ASSERT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
  HFILE f = _lopen(file.c_str(), OF_READ);
  int decoded = lib.t.decompressBitmapFd(f, 0, 0);
  _lclose(f);
  ASSERT_GE(decoded, 0);
  EXPECT_EQ(FirstDifference(ImagePicture(lib, decoded), p), "");
  lib.t.deleteBitmap(decoded);

  const std::string before = zrtest::ReadFile(file);
  int other = MakeImage(lib, TestPicture(1500, 1000));
  ASSERT_GE(other, 0);
  for (int stopAt : {1, 2, 500, 999, 1000}) {
    counter = {};
    counter.stopAt = stopAt;
    ASSERT_EQ(lib.t.setStatusbar(&counter, Counter::Callback, 1), 0);
    EXPECT_EQ(lib.t.saveBitmap(other, file.c_str(), IMG_TYPE_TIF), IMG_ERR_CANCELLED) << stopAt;
    ASSERT_EQ(lib.t.setStatusbar(nullptr, nullptr, 0), 0);
    EXPECT_EQ(counter.calls, stopAt);
    EXPECT_TRUE(zrtest::ReadFile(file) == before) << stopAt;
  }
  lib.t.deleteBitmap(image);
  lib.t.deleteBitmap(other);
}

TEST(ImageLibrary, SavesRefusedTypesAndBadTargetsWithClearCodes) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  int image = MakeImage(lib, TestPicture(5, 5));
  ASSERT_GE(image, 0);
  std::string file = dir / "x.out";
  for (int type : std::initializer_list<int>{IMG_TYPE_LV, IMG_TYPE_GX2, IMG_TYPE_KFX, IMG_TYPE_ICA, IMG_TYPE_301,
                                             IMG_TYPE_ATT, IMG_TYPE_TXT, IMG_TYPE_PCD, -1, 43, 7})
    EXPECT_EQ(lib.t.saveBitmap(image, file.c_str(), type), IMG_ERR_UNSUPPORTED) << type;
  EXPECT_EQ(GetFileAttributes(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(lib.t.saveBitmap(image, (dir / "no/such/folder.tif").c_str(), IMG_TYPE_TIF), IMG_ERR_CREATE);
  EXPECT_EQ(lib.t.saveBitmap(image, dir.path().c_str(), IMG_TYPE_TIF), IMG_ERR_CREATE);
  EXPECT_EQ(lib.t.saveBitmap(image, nullptr, IMG_TYPE_TIF), IMG_ERR_CREATE);
  lib.t.deleteBitmap(image);
}

// A disk that fails while the file is written, or a file that cannot be
// made: the older file stays as it was, the answer says which; the
// companion of a CUT file as well. Reads that fail are errors too.
TEST(ImageLibrary, FailedWritesKeepTheOlderFile) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  int image = MakeImage(lib, TestPicture(12, 9));
  ASSERT_EQ(lib.t.popularityColor(image), 0);
  for (int type : {IMG_TYPE_TIF, IMG_TYPE_BMP, IMG_TYPE_CUT}) {
    std::string file = dir.Write("old.cut", "older"), pal = dir.Write("old.pal", "older palette");
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 100);
    EXPECT_EQ(lib.t.saveBitmap(image, file.c_str(), type), IMG_ERR_WRITE) << type;
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 0);
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 100);
    EXPECT_EQ(lib.t.saveBitmap(image, file.c_str(), type), IMG_ERR_CREATE) << type;
    ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
    EXPECT_EQ(zrtest::ReadFile(file), "older") << type;
    EXPECT_EQ(zrtest::ReadFile(pal), "older palette") << type;
    EXPECT_EQ(lib.t.saveBitmap(image, file.c_str(), type), 0) << type;
    EXPECT_NE(zrtest::ReadFile(file), "older") << type;
  }
  std::string file = dir / "read.tif";
  ASSERT_EQ(lib.t.saveBitmap(image, file.c_str(), IMG_TYPE_TIF), 0);
  HFILE f = _lopen(file.c_str(), OF_READ);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 100);
  EXPECT_EQ(lib.t.decompressBitmapFd(f, 0, 0), IMG_ERR_BADFILE);
  EXPECT_EQ(lib.t.getFiletype(file.c_str()), IMG_ERR_BADFILE);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  _lclose(f);
  lib.t.deleteBitmap(image);
}

// Each format's size limit: one pixel more is refused, and nothing written.
// A CUT file and its palette are replaced together: whichever of the two
// commits fails, the folder holds the older pair (or nothing where there
// was nothing) and no file of the save's own.
TEST(ImageLibrary, ACutFileAndItsPaletteAreReplacedTogether) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  int image = MakeImage(lib, TestPicture(12, 9));
  ASSERT_EQ(lib.t.popularityColor(image), 0);
  // The write seam's calls in a save: the palette's bytes, the picture's
  // bytes, the picture's commit, the palette's commit.
  struct Case {
    const char *what;
    bool oldPicture, oldPalette;
    int failAt;  // the call that fails, or -1
  };
  const Case cases[] = {
      {"the palette's bytes", true, true, 0},
      {"the picture's bytes", true, true, 1},
      {"the picture's commit", true, true, 2},
      {"the palette's commit", true, true, 3},
      {"the palette's commit, no older pair", false, false, 3},
      {"the palette's commit, no older palette", true, false, 3},
      {"the picture's commit, no older picture", false, true, 2},
      {"nothing", true, true, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zrtest::TempDir dir;
    std::string file = dir / "pair.cut", pal = dir / "pair.pal";
    if (c.oldPicture) dir.Write("pair.cut", "older picture");
    if (c.oldPalette) dir.Write("pair.pal", "older palette");
    if (c.failAt >= 0) ZrTestFailCalls(ZRTEST_FAIL_WRITE, c.failAt, 1);
    int result = lib.t.saveBitmap(image, file.c_str(), IMG_TYPE_CUT);
    ZrTestFailCalls(ZRTEST_FAIL_WRITE, 0, 0);
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    if (c.failAt < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(names, (std::vector<std::string>{"pair.cut", "pair.pal"}));
      EXPECT_NE(zrtest::ReadFile(file), "older picture");
      EXPECT_NE(zrtest::ReadFile(pal), "older palette");
      continue;
    }
    EXPECT_EQ(result, IMG_ERR_WRITE);
    std::vector<std::string> want;
    if (c.oldPicture) want.push_back("pair.cut");
    if (c.oldPalette) want.push_back("pair.pal");
    EXPECT_EQ(names, want);
    if (c.oldPicture) {
      EXPECT_EQ(zrtest::ReadFile(file), "older picture");
    }
    if (c.oldPalette) {
      EXPECT_EQ(zrtest::ReadFile(pal), "older palette");
    }
  }
  lib.t.deleteBitmap(image);
}

TEST(ImageLibrary, SizesPastAFormatsLimitAreOutOfRange) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  struct Case {
    int type;
    int width;  // the widest the format holds; one more is refused
  } cases[] = {{IMG_TYPE_GIF, 65535}, {IMG_TYPE_JPG, 65500}, {IMG_TYPE_WMF, 32767}, {IMG_TYPE_CAL, 999999}};
  for (const Case &c : cases) {
    for (int width : {c.width, c.width + 1}) {
      HBITMAP bitmap = CreateBitmap(width, 1, 1, 1, nullptr);
      ASSERT_NE(bitmap, nullptr);
      int image = lib.t.createHandleDdb(bitmap, nullptr);
      DeleteObject(bitmap);
      ASSERT_GE(image, 0);
      std::string file = dir / ("wide" + std::to_string(width));
      int status = lib.t.saveBitmap(image, file.c_str(), c.type);
      if (width > c.width) {
        EXPECT_EQ(status, IMG_ERR_RANGE) << c.type;
        EXPECT_EQ(GetFileAttributes(file.c_str()), INVALID_FILE_ATTRIBUTES);
      } else {
        EXPECT_EQ(status, 0) << c.type << " at " << width;
      }
      lib.t.deleteBitmap(image);
    }
  }
}

// GIF holds up to 8 bits a pixel: the caller reduces a deeper image first.
TEST(ImageLibrary, GifRefusesTwentyFourBits) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  int image = MakeImage(lib, TestPicture(4, 4));
  EXPECT_EQ(lib.t.saveBitmap(image, (dir / "a.gif").c_str(), IMG_TYPE_GIF), IMG_ERR_COLOURS);
  lib.t.deleteBitmap(image);
}

TEST(ImageLibrary, FileTypesByContent) {
  Library lib;
  ASSERT_TRUE(lib.Bound());
  zrtest::TempDir dir;
  struct Case {
    const char *bytes;
    size_t size;
    int type;
  } cases[] = {
      {"II*\0\10\0\0\0", 8, IMG_TYPE_TIF},    {"MM\0*\0\0\0\10", 8, IMG_TYPE_TIF},
      {"GIF89a\1\0\1\0", 10, IMG_TYPE_GIF},   {"\xFF\xD8\xFF\xE0", 4, IMG_TYPE_JPG},
      {"\x89PNG\r\n\x1a\n", 8, IMG_TYPE_PNG}, {"\xB1\x68\xDE\x3A\0\0\0\0", 8, IMG_TYPE_DCX},
      {"\x59\xA6\x6A\x95", 4, IMG_TYPE_RAS},  {"%!PS-Adobe", 10, IMG_ERR_UNSUPPORTED},
      {"hello", 5, IMG_ERR_UNSUPPORTED},      {"", 0, IMG_ERR_UNSUPPORTED},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string file = dir.Write("f" + std::to_string(n++), std::string(c.bytes, c.size));
    EXPECT_EQ(lib.t.getFiletype(file.c_str()), c.type) << file;
  }
  EXPECT_EQ(lib.t.getFiletype(Fixture("b8.bmp").c_str()), IMG_TYPE_BMP);
  EXPECT_EQ(lib.t.getFiletype((dir / "missing").c_str()), IMG_ERR_OPEN);
  EXPECT_EQ(lib.t.getFiletype(dir.path().c_str()), IMG_ERR_OPEN);
  EXPECT_EQ(lib.t.getFiletype(nullptr), IMG_ERR_OPEN);
}

}  // namespace

namespace {

// The platform detaches the modules still loaded when the process exits;
// the images left then go with the library, without a crash.
TEST(ImageLibraryDeathTest, ImagesLeftAtExitGoWithTheLibrary) {
  EXPECT_EXIT(
      {
        auto *lib = new Library;  // never freed: still loaded at exit
        int image = MakeImage(*lib, TestPicture(9, 9));
        exit(image >= 0 && lib->t.bitmapInfo(image, nullptr, nullptr, nullptr) != nullptr ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
