// Markers on the recording processor: every built-in shape exact by the
// world and the device method, which method draws when, the device
// method's mapping set aside and put back, character markers centred on
// their points, the attributes put back, and failures.

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "imafixture.h"
#include "markershapes.h"

inline bool operator==(const POINT &a, const POINT &b) { return a.x == b.x && a.y == b.y; }
inline std::ostream &operator<<(std::ostream &o, const POINT &p) { return o << "(" << p.x << "," << p.y << ")"; }

namespace imatest {
namespace {

class Markers : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    ASSERT_EQ(Open(), 1);
    Forget();
    host.Clear();
  }
  // The drawing calls since the last Forget(): slot, then its points.
  struct Drawn {
    int slot;
    std::vector<POINT> points;
    bool operator==(const Drawn &o) const { return slot == o.slot && points == o.points; }
    friend std::ostream &operator<<(std::ostream &out, const Drawn &d) {
      out << "slot " << d.slot;
      for (const POINT &p : d.points) out << " " << p;
      return out;
    }
  };
  std::vector<Drawn> Drawing() const {
    std::vector<Drawn> out;
    for (int i = 0; i < rec->callCount; ++i) {
      const RecCall &c = rec->calls[i];
      Drawn d{c.slot, {}};
      if (c.slot == 44 || c.slot == 46 || c.slot == 50 || c.slot == 55) {
        EXPECT_GE(c.pointCount, 0) << "the recorder's point store is full";
        d.points.assign(rec->points + c.firstPoint, rec->points + c.firstPoint + std::max(c.pointCount, 0));
      } else if (c.slot == 38) {
        d.points = {{static_cast<LONG>(c.args[1]), 0}};  // the fill style
      } else {
        continue;
      }
      out.push_back(d);
    }
    return out;
  }
  // What a shape's byte code asks for at (x, y), `half` pixels for the 64
  // shape units of half the box, rounded to the nearest pixel (halves away
  // from zero); one shape unit a pixel by default.
  static std::vector<Drawn> Expected(int shape, int x, int y, int half = 64) {
    auto scaled = [half](int v) { return static_cast<LONG>(lround(v * half / 64.0)); };
    std::vector<Drawn> out;
    for (const signed char *b = ima::MarkerShape(shape); *b; b += 2 + 2 * b[1]) {
      Drawn d{0, {}};
      for (int k = 0; k < b[1]; ++k) d.points.push_back(POINT{x + scaled(b[2 + 2 * k]), y + scaled(b[3 + 2 * k])});
      const int command = b[0];
      if (command == 2) d.points.push_back(d.points[0]);
      d.slot = command <= 2 ? 42 + 2 * command : command <= 4 ? 50 : 55;
      if (command == 3 || command == 5) out.push_back(Drawn{38, {{0, 0}}});
      out.push_back(d);
      if (command == 3 || command == 5) out.push_back(Drawn{38, {{1, 0}}});
    }
    return out;
  }
  IMA_ZDC Shape(IMA_ZDC zdc, int symbol, float size) {
    ima.setMarkerSymbol(zdc, symbol);
    ima.setMarkerSize(zdc, size);
    return zdc;
  }
};

TEST_F(Markers, EveryShapeExactByBothMethods) {
  IMA_ZDC window = ima.createWindowZDC(nullptr, 0, 0), metafile = ima.createMetafileZDC(0, 0);
  const float at[2] = {100, 100};
  for (int shape = 0; shape < ima::kMarkerShapes; ++shape) {
    SCOPED_TRACE(shape);
    // A size of 128 world units makes a shape unit one logical unit.
    for (IMA_ZDC zdc : {window, metafile}) {
      Shape(zdc, -1 - shape, 128);
      Forget();
      ASSERT_EQ(ima.markers(zdc, at, 1), 1);
      std::vector<Drawn> drawn = Drawing(), want = Expected(shape, 100, 100);
      // The attributes' own fill styles around the shape: solid, then the saved one.
      ASSERT_GE(drawn.size(), 2u);
      EXPECT_EQ(drawn.front(), (Drawn{38, {{1, 0}}}));
      drawn.erase(drawn.begin());
      drawn.pop_back();
      EXPECT_EQ(drawn, want) << (zdc == window ? "device" : "world");
    }
  }
  // Each shape stays inside the box.
  for (int shape = 0; shape < ima::kMarkerShapes; ++shape)
    for (const Drawn &d : Expected(shape, 0, 0))
      for (const POINT &p : d.points)
        if (d.slot != 38) {
          EXPECT_TRUE(abs(p.x) <= 64 && abs(p.y) <= 64) << shape;
        }
  ima.destroyZDC(window);
  ima.destroyZDC(metafile);
}

TEST_F(Markers, TheDeviceMethodRoundsShapeUnitsToTheNearestPixel) {
  // A size of 10 gives 5 pixels for 64 shape units: most vertices fall
  // between pixels.
  IMA_ZDC window = ima.createWindowZDC(nullptr, 0, 0);
  const float at[2] = {100, 100};
  for (int shape = 0; shape < ima::kMarkerShapes; ++shape) {
    SCOPED_TRACE(shape);
    Shape(window, -1 - shape, 10);
    Forget();
    ASSERT_EQ(ima.markers(window, at, 1), 1);
    std::vector<Drawn> drawn = Drawing();
    ASSERT_GE(drawn.size(), 2u);
    drawn.erase(drawn.begin());
    drawn.pop_back();
    EXPECT_EQ(drawn, Expected(shape, 100, 100, 5));
  }
  ima.destroyZDC(window);
}

TEST_F(Markers, APlusOfSizeTenByEachMethod) {
  const float at[4] = {20, 30, 50, 60};
  const std::vector<Drawn> want = {
      {44, {{20, 25}, {20, 35}}}, {44, {{15, 30}, {25, 30}}}, {44, {{50, 55}, {50, 65}}}, {44, {{45, 60}, {55, 60}}}};
  struct Case {
    const char *name;
    std::function<IMA_ZDC()> make;
    bool device;
  } cases[] = {
      {"window", [&] { return ima.createWindowZDC(nullptr, 0, 0); }, true},
      {"metafile", [&] { return ima.createMetafileZDC(0, 0); }, false},
      {"file",
       [&] {
         static ExportParams r{};
         return ima.createFileZDC("m.rec", &r, 0, 0);
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    IMA_ZDC zdc = Shape(c.make(), -1, 10);
    Forget();
    ASSERT_EQ(ima.markers(zdc, at, 2), 1);
    std::vector<Drawn> drawn;
    for (const Drawn &d : Drawing())
      if (d.slot == 44) drawn.push_back(d);
    EXPECT_EQ(drawn, want);
    EXPECT_EQ(Calls(14).size(), c.device ? 2u : 0u);  // mapping mode 1 and back
    ima.destroyZDC(zdc);
  }
}

TEST_F(Markers, TheDeviceMethodSetsTheMappingAsideAndPutsItBack) {
  IMA_ZDC zdc = Shape(ima.createWindowZDC(nullptr, 0, 0), -1, 10);
  const POINT wo{7, 8}, vo{30, 40};
  const SIZE we{2, 2}, ve{4, 4};
  ima.setMapMode(zdc, 8);
  ima.setWindow(zdc, &wo, &we);
  ima.setViewport(zdc, &vo, &ve);
  Forget();
  const float at[2] = {7, 8};  // the window origin: the viewport origin in device pixels
  ASSERT_EQ(ima.markers(zdc, at, 1), 1);
  // Arms of 10 device pixels: half the size times the viewport's scale.
  std::vector<Drawn> lines;
  for (const Drawn &d : Drawing())
    if (d.slot == 44) lines.push_back(d);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points, (std::vector<POINT>{{30, 30}, {30, 50}}));
  EXPECT_EQ(lines[1].points, (std::vector<POINT>{{20, 40}, {40, 40}}));
  EXPECT_EQ(rec->mapMode, 8);
  EXPECT_EQ(rec->windowOrigin.x, 7);
  EXPECT_EQ(rec->windowExtent.cx, 2);
  EXPECT_EQ(rec->viewportOrigin.y, 40);
  EXPECT_EQ(rec->viewportExtent.cy, 4);
  // A window extent of 0 leaves the world method to draw.
  rec->windowExtent = SIZE{0, 0};
  Forget();
  ASSERT_EQ(ima.markers(zdc, at, 1), 1);
  EXPECT_TRUE(Calls(14).empty());
  EXPECT_EQ(Calls(44).size(), 2u);
  rec->windowExtent = SIZE{1, 1};
  rec->viewportExtent = SIZE{1, 1};
  ima.destroyZDC(zdc);
}

TEST_F(Markers, WhichMethodDraws) {
  struct Case {
    const char *name;
    std::vector<float> m;
    unsigned long long absent;
    bool device;
  } cases[] = {
      {"a plain scale", {2, 0, 0, 2, 0, 0}, 0, true},
      {"a y-up scale", {2, 0, 0, -2, 0, 0}, 0, true},
      {"a rotation", {0, 1, -1, 0, 0, 0}, 0, false},
      {"a shear", {1, 0, 0.5f, 1, 0, 0}, 0, false},
      {"no ellipse slot", {1, 0, 0, 1, 0, 0}, 1ull << 50, false},
      {"no pie slot", {1, 0, 0, 1, 0, 0}, 1ull << 55, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Close();
    rec->absent = c.absent;
    ASSERT_EQ(Open(), 1);
    IMA_ZDC zdc = Shape(ima.createWindowZDC(nullptr, 0, 0), -1, 10);
    ima.combineMatrix2D(zdc, c.m.data(), 3);
    Forget();
    const float at[2] = {0, 0};
    EXPECT_EQ(ima.markers(zdc, at, 1), 1);
    EXPECT_EQ(!Calls(14).empty(), c.device);
    EXPECT_EQ(Calls(44).size(), 2u);
    ima.destroyZDC(zdc);
    rec->absent = 0;
  }
  // A perspective part: the world method.
  IMA_ZDC zdc = Shape(ima.createWindowZDC(nullptr, 0, 0), -1, 10);
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.001f, 0, 0, 0, 1};
  ima.combineMatrix3D(zdc, m, 3);
  Forget();
  const float at[2] = {0, 0};
  EXPECT_EQ(ima.markers(zdc, at, 1), 1);
  EXPECT_TRUE(Calls(14).empty());
  ima.destroyZDC(zdc);
}

TEST_F(Markers, AttributesArePutBackAndFailuresAnswerZero) {
  IMA_ZDC zdc = Shape(ima.createWindowZDC(nullptr, 0, 0), -13, 10);  // a disc
  ima.setTextColor(zdc, 0x0000FF);
  rec->values[32] = 0x00ABCDEF;
  const float at[4] = {0, 0, 40, 40};
  ASSERT_EQ(ima.markers(zdc, at, 2), 1);
  EXPECT_EQ(rec->values[32], 0x00ABCDEF);
  std::vector<RecCall> pens = Calls(22);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[0].args[1], 0x0000FF);  // the text colour while drawing
  EXPECT_EQ(pens[1].args[1], 0);         // what the processor answered before
  ASSERT_EQ(Calls(50).size(), 2u);
  // A failed drawing call: the other markers still drawn, the result 0.
  rec->failing = 1ull << 50;
  Forget();
  EXPECT_EQ(ima.markers(zdc, at, 2), 0);
  rec->failing = 0;
  EXPECT_EQ(Calls(50).size(), 2u);
  EXPECT_EQ(rec->values[32], 0x00ABCDEF);
  // Symbols past the shapes draw nothing; bad arguments are refused.
  ima.setMarkerSymbol(zdc, -113);
  Forget();
  EXPECT_EQ(ima.markers(zdc, at, 2), 1);
  EXPECT_EQ(rec->callCount, 0);
  EXPECT_EQ(ima.getMarkerSymbol(zdc), -113);
  host.Clear();
  EXPECT_EQ(ima.setMarkerSymbol(zdc, -256), 0);
  EXPECT_EQ(ima.getMarkerSymbol(zdc), -113);
  EXPECT_EQ(ima.markers(zdc, nullptr, 2), 0);
  EXPECT_EQ(ima.markers(zdc, at, -1), 0);
  EXPECT_EQ(ima.setMarkerSize(zdc, NAN), 0);  // the size kept
  EXPECT_EQ(CountReports(10803), 4);
  EXPECT_EQ(ima.markers(zdc, at, 0), 1);
  EXPECT_EQ(ima.getMarkerSize(zdc), 10.0f);
  ima.destroyZDC(zdc);
}

TEST_F(Markers, ACharacterCentredOnEachPoint) {
  rec->caps[4] = 1;  // drawn as positioned text, to see where
  IMA_ZDC zdc = ima.createWindowZDC(nullptr, 0, 0);
  ima.setMarkerSymbol(zdc, 'A');
  ima.setMarkerSize(zdc, 32);  // a font unit is 1/64: the black box 12 by 24, 2 in from the pen, top 24 up
  ima.setTextAlign(zdc, 0x303);
  ima.setTextMode(zdc, 0x80);
  const float at[4] = {100, 100, 200, 50};
  struct Case {
    float yScale;
    int y0, y1;
  } cases[] = {{1, 112, 62}, {-1, -88, -38}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.yScale);
    const float m[6] = {1, 0, 0, c.yScale, 0, 0};
    ima.combineMatrix2D(zdc, m, 3);
    Forget();
    ASSERT_EQ(ima.markers(zdc, at, 2), 1);
    std::vector<RecCall> texts = Calls(54);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_STREQ(texts[0].text, "A");
    EXPECT_EQ(texts[0].args[1], 92);
    EXPECT_EQ(texts[0].args[2], c.y0);
    EXPECT_EQ(texts[1].args[1], 192);
    EXPECT_EQ(texts[1].args[2], c.y1);
    EXPECT_EQ(texts[0].args[6], 32);  // the marker's size as the text height
  }
  // The text state as it was.
  EXPECT_EQ(ima.getTextHeight(zdc), 16.0f);
  EXPECT_EQ(ima.getTextAlign(zdc), 0x303);
  EXPECT_EQ(ima.getTextMode(zdc), 0x80);
  rec->caps[4] = 0;
  ima.destroyZDC(zdc);
}

TEST_F(Markers, TheClipTakesOrDropsEachMarkerByItsCentre) {
  rec->caps[4] = 1;
  for (int symbol : {-1, 65}) {
    SCOPED_TRACE(symbol);
    for (bool device : {true, false}) {
      IMA_ZDC zdc = device ? ima.createWindowZDC(nullptr, 0, 0) : ima.createMetafileZDC(0, 0);
      Shape(zdc, symbol, 40);
      const float clip[4] = {0, 100, 100, 0};
      ima.setClipRect(zdc, clip);
      // On the edge, inside near the edge (drawn whole, past the clip), outside near the edge.
      const float at[6] = {100, 50, 95, 95, 105, 50};
      Forget();
      ASSERT_EQ(ima.markers(zdc, at, 3), 1);
      if (symbol < 0) {
        auto drawn = Drawing();
        int lines = 0, beyond = 0;
        for (const Drawn &d : drawn)
          if (d.slot == 44) {
            ++lines;
            for (const POINT &p : d.points) beyond += p.x > 100 || p.y > 100;
          }
        EXPECT_EQ(lines, 4);
        EXPECT_GT(beyond, 0);
      } else {
        EXPECT_EQ(Calls(54).size(), 2u);
      }
      ima.destroyZDC(zdc);
    }
  }
  rec->caps[4] = 0;
}

}  // namespace
}  // namespace imatest
