// The metafile DC: exact records and object table, the answers of its
// queries, playback equal to direct drawing, and metafile handles.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "gdi_canvas.h"
#include "zrtest.h"

using namespace gditest;

namespace {

std::vector<uint8_t> Bits(HMETAFILE mf) {
  std::vector<uint8_t> b(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(b.size()), b.data());
  return b;
}

// The metafile of a drawing made on a metafile DC.
HMETAFILE Recorded(const std::function<void(HDC)> &drawing) {
  HDC m = CreateMetaFile(nullptr);
  drawing(m);
  return CloseMetaFile(m);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(GdiMetafile, RecordsAreTheStandardOnesByteForByte) {
  HDC m = CreateMetaFile(nullptr);
  ASSERT_NE(m, nullptr);
  SetBkColor(m, 0x00112233);
  Rectangle(m, 1, 2, 3, -4);
  HPEN pen = CreatePen(PS_DASH, 2, 0x0000FF);
  SelectObject(m, pen);
  SelectObject(m, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  TextOut(m, 7, 8, "abc", 3);
  HMETAFILE mf = CloseMetaFile(m);
  ASSERT_NE(mf, nullptr);
  std::vector<uint8_t> got = Bits(mf);
  std::vector<uint8_t> want =
      Bytes({0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
             // SetBkColor
             0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x33, 0x22, 0x11, 0x00,
             // Rectangle: bottom, right, top, left
             0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0xFC, 0xFF, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00,
             // CreatePenIndirect: style, width (x, y), colour; select 0
             0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x04, 0x00,
             0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,
             // the stock pen is recorded as a created pen in slot 1
             0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
             0x00, 0x00, 0x2D, 0x01, 0x01, 0x00,
             // DeleteObject of slot 0
             0x04, 0x00, 0x00, 0x00, 0xF0, 0x01, 0x00, 0x00,
             // TextOut: length, "abc" padded, y, x
             0x08, 0x00, 0x00, 0x00, 0x21, 0x05, 0x03, 0x00, 'a', 'b', 'c', 0x00, 0x08, 0x00, 0x07, 0x00,
             // end
             0x03, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(got, want);
  DeleteMetaFile(mf);
}

// ExtTextOut records: y, x, count, options, the rectangle only when the
// options name one, the string padded to whole words, then the advances.
TEST(GdiMetafile, ExtTextOutRecordsCarryTheRectangleOnlyWhenNamed) {
  const RECT box{1, 2, 30, 40};
  const INT dx[] = {5, 6, 7};
  struct Case {
    const char *what;
    UINT options;
    const RECT *rect;
    const char *text;
    const INT *dx;
    std::vector<int> words;  // after the function number
  } cases[] = {
      {"opaque with a rectangle", ETO_OPAQUE, &box, "ab", nullptr, {9, 8, 2, ETO_OPAQUE, 1, 2, 30, 40, 'a' | 'b' << 8}},
      {"clipped, odd length, advances",
       ETO_CLIPPED,
       &box,
       "abc",
       dx,
       {9, 8, 3, ETO_CLIPPED, 1, 2, 30, 40, 'a' | 'b' << 8, 'c', 5, 6, 7}},
      {"options without a rectangle", ETO_OPAQUE | ETO_CLIPPED, nullptr, "ab", nullptr, {9, 8, 2, 0, 'a' | 'b' << 8}},
      {"a rectangle the options do not name", 0, &box, "a", dx, {9, 8, 1, 0, 'a', 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HDC m = CreateMetaFile(nullptr);
    ASSERT_TRUE(ExtTextOut(m, 8, 9, c.options, c.rect, c.text, static_cast<UINT>(strlen(c.text)), c.dx));
    HMETAFILE mf = CloseMetaFile(m);
    std::vector<uint8_t> b = Bits(mf);
    DeleteMetaFile(mf);
    ASSERT_GE(b.size(), 24u);
    uint32_t size = b[18] | b[19] << 8 | b[20] << 16 | b[21] << 24;
    EXPECT_EQ(b[22] | b[23] << 8, 0x0A32);
    ASSERT_EQ(size, 3 + c.words.size());
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(b[24 + 2 * i] | b[25 + 2 * i] << 8, c.words[i] & 0xFFFF) << "word " << i;
  }
}

TEST(GdiMetafile, ObjectSlotsAreReusedAndCounted) {
  HDC m = CreateMetaFile(nullptr);
  HPEN a = CreatePen(PS_SOLID, 1, kRed), b = CreatePen(PS_SOLID, 1, kBlue), c = CreatePen(PS_SOLID, 1, kGreen);
  SelectObject(m, a);
  SelectObject(m, b);
  SelectObject(m, a);  // already in the table: no second creation
  DeleteObject(b);
  SelectObject(m, c);  // takes b's slot
  HMETAFILE mf = CloseMetaFile(m);
  std::vector<uint8_t> bits = Bits(mf);
  EXPECT_EQ(bits[10], 2);  // the table never held more than two objects
  int creates = 0, lastSelect = -1;
  for (size_t at = 18; at + 6 <= bits.size();) {
    uint32_t words = bits[at] | (bits[at + 1] << 8);
    unsigned fn = bits[at + 4] | (bits[at + 5] << 8);
    if (fn == 0x02FA) ++creates;
    if (fn == 0x012D) lastSelect = bits[at + 6];
    at += words * 2;
  }
  EXPECT_EQ(creates, 3);
  EXPECT_EQ(lastSelect, 1);
  DeleteMetaFile(mf);
  SelectObject(m, a);  // the DC is gone
  DeleteObject(a);
  DeleteObject(c);
}

// Slots freed out of order are taken again lowest first, by the recorder
// (its selections name them) and by the player (the played lines have the
// colours drawn).
TEST(GdiMetafile, FreedSlotsAreTakenAgainLowestFirst) {
  auto drawing = [](HDC dc) {
    HPEN pens[7];
    auto line = [&](int pen, int y) {
      SelectObject(dc, pens[pen]);
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, 30, y);
    };
    for (int i = 0; i < 5; ++i) {
      pens[i] = CreatePen(PS_SOLID, 1, RGB(40 * i, 255 - 40 * i, 7));
      line(i, 2 * i);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));  // slot 5
    DeleteObject(pens[3]);
    DeleteObject(pens[1]);
    pens[5] = CreatePen(PS_SOLID, 1, RGB(250, 0, 250));
    pens[6] = CreatePen(PS_SOLID, 1, RGB(0, 250, 250));
    int y = 12;
    for (int pen : {5, 6, 0, 2, 4}) line(pen, y += 2);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int pen : {0, 2, 4, 5, 6}) DeleteObject(pens[pen]);
  };
  Canvas direct(40, 30), played(40, 30);
  drawing(direct.dc());
  HMETAFILE mf = Recorded(drawing);
  ASSERT_NE(mf, nullptr);
  std::vector<uint8_t> bits = Bits(mf);
  std::vector<int> selected;
  for (size_t at = 18; at + 6 <= bits.size();) {
    uint32_t words = bits[at] | (bits[at + 1] << 8);
    if ((bits[at + 4] | (bits[at + 5] << 8)) == 0x012D) selected.push_back(bits[at + 6] | (bits[at + 7] << 8));
    at += words * 2;
  }
  EXPECT_EQ(selected, (std::vector<int>{0, 1, 2, 3, 4, 5, 1, 3, 0, 2, 4, 5}));
  ASSERT_TRUE(PlayMetaFile(played.dc(), mf));
  EXPECT_EQ(played.Pixels(), direct.Pixels()) << played.Art() << "\n" << direct.Art();
  DeleteMetaFile(mf);
}

TEST(GdiMetafile, QueriesAnswerAsForAMetafile) {
  HDC m = CreateMetaFile(nullptr);
  EXPECT_EQ(GetDeviceCaps(m, TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(GetDeviceCaps(m, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(m, LOGPIXELSY), 0);
  EXPECT_EQ(GetObjectType(m), static_cast<DWORD>(OBJ_METADC));
  TEXTMETRIC tm;
  EXPECT_FALSE(GetTextMetrics(m, &tm));
  SIZE sz;
  EXPECT_FALSE(GetTextExtentPoint(m, "a", 1, &sz));
  POINT p{1, 1};
  EXPECT_FALSE(LPtoDP(m, &p, 1));
  RECT r;
  EXPECT_EQ(GetClipBox(m, &r), ERROR);
  EXPECT_EQ(GetPixel(m, 0, 0), CLR_INVALID);
  // Attributes answer what was set; selection answers the object replaced.
  SetTextColor(m, kRed);
  EXPECT_EQ(GetTextColor(m), kRed);
  HBRUSH b = CreateSolidBrush(kBlue);
  EXPECT_EQ(SelectObject(m, b), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(m, GetStockObject(BLACK_BRUSH)), b);
  // A bitmap cannot go into a metafile DC, but its compatible DC takes one
  // and blits it into the metafile.
  HDC mem = CreateCompatibleDC(m);
  ASSERT_NE(mem, nullptr);
  HBITMAP bm = CreateCompatibleBitmap(mem, 2, 2);
  EXPECT_EQ(SelectObject(m, bm), nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_TRUE(BitBlt(m, 0, 0, 2, 2, mem, 0, 0, 0xE20746));
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  DeleteObject(b);
  DeleteMetaFile(CloseMetaFile(m));
}

// Drawing with every record the recorder writes; the same on a canvas and
// through a metafile must give the same pixels.
void Drawing(HDC dc) {
  HPEN dash = CreatePen(PS_DASHDOT, 1, kBlue), wide = CreatePen(PS_SOLID, 3, kRed);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kGreen), solid = CreateSolidBrush(RGB(200, 100, 50));
  std::vector<BYTE> dib(40 + 8 + 32, 0);
  *reinterpret_cast<BITMAPINFOHEADER *>(dib.data()) = {40, 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 0};
  dib[40 + 4] = 255, dib[40 + 5] = 255, dib[40 + 6] = 0;
  for (int i = 0; i < 8; ++i) dib[48 + 4 * i] = static_cast<BYTE>(i % 2 ? 0xCC : 0x33);
  HBRUSH pattern = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
  SaveDC(dc);
  SetBkColor(dc, RGB(240, 240, 0));
  SelectObject(dc, dash);
  SelectObject(dc, hatch);
  POINT line[] = {{2, 2}, {60, 8}, {30, 40}};
  Polyline(dc, line, 3);
  Rectangle(dc, 5, 45, 40, 70);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, wide);
  SelectObject(dc, solid);
  Ellipse(dc, 45, 5, 90, 35);
  Pie(dc, 45, 40, 95, 90, 95, 65, 70, 40);
  Chord(dc, 100, 5, 140, 45, 100, 25, 140, 25);
  Arc(dc, 100, 50, 140, 90, 140, 70, 100, 70);
  SelectObject(dc, pattern);
  RoundRect(dc, 5, 75, 40, 98, 12, 8);
  POINT star[] = {{120, 52}, {131, 87}, {102, 65}, {138, 65}, {109, 87}};
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  INT counts[] = {3, 3};
  POINT two[] = {{60, 92}, {70, 99}, {50, 99}, {80, 92}, {90, 99}, {70, 99}};
  PolyPolygon(dc, two, counts, 2);
  RestoreDC(dc, -1);
  uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  BITMAPINFO bi{};
  bi.bmiHeader = {40, 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dc, 142, 2, 16, 16, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 142, 20, 2, 2, 0, 0, 0, 2, px, &bi, DIB_RGB_COLORS);
  // Bands of taller DIBs: scan lines 2 to 4 of a bottom-up one, the first
  // four of a top-down one.
  uint32_t tall[32];
  for (int i = 0; i < 32; ++i) tall[i] = 0x070707u * static_cast<uint32_t>(i) | (i % 3 ? 0 : 0xFF0000u);
  BITMAPINFO up = DibInfo(4, 8, 32), down = DibInfo(4, -8, 32);
  SetDIBitsToDevice(dc, 152, 19, 4, 8, 0, 0, 2, 3, tall + 8, &up, DIB_RGB_COLORS);
  SetDIBitsToDevice(dc, 146, 19, 4, 8, 0, 0, 0, 4, tall, &down, DIB_RGB_COLORS);
  PatBlt(dc, 142, 30, 10, 10, DSTINVERT);
  SetPixel(dc, 155, 35, kRed);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 20, 20, nullptr);
  SetViewportOrgEx(dc, 140, 40, nullptr);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 9, 20);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  HFONT font = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, kBlue);
  TextOut(dc, 100, 90, "Gq", 2);
  INT dx[] = {9, 12, 9};
  RECT clip{140, 80, 160, 95};
  ExtTextOut(dc, 141, 80, ETO_CLIPPED | ETO_OPAQUE, &clip, "WiW", 3, dx);
  SelectObject(dc, old);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(dash), static_cast<HGDIOBJ>(wide), static_cast<HGDIOBJ>(hatch),
                    static_cast<HGDIOBJ>(solid), static_cast<HGDIOBJ>(pattern), static_cast<HGDIOBJ>(font)})
    DeleteObject(o);
}

TEST(GdiMetafile, PlaybackGivesTheSamePixelsAsDrawing) {
  Canvas direct(160, 100), played(160, 100);
  Drawing(direct.dc());
  HMETAFILE mf = Recorded(Drawing);
  ASSERT_NE(mf, nullptr);
  HGDIOBJ pen = GetCurrentObject(played.dc(), OBJ_PEN);
  ASSERT_TRUE(PlayMetaFile(played.dc(), mf));
  EXPECT_EQ(GetCurrentObject(played.dc(), OBJ_PEN), pen);
  EXPECT_GT(direct.Count(kWhite), 1000);
  EXPECT_LT(direct.Count(kWhite), 160 * 100 - 1000);
  EXPECT_EQ(played.Pixels(), direct.Pixels()) << played.Art() << "\n" << direct.Art();
  DeleteMetaFile(mf);
}

// Blits from another DC are recorded as DIBs of the source rectangle:
// offsets, stretching, mirrored sources and destinations, and monochrome
// sources with the glyph operation play back as they were drawn.
TEST(GdiMetafile, BlitsFromOtherDcsPlayBackAsDrawn) {
  Canvas src(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(src.dc(), x, y, RGB(x * 30, y * 30, (x ^ y) * 20));
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ oldBits = SelectObject(mono, bits);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(mono, x, y, (x + y) % 3 ? kWhite : kBlack);
  auto draw = [&](HDC dc) {
    BitBlt(dc, 1, 1, 5, 4, src.dc(), 2, 3, SRCCOPY);
    StretchBlt(dc, 10, 1, 10, 8, src.dc(), 0, 0, 5, 4, SRCCOPY);
    StretchBlt(dc, 30, 1, -10, 8, src.dc(), 0, 0, 5, 4, SRCCOPY);
    StretchBlt(dc, 31, 1, 10, 8, src.dc(), 5, 4, -5, -4, SRCCOPY);
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 100));
    HGDIOBJ old = SelectObject(dc, brush);
    BitBlt(dc, 1, 12, 8, 8, mono, 0, 0, 0xE20746);
    BitBlt(dc, 12, 12, 8, 8, mono, 0, 0, SRCAND);
    SelectObject(dc, old);
    DeleteObject(brush);
  };
  Canvas direct(44, 22), played(44, 22);
  draw(direct.dc());
  HDC m = CreateMetaFile(nullptr);
  draw(m);
  HMETAFILE mf = CloseMetaFile(m);
  ASSERT_TRUE(PlayMetaFile(played.dc(), mf));
  DeleteMetaFile(mf);
  EXPECT_LT(direct.Count(kWhite), 44 * 22 - 300);
  EXPECT_EQ(played.Pixels(), direct.Pixels()) << played.Art() << "\n" << direct.Art();
  SelectObject(mono, oldBits);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST(GdiMetafile, HandlesBitsFilesAndBadBytes) {
  HDC m = CreateMetaFile(nullptr);
  Rectangle(m, 0, 0, 5, 5);
  HMETAFILE mf = CloseMetaFile(m);
  std::vector<uint8_t> bits = Bits(mf);
  // Through a global block and back.
  HGLOBAL g = GetMetaFileBits(mf);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), 0u);  // the handle went with the bits
  HMETAFILE back = SetMetaFileBits(g);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Bits(back), bits);
  // To a file and back.
  zrtest::TempDir dir;
  std::string path = dir / "copy.wmf";
  HMETAFILE copy = CopyMetaFile(back, path.c_str());
  ASSERT_NE(copy, nullptr);
  HMETAFILE read = GetMetaFile(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Bits(read), bits);
  EXPECT_EQ(GetMetaFile((dir / "none.wmf").c_str()), nullptr);
  // Bad bytes: refused, or played as far as they are sound, never past their end.
  Canvas cv(8, 8);
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(bits.begin(), bits.begin() + 10));  // short header
  std::vector<uint8_t> b = bits;
  b[2] = 7;  // header size
  bad.push_back(b);
  b = bits;
  b[18] = 0xFF, b[19] = 0xFF;  // a record longer than the file
  bad.push_back(b);
  b = bits;
  b[18] = 1, b[19] = 0;  // a record shorter than its own header
  bad.push_back(b);
  b = bits;
  b.resize(b.size() - 6);  // no end record
  bad.push_back(b);
  b = bits;
  b[18] = 4;  // a rectangle record missing its parameters
  b.resize(18 + 8);
  bad.push_back(b);
  for (size_t i = 0; i < bad.size(); ++i) {
    HMETAFILE h = SetMetaFileBitsEx(static_cast<UINT>(bad[i].size()), bad[i].data());
    if (h == nullptr) continue;
    PlayMetaFile(cv.dc(), h);
    DeleteMetaFile(h);
  }
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad[0].size()), bad[0].data()), nullptr);
  EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(bad[1].size()), bad[1].data()), nullptr);
  HMETAFILE longer = SetMetaFileBitsEx(static_cast<UINT>(bad[2].size()), bad[2].data());
  EXPECT_FALSE(PlayMetaFile(cv.dc(), longer));
  DeleteMetaFile(longer);
  for (HMETAFILE h : {back, copy, read}) EXPECT_TRUE(DeleteMetaFile(h));
  EXPECT_FALSE(DeleteMetaFile(read));
}

// Damaged copies of a metafile with every kind of record: each is refused
// or played without reading outside its bytes (the sanitizer build checks).
TEST(GdiMetafile, DamagedMetafilesPlaySafely) {
  HDC m = CreateMetaFile(nullptr);
  Drawing(m);
  HMETAFILE mf = CloseMetaFile(m);
  std::vector<uint8_t> good = Bits(mf);
  DeleteMetaFile(mf);
  Canvas cv(40, 40);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  int played = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> b = good;
    int changes = 1 + static_cast<int>(next() % 4);
    for (int k = 0; k < changes; ++k) {
      size_t at = 18 + next() % (b.size() - 18);
      b[at] = static_cast<uint8_t>(next() >> 16);
    }
    if (next() % 5 == 0) b.resize(18 + next() % (b.size() - 18));
    HMETAFILE h = SetMetaFileBitsEx(static_cast<UINT>(b.size()), b.data());
    if (h == nullptr) continue;
    PlayMetaFile(cv.dc(), h);
    ++played;
    DeleteMetaFile(h);
  }
  EXPECT_GT(played, 300);
}

}  // namespace

namespace {

// A metafile written to a file replaces an existing one only when complete:
// a full disk, a failed open or a failed read leaves what was there.
TEST(GdiMetafile, FilesAreReplacedOnlyByCompleteOnes) {
  zrtest::TempDir dir;
  std::string path = dir.Write("keep.wmf", "the old drawing");
  HDC m = CreateMetaFile(nullptr);
  for (int i = 0; i < 2000; ++i) Rectangle(m, i, i, i + 5, i + 5);
  HMETAFILE drawn = CloseMetaFile(m);
  ASSERT_NE(drawn, nullptr);
  struct Case {
    const char *what;
    int kind, skip;
  };
  const Case cases[] = {
      {"the disk full at the first write", ZRTEST_FAIL_WRITE, 0},
      {"the disk full at the flush", ZRTEST_FAIL_WRITE, 1},
      {"the temporary file cannot be made", ZRTEST_FAIL_OPEN, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ZrTestFailCalls(c.kind, c.skip, 1);
    EXPECT_EQ(CopyMetaFile(drawn, path.c_str()), nullptr);
    ZrTestFailCalls(c.kind, 0, 0);
    EXPECT_EQ(zrtest::ReadFile(path), "the old drawing");
    HDC fileDc = CreateMetaFile(path.c_str());
    ASSERT_NE(fileDc, nullptr);
    Rectangle(fileDc, 0, 0, 9, 9);
    ZrTestFailCalls(c.kind, c.skip, 1);
    EXPECT_EQ(CloseMetaFile(fileDc), nullptr);
    ZrTestFailCalls(c.kind, 0, 0);
    EXPECT_EQ(zrtest::ReadFile(path), "the old drawing");
  }
  std::string out;
  zrtest::RunCommand("ls -A '" + dir.path() + "'", &out);
  EXPECT_EQ(out, "keep.wmf\n") << "no temporary file is left";
  // Written whole, the file reads back; a read or open that fails reads nothing.
  HMETAFILE copy = CopyMetaFile(drawn, path.c_str());
  ASSERT_NE(copy, nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 1, 1);
  EXPECT_EQ(GetMetaFile(path.c_str()), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 1);
  EXPECT_EQ(GetMetaFile(path.c_str()), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 0, 0);
  HMETAFILE read = GetMetaFile(path.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Bits(read), Bits(drawn));
  for (HMETAFILE h : {drawn, copy, read}) DeleteMetaFile(h);
}

}  // namespace
