// The logical font asked for a face's style word.

#include <gtest/gtest.h>

#include "logfont.h"

namespace {

TEST(TrueTypeLogFont, FollowsTheStyleWord) {
  struct Case {
    WORD style;
    LONG weight;
    BYTE italic, underline, strikeOut, charSet;
  } cases[] = {
      {0x0000, 400, 0, 0, 0, ANSI_CHARSET}, {0x0001, 100, 0, 0, 0, ANSI_CHARSET},
      {0x0003, 300, 0, 0, 0, ANSI_CHARSET}, {0x0004, 400, 0, 0, 0, ANSI_CHARSET},
      {0x0005, 500, 0, 0, 0, ANSI_CHARSET}, {0x0009, 900, 0, 0, 0, ANSI_CHARSET},
      {0x000A, 400, 0, 0, 0, ANSI_CHARSET}, {0x000F, 400, 0, 0, 0, ANSI_CHARSET},
      {0x0030, 400, 1, 1, 0, ANSI_CHARSET}, {0x0047, 700, 0, 0, 1, ANSI_CHARSET},
      {0x0107, 700, 0, 0, 0, ANSI_CHARSET}, {0x0204, 400, 0, 0, 0, SYMBOL_CHARSET},
      {0x0304, 400, 0, 0, 0, ANSI_CHARSET}, {0x0404, 400, 0, 0, 0, OEM_CHARSET},
      {0xD117, 700, 1, 0, 0, ANSI_CHARSET},
  };
  for (const Case &c : cases) {
    LOGFONT lf;
    BuildLogFont("DejaVu Sans", c.style, 0x2E, 20, 10, 450, &lf);
    EXPECT_EQ(lf.lfWeight, c.weight) << std::hex << c.style;
    EXPECT_EQ(lf.lfItalic, c.italic) << std::hex << c.style;
    EXPECT_EQ(lf.lfUnderline, c.underline) << std::hex << c.style;
    EXPECT_EQ(lf.lfStrikeOut, c.strikeOut) << std::hex << c.style;
    EXPECT_EQ(lf.lfCharSet, c.charSet) << std::hex << c.style;
    EXPECT_EQ(lf.lfHeight, 20);
    EXPECT_EQ(lf.lfWidth, 10);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 450);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(lf.lfClipPrecision, CLIP_TT_ALWAYS);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);  // bits 2 and 3 cleared
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
  }
}

TEST(TrueTypeLogFont, KeepsTheNameWithinItsField) {
  LOGFONT lf;
  BuildLogFont("A face name that is much longer than thirty-one characters", 4, 0, 20, 0, 0, &lf);
  EXPECT_EQ(strlen(lf.lfFaceName), LF_FACESIZE - 1u);
}

}  // namespace
