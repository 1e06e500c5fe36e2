// The markup language and the line layout, as recorded calls on the
// IMA_TABLE double.

#include <string.h>

#include <time.h>
#include <functional>
#include <map>

#include "mtxfixture.h"

namespace zrtest {
namespace {

class Markup : public MtxTest {
 protected:
  void SetUp() override {
    MtxTest::SetUp();
    handle = Open();
    ASSERT_NE(handle, 0u);
    host->Clear();
    ima->Clear();
  }
  // Draws and checks that pushes and pops balance and the text state is
  // as it was.
  int Draw(const char *text, float x = 0, float y = 0, const float *box = nullptr) {
    ImaTextState before = ima->State();
    int result = api.textOut(handle, ima->Zdc(), x, y, text, box);
    EXPECT_EQ(ima->Depth(), 0) << text;
    EXPECT_TRUE(ima->State() == before) << text;
    return result;
  }
  MTX_HANDLE handle = 0;
};

struct Drawn {
  std::string text;
  float x, y;
};

struct DrawCase {
  const char *markup;
  std::vector<Drawn> drawn;
};

TEST_F(Markup, RunsArePlacedByTheirPens) {
  // On the baseline at (0, 0), so that the pen's y shows as it is.
  const DrawCase cases[] = {
      {"\\b Bold\\plain  plain", {{"Bold", 0, 0}, {" plain", 28, 0}}},
      {"{\\i x}y", {{"x", 0, 0}, {"y", 8, 0}}},
      {"\\up50 2", {{"2", 0, -8}}},
      {"{\\up50 2}3", {{"2", 0, -8}, {"3", 8, -8}}},
      {"a\\dn25 b", {{"a", 0, 0}, {"b", 8, 4}}},
      {"\\B x", {{"x", 0, 0}}},
      {"\\a65 z", {{"Az", 0, 0}}},
      {"x\\a255 y", {{"x", 0, 0}, {"\xFFy", 8, 0}}},
      {"ab\\sp1 cd\\rp1 X", {{"ab", 0, 0}, {"cd", 16, 0}, {"X", 16, 0}}},
      {"\\sp20 ab\\rp20 X", {{"ab", 0, 0}, {"X", 0, 0}}},
      {"\\{\\}\\\\", {{"{}\\", 0, 0}}},
      {"a\tb", {{"a", 0, 0}, {"b", 80, 0}}},
      {"\\a9 x", {{"\tx", 0, 0}}},
      {"\\a9 a\tb", {{"\ta", 0, 0}, {"b", 80, 0}}},
      {"a\r\rb", {{"ab", 0, 0}}},
      {"\\fs 200", {{"200", 0, 0}}},
      // Each run in its own text state and line, in every pass: "ab" is 16
      // wide at height 16, 32 at 32.
      {"ab{\\fs200 ab}ab", {{"ab", 0, 0}, {"ab", 16, 0}, {"ab", 48, 0}}},
      {"ab\n\\fs200 ab\nab", {{"ab", 0, 0}, {"ab", 0, 28}, {"ab", 0, 48}}},
      {"{\\fs50 ab}ab\nab{\\fs50 ab}", {{"ab", 0, 0}, {"ab", 8, 0}, {"ab", 0, 16}, {"ab", 16, 16}}},
  };
  ima->State().align = 0x0102;
  for (const DrawCase &k : cases) {
    ima->Clear();
    EXPECT_EQ(Draw(k.markup), 1) << k.markup;
    auto outs = ima->TextOuts();
    ASSERT_EQ(outs.size(), k.drawn.size()) << k.markup;
    for (size_t i = 0; i < outs.size(); ++i) {
      EXPECT_EQ(outs[i].text, k.drawn[i].text) << k.markup;
      EXPECT_EQ(outs[i].x, k.drawn[i].x) << k.markup << " run " << i;
      EXPECT_EQ(outs[i].y, k.drawn[i].y) << k.markup << " run " << i;
      EXPECT_EQ(outs[i].state.align, 0x0102);
    }
    EXPECT_TRUE(host->reports.empty()) << k.markup;
  }
}

struct StateCase {
  const char *markup;
  WORD style;
  DWORD color;
  float height;
  const char *face;
  WORD pitch;
};

TEST_F(Markup, InstructionsSetTheTextStateUntilTheirGroupEnds) {
  ima->State().style = 0x0608;
  ima->State().pitchFamily = 0x22;
  const StateCase cases[] = {
      {"\\b x", 0x0607, 0, 16, "Arial", 0x22},
      {"\\i x", 0x0618, 0, 16, "Arial", 0x22},
      {"\\strike x", 0x0648, 0, 16, "Arial", 0x22},
      {"\\ul x", 0x0628, 0, 16, "Arial", 0x22},
      {"\\b \\i \\plain x", 0x0604, 0, 16, "Arial", 0x22},
      {"\\fs200 x", 0x0608, 0, 32, "Arial", 0x22},
      {"\\fs50 x", 0x0608, 0, 8, "Arial", 0x22},
      {"\\f\"Courier New\" x", 0x0008, 0, 16, "Courier New", 0},
      {"\\f\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\" x", 0x0008, 0, 16, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 0},
      {"\\rgbr1 \\rgbg2 \\rgbb3 x", 0x0608, 0x030201, 16, "Arial", 0x22},
      {"\\white \\rgbg0 x", 0x0608, 0xFF00FF, 16, "Arial", 0x22},
      {"\\black x", 0x0608, 0x000000, 16, "Arial", 0x22},
      {"\\blue x", 0x0608, 0xFF0000, 16, "Arial", 0x22},
      {"\\green x", 0x0608, 0x00FF00, 16, "Arial", 0x22},
      {"\\cyan x", 0x0608, 0xFFFF00, 16, "Arial", 0x22},
      {"\\red x", 0x0608, 0x0000FF, 16, "Arial", 0x22},
      {"\\magenta x", 0x0608, 0xFF00FF, 16, "Arial", 0x22},
      {"\\yellow x", 0x0608, 0x00FFFF, 16, "Arial", 0x22},
      {"\\gray x", 0x0608, 0x7F7F7F, 16, "Arial", 0x22},
      {"{\\red y}x", 0x0608, 0, 16, "Arial", 0x22},
  };
  for (const StateCase &k : cases) {
    ima->Clear();
    EXPECT_EQ(Draw(k.markup), 1) << k.markup;
    auto outs = ima->TextOuts();
    ASSERT_FALSE(outs.empty()) << k.markup;
    const ImaCall &x = outs.back();
    EXPECT_EQ(x.text, "x") << k.markup;
    EXPECT_EQ(x.state.style, k.style) << k.markup;
    EXPECT_EQ(x.state.color, k.color) << k.markup;
    EXPECT_EQ(x.state.height, k.height) << k.markup;
    EXPECT_EQ(x.state.face, k.face) << k.markup;
    EXPECT_EQ(x.state.pitchFamily, k.pitch) << k.markup;
  }
}

struct ErrorCase {
  std::string markup;
  UINT id;
  const char *module;
  std::string excerpt;
};

TEST_F(Markup, ErrorsAreReportedOnceWithTheirExcerptAndTheErrorTextIsDrawn) {
  const std::string forty(40, 'x');
  const ErrorCase cases[] = {
      {"\\rgbr256 x", 11211, "mtxparse", "\\rgbr256"},
      {"\\rgbb4294967297 x", 11211, "mtxparse", "\\rgbb4294967297"},
      {"\\a4294967361 x", 11211, "mtxparse", "\\a4294967361"},
      {"\\a0 x", 11211, "mtxparse", "\\a0"},
      {"\\sp0 x", 11211, "mtxparse", "\\sp0"},
      {"\\rp21 x", 11211, "mtxparse", "\\rp21"},
      {"\\q x", 11209, "mtxparse", "\\q"},
      {"\\5", 11209, "mtxparse", "\\"},
      {"ab\\", 11209, "mtxparse", "ab\\"},
      {"\\abcdefghijklmnopqrst x", 11209, "mtxparse", "\\abcdefghijklmnopqrst"},
      {"{x\ny", 11208, "mtxparse", "{x"},
      {"x}y", 11208, "mtxinter", "x"},
      {"\\f Arial x", 11212, "mtxparse", "\\f"},
      {"\\f\"Arial\ny\" x", 11212, "mtxparse", "\\f\"Arial"},
      {"\\b", 11210, "mtxparse", "\\b"},
      {"{\\b}", 11210, "mtxparse", "{\\b"},
      {std::string(65, '{') + "x" + std::string(65, '}'), 11208, "mtxparse", "..." + std::string(40, '{')},
      {forty.substr(2) + "\\q", 11209, "mtxparse", forty.substr(2) + "\\q"},
      {forty.substr(1) + "\\q", 11209, "mtxparse", "..." + forty.substr(2) + "\\q"},
  };
  static const std::map<UINT, std::string> messages = {
      {11208, "Unpaired braces \"{...}\" in Math Text"},
      {11209, "Unrecognized Math Text instruction"},
      {11210, "Invalid Math Text instruction terminator"},
      {11211, "Math Text instruction's numeric value too big or small"},
      {11212, "Math Text instruction's parameter must be enclosed in quotes"},
  };
  for (const ErrorCase &k : cases) {
    host->Clear();
    ima->Clear();
    ima->State().align = 0x0203;
    EXPECT_EQ(Draw(k.markup.c_str(), 5, 6), 1) << k.markup;
    auto texts = host->Texts();
    ASSERT_EQ(texts.size(), 1u) << k.markup;
    EXPECT_EQ(texts[0].id, k.id) << k.markup;
    EXPECT_EQ(texts[0].flags, 0x8001 | ZRMSG_TEXT);
    EXPECT_EQ(texts[0].sourceModule, k.module) << k.markup;
    EXPECT_EQ(texts[0].text, messages.at(k.id) + "\r\n\r\n" + k.excerpt + "<---\r\n") << k.markup;
    auto outs = ima->TextOuts();
    ASSERT_EQ(outs.size(), 1u) << k.markup;
    EXPECT_EQ(outs[0].text, "*** Math Text Error ***");
    EXPECT_EQ(outs[0].x, 5);
    EXPECT_EQ(outs[0].y, 6);
    EXPECT_EQ(outs[0].state.align, 0x0203) << "the caller's alignment";

    // With a box the check is silent; the error text is still drawn.
    host->Clear();
    ima->Clear();
    const float box[4] = {0, -12, 8, 4};
    EXPECT_EQ(Draw(k.markup.c_str(), 5, 6, box), 1) << k.markup;
    EXPECT_TRUE(host->reports.empty()) << k.markup;
    ASSERT_EQ(ima->TextOuts().size(), 1u);
    EXPECT_EQ(ima->TextOuts()[0].text, "*** Math Text Error ***");
    // Bounds report nothing either, and measure the error text.
    host->Clear();
    float bounds[4];
    EXPECT_EQ(api.bounds(handle, ima->Zdc(), k.markup.c_str(), bounds), 1);
    EXPECT_TRUE(host->reports.empty()) << k.markup;
    EXPECT_EQ(bounds[2], ImaDouble::Advance("*** Math Text Error ***", 16));
  }
}

TEST_F(Markup, FailedImagingCallsGiveTheErrorTextWithoutAReport) {
  const char *text = "{a\\b b}\\i c\nde";
  for (int k = 1; k <= 12; ++k) {
    for (int kind = 0; kind < 3; ++kind) {
      ima = nullptr;
      ima = std::make_unique<ImaDouble>();
      MTX_HANDLE h = Open();
      api.closeContext(h, ima->Zdc());
      (kind == 0 ? ima->failPushAt : kind == 1 ? ima->failMeasureAt : ima->failDrawAt) = k;
      host->Clear();
      ImaTextState before = ima->State();
      EXPECT_EQ(api.textOut(h, ima->Zdc(), 1, 2, text, nullptr), 1);
      EXPECT_EQ(ima->Depth(), 0) << kind << " " << k;
      EXPECT_TRUE(ima->State() == before) << kind << " " << k;
      for (const Report &r : host->Texts()) ADD_FAILURE() << "reported " << r.id;
      api.done(h);
    }
  }
}

TEST_F(Markup, NoMemoryForARunIsReportedOnceAndDrawsTheErrorText) {
  // The first two allocations are the bounds pass's run buffers, one a
  // line; a group shares its line's.
  for (int k = 0; k < 2; ++k) {
    host->Clear();
    ima->Clear();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, k, 1);
    EXPECT_EQ(Draw("{a}b\ncd"), 1);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    auto texts = host->Texts();
    ASSERT_EQ(texts.size(), 1u) << k;
    EXPECT_EQ(texts[0].id, 11203);
    EXPECT_EQ(texts[0].sourceModule, "mtxparse");
    auto outs = ima->TextOuts();
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].text, "*** Math Text Error ***");
  }
}

TEST_F(Markup, ManyGroupsAndLinesTakeTimeInProportionToTheText) {
  // A run buffer sized by the whole remaining text for every group or
  // line made such a text quadratic.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "{}";
  text += "x";
  for (int i = 0; i < 100000; ++i) text += "\n";
  float size[2];
  ASSERT_EQ(api.extent(handle, ima->Zdc(), text.c_str(), size), 1);
  EXPECT_EQ(size[0], 8);
  float box[4];
  ASSERT_EQ(api.bounds(handle, ima->Zdc(), text.c_str(), box), 1);
  EXPECT_EQ(box[3] - box[1], 100001 * 16.0f);
}

TEST_F(Markup, AHostThatClosesTheLibraryFromItsCallbackIsSafe) {
  float size[2];
  ASSERT_EQ(api.extent(handle, ima->Zdc(), "ab", size), 1);  // a context to close
  bool closed = false;
  host->answer = [&](const MessageRecord &record, int phase) {
    if (phase == 1 && record.id == 11209 && !closed) {
      closed = true;
      EXPECT_EQ(api.done(handle), 0) << "its context was open";
    }
    return phase == 1 ? 1 : 0;
  };
  EXPECT_EQ(Draw("a\\q b\nc"), 1);
  EXPECT_TRUE(closed);
  auto outs = ima->TextOuts();
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].text, "*** Math Text Error ***");
  EXPECT_EQ(api.extent(handle, ima->Zdc(), "ab", size), 0) << "the library is closed";
}

struct AlignCase {
  WORD align;
  float x0, x1;              // bounds
  float abX, abY, cdX, cdY;  // lines drawn at (100, 50)
};

TEST_F(Markup, TwoLinesInEveryAlignment) {
  const AlignCase cases[] = {
      {0x0101, 0, 32, 100, 62, 100, 78}, {0x0102, 0, 32, 100, 50, 100, 66}, {0x0103, 0, 32, 100, 30, 100, 46},
      {0x0104, 0, 32, 100, 46, 100, 62}, {0x0201, -8, 24, 92, 62, 84, 78},  {0x0202, -8, 24, 92, 50, 84, 66},
      {0x0203, -8, 24, 92, 30, 84, 46},  {0x0204, -8, 24, 92, 46, 84, 62},  {0x0301, -16, 16, 84, 62, 68, 78},
      {0x0302, -16, 16, 84, 50, 68, 66}, {0x0303, -16, 16, 84, 30, 68, 46}, {0x0304, -16, 16, 84, 46, 68, 62},
      {0x0002, 0, 32, 100, 50, 100, 66}, {0x0402, 0, 32, 100, 50, 100, 66},
  };
  for (bool yUp : {false, true}) {
    ima->SetYUp(yUp);
    for (const AlignCase &k : cases) {
      ima->State().align = k.align;
      float box[4] = {99, 99, 99, 99};
      ASSERT_EQ(api.bounds(handle, ima->Zdc(), "ab\ncdef", box), 1);
      EXPECT_EQ(box[0], k.x0) << k.align;
      EXPECT_EQ(box[2], k.x1) << k.align;
      EXPECT_EQ(box[1], yUp ? -20 : -12) << k.align;
      EXPECT_EQ(box[3], yUp ? 12 : 20) << k.align;
      for (const float *given : {static_cast<const float *>(nullptr), static_cast<const float *>(box)}) {
        ima->Clear();
        ASSERT_EQ(Draw("ab\ncdef", 100, 50, given), 1);
        auto outs = ima->TextOuts();
        ASSERT_EQ(outs.size(), 2u);
        EXPECT_EQ(outs[0].text, "ab");
        EXPECT_EQ(outs[0].x, k.abX) << k.align;
        EXPECT_EQ(outs[0].y, yUp ? 100 - k.abY : k.abY) << k.align << " y-up " << yUp;
        EXPECT_EQ(outs[1].x, k.cdX) << k.align;
        EXPECT_EQ(outs[1].y, yUp ? 100 - k.cdY : k.cdY) << k.align << " y-up " << yUp;
        EXPECT_EQ(ima->State().align, k.align);
      }
    }
  }
}

TEST_F(Markup, PenMovesAreReflectedInAYUpWorld) {
  ima->SetYUp(true);
  ima->State().align = 0x0102;
  ASSERT_EQ(Draw("a\\up50 b\\dn100 c\\sp1 \nd\\rp1 e", 0, 0), 1);
  auto outs = ima->TextOuts();
  ASSERT_EQ(outs.size(), 5u);
  // Line one runs from 20 above its baseline to 12 below it; saved
  // positions are the line's own, so the second line's \\rp1 is its origin.
  const float expected[][2] = {{0, 0}, {8, 8}, {16, -8}, {0, -24}, {0, -24}};
  for (size_t i = 0; i < outs.size(); ++i) {
    EXPECT_EQ(outs[i].x, expected[i][0]) << outs[i].text;
    EXPECT_EQ(outs[i].y, expected[i][1]) << outs[i].text;
  }
}

TEST_F(Markup, EmptyLinesAdvanceByTheTextHeight) {
  ASSERT_EQ(Draw("a\n\nb\n", 0, 0), 1);
  auto outs = ima->TextOuts();
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0].y, 12);
  EXPECT_EQ(outs[1].y, 12 + 32);
  float box[4];
  ASSERT_EQ(api.bounds(handle, ima->Zdc(), "a\n\nb\n", box), 1);
  EXPECT_EQ(box[3] - box[1], 64) << "four lines";
  ASSERT_EQ(api.bounds(handle, ima->Zdc(), "\\b ", box), 1);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[3], 16) << "markup only: the text height";
}

TEST_F(Markup, BoundsCoverOverhangAndBearing) {
  // "jok" has a left bearing of 2 and an overhang of 2 beyond its advance of 24.
  const struct {
    WORD align;
    float x0, x1;
  } cases[] = {{0x0101, -2, 26}, {0x0201, -6, 22}, {0x0301, -10, 18}};
  for (const auto &k : cases) {
    ima->State().align = k.align;
    float box[4];
    ASSERT_EQ(api.bounds(handle, ima->Zdc(), "ab\njok", box), 1);
    EXPECT_EQ(box[0], k.x0) << k.align;
    EXPECT_EQ(box[2], k.x1) << k.align;
  }
}

TEST_F(Markup, ExtentIsTheFirstLine) {
  float size[2];
  ASSERT_EQ(api.extent(handle, ima->Zdc(), "ab\ncdef", size), 1);
  EXPECT_EQ(size[0], 16);
  EXPECT_EQ(size[1], 16);
  for (const char *empty : {"\nab", "\\b "}) {
    ASSERT_EQ(api.extent(handle, ima->Zdc(), empty, size), 1);
    EXPECT_EQ(size[0], 0) << empty;
    EXPECT_EQ(size[1], 16) << empty;
  }
  host->Clear();
  ASSERT_EQ(api.extent(handle, ima->Zdc(), "ab\n\\q ", size), 1);
  EXPECT_EQ(size[0], ImaDouble::Advance("*** Math Text Error ***", 16));
  ASSERT_EQ(host->Texts().size(), 1u) << "the check reports";
  EXPECT_EQ(host->Texts()[0].id, 11209);
}

TEST_F(Markup, PlainTextPassesStraightThrough) {
  ima->State().align = 0x0303;
  ASSERT_EQ(Draw("plain {text", 3, 4), 1) << "braces alone are markup";
  ima->Clear();
  ASSERT_EQ(Draw("plain text", 3, 4), 1);
  ASSERT_EQ(ima->calls.size(), 1u);
  EXPECT_EQ(ima->calls[0].slot, "TextOut");
  EXPECT_EQ(ima->calls[0].x, 3);
  EXPECT_EQ(ima->calls[0].state.align, 0x0303);
  EXPECT_EQ(ima->calls[0].depth, 0);
  float size[2];
  ASSERT_EQ(api.extent(handle, ima->Zdc(), "mm", size), 1);
  EXPECT_EQ(size[0], 24);
}

// What one text out measures of a run serves all its passes; nothing of
// it may outlast the call.
TEST_F(Markup, NothingMeasuredInOneCallIsUsedInTheNext) {
  // The same text in the same buffer, drawn again after the host changed
  // the text state, the orientation, the tab stops or the text itself.
  char text[] = "ab{\\i cd}\te";
  struct Step {
    std::function<void()> change;
    float cd, e;  // the pen x of "cd" and "e"
  } steps[] = {
      {[] {}, 16, 80},
      {[&] { ima->State().height = 32; }, 32, 160},
      {[&] { text[0] = 'm'; }, 40, 160},
      {[&] {
         const float two = 2;
         EXPECT_EQ(api.setTabStops(handle, ima->Zdc(), 1, &two), 1);
       },
       40, 96},
      {[&] { ima->SetYUp(true); }, 40, 96},
      {[&] { ima->State().height = 16; }, 20, 48},
  };
  ima->State().align = 0x0102;
  for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
    steps[k].change();
    ima->Clear();
    EXPECT_EQ(Draw(text, 0, 50), 1) << k;
    auto outs = ima->TextOuts();
    ASSERT_EQ(outs.size(), 3u) << k;
    EXPECT_EQ(outs[1].text, "cd");
    EXPECT_EQ(outs[1].x, steps[k].cd) << "step " << k;
    EXPECT_EQ(outs[2].x, steps[k].e) << "step " << k;
    EXPECT_EQ(outs[2].y, 50) << "step " << k;
  }
}

// A clock that moves on by a second at every box measured: "\time " then
// reads another time in each pass.
IMA_TABLE gTicking;
ImaMeasureProc gBox;
SYSTEMTIME gNow;
int WINAPI TickingBox(IMA_ZDC zdc, const char *text, float *out) {
  gNow.wSecond = static_cast<WORD>((gNow.wSecond + 1) % 60);
  ZrTestSetLocalTime(&gNow);
  return gBox(zdc, text, out);
}

TEST_F(Markup, ARunThatReadsAnotherTimeInALaterPassIsMeasuredAgain) {
  gTicking = *ima->table();
  gBox = gTicking.getTextBox;
  gTicking.getTextBox = TickingBox;
  gNow = SYSTEMTIME{2031, 2, 0, 9, 23, 5, 7, 0};
  ZrTestSetLocalTime(&gNow);
  CallerInfo caller = host->Caller("MathTest");
  MTX_HANDLE ticking = api.init(&caller, &gTicking);
  ASSERT_NE(ticking, 0u);
  ima->Clear();
  ASSERT_EQ(api.textOut(ticking, ima->Zdc(), 0, 0, "{\\time }x", nullptr), 1);
  ZrTestSetLocalTime(nullptr);
  // The time drawn is another than the bounds pass measured, and it is
  // measured as drawn, right after it.
  std::string first, drawn;
  for (size_t i = 0; i < ima->calls.size(); ++i) {
    const ImaCall &call = ima->calls[i];
    if (first.empty() && call.slot == "GetTextBox") first = call.text;
    if (call.slot != "TextOut" || call.text == "x") continue;
    drawn = call.text;
    ASSERT_LT(i + 1, ima->calls.size());
    EXPECT_EQ(ima->calls[i + 1].slot, "GetTextSize");
    EXPECT_EQ(ima->calls[i + 1].text, drawn);
  }
  EXPECT_EQ(first, "23:05:07");
  EXPECT_EQ(drawn.size(), 8u);
  EXPECT_NE(drawn, first);
  api.done(ticking);
}

TEST_F(Markup, DateAndTimeComeFromTheLocalClock) {
  SYSTEMTIME fixed{2031, 2, 0, 9, 23, 5, 7, 0};
  ZrTestSetLocalTime(&fixed);
  ASSERT_EQ(Draw("\\date \\time "), 1);
  auto outs = ima->TextOuts();
  ASSERT_EQ(outs.size(), 2u);
  tm t{};
  t.tm_year = 2031 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 9;
  t.tm_hour = 23;
  t.tm_min = 5;
  t.tm_sec = 7;
  char date[16], time[16];
  strftime(date, sizeof date, "%m/%d/%y", &t);
  strftime(time, sizeof time, "%H:%M:%S", &t);
  EXPECT_EQ(outs[0].text, date);
  EXPECT_EQ(outs[0].text, "02/09/31");
  EXPECT_EQ(outs[1].text, time);
  EXPECT_EQ(outs[1].x, 64);
  std::string python;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c 'import datetime; "
                       "print(datetime.datetime(2031, 2, 9, 23, 5, 7).strftime(\"%m/%d/%y %H:%M:%S\"))'",
                       &python),
            0);
  EXPECT_EQ(python, outs[0].text + " " + outs[1].text + "\n");
}

}  // namespace
}  // namespace zrtest
