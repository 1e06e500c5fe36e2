// The point list's growth and its cap, and the clip chain's copy.

#include <string.h>

#include "gtest/gtest.h"
#include "imaging.h"
#include "zrmem/zrmem.h"

namespace {

TEST(PointList, GrowsBy200) {
  ima::Zdc zdc{};
  for (int i = 0; i < 201; ++i) ASSERT_EQ(ima::AddZDCPoint(&zdc, i, -i), 1);
  EXPECT_EQ(zdc.pointCount, 201);
  EXPECT_EQ(zdc.pointCapacity, 400);
  EXPECT_EQ(zdc.points[200].a, 200);
  EXPECT_EQ(zdc.points[200].b, -200);
  MemFree(zdc.points);
}

TEST(PointList, CapacityStepsAndTheCap) {
  struct Case {
    int capacity, next;
  } cases[] = {
      {0, 200},        {200, 400},      {0x1FFFFFFF - 200, 0x1FFFFFFF}, {0x1FFFFFFF - 199, 0x1FFFFFFF},
      {0x1FFFFFFF, 0}, {0x7FFFFFFF, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(ima::NextPointCapacity(c.capacity), c.next) << c.capacity;
}

TEST(PointList, AFullListAtTheCapTakesNoMore) {
  ima::Zdc zdc{};
  ima::ZdcPoint one{};
  zdc.points = &one;
  zdc.pointCount = zdc.pointCapacity = ima::kPointLimit;
  EXPECT_EQ(ima::AddZDCPoint(&zdc, 1, 2), 0);
  EXPECT_EQ(zdc.pointCount, ima::kPointLimit);
  EXPECT_EQ(zdc.points, &one);
}

TEST(ClipChain, ACopyOwnsItsBlocks) {
  struct Node {
    ima::ClipNode link;
    float edge[4];
  };
  ima::ClipNode *chain = nullptr, **tail = &chain;
  for (int i = 0; i < 3; ++i) {
    auto *node = static_cast<Node *>(MemAlloc(sizeof(Node)));
    node->link.next = nullptr;
    node->edge[0] = static_cast<float>(i);
    *tail = &node->link;
    tail = &node->link.next;
  }
  ima::ClipNode *copy = nullptr;
  ASSERT_TRUE(ima::CopyClipChain(chain, &copy));
  ima::FreeClipChain(chain);  // the copy must not share any of these
  int n = 0;
  for (ima::ClipNode *node = copy; node; node = node->next, ++n) EXPECT_EQ(reinterpret_cast<Node *>(node)->edge[0], n);
  EXPECT_EQ(n, 3);
  ima::FreeClipChain(copy);
  ASSERT_TRUE(ima::CopyClipChain(nullptr, &copy));
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
