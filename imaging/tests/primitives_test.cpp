// Lines and shapes through the library loaded by name, on a recording
// processor whose table lacks the poly-polygon, ellipse, rounded-rectangle
// and pie slots, or has them, and that draws user styles itself or not.

#include "imafixture.h"

namespace imatest {
namespace {

class Primitives : public Imaging {
 protected:
  void Start(bool withShapes, LONG ownStyles) {
    rec->absent = withShapes ? 0 : (1ull << 48) | (1ull << 50) | (1ull << 51) | (1ull << 55);
    rec->caps[RecCapIndex(ZROCAP_USERSTYLES)] = ownStyles;
    ASSERT_EQ(Open(), 1);
    zdc = ima.createWindowZDC(nullptr, 0, 0);
    ASSERT_NE(zdc, nullptr);
    Forget();
    host.Clear();
  }
  void TearDown() override {
    if (zdc) ima.destroyZDC(zdc);
    rec->absent = 0;
    Imaging::TearDown();
  }
  IMA_ZDC zdc = nullptr;
};

TEST_F(Primitives, EveryChoiceOfSlotsAndStyles) {
  const float box[4] = {0, 0, 40, 20}, radii[2] = {4, 4}, p1[2] = {40, 10}, p2[2] = {20, 0};
  const float ring[6] = {0, 0, 10, 0, 5, 5}, line[4] = {0, 0, 100, 0};
  const INT counts[1] = {3};
  const float lengths[2] = {10, 5};
  for (bool withShapes : {true, false})
    for (LONG ownStyles : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (withShapes ? "with" : "without") << " the shape slots, user styles "
                                      << (ownStyles ? "drawn by the processor" : "dashed by the library"));
      Start(withShapes, ownStyles);
      ASSERT_EQ(ima.ellipse(zdc, box), 1);
      ASSERT_EQ(ima.roundRect(zdc, box, radii), 1);
      ASSERT_EQ(ima.pie(zdc, box, p1, p2), 1);
      for (int slot : {50, 51, 55}) EXPECT_EQ(Calls(slot).size(), withShapes ? 1u : 0u) << slot;
      EXPECT_EQ(Calls(46).size(), withShapes ? 0u : 3u);
      EXPECT_EQ(ima.polyPolygon(zdc, ring, counts, 1), withShapes ? 1 : 0);
      EXPECT_EQ(CountReports(10819), withShapes ? 0 : 1);
      // A user style: the processor is given it, or solid and the dashes.
      const int style = ima.defineLineStyle(lengths, 2);
      ASSERT_EQ(ima.setLineStyle(zdc, style), 1);
      EXPECT_EQ(ima.getLineStyle(zdc), style);
      Forget();
      ASSERT_EQ(ima.polyline(zdc, line, 2), 1);
      EXPECT_EQ(Calls(44).size(), ownStyles ? 1u : 7u);
      // Under a user style every closed shape is the library's polygon.
      Forget();
      ASSERT_EQ(ima.ellipse(zdc, box), 1);
      EXPECT_EQ(Calls(50).size(), 0u);
      // Its outline in one piece for a processor that dashes, else in dashes.
      EXPECT_EQ(Calls(44).size() == 1, ownStyles == 1) << Calls(44).size();
      ima.destroyZDC(zdc);
      zdc = nullptr;
      Close();
    }
}

}  // namespace
}  // namespace imatest
