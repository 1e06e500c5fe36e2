// Text drawn and measured again takes the advances and glyph images the
// painting keeps: each case drawn among all the others gives the pixels
// and widths it gave drawn alone, right after the fonts were read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

constexpr const char *kFolder = "/usr/share/fonts/truetype/dejavu";

struct Case {
  const char *family;
  int height;  // negative: the character height
  int weight;
  bool italic;
  UINT align;  // centred text lands at half pixels
  const char *text;
};

// Neighbouring cases mostly differ in one thing, such as 13 against 14, 13 against -13, or normal
// against bold, so an advance or glyph image kept for one and wrongly taken for another changes
// the result. The two centred texts differ by one digit, which moves their starting point by half
// that digit's advance.
const Case kCases[] = {
    {"DejaVu Sans", 13, FW_NORMAL, false, TA_LEFT, "Computing Transform - 57%"},
    {"DejaVu Sans", 14, FW_NORMAL, false, TA_LEFT, "Computing Transform - 57%"},
    {"DejaVu Sans", -13, FW_NORMAL, false, TA_LEFT, "Computing Transform - 57%"},
    {"DejaVu Sans", 13, FW_BOLD, false, TA_LEFT, "Computing Transform - 57%"},
    {"DejaVu Serif", 13, FW_NORMAL, true, TA_LEFT, "Computing Transform - 57%"},
    {"DejaVu Sans", 13, FW_NORMAL, false, TA_CENTER, "Wij 1%"},
    {"DejaVu Sans", 13, FW_NORMAL, false, TA_CENTER, "Wij 12%"},
    {"DejaVu Sans Mono", 21, FW_NORMAL, false, TA_RIGHT, "\xC9t\xE9 \x80 & \xFF"},
    {"DejaVu Serif", 30, FW_NORMAL, false, TA_LEFT, "Ag"},
    {"DejaVu Serif", 31, FW_NORMAL, false, TA_LEFT, "Ag"},
    {"DejaVu Sans", 9, FW_NORMAL, false, TA_LEFT, "Ag"},
    {"DejaVu Sans", 10, FW_NORMAL, false, TA_LEFT, "Ag"},
    {"DejaVu Sans", 11, FW_NORMAL, false, TA_LEFT, "Ag"},
    {"DejaVu Sans", 12, FW_NORMAL, false, TA_LEFT, "Ag"},
};

struct Drawn {
  std::vector<uint32_t> pixels;
  SIZE extent;  // measured from each code's advance
  RECT calc;    // DrawText's measure
};

// Draws the text by both routes, TextOut and DrawText, on a fresh canvas, and only then measures
// it, so the measuring can meet advances that the drawing has already used.
Drawn Draw(const Case &c) {
  Canvas canvas(220, 48);
  HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.family);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetTextAlign(canvas.dc(), c.align);
  SetBkMode(canvas.dc(), TRANSPARENT);
  // Counts bytes, one for each character code: the text with \xC9 has 9.
  const int length = static_cast<int>(strlen(c.text));
  // The reference point follows the alignment: 3 pixels in from the left edge, the middle of the
  // 220 pixels, or 217, which is 3 in from the right.
  TextOut(canvas.dc(), c.align == TA_LEFT ? 3 : c.align == TA_CENTER ? 110 : 217, 4, c.text, length);
  RECT box{2, 26, 218, 46};
  DrawText(canvas.dc(), c.text, length, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  Drawn d;
  GetTextExtentPoint32(canvas.dc(), c.text, length, &d.extent);
  d.calc = RECT{0, 0, 1000, 100};
  // Only measures, and rewrites the rectangle. With left at 0, right becomes the width.
  // DT_NOPREFIX keeps the & as a character, as GetTextExtentPoint32 counts it.
  DrawText(canvas.dc(), c.text, length, &d.calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  d.pixels = canvas.Pixels();
  // The font has to leave the DC before it is deleted.
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
  return d;
}

TEST(GdiKeptText, TextDrawnAmongOthersIsTextDrawnAlone) {
  std::vector<Drawn> alone;
  for (const Case &c : kCases) {
    ZrTestSetFontDirectory(nullptr);  // the fonts read again: nothing kept
    ZrTestSetFontDirectory(kFolder);
    alone.push_back(Draw(c));
    const Drawn &d = alone.back();
    EXPECT_EQ(d.calc.right, d.extent.cx) << c.family << " " << c.height << " " << c.text;
    // Guards against blank canvases, which would compare equal below.
    EXPECT_GT(std::count(d.pixels.begin(), d.pixels.end(), kBlack), 20) << c.family << " " << c.height;
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(kCases); ++i) {
      // The second round runs backwards, from case 13 to 0, so cases follow different neighbours;
      // the fonts are not read again in between.
      const Case &c = kCases[round == 0 ? i : std::size(kCases) - 1 - i];
      const Drawn &want = alone[round == 0 ? i : std::size(kCases) - 1 - i];
      Drawn got = Draw(c);
      EXPECT_EQ(got.pixels, want.pixels) << c.family << " " << c.height << " " << c.text;
      EXPECT_EQ(got.calc.right, want.calc.right) << c.family << " " << c.height;
      EXPECT_EQ(got.extent.cx, want.extent.cx) << c.family << " " << c.height;
    }
  ZrTestReset();
}

}  // namespace
