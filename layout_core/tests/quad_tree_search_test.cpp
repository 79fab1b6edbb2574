#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "layout_core/graph.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

// Searches must give what a scan of the tree's own order gives, whether they
// walk the tree or the copy made after enough searches, and however the tree
// changed in between.
class QuadTreeSearch : public ::testing::Test {
 protected:
  TGraphNode* Add(float x, float y, float r) {
    lamps.push_back(std::make_unique<TGraphNode>(x, y, 0, r, 0, "", false, 0, 0));
    tree.InsertElement(lamps.back().get());
    return lamps.back().get();
  }

  void AddRandom(int n) {
    for (int i = 0; i < n; ++i) Add(pos(rng), pos(rng), rad(rng));
  }

  static void TreeOrder(const TQuadNode& n, std::vector<const TQuadObj*>& out) {
    for (const auto& o : n.FObjects) out.push_back(&o);
    if (n.HasChildren())
      for (const auto& c : *n.FChildren) TreeOrder(c, out);
  }

  // Each window once on a fresh walk, then again after a search over
  // everything has paid for the copy.
  void ExpectExact(const std::vector<TRectF>& windows, const char* step) {
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<const TQuadObj*> order;
      TreeOrder(tree.Root(), order);
      ASSERT_EQ(order.size(), tree.Count()) << step;
      for (const auto& w : windows) {
        std::vector<TGraphicElement*> expected;
        for (const TQuadObj* o : order)
          if (o->Bounds.IntersectsWith(w)) expected.push_back(o->Element);
        EXPECT_EQ(tree.Query(w), expected)
            << step << ", pass " << pass << ", window " << w.Left << "," << w.Top << "," << w.Right << "," << w.Bottom;
      }
      tree.Query({-1e9f, -1e9f, 1e9f, 1e9f});
    }
  }

  std::vector<TRectF> RandomWindows(int n) {
    std::vector<TRectF> out;
    for (int i = 0; i < n; ++i) {
      const float x = pos(rng), y = pos(rng), s = side(rng);
      out.push_back({x, y, x + s, y + s});
    }
    return out;
  }

  TQuadTree tree{TRectF{0, 0, 1000, 1000}};
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  std::mt19937 rng{5};
  std::uniform_real_distribution<float> pos{10, 990};  // with rad, inside the root
  std::uniform_real_distribution<float> rad{0, 8};
  std::uniform_real_distribution<float> side{1, 600};
};

TEST_F(QuadTreeSearch, StaysExactAcrossInsertsGrowthAndClear) {
  AddRandom(2000);
  const auto windows = RandomWindows(60);
  ExpectExact(windows, "filled");
  AddRandom(300);
  ExpectExact(windows, "inserted after searching");
  Add(1500, -300, 2);  // grows the root, which re-files everything
  Add(700, 700, 0);
  ExpectExact(windows, "grown");
  ExpectExact({{1490, -310, 1510, -290}}, "grown, at the new lamp");
  tree.Clear();
  EXPECT_TRUE(tree.Query({-1e9f, -1e9f, 1e9f, 1e9f}).empty());
  Add(10, 10, 1);
  ExpectExact({{0, 0, 20, 20}, {11, 11, 30, 30}}, "refilled after clear");
}

// A lamp with a negative radius has inverted bounds and one at a position
// that is not a number has bounds that overlap nothing; neither may be taken
// unseen with a node that lies inside the window.
TEST_F(QuadTreeSearch, IllFormedBoundsOnlyWhereTheyOverlap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Add(nan, 500, 1);
  ExpectExact({{-1, -1, 1001, 1001}}, "not a number in the root");
  std::uniform_real_distribution<float> anyRad(-30, 30);
  for (int i = 0; i < 3000; ++i) Add(pos(rng), pos(rng), i % 7 == 0 ? -anyRad(rng) : rad(rng));
  auto windows = RandomWindows(80);
  for (int i = 0; i < 40; ++i) {
    // Just around whole quadrants at several depths.
    const float s = 1000.0f / static_cast<float>(1 << (i % 5));
    const float x = s * static_cast<float>(i % 3), y = s * static_cast<float>(i % 2), m = 0.5f + i % 4 * 3;
    windows.push_back({x - m, y - m, x + s + m, y + s + m});
  }
  ExpectExact(windows, "inverted bounds");
}

}  // namespace
}  // namespace qv
