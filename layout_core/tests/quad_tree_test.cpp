/*
 * Tests TQuadTree, which files graph elements by their bounds, and TBgPointQuadTree, which files
 * points, by inserting known data and checking node contents, bounds and query results. Element
 * tests build lamps with Lamp and keep them in vectors of unique_ptr, so the raw pointers held by
 * the tree stay valid. They compare queries with BruteForce, a plain scan over recorded bounds,
 * and with TreeOrder, the depth-first order in which the tree stores elements. Point tests compare
 * against strict-inequality filters and use Sorted, so the tree's output order does not matter.
 * Fixed seeds keep the random cases repeatable.
 */
#include "layout_core/quad_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "layout_core/graph.h"

namespace qv {
namespace {

// Makes a graph node at (x, y) with radius r and the given id. The tests show its bounds reach r
// beyond the centre: Lamp(1500, 200, 3) stretches the root to a right edge of 1503.
std::unique_ptr<TGraphNode> Lamp(float x, float y, float r = 1, std::int32_t id = 0) {
  return std::make_unique<TGraphNode>(x, y, 0, r, id, "", false, 0, 0);
}

// Reference answer with no tree involved: every recorded element whose bounds intersect q, in
// recording order.
std::vector<TGraphicElement*> BruteForce(const std::vector<std::pair<TGraphicElement*, TRectF>>& filed,
                                         const TRectF& q) {
  std::vector<TGraphicElement*> out;
  for (const auto& [e, b] : filed)
    if (b.IntersectsWith(q)) out.push_back(e);
  return out;
}

// Each node's own list first, then its children in quadrant order.
void TreeOrder(const TQuadNode& n, std::vector<TGraphicElement*>& out) {
  // Depth-first, each node before its children; the random test takes this as the order Query must
  // return.
  for (const auto& o : n.FObjects) out.push_back(o.Element);
  if (n.HasChildren())
    for (const auto& c : *n.FChildren) TreeOrder(c, out);
}

// All nine lamps lie in the top-left quadrant, yet the root keeps the first eight and only the
// ninth goes down into child 0. A split therefore does not move objects the root already holds.
TEST(TQuadTree, NinthLampSplitsTheRoot) {
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  for (int i = 0; i < 9; ++i) {
    lamps.push_back(Lamp(100 + 10.0f * i, 100));
    tree.InsertElement(lamps.back().get());
  }
  const TQuadNode& root = tree.Root();
  EXPECT_EQ(root.FObjects.size(), 8u);
  ASSERT_TRUE(root.HasChildren());
  ASSERT_EQ(root.Child(0).FObjects.size(), 1u);
  EXPECT_EQ(root.Child(0).FObjects[0].Element, lamps[8].get());
  // Children halve the root: child 0 is the top-left quarter and child 3 the bottom-right one.
  EXPECT_EQ(root.Child(0).FBounds, (TRectF{0, 0, 500, 500}));
  EXPECT_EQ(root.Child(3).FBounds, (TRectF{500, 500, 1000, 1000}));
}

// An element whose bounds cross a dividing line fits no child, so it stays in the root even after
// the root has children.
TEST(TQuadTree, StraddlingLampStaysInRoot) {
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  for (int i = 0; i < 8; ++i) {
    lamps.push_back(Lamp(700, 700));
    tree.InsertElement(lamps.back().get());
  }
  lamps.push_back(Lamp(500, 200, 5));  // crosses the middle line
  tree.InsertElement(lamps.back().get());
  // Lamp(500, 200, 5) spans x 495..505 across the split at 500, so the root holds it as its ninth
  // object.
  EXPECT_EQ(tree.Root().FObjects.size(), 9u);
  EXPECT_TRUE(tree.Root().HasChildren());
}

// Inserting outside the root grows RootBounds just far enough to cover the new bounds. Bounds
// keeps the rectangle the tree was created with.
TEST(TQuadTree, GrowingKeepsEverything) {
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  for (int i = 0; i < 40; ++i) {
    lamps.push_back(Lamp(20.0f * i + 5, 300));
    tree.InsertElement(lamps.back().get());
  }
  // Forty lamps have already split the root; this one, at x 1500 with radius 3, lies outside it.
  lamps.push_back(Lamp(1500, 200, 3));
  tree.InsertElement(lamps.back().get());
  EXPECT_EQ(tree.RootBounds(), (TRectF{0, 0, 1503, 1000}));
  EXPECT_EQ(tree.Bounds(), (TRectF{0, 0, 1000, 1000})) << "creation bounds kept";
  // Queries must still reach all 41 elements, including the one in the grown area.
  EXPECT_EQ(tree.Query({-1, -1, 2000, 2000}).size(), 41u);
  EXPECT_EQ(tree.Query({1490, 190, 1510, 210}).size(), 1u);

  // A root without children only changes its bounds.
  TQuadTree small({0, 0, 10, 10});
  auto lamp = Lamp(-20, 5, 1);
  small.InsertElement(lamp.get());
  // Lamp at -20 with radius 1 moves only the left edge, to -21, since y 4..6 is already covered.
  EXPECT_EQ(small.RootBounds(), (TRectF{-21, 0, 10, 10}));
  EXPECT_FALSE(small.Root().HasChildren());
}

// Clear drops every element but not the grown bounds, and a null insert is ignored.
TEST(TQuadTree, ClearKeepsGrownBounds) {
  TQuadTree tree({0, 0, 100, 100});
  auto lamp = Lamp(300, 50, 1);
  tree.InsertElement(lamp.get());
  tree.Clear();
  // 300 + 1, from the lamp inserted before Clear.
  EXPECT_EQ(tree.RootBounds(), (TRectF{0, 0, 301, 100}));
  EXPECT_TRUE(tree.Query({-1e9f, -1e9f, 1e9f, 1e9f}).empty());
  EXPECT_EQ(tree.Count(), 0u);
  tree.InsertElement(nullptr);
  EXPECT_EQ(tree.Count(), 0u);
}

// Five thousand lamps at one point with radius 0 can never be separated by splitting. The test
// checks that nodes fill to capacity and that splitting stops within kMaxDepth instead of
// recursing without end.
TEST(TQuadTree, CoincidentLampsFillNodesDownwardsWithoutEndlessSplitting) {
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  for (int i = 0; i < 5000; ++i) {
    lamps.push_back(Lamp(250, 250, 0));
    tree.InsertElement(lamps.back().get());
  }
  const TQuadNode* node = &tree.Root();
  // The root keeps only eight, so the rest went down the chain.
  EXPECT_EQ(node->FObjects.size(), 8u);
  int depth = 0;
  while (node->HasChildren()) {
    node = &node->Child(0);  // (250, 250) lies on every top-left corner chain first
    ++depth;
  }
  EXPECT_LE(depth, TQuadTree::kMaxDepth);
  // A small box round the point must still find all 5000, wherever they were filed.
  EXPECT_EQ(tree.Query({249, 249, 251, 251}).size(), 5000u);
}

// Random lamps (with piles of coincident ones) and wires against a scan.
TEST(TQuadTree, QueriesMatchBruteForceOnRandomData) {
  // Fixed seed, so a failing query number can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-200, 1400);  // forces growth
  std::uniform_real_distribution<float> rad(0, 30);
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphicElement>> owned;
  std::vector<std::pair<TGraphicElement*, TRectF>> filed;
  TGraphNode* prev = nullptr;
  for (int i = 0; i < 3000; ++i) {
    // Every tenth lamp lands on (333, 444) with radius 0, building a pile of 300 coincident lamps.
    const bool pile = i % 10 == 0;
    auto lamp = Lamp(pile ? 333 : pos(rng), pile ? 444 : pos(rng), pile ? 0 : rad(rng));
    TGraphNode* n = lamp.get();
    tree.InsertElement(n);
    // Bounds are recorded at insertion, so BruteForce tests against exactly what the tree was
    // given.
    filed.emplace_back(n, n->GetBounds());
    owned.push_back(std::move(lamp));
    // Every third lamp after the first also gets a wire from the previous lamp, filed through
    // InsertEdge with the wire's own bounds.
    if (prev != nullptr && i % 3 == 0) {
      auto edge = std::make_unique<TGraphEdge>(prev, n, 0);
      tree.InsertEdge(edge.get(), edge->FBounds);
      filed.emplace_back(edge.get(), edge->FBounds);
      owned.push_back(std::move(edge));
    }
    prev = n;
  }
  std::vector<TGraphicElement*> order;
  TreeOrder(tree.Root(), order);
  // The tree holds as many entries as were inserted.
  ASSERT_EQ(order.size(), filed.size());
  // Maps each pointer to its bounds, so elements can be looked up while walking the tree order.
  std::unordered_map<TGraphicElement*, TRectF> boundsOf(filed.begin(), filed.end());

  for (int q = 0; q < 300; ++q) {
    float x1 = pos(rng), x2 = pos(rng), y1 = pos(rng), y2 = pos(rng);
    // Every 50th query is a thin box around the pile, so the coincident lamps are asked for too.
    if (q % 50 == 0) x1 = 333, x2 = 333.5f, y1 = 443, y2 = 445;  // around the pile
    const TRectF r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    auto got = tree.Query(r);
    // Results come in tree order.
    std::vector<TGraphicElement*> expectedOrder;
    for (TGraphicElement* e : order)
      if (boundsOf.at(e).IntersectsWith(r)) expectedOrder.push_back(e);
    // First check: the exact order, equal to the tree-order walk filtered by intersection.
    EXPECT_EQ(got, expectedOrder) << "query " << q;
    auto expected = BruteForce(filed, r);
    // Second check: the same set as the plain scan, with order removed by sorting the pointers.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "query " << q;
  }
}

// The point form of Query returns elements within radius of p, limited to the area. A lamp counts
// when its centre is within radius, inclusive: (206, 100) is 6 from b's centre and misses, while
// (160, 135) is exactly 5 from far's centre and hits. The wire counts by its distance from the
// segment, so (150, 104) hits at 4 and (206, 100) misses at 6.
TEST(TQuadTree, PointNearQuery) {
  TQuadTree tree({0, 0, 1000, 1000});
  auto a = Lamp(100, 100, 2, 1);
  auto b = Lamp(200, 100, 2, 2);
  auto far = Lamp(160, 130, 2, 3);
  TGraphEdge wire(a.get(), b.get(), 0);
  for (auto* e : {static_cast<TGraphicElement*>(a.get()), static_cast<TGraphicElement*>(b.get()),
                  static_cast<TGraphicElement*>(far.get())})
    tree.InsertElement(e);
  tree.InsertEdge(&wire, wire.FBounds);
  const TRectF all{0, 0, 1000, 1000};

  // Each case lists its hits in the order Query must return them.
  struct Case {
    const char* name;
    TPointF p;
    float radius;
    TRectF area;
    std::vector<TGraphicElement*> hits;
  } cases[] = {
      {"on the wire", {150, 104}, 5, all, {&wire}},
      {"beyond the wire's end", {206, 100}, 5, all, {}},
      {"near a lamp and its wire", {104, 100}, 5, all, {a.get(), &wire}},
      {"lamp exactly at radius", {160, 135}, 5, all, {far.get()}},
      {"cut by the area", {104, 100}, 5, {0, 0, 50, 50}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tree.Query(c.area, c.p, c.radius), c.hits) << c.name;
}

// Each lamp lies one unit farther right than the last, so every one of the 50000 inserts grows the
// root. Only the total run time shows whether growth stays cheap; nothing here measures it.
TEST(TQuadTree, LinearGrowthOnImport) {
  // Lamps arriving left to right each grow the tree; this must stay fast.
  TQuadTree tree({0, 0, 1000, 1000});
  std::vector<std::unique_ptr<TGraphNode>> lamps;
  for (int i = 0; i < 50000; ++i) {
    lamps.push_back(Lamp(1000.0f + static_cast<float>(i), 10.0f * static_cast<float>(i % 100), 1));
    tree.InsertElement(lamps.back().get());
  }
  // The last lamp sits at 1000 + 49999 with radius 1, giving a right edge of 51000.
  EXPECT_EQ(tree.RootBounds().Right, 1000.0f + 49999 + 1);
  EXPECT_EQ(tree.Query({999, -10, 1e6f, 2000}).size(), 50000u);
}

// Builds a background point from a row, a column and a position; the last field is 1.5 in every
// test.
TBgPoint Pt(std::int32_t row, std::int32_t col, double x, double y) { return {row, col, x, y, 1.5f}; }

// Sorts by row, column, then position, so two results compare equal whatever order the tree
// returns them in.
std::vector<TBgPoint> Sorted(std::vector<TBgPoint> v) {
  std::sort(v.begin(), v.end(), [](const TBgPoint& a, const TBgPoint& b) {
    return std::tie(a.Row, a.Col, a.X, a.Y) < std::tie(b.Row, b.Col, b.X, b.Y);
  });
  return v;
}

// TBgPointQuadTree::Query keeps only points strictly inside the rectangle; a point on any edge is
// left out.
TEST(TBgPointQuadTree, QueriesMatchBruteForceAndExcludeBorders) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> cell(0, 99);
  // The second argument is the split threshold: the next test shows a node with 2 splitting on its
  // third point.
  TBgPointQuadTree tree({0, 0, 1000, 1000}, 20);
  std::vector<TBgPoint> all;
  for (int i = 0; i < 4000; ++i) {
    // On a grid of 10 units, so many points sit on query borders and repeat.
    const TBgPoint p = Pt(i, 0, cell(rng) * 10.0, cell(rng) * 10.0);
    tree.Insert(p);
    all.push_back(p);
  }
  for (int q = 0; q < 200; ++q) {
    // Query corners on the same 10-unit grid and widths in steps of 5 put many points exactly on
    // borders. A width of 0 gives an empty query.
    const float l = static_cast<float>(cell(rng) * 10), t = static_cast<float>(cell(rng) * 10);
    const TRectF r{l, t, l + static_cast<float>(cell(rng) * 5), t + static_cast<float>(cell(rng) * 5)};
    std::vector<TBgPoint> expected;
    // The reference filter uses strict comparisons on all four sides.
    for (const auto& p : all)
      if (p.X > r.Left && p.X < r.Right && p.Y > r.Top && p.Y < r.Bottom) expected.push_back(p);
    EXPECT_EQ(Sorted(tree.Query(r)), Sorted(expected)) << "query " << q;
  }
  TBgPointQuadTree one({0, 0, 100, 100}, 20);
  one.Insert(Pt(1, 1, 10, 10));
  // x = 10 equals the left edge, so the point is outside; moving the edge to 9.9 takes it in.
  EXPECT_TRUE(one.Query({10, 0, 50, 50}).empty()) << "point on the left border";
  EXPECT_EQ(one.Query({9.9f, 9.9f, 50, 50}).size(), 1u);
}

// With threshold 2, the third point splits the root. The assertions imply that the first two stay
// in the root and only the third goes to quadrant 0.
TEST(TBgPointQuadTree, SplitsAtThresholdAndOutsidePointsStayInRoot) {
  TBgPointQuadTree tree({0, 0, 100, 100}, 2);
  tree.Insert(Pt(1, 1, 10, 10));
  tree.Insert(Pt(1, 2, 20, 10));
  EXPECT_FALSE(tree.Root().HasChildren());
  tree.Insert(Pt(1, 3, 30, 10));
  ASSERT_TRUE(tree.Root().HasChildren());
  EXPECT_EQ(tree.Root().FQuadrants[0]->FPoints.size(), 1u);
  // (500, 10) lies beyond the 100-wide bounds. Insert neither grows the tree nor places the point
  // in a quadrant, so the root now holds three.
  tree.Insert(Pt(9, 9, 500, 10));
  EXPECT_EQ(tree.Root().FPoints.size(), 3u);
  EXPECT_EQ(tree.Bounds(), (TRectF{0, 0, 100, 100})) << "insert does not grow";
}

// Remove deletes only a point equal in every field and does nothing when none matches; Update
// replaces one point with another.
TEST(TBgPointQuadTree, RemoveAndUpdate) {
  TBgPointQuadTree tree({0, 0, 100, 100}, 2);
  // Ten points at x 5, 14, ..., 86 on y 70; i = 4 is the one at x 41.
  for (int i = 0; i < 10; ++i) tree.Insert(Pt(0, i, 5.0 + i * 9, 70));
  tree.Remove(Pt(0, 4, 41, 70));
  EXPECT_EQ(tree.Query({0, 0, 100, 100}).size(), 9u);
  tree.Remove(Pt(0, 4, 41, 70));  // gone already: nothing happens
  tree.Remove(Pt(0, 5, 41, 70));  // no item with these fields
  EXPECT_EQ(tree.Query({0, 0, 100, 100}).size(), 9u);
  // Moves the first point from y 70 to y 20, making it the only one in the top half.
  tree.Update(Pt(0, 0, 5, 70), Pt(0, 0, 5, 20));
  const auto top = tree.Query({0, 0, 100, 50});
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].Y, 20);
  tree.Clear();
  EXPECT_TRUE(tree.Query({0, 0, 100, 100}).empty());
}

// ExpandBoundsToInclude and ExpandBoundsToIncludeRect grow Bounds and the root's bounds together,
// and every stored point stays findable.
TEST(TBgPointQuadTree, Growing) {
  TBgPointQuadTree tree({0, 0, 100, 100}, 2);
  for (int i = 0; i < 6; ++i) tree.Insert(Pt(0, i, 10.0 + i, 10));
  // x = 100 lies on the right edge, which counts as inside for growing.
  tree.ExpandBoundsToInclude({100, 50});
  EXPECT_EQ(tree.Bounds(), (TRectF{0, 0, 100, 100})) << "a point on the right edge changes nothing";
  // (150, -20) pushes the right edge out to 150 and the top up to -20.
  tree.ExpandBoundsToInclude({150, -20});
  EXPECT_EQ(tree.Bounds(), (TRectF{0, -20, 150, 100}));
  EXPECT_EQ(tree.Root().FBounds, tree.Bounds());
  EXPECT_EQ(tree.Query({0, -20, 150, 100}).size(), 6u);
  tree.ExpandBoundsToIncludeRect({-5, 0, 10, 300});
  EXPECT_EQ(tree.Bounds(), (TRectF{-5, -20, 150, 300}));
  EXPECT_EQ(tree.Query({-5, -20, 150, 300}).size(), 6u);
}

}  // namespace
}  // namespace qv
