// Text on the recording processor with the scripted typeface manager: the
// text state and what makes it stale, realisation (escapement, device
// height and width, the path chosen), each text path's calls, alignment,
// decorations, 3D text, measuring, and the balance of matrices, pushes and
// font contexts after every path.
//
// The scripted faces are dyadic: em 2048, descent 512, advance 1024 ('i'
// 512, 'm' 1536); at the default height of 16 a font unit is 1/128.

#include <math.h>
#include <string.h>

#include <functional>
#include <string>

#include "imafixture.h"
#include "win/test.h"

namespace imatest {
namespace {

constexpr int kSans = 0, kDevice = 1;  // the scripted faces: outline and bitmap glyphs; a device font

class TextPaths : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    Processors({{"Native", "ZROREC32.DLL N"}, {"Other", "ZROREC32.DLL F oth"}});
    ASSERT_EQ(Open(), 1);
    Forget();
    host.Clear();
  }
  IMA_ZDC Window(int face = kSans, int index = 0) {
    IMA_ZDC zdc = ima.createWindowZDC(nullptr, index, 0);
    if (zdc) ima.setFaceName(zdc, tm->faces[face].name);
    return zdc;
  }
  IMA_ZDC Kind(const std::string &kind, int index = 0) {
    if (kind == "window") return ima.createWindowZDC(nullptr, index, 0);
    if (kind == "printer") return ima.createPrinterZDC("drv", "dev", "out", nullptr, index, 0);
    if (kind == "metafile") return ima.createMetafileZDC(index, 0);
    if (kind == "bitmap") {
      if (screen == nullptr) screen = ima.createWindowZDC(nullptr, index, 0);
      return ima.createBitmapZDC(screen, index, 0);
    }
    return ima.createFileZDC("out.rec", &request, index, 0);
  }
  void TearDown() override {
    if (screen) ima.destroyZDC(screen);
    Imaging::TearDown();
  }
  // The path a text took: 'D' device text, 'P' positioned text, 'B' glyph
  // bitmaps, 'O' outlines (no text slot called).
  char PathOf() const {
    if (!Calls(53).empty()) return 'D';
    if (!Calls(54).empty()) return 'P';
    if (!Calls(52).empty()) return 'B';
    return 'O';
  }
  int Depth(IMA_ZDC zdc) {
    int depth = 0;
    while (ima.popMatrix(zdc)) ++depth;
    host.Clear();
    for (int i = 0; i < depth; ++i) ima.pushMatrix(zdc);
    return depth;
  }
  void Matrix(IMA_ZDC zdc, std::initializer_list<float> m6) {
    std::vector<float> m(m6);
    ASSERT_EQ(ima.combineMatrix2D(zdc, m.data(), 3), 1);
  }
  IMA_ZDC screen = nullptr;
  ExportParams request{};
};

// ---- The text state ----------------------------------------------------------------------------

TEST_F(TextPaths, WhatReopensTheFontContext) {
  IMA_ZDC zdc = Window();
  ASSERT_NE(zdc, nullptr);
  ImaFontMetrics m;
  SIZE extent{2, 2};
  struct Case {
    const char *name;
    std::function<void()> change;
    int reopened;
  } cases[] = {
      {"the face in another case", [&] { ima.setFaceName(zdc, "SCRIPT sans"); }, 0},
      {"another face", [&] { ima.setFaceName(zdc, "Script Device"); }, 1},
      {"the same style", [&] { ima.setTextStyle(zdc, 0xC104); }, 0},
      {"another style", [&] { ima.setTextStyle(zdc, 0xC107); }, 1},
      {"the same pitch and family", [&] { ima.setPitchFamily(zdc, 0x22); }, 0},
      {"another pitch and family", [&] { ima.setPitchFamily(zdc, 0x12); }, 1},
      {"the same height", [&] { ima.setTextHeight(zdc, 16); }, 0},
      {"another height", [&] { ima.setTextHeight(zdc, 20); }, 1},
      {"the same path word", [&] { ima.setTextMode(zdc, 0x80); }, 0},
      {"another path word", [&] { ima.setTextMode(zdc, 0x8080); }, 1},
      {"a colour", [&] { ima.setTextColor(zdc, 0xFF); }, 0},
      {"an alignment", [&] { ima.setTextAlign(zdc, 0x302); }, 0},
      {"a viewport", [&] { ima.setViewport(zdc, nullptr, &extent); }, 1},
      {"a text drawn",
       [&] {
         float p[2] = {5, 5};
         ima.textOut(zdc, p, "ab");
       },
       0},
      {"a text measured",
       [&] {
         float s[2];
         ima.getTextSize(zdc, "ab", s);
       },
       0},
  };
  ASSERT_EQ(ima.getFontMetrics(zdc, &m), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int before = tm->contextsOpened;
    Forget();
    c.change();
    ASSERT_EQ(ima.getFontMetrics(zdc, &m), 1);
    int opened = tm->contextsOpened - before;
    // Each push of a text drawn opens a context of its own, closed at its pop.
    opened -= static_cast<int>(Calls(11).size());
    EXPECT_EQ(opened, c.reopened);
    EXPECT_EQ(tm->openContexts, 1);
  }
  ima.destroyZDC(zdc);
  EXPECT_EQ(tm->openContexts, 0);
}

TEST_F(TextPaths, TheDefaultStateAndItsGetters) {
  rec->caps[2] = 72;
  IMA_ZDC low = ima.createWindowZDC(nullptr, 0, 0);
  rec->caps[2] = 96;
  IMA_ZDC zdc = ima.createWindowZDC(nullptr, 0, 0);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(ima.getTextHeight(zdc), 16.0f);
  EXPECT_EQ(ima.getTextHeight(low), 12.0f);
  EXPECT_EQ(ima.getTextAlign(zdc), 0x101);
  EXPECT_EQ(ima.getTextMode(zdc), 0x80);
  EXPECT_EQ(ima.getTextColor(zdc), 0u);
  // The default face's record, its words read back sign-extended.
  EXPECT_EQ(ima.getTextStyle(zdc), static_cast<int>(0xFFFFC104));
  EXPECT_EQ(ima.getPitchFamily(zdc), 0x22);
  ima.setPitchFamily(zdc, 0x8022);
  EXPECT_EQ(ima.getPitchFamily(zdc), static_cast<int>(0xFFFF8022));
  char name[32];
  EXPECT_EQ(ima.getFaceName(zdc, name), 11);
  EXPECT_STREQ(name, "Script Sans");
  EXPECT_EQ(ima.getFaceName(zdc, nullptr), 0);
  // A name is kept to 31 characters.
  ima.setFaceName(zdc, "A face whose name runs past thirty-one characters");
  EXPECT_EQ(ima.getFaceName(zdc, name), 31);
  EXPECT_EQ(ima.getFaceCount(), 2);
  TypefaceRecord face{};
  EXPECT_EQ(ima.getFace(1, &face), 1);
  EXPECT_STREQ(face.name, "Script Device");
  EXPECT_EQ(ima.getFace(2, &face), 0);
  ima.destroyZDC(low);
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, EveryTextSlotChecksItsDeviceContextAndPointers) {
  IMA_ZDC zdc = Window();
  ima.destroyZDC(zdc);  // a stale key
  host.Clear();
  float p[3] = {0, 0, 0}, out[5];
  ImaFontMetrics m;
  const float dirs[6] = {1, 0, 0, 0, 1, 0};
  struct Case {
    const char *name;
    std::function<int()> call;
  } cases[] = {
      {"SetTextColor", [&] { return ima.setTextColor(zdc, 1); }},
      {"GetTextColor", [&] { return static_cast<int>(ima.getTextColor(zdc)); }},
      {"SetFaceName", [&] { return ima.setFaceName(zdc, "x"); }},
      {"GetFaceName",
       [&] {
         char b[32];
         return ima.getFaceName(zdc, b);
       }},
      {"SetTextStyle", [&] { return ima.setTextStyle(zdc, 1); }},
      {"GetTextStyle", [&] { return ima.getTextStyle(zdc); }},
      {"SetPitchFamily", [&] { return ima.setPitchFamily(zdc, 1); }},
      {"GetPitchFamily", [&] { return ima.getPitchFamily(zdc); }},
      {"SetTextHeight", [&] { return ima.setTextHeight(zdc, 1); }},
      {"GetTextHeight", [&] { return static_cast<int>(ima.getTextHeight(zdc)); }},
      {"SetTextAlign", [&] { return ima.setTextAlign(zdc, 1); }},
      {"GetTextAlign", [&] { return ima.getTextAlign(zdc); }},
      {"SetTextMode", [&] { return ima.setTextMode(zdc, 1); }},
      {"GetTextMode", [&] { return ima.getTextMode(zdc); }},
      {"GetFontMetrics", [&] { return ima.getFontMetrics(zdc, &m); }},
      {"GetCharMetrics", [&] { return ima.getCharMetrics(zdc, 'a', out); }},
      {"TextOut", [&] { return ima.textOut(zdc, p, "a"); }},
      {"TextOut3D", [&] { return ima.textOut3D(zdc, p, dirs, "a"); }},
      {"GetTextSize", [&] { return ima.getTextSize(zdc, "a", out); }},
      {"GetTextBox", [&] { return ima.getTextBox(zdc, "a", out); }},
      {"SetMarkerSymbol", [&] { return ima.setMarkerSymbol(zdc, 1); }},
      {"GetMarkerSize", [&] { return static_cast<int>(ima.getMarkerSize(zdc)); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(CountReports(10803), 1);
  }
  // Null pointers on a live device context.
  zdc = Window();
  struct Null {
    const char *name;
    std::function<int()> call;
  } nulls[] = {
      {"SetFaceName", [&] { return ima.setFaceName(zdc, nullptr); }},
      {"GetFontMetrics", [&] { return ima.getFontMetrics(zdc, nullptr); }},
      {"GetCharMetrics", [&] { return ima.getCharMetrics(zdc, 'a', nullptr); }},
      {"GetCharMetrics code 256", [&] { return ima.getCharMetrics(zdc, 256, out); }},
      {"TextOut point", [&] { return ima.textOut(zdc, nullptr, "a"); }},
      {"TextOut text", [&] { return ima.textOut(zdc, p, nullptr); }},
      {"TextOut3D directions", [&] { return ima.textOut3D(zdc, p, nullptr, "a"); }},
      {"GetTextSize", [&] { return ima.getTextSize(zdc, "a", nullptr); }},
      {"GetTextBox", [&] { return ima.getTextBox(zdc, nullptr, out); }},
      {"GetFace", [&] { return ima.getFace(0, nullptr); }},
      {"SetMarkerSymbol 256", [&] { return ima.setMarkerSymbol(zdc, 256); }},
  };
  for (const Null &c : nulls) {
    SCOPED_TRACE(c.name);
    host.Clear();
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(CountReports(10803), 1);
  }
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, MetricsScaledToTheTextHeight) {
  IMA_ZDC zdc = Window();
  ImaFontMetrics m;
  ASSERT_EQ(ima.getFontMetrics(zdc, &m), 1);
  EXPECT_EQ(m.emSize, 2048);
  EXPECT_EQ(m.ascent, 12.0f);
  EXPECT_EQ(m.descent, 4.0f);
  EXPECT_EQ(m.internalLeading, 2.0f);
  EXPECT_EQ(m.averageWidth, 8.0f);
  EXPECT_EQ(m.maximumWidth, 12.0f);
  EXPECT_EQ(m.strikeoutPosition, 5.0f);
  EXPECT_EQ(m.underlinePosition, -2.0f);
  EXPECT_EQ(m.underlineThickness, 1.0f);
  EXPECT_FLOAT_EQ(m.obliqueAngle, -150 * 0.0017453292f);
  EXPECT_EQ(m.defaultChar, '?');
  EXPECT_EQ(m.breakChar, ' ');
  ima.setTextHeight(zdc, 32);
  float c[5];
  ASSERT_EQ(ima.getCharMetrics(zdc, 'j', c), 1);
  const float want[5] = {20, 24, -4, 24, 16};  // black box width and height, left, top, advance
  for (int k = 0; k < 5; ++k) EXPECT_EQ(c[k], want[k]) << k;
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, FacesThatCannotBeRealised) {
  IMA_ZDC zdc = Window();
  float p[2] = {0, 0}, size[2];
  // An em size of 0 would scale by infinity.
  tm->metrics[kSans].emSize = 0;
  EXPECT_EQ(ima.textOut(zdc, p, "a"), 0);
  EXPECT_EQ(CountReports(10803), 1);
  tm->metrics[kSans].emSize = 2048;
  ima.setTextHeight(zdc, 17);  // stale again
  EXPECT_EQ(ima.getTextSize(zdc, "a", size), 1);
  // No faces left: 10814, and every text operation answers 0.
  tm->faceCount = 0;
  ima.setTextHeight(zdc, 18);
  host.Clear();
  EXPECT_EQ(ima.textOut(zdc, p, "a"), 0);
  EXPECT_EQ(ima.getTextSize(zdc, "a", size), 0);
  EXPECT_EQ(CountReports(10814), 2);
  ima.destroyZDC(zdc);
  // Nor can a device context be made without one.
  EXPECT_EQ(ima.createWindowZDC(nullptr, 0, 0), nullptr);
  tm->faceCount = 2;
  EXPECT_EQ(tm->openContexts, 0);
}

// ---- Realisation -------------------------------------------------------------------------------

TEST_F(TextPaths, EscapementDeviceHeightAndWidth) {
  const float c30 = cosf(static_cast<float>(M_PI) / 6), s30 = sinf(static_cast<float>(M_PI) / 6);
  struct Case {
    const char *name;
    std::vector<float> m;
    float height;
    int escapement, deviceHeight, deviceWidth;
  } cases[] = {
      {"identity", {1, 0, 0, 1, 0, 0}, 16, 0, 16, 8},
      {"+30 degrees", {c30, s30, -s30, c30, 0, 0}, 16, 3300, 16, 8},
      {"-30 degrees", {c30, -s30, s30, c30, 0, 0}, 16, 300, 16, 8},
      {"a quarter turn", {0, 1, -1, 0, 0, 0}, 16, 2700, 16, 8},
      {"a y flip", {1, 0, 0, -1, 0, 0}, 16, 0, 16, 8},
      {"just short of a full turn", {1, 1e-5f, -1e-5f, 1, 0, 0}, 16, 0, 16, 8},
      {"scale 2", {2, 0, 0, 2, 0, 0}, 16, 0, 32, 16},
      {"y stretched 3", {1, 0, 0, 3, 0, 0}, 16, 0, 48, 8},
      {"x stretched 2", {2, 0, 0, 1, 0, 0}, 16, 0, 16, 16},
      {"height 10.4", {1, 0, 0, 1, 0, 0}, 10.4f, 0, 10, 5},
      {"a height beyond 32 bits", {1, 0, 0, 1, 0, 0}, 1e30f, 0, 0x7FFFFFFF, 0x40000000},
  };
  IMA_ZDC zdc = Window(kDevice);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ima.combineMatrix2D(zdc, c.m.data(), 3);
    ima.setTextHeight(zdc, c.height);
    Forget();
    float p[2] = {0, 0};
    ASSERT_EQ(ima.textOut(zdc, p, "a"), 1);
    ASSERT_EQ(Calls(53).size(), 1u);
    const RecCall call = Calls(53)[0];
    EXPECT_EQ(call.escapement, c.escapement);
    EXPECT_EQ(tm->lastRequest.escapement, c.escapement);
    EXPECT_EQ(call.args[6], c.deviceHeight);
    EXPECT_EQ(call.width, c.deviceWidth);
  }
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, ThePathChosen) {
  struct Case {
    const char *name;
    int index;  // 0 the native processor, 1 another
    int face;
    WORD style;  // 0: the face's own
    WORD pathWord;
    LONG entities;  // capability 10001
    const char *kind;
    bool skew;
    LONG technology;
    float height;
    char path;
  } cases[] = {
      {"a device font on the native processor", 0, kDevice, 0, 0x80, 0, "window", false, 1, 16, 'D'},
      {"device text forbidden, entities", 0, kDevice, 0, 0x8000, 1, "window", false, 1, 16, 'P'},
      {"device text forbidden, no entities", 0, kDevice, 0, 0x8000, 0, "window", false, 1, 16, 'O'},
      {"device and bitmap font, device forbidden", 0, kDevice, 0x9104, 0x8080, 0, "window", false, 1, 16, 'B'},
      {"a device font on another processor", 1, kDevice, 0x9104, 0x80, 0, "window", false, 1, 16, 'B'},
      {"positioned text forbidden", 0, kDevice, 0, 0xC000, 1, "window", false, 1, 16, 'O'},
      {"bitmaps below the limit", 0, kSans, 0, 0x80, 0, "window", false, 1, 127, 'B'},
      {"outlines at the limit", 0, kSans, 0, 0x80, 0, "window", false, 1, 128, 'O'},
      {"no limit", 0, kSans, 0, 0, 0, "window", false, 1, 16, 'O'},
      {"entities before bitmaps", 0, kSans, 0, 0x80, 1, "window", false, 1, 16, 'P'},
      {"a face without bitmaps", 0, kSans, 0x4104, 0x80, 0, "window", false, 1, 16, 'O'},
      {"a printer", 0, kSans, 0, 0x80, 0, "printer", false, 1, 16, 'B'},
      {"a plotter", 0, kSans, 0, 0x80, 0, "printer", false, 0, 16, 'O'},
      {"a device font on a plotter", 0, kDevice, 0, 0x80, 1, "printer", false, 0, 16, 'O'},
      {"a metafile", 0, kSans, 0, 0x80, 0, "metafile", false, 1, 16, 'O'},
      {"a device font into a metafile", 0, kDevice, 0, 0x80, 0, "metafile", false, 1, 16, 'D'},
      {"a bitmap", 0, kSans, 0, 0x80, 0, "bitmap", false, 1, 16, 'O'},
      {"a file with entities", 0, kSans, 0, 0x80, 1, "file", false, 1, 16, 'P'},
      {"skewed, entities", 0, kDevice, 0, 0x80, 1, "window", true, 1, 16, 'P'},
      {"skewed, a device font", 0, kDevice, 0, 0x80, 0, "window", true, 1, 16, 'O'},
      {"skewed, a bitmap font", 0, kSans, 0, 0x80, 0, "window", true, 1, 16, 'O'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const WORD saved = tm->faces[c.face].style;
    if (c.style) tm->faces[c.face].style = c.style;
    rec->caps[4] = c.entities;
    rec->caps[0] = c.technology;
    IMA_ZDC zdc = Kind(c.kind, c.index);
    ASSERT_NE(zdc, nullptr);
    ima.setFaceName(zdc, tm->faces[c.face].name);
    ima.setTextMode(zdc, c.pathWord);
    ima.setTextHeight(zdc, c.height);
    if (c.skew) Matrix(zdc, {1, 0, 0.5f, 1, 0, 0});
    Forget();
    float p[2] = {0, 0};
    EXPECT_EQ(ima.textOut(zdc, p, "a"), 1);
    EXPECT_EQ(PathOf(), c.path);
    if (c.path == 'B') {
      EXPECT_EQ(tm->lastRequest.height, static_cast<LONG>(c.height));
      EXPECT_EQ(tm->lastRequest.yResolution, 96);
    } else {
      EXPECT_EQ(tm->lastRequest.height, 0);
    }
    ima.destroyZDC(zdc);
    tm->faces[c.face].style = saved;
  }
  rec->caps[0] = 1;
  rec->caps[4] = 0;
}

TEST_F(TextPaths, TheProfilesPathWordForAProcessorAndKind) {
  struct Case {
    const char *value;
    char window, metafile;
  } cases[] = {
      {"0", 'B', 'D'},      // the device context's own word
      {"32768", 'O', 'D'},  // no device text, no bitmaps: only window device contexts
      {"16", 'O', 'D'},     // bitmaps below 16 pixels
      {"17", 'B', 'D'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    Close();
    host.SetProfile("ZRIMAGE", "Native:Window:Text", c.value);
    ASSERT_EQ(Open(), 1);
    IMA_ZDC window = Window(kSans), metafile = ima.createMetafileZDC(0, 0);
    ima.setFaceName(metafile, "Script Device");
    float p[2] = {0, 0};
    Forget();
    ima.textOut(window, p, "a");
    EXPECT_EQ(PathOf(), c.window);
    // The device context's own word does not undo the profile's.
    ima.setTextMode(window, 0x80);
    Forget();
    ima.textOut(window, p, "a");
    EXPECT_EQ(PathOf(), c.window);
    Forget();
    ima.textOut(metafile, p, "a");
    EXPECT_EQ(PathOf(), c.metafile);
    ima.destroyZDC(window);
    ima.destroyZDC(metafile);
  }
}

// ---- The processor's text ------------------------------------------------------------------

TEST_F(TextPaths, DeviceAndPositionedTextSteps) {
  IMA_ZDC zdc = Window(kDevice);
  ima.setTextColor(zdc, 0x00123456);
  float p[2] = {10, 20};
  ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
  ASSERT_EQ(Calls(53).size(), 1u);
  RecCall d = Calls(53)[0];
  EXPECT_EQ(d.args[1], 10);
  EXPECT_EQ(d.args[2], 20);
  EXPECT_EQ(d.args[4], 2);
  EXPECT_STREQ(d.text, "ab");
  EXPECT_EQ(d.stepsX[0], 8);
  EXPECT_EQ(d.stepsY[0], 0);
  EXPECT_EQ(d.stepsX[1], 0);  // the last step is none
  EXPECT_EQ(d.stepsY[1], 0);
  EXPECT_STREQ(reinterpret_cast<const TypefaceRecord *>(d.args[5])->name, "Script Device");
  EXPECT_EQ(d.args[6], 16);
  EXPECT_EQ(d.width, 8);
  EXPECT_EQ(d.color, 0x00123456u);
  // Positioned text adds the step after the last character.
  ima.setTextMode(zdc, 0x8000);
  rec->caps[4] = 1;
  Forget();
  ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
  ASSERT_EQ(Calls(54).size(), 1u);
  RecCall q = Calls(54)[0];
  EXPECT_EQ(q.args[2], 32);  // the baseline under the top of the em box
  EXPECT_EQ(q.stepsX[0], 8);
  EXPECT_EQ(q.stepsX[1], 8);
  // Under a quarter turn the steps run down the page.
  Matrix(zdc, {0, 1, -1, 0, 0, 0});
  ima.setTextMode(zdc, 0x80);
  rec->caps[4] = 0;
  Forget();
  ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
  ASSERT_EQ(Calls(53).size(), 1u);
  EXPECT_EQ(Calls(53)[0].stepsX[0], 0);
  EXPECT_EQ(Calls(53)[0].stepsY[0], 8);
  // A failed string is a drawing error for character 0.
  rec->failing = 1ull << 53;
  host.Clear();
  EXPECT_EQ(ima.textOut(zdc, p, "ab"), 0);
  rec->failing = 0;
  ASSERT_EQ(Texts(10815).size(), 1u);
  EXPECT_EQ(Texts(10815)[0].text, "Character (0) glyph drawing error.\r\nTypeface: Script Device");
  EXPECT_EQ(Calls(11).size(), Calls(12).size());
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, TheAlignmentShiftsOfEachRow) {
  struct Case {
    WORD align;
    int deviceX, deviceY, positionedY;
  } cases[] = {
      {0x101, 10, 20, 32}, {0x102, 10, 8, 20},  {0x103, 10, 4, 16},  {0x104, 10, 12, 24}, {0x105, 10, 20, 20},
      {0x201, 2, 20, 32},  {0x301, -6, 20, 32}, {0x401, 10, 20, 32}, {0x203, 2, 4, 16},  // centre, bottom: the
                                                                                         // advance's middle and the em
                                                                                         // box's bottom at the point
  };
  IMA_ZDC zdc = Window(kDevice);
  float p[2] = {10, 20};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.align);
    ima.setTextAlign(zdc, c.align);
    ima.setTextMode(zdc, 0x80);
    rec->caps[4] = 0;
    Forget();
    ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
    ASSERT_EQ(Calls(53).size(), 1u);
    EXPECT_EQ(Calls(53)[0].args[1], c.deviceX);
    EXPECT_EQ(Calls(53)[0].args[2], c.deviceY);
    ima.setTextMode(zdc, 0x8000);
    rec->caps[4] = 1;
    Forget();
    ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
    ASSERT_EQ(Calls(54).size(), 1u);
    EXPECT_EQ(Calls(54)[0].args[1], c.deviceX);
    EXPECT_EQ(Calls(54)[0].args[2], c.positionedY);
  }
  rec->caps[4] = 0;
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, AFileProcessorAsksForTheMetricsFromInsideItsText) {
  rec->caps[4] = 1;
  rec->metricsInText = 1;
  IMA_ZDC zdc = Kind("file");
  ASSERT_NE(zdc, nullptr);
  ima.setTextHeight(zdc, 32);
  float p[2] = {0, 0};
  EXPECT_EQ(ima.textOut(zdc, p, "ab"), 1);
  EXPECT_EQ(PathOf(), 'P');
  EXPECT_EQ(rec->metricsResult, 1);
  EXPECT_EQ(rec->metricsAscent, 24.0f);
  rec->metricsInText = 0;
  rec->caps[4] = 0;
  ima.destroyZDC(zdc);
}

// ---- Glyph bitmaps ---------------------------------------------------------------------------

TEST_F(TextPaths, GlyphBitmapsInTheTextColour) {
  IMA_ZDC zdc = Window(kSans);
  ima.setTextColor(zdc, 0x0000FF00);
  rec->values[32] = 0x00ABCDEF;
  rec->viewportOrigin = POINT{3, 4};
  float p[2] = {10, 20};
  ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
  std::vector<RecCall> blits = Calls(52);
  ASSERT_EQ(blits.size(), 2u);
  const int xs[2] = {10, 18};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blits[i].args[1], xs[i]);
    EXPECT_EQ(blits[i].args[2], 20);
    EXPECT_EQ(blits[i].args[3], 0);
    EXPECT_EQ(blits[i].args[4], 0);
    EXPECT_EQ(static_cast<DWORD>(blits[i].args[7]), 0x00E20746u);
    // The viewport origin moved by the glyph's offsets: left 1, top 5.
    EXPECT_EQ(blits[i].viewportOrigin.x, 4);
    EXPECT_EQ(blits[i].viewportOrigin.y, -1);
    EXPECT_EQ(blits[i].brushColor, 0x0000FF00u);
    EXPECT_EQ(blits[i].args[5], blits[i].args[6] + ZR_GLYPHBITMAP_HEAD);  // the bits behind the head
  }
  EXPECT_EQ(rec->viewportOrigin.x, 3);
  EXPECT_EQ(rec->viewportOrigin.y, 4);
  EXPECT_EQ(rec->values[32], 0x00ABCDEF);
  EXPECT_EQ(Calls(11).size(), Calls(12).size());
  // A bad glyph head is a drawing error; the characters after it are not drawn.
  tm->badBitmapCode = 'b';
  Forget();
  host.Clear();
  EXPECT_EQ(ima.textOut(zdc, p, "abc"), 0);
  EXPECT_EQ(Calls(52).size(), 1u);
  ASSERT_EQ(Texts(10815).size(), 1u);
  EXPECT_EQ(Texts(10815)[0].text, "Character (98) glyph drawing error.\r\nTypeface: Script Sans");
  EXPECT_EQ(rec->values[32], 0x00ABCDEF);
  tm->badBitmapCode = -1;
  // A failed blit too.
  rec->failing = 1ull << 52;
  host.Clear();
  EXPECT_EQ(ima.textOut(zdc, p, "ab"), 0);
  EXPECT_EQ(CountReports(10815), 1);
  rec->failing = 0;
  EXPECT_EQ(tm->openContexts, 1);
  ima.destroyZDC(zdc);
}

// ---- Every path ------------------------------------------------------------------------------

TEST_F(TextPaths, EmptyTextsAndBalanceOnEveryPath) {
  struct Case {
    const char *name;
    int face;
    WORD pathWord;
    LONG entities;
  } cases[] = {
      {"device", kDevice, 0x80, 0},
      {"positioned", kSans, 0x80, 1},
      {"bitmaps", kSans, 0x80, 0},
      {"outlines", kSans, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    rec->caps[4] = c.entities;
    IMA_ZDC zdc = Window(c.face);
    ima.setTextMode(zdc, c.pathWord);
    float before[16], after[16], p[2] = {3, 4};
    ima.getMatrix(zdc, before);
    ima.pushMatrix(zdc);
    Forget();
    EXPECT_EQ(ima.textOut(zdc, p, ""), 1);
    for (int slot : {44, 46, 48, 52, 53, 54}) EXPECT_TRUE(Calls(slot).empty()) << slot;
    EXPECT_EQ(ima.textOut(zdc, p, "ab"), 1);
    for (int slot : {52, 53, 54, 56}) {
      rec->failing = 1ull << slot;
      ima.textOut(zdc, p, "ab");
    }
    rec->failing = 0;
    ima.getMatrix(zdc, after);
    EXPECT_EQ(memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(Depth(zdc), 1);
    EXPECT_EQ(Calls(11).size(), Calls(12).size());
    EXPECT_EQ(tm->openContexts, 1);
    ima.popMatrix(zdc);
    ima.destroyZDC(zdc);
    EXPECT_EQ(tm->openContexts, 0);
  }
  rec->caps[4] = 0;
}

TEST_F(TextPaths, AHostDeepInMatrixPushesStillGetsItsText) {
  IMA_ZDC zdc = Window(kDevice);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(ima.pushMatrix(zdc), 1);
  float p[3] = {0, 0, 0};
  const float dirs[6] = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(ima.textOut(zdc, p, "ab"), 1);
  EXPECT_EQ(ima.textOut3D(zdc, p, dirs, "ab"), 1);
  EXPECT_EQ(Calls(53).size(), 2u);
  EXPECT_EQ(CountReports(10803), 0);
  EXPECT_EQ(Depth(zdc), 10);
  for (int i = 0; i < 10; ++i) ima.popMatrix(zdc);
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, TextIn3D) {
  IMA_ZDC zdc = Window(kDevice);
  float p2[2] = {0, 0};
  const float p3[3] = {0, 0, 0};
  ASSERT_EQ(ima.textOut(zdc, p2, "ab"), 1);
  const float plain[6] = {1, 0, 0, 0, 1, 0}, scaled[6] = {5, 0, 0, 0, 7, 0};
  ASSERT_EQ(ima.textOut3D(zdc, p3, plain, "ab"), 1);
  ASSERT_EQ(ima.textOut3D(zdc, p3, scaled, "ab"), 1);  // directions are normalised
  std::vector<RecCall> texts = Calls(53);
  ASSERT_EQ(texts.size(), 3u);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    for (int a : {1, 2, 4, 6, 7}) EXPECT_EQ(texts[k].args[a], texts[0].args[a]) << a;
    EXPECT_EQ(texts[k].stepsX[0], texts[0].stepsX[0]);
    EXPECT_EQ(texts[k].width, texts[0].width);
  }
  // A plane through (100, 50, 0) turned a quarter about the z axis.
  const float at[3] = {100, 50, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
  Forget();
  ASSERT_EQ(ima.textOut3D(zdc, at, turned, "ab"), 1);
  ASSERT_EQ(Calls(53).size(), 1u);
  EXPECT_EQ(Calls(53)[0].args[1], 100);
  EXPECT_EQ(Calls(53)[0].args[2], 50);
  EXPECT_EQ(Calls(53)[0].stepsY[0], 8);
  EXPECT_EQ(Calls(53)[0].escapement, 2700);
  // Parallel or vanishing directions.
  const float parallel[6] = {1, 0, 0, 2, 0, 0}, none[6] = {0, 0, 0, 0, 1, 0};
  host.Clear();
  EXPECT_EQ(ima.textOut3D(zdc, p3, parallel, "ab"), 0);
  EXPECT_EQ(ima.textOut3D(zdc, p3, none, "ab"), 0);
  EXPECT_EQ(CountReports(10803), 2);
  // The text-out's failure is the 3D text's.
  rec->failing = 1ull << 53;
  EXPECT_EQ(ima.textOut3D(zdc, p3, plain, "ab"), 0);
  rec->failing = 0;
  // The transform is the host's again, realised for it.
  float m[16];
  ima.getMatrix(zdc, m);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_EQ(m[12], 0.0f);
  Forget();
  ASSERT_EQ(ima.textOut(zdc, p2, "ab"), 1);
  EXPECT_EQ(Calls(53)[0].escapement, 0);
  ima.destroyZDC(zdc);
}

// ---- Glyph outlines and the lines a face lacks -------------------------------------------------

// The points of each drawing call of `slot`, in order.
std::vector<std::vector<POINT>> DrawnPoints(const RecState *rec, int slot) {
  std::vector<std::vector<POINT>> out;
  for (int i = 0; i < rec->callCount; ++i) {
    const RecCall &c = rec->calls[i];
    if (c.slot == slot && c.pointCount >= 0)
      out.emplace_back(rec->points + c.firstPoint, rec->points + c.firstPoint + c.pointCount);
  }
  return out;
}
std::vector<POINT> Box(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
bool Same(const std::vector<POINT> &a, const std::vector<POINT> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(TextPaths, FilledAndStrokedOutlines) {
  IMA_ZDC zdc = Window(kSans);
  ima.setTextMode(zdc, 0);  // no glyph bitmaps
  ima.setTextColor(zdc, 0x00FF0000);
  float p[2] = {0, 0};
  // "a b": one contour, a space that only advances, two contours.
  ASSERT_EQ(ima.textOut(zdc, p, "a b"), 1);
  auto polygons = DrawnPoints(rec, 46), rings = DrawnPoints(rec, 48);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_TRUE(Same(polygons[0], Box(1, 12, 7, 0)));
  ASSERT_EQ(rings.size(), 1u);
  std::vector<POINT> b = Box(17, 12, 23, 0), inner = {{18, 10}, {18, 2}, {22, 2}, {22, 10}};
  b.insert(b.end(), inner.begin(), inner.end());
  EXPECT_TRUE(Same(rings[0], b));
  const RecCall ring = Calls(48)[0];
  ASSERT_EQ(ring.ringCount, 2);
  EXPECT_EQ(rec->rings[ring.firstRing], 4);
  EXPECT_EQ(rec->rings[ring.firstRing + 1], 4);
  // Drawn in the text colour with a solid fill, inside a push of their own.
  EXPECT_EQ(Calls(22)[0].args[1], 0x00FF0000);
  EXPECT_EQ(Calls(32)[0].args[1], 0x00FF0000);
  EXPECT_EQ(Calls(36)[0].args[1], 2);
  EXPECT_EQ(Calls(38)[0].args[1], 1);
  EXPECT_EQ(Calls(11).size(), 2u);
  EXPECT_EQ(Calls(12).size(), 2u);
  // A contour of one point encloses nothing: 'u' is one polygon.
  Forget();
  ASSERT_EQ(ima.textOut(zdc, p, "u"), 1);
  EXPECT_EQ(Calls(46).size(), 1u);
  EXPECT_TRUE(Calls(48).empty());
  // A stroked face: each stroke a polyline, nothing filled.
  tm->faces[kSans].style |= ZRT_STROKED;
  ima.setTextHeight(zdc, 32);  // realised again
  ima.setTextHeight(zdc, 16);
  Forget();
  ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
  tm->faces[kSans].style &= ~ZRT_STROKED;
  auto strokes = DrawnPoints(rec, 44);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_TRUE(Same(strokes[0], Box(1, 12, 7, 0)));
  EXPECT_TRUE(Same(strokes[2], {{10, 10}, {10, 2}, {14, 2}, {14, 10}}));
  EXPECT_TRUE(Calls(46).empty());
  EXPECT_TRUE(Calls(32).empty());
  EXPECT_EQ(tm->openContexts, 1);
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, OutlinesThatCannotBeFetchedOrRead) {
  IMA_ZDC zdc = Window(kSans);
  ima.setTextMode(zdc, 0);
  float p[2] = {0, 0};
  // A glyph the typeface manager cannot give: the text stops there, unreported here.
  tm->failOutlineCode = 'b';
  EXPECT_EQ(ima.textOut(zdc, p, "abc"), 0);
  tm->failOutlineCode = -1;
  EXPECT_EQ(Calls(46).size(), 1u);
  EXPECT_EQ(CountReports(10815), 0);
  // An outline whose counts run past its bytes is a drawing error.
  tm->badOutlineCode = 'b';
  Forget();
  EXPECT_EQ(ima.textOut(zdc, p, "abc"), 0);
  tm->badOutlineCode = -1;
  EXPECT_EQ(Calls(46).size(), 1u);
  EXPECT_TRUE(Calls(48).empty());
  ASSERT_EQ(Texts(10815).size(), 1u);
  EXPECT_EQ(Texts(10815)[0].text, "Character (98) glyph drawing error.\r\nTypeface: Script Sans");
  // A failed polygon too.
  rec->failing = 1ull << 46;
  host.Clear();
  EXPECT_EQ(ima.textOut(zdc, p, "a"), 0);
  rec->failing = 0;
  EXPECT_EQ(CountReports(10815), 1);
  EXPECT_EQ(Calls(11).size(), Calls(12).size());
  EXPECT_EQ(tm->openContexts, 1);
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, ABitmapRefusedForItsSizeIsFinishedFromOutlines) {
  IMA_ZDC zdc = Window(kSans);
  tm->refuseBitmapCode = 'b';
  float p[2] = {0, 0};
  EXPECT_EQ(ima.textOut(zdc, p, "abc"), 1);
  tm->refuseBitmapCode = -1;
  EXPECT_EQ(Calls(52).size(), 1u);
  // 'b' and 'c' from their outlines, on the outlines' baseline.
  auto rings = DrawnPoints(rec, 48), polygons = DrawnPoints(rec, 46);
  ASSERT_EQ(rings.size(), 1u);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_TRUE(Same(std::vector<POINT>(rings[0].begin(), rings[0].begin() + 4), Box(9, 12, 15, 0)));
  EXPECT_TRUE(Same(polygons[0], Box(17, 12, 23, 0)));
  EXPECT_EQ(rec->values[32], 0);  // the fill colour back
  ima.destroyZDC(zdc);
}

TEST_F(TextPaths, UnderlineAndStrikeOutWhereTheFaceLacksThem) {
  struct Case {
    const char *name;
    WORD asked, realised;
    std::vector<int> ys;  // the lines' y, in order
  } cases[] = {
      {"underline", 0xC124, 0xC104, {14}}, {"strike-out", 0xC144, 0xC104, {7}},
      {"both", 0xC164, 0xC104, {7, 14}},   {"a face with its own underline", 0xC124, 0xC124, {}},
      {"none asked", 0xC104, 0xC104, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tm->faces[kSans].style = c.realised;
    IMA_ZDC zdc = Window(kSans);
    ima.setTextMode(zdc, 0);
    ima.setTextStyle(zdc, c.asked);
    ima.setTextColor(zdc, 0x0000FF);
    Forget();
    float p[2] = {0, 0};
    ASSERT_EQ(ima.textOut(zdc, p, "ab"), 1);
    auto lines = DrawnPoints(rec, 44);
    ASSERT_EQ(lines.size(), c.ys.size());
    for (size_t k = 0; k < lines.size(); ++k)
      EXPECT_TRUE(Same(lines[k], {{1, c.ys[k]}, {15, c.ys[k]}})) << k;  // inset by the thickness
    if (!lines.empty()) {
      EXPECT_EQ(Calls(30).back().args[1], 1);  // trunc(16 x 128 / 2048)
      EXPECT_EQ(Calls(22).back().args[1], 0x0000FF);
    }
    ima.destroyZDC(zdc);
  }
  tm->faces[kSans].style = 0xC104;
}

TEST_F(TextPaths, TheClipTestsTheStartPoint) {
  IMA_ZDC zdc = Window(kDevice);
  const float clip[4] = {0, 100, 100, 0};  // left, top, right, bottom
  ASSERT_EQ(ima.setClipRect(zdc, clip), 1);
  float inside[2] = {50, 50}, edge[2] = {100, 0}, outside[2] = {150, 50};
  EXPECT_EQ(ima.textOut(zdc, inside, "a long text that runs past the clip"), 1);
  EXPECT_EQ(ima.textOut(zdc, edge, "ab"), 1);
  EXPECT_EQ(Calls(53).size(), 2u);
  Forget();
  EXPECT_EQ(ima.textOut(zdc, outside, "ab"), 1);
  EXPECT_TRUE(Calls(53).empty());
  // 3D text is not clipped: drawn where it is, wherever the world origin lies.
  const float at[3] = {150, 50, 0}, dirs[6] = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(ima.textOut3D(zdc, at, dirs, "ab"), 1);
  ASSERT_EQ(Calls(53).size(), 1u);
  EXPECT_EQ(Calls(53)[0].args[1], 150);
  const float away[4] = {500, 600, 600, 500};
  ima.setClipRect(zdc, away);
  Forget();
  const float origin[3] = {0, 0, 0};
  EXPECT_EQ(ima.textOut3D(zdc, origin, dirs, "ab"), 1);
  EXPECT_EQ(Calls(53).size(), 1u);
  ima.destroyZDC(zdc);
}

// ---- Measuring ---------------------------------------------------------------------------------

TEST_F(TextPaths, SizesAndBoxes) {
  IMA_ZDC zdc = Window();
  struct Case {
    const char *text;
    bool yUp;
    float size[2];
    float box[4];
  } cases[] = {
      {"ab", false, {16, 16}, {0, -12, 16, 4}}, {"ab", true, {16, 16}, {0, -4, 16, 12}},  // where a y-up world draws it
      {"mi", false, {16, 16}, {0, -12, 16, 4}}, {"ja", false, {16, 16}, {-2, -12, 16, 4}},  // 'j' hangs left of the pen
      {"ak", false, {16, 16}, {0, -12, 18, 4}},                                             // 'k' beyond its advance
      {"jk", true, {16, 16}, {-2, -4, 18, 12}}, {"", false, {0, 16}, {0, -12, 0, 4}},
      {"\xE9", false, {8, 16}, {0, -12, 8, 4}},  // a code above 127
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.yUp ? " y-up" : ""));
    Matrix(zdc, {1, 0, 0, c.yUp ? -1.0f : 1.0f, 0, 0});
    float size[2], box[4];
    ASSERT_EQ(ima.getTextSize(zdc, c.text, size), 1);
    ASSERT_EQ(ima.getTextBox(zdc, c.text, box), 1);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(size[k], c.size[k]) << k;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], c.box[k]) << k;
  }
  ima.destroyZDC(zdc);
}

}  // namespace
}  // namespace imatest
