#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "layout_core/dxf_quad_tree.h"
#include "layout_core/tests/dxf_test_util.h"

namespace qv {
namespace {

struct Circles {
  std::vector<std::unique_ptr<TCircle>> items;
  TCircle* Add(double x, double y, double r) {
    auto c = std::make_unique<TCircle>();
    c->Center = TPointD(x, y);
    c->Radius = r;
    c->Color = static_cast<std::int32_t>(items.size());
    items.push_back(std::move(c));
    return items.back().get();
  }
};

TDXFRect Box(const TCircle& c) {
  return {c.Center.X - c.Radius, c.Center.Y - c.Radius, c.Center.X + c.Radius, c.Center.Y + c.Radius};
}

void Put(TDXFQuadTree& tree, TCircle* c) { tree.InsertCircle(c, Box(*c)); }

TEST(DxfQuadTree, NinthItemSplitsAndEarlierItemsStay) {
  TDXFQuadTree tree({0, 0, 100, 100});
  Circles cs;
  for (int i = 0; i < 8; ++i) Put(tree, cs.Add(10 + i, 10, 1));
  EXPECT_FALSE(tree.Root().HasChildren());
  Put(tree, cs.Add(80, 80, 1));  // goes to child 3
  Put(tree, cs.Add(50, 20, 1));  // crosses the middle: stays
  ASSERT_TRUE(tree.Root().HasChildren());
  EXPECT_EQ(tree.Root().FObjects.size(), 9u);
  EXPECT_EQ(tree.Root().FChildren[3]->FObjects.size(), 1u);
  EXPECT_EQ(tree.Root().FChildren[0]->Bounds(), (TDXFRect{0, 0, 50, 50}));
  EXPECT_EQ(tree.QueryCircles({0, 0, 100, 100}).size(), 10u);
  EXPECT_EQ(tree.QueryCircles({8.5, 9.5, 9.5, 10.5}), std::vector<TCircle*>{cs.items[0].get()});
  EXPECT_TRUE(tree.QueryLines({0, 0, 100, 100}).empty());
}

TEST(DxfQuadTree, IntersectionIsStrict) {
  TDXFQuadTree tree({0, 0, 100, 100});
  TLineSegment horizontal;
  tree.InsertLine(&horizontal, {10, 20, 30, 20});  // zero height
  struct Case {
    const char* name;
    TDXFRect query;
    bool found;
  } cases[] = {{"straddles", {15, 19.9, 16, 20.1}, true},
               {"touches from below", {15, 19, 16, 20}, false},
               {"touches the end", {30, 19, 31, 21}, false},
               {"beyond the end", {30.1, 19, 31, 21}, false}};
  for (const auto& c : cases) EXPECT_EQ(tree.QueryLines(c.query).size(), c.found ? 1u : 0u) << c.name;
}

// Results come in tree order: a node's own items, then its children 0..3.
TEST(DxfQuadTree, QueryOrderFollowsTheTree) {
  TDXFQuadTree tree({0, 0, 100, 100});
  Circles cs;
  // Eight in the root, then one per quadrant inserted from the last to the first.
  for (int i = 0; i < 8; ++i) Put(tree, cs.Add(50, 50, 10 + i));
  for (double p : {75.0, 25.0}) {
    Put(tree, cs.Add(p, 75, 1));
    Put(tree, cs.Add(p, 25, 1));
  }
  std::vector<std::int32_t> order;
  for (TCircle* c : tree.QueryCircles({0, 0, 100, 100})) order.push_back(c->Color);
  EXPECT_EQ(order, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 11, 9, 10, 8}));
}

TEST(DxfQuadTree, EmptyDrawingFindsNothing) {
  testing::FakeDocumentHost host;
  TDXFData dxf(host);
  dxf.InsertToDXFQuad();
  ASSERT_NE(dxf.DXFQuad(), nullptr);
  EXPECT_GT(dxf.DXFQuad()->Root().Bounds().Left, dxf.DXFQuad()->Root().Bounds().Right);
  EXPECT_TRUE(dxf.DXFQuad()->QueryLines({-1e300, -1e300, 1e300, 1e300}).empty());
}

TEST(DxfQuadTree, IndexesPolylineSegments) {
  testing::FakeDocumentHost host;
  TDXFData dxf(host);
  for (auto pts : {std::vector<TPointD>{{5, 5}}, std::vector<TPointD>{{0, 0}, {10, 0}, {10, 10}}}) {
    auto pl = std::make_unique<TPolyline>();
    pl->Points = pts;
    pl->Color = 4;
    dxf.Polylines.push_back(std::move(pl));
  }
  dxf.InsertToDXFQuad();
  const auto all = dxf.DXFQuad()->QueryLines({-1, -1, 11, 11});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->StartPoint, TPointD(0, 0));
  EXPECT_EQ(all[0]->EndPoint, TPointD(10, 0));
  EXPECT_EQ(all[1]->Color, 4);
  EXPECT_TRUE(dxf.Lines.empty());
}

// Site coordinates: wire ends a millimetre apart at millions of units must
// stay apart, which single precision cannot do.
TEST(DxfQuadTree, KeepsSiteCoordinatesApart) {
  const double x0 = 3'512'345.000;
  TDXFQuadTree tree({x0 - 1000, 0, x0 + 1000, 1000});
  TLineSegment a, b;
  tree.InsertLine(&a, {x0, 500, x0 + 0.5, 500});
  tree.InsertLine(&b, {x0 + 0.75, 500, x0 + 2, 500});
  EXPECT_EQ(tree.QueryLines({x0 + 0.6, 499, x0 + 0.7, 501}).size(), 0u);
  EXPECT_EQ(tree.QueryLines({x0 + 0.4, 499, x0 + 0.6, 501}), std::vector<TLineSegment*>{&a});
}

// Zero-size items piled on one point must neither recurse nor chain forever,
// and still come back in insertion order.
TEST(DxfQuadTree, HundredThousandCoincidentItems) {
  Circles cs;
  TDXFQuadTree tree({0, 0, 10, 10});
  for (int i = 0; i < 100'000; ++i) Put(tree, cs.Add(3, 3, 0));
  const auto found = tree.QueryCircles({2.9, 2.9, 3.1, 3.1});
  ASSERT_EQ(found.size(), 100'000u);
  for (std::size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i]->Color, static_cast<std::int32_t>(i));

  // The same where the whole tree is that one point.
  TDXFQuadTree point({3, 3, 3, 3});
  for (const auto& c : cs.items) Put(point, c.get());
  EXPECT_EQ(point.QueryCircles({2.9, 2.9, 3.1, 3.1}).size(), 100'000u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The tree answers through its grid; walking the nodes must give the very
// same lists, in the same order, for drawings of every shape.
TEST(DxfQuadTree, GridQueriesMatchTheTreeWalk) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-500, 500);
  std::uniform_real_distribution<double> len(0, 60);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int round = 0; round < 4; ++round) {
    std::vector<std::unique_ptr<TLineSegment>> lines;
    Circles cs;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::vector<std::pair<bool, TDXFRect>> items;
    for (int i = 0; i < 3000; ++i) {
      const double x = pick(rng) == 0 ? 100 : pos(rng), y = pick(rng) == 0 ? -100 : pos(rng) / (round + 1);
      TDXFRect box;
      if (pick(rng) < 5) {
        const double x2 = x + (pick(rng) < 3 ? 0 : len(rng) * (round + 1)),
                     y2 = y + (pick(rng) < 3 ? 0 : len(rng));
        box = {std::min(x, x2), std::min(y, y2), std::max(x, x2), std::max(y, y2)};
        items.emplace_back(true, box);
      } else {
        const double r = pick(rng) < 2 ? 0 : len(rng) / 10;
        box = {x - r, y - r, x + r, y + r};
        items.emplace_back(false, box);
      }
      minX = std::min(minX, box.Left), minY = std::min(minY, box.Top);
      maxX = std::max(maxX, box.Right), maxY = std::max(maxY, box.Bottom);
    }
    TDXFQuadTree tree({minX, minY, maxX, maxY});
    for (const auto& [isLine, box] : items) {
      if (isLine) {
        lines.push_back(std::make_unique<TLineSegment>());
        tree.InsertLine(lines.back().get(), box);
      } else {
        tree.InsertCircle(cs.Add(0, 0, 0), box);
      }
    }
    for (int q = 0; q < 2000; ++q) {
      const double x = pos(rng), y = pos(rng) / (round + 1);
      const double half = q % 10 == 0 ? len(rng) * 5 : 0.1;
      const TDXFRect r = q % 50 == 0 ? TDXFRect{100 - 0.1, -100 - 0.1, 100 + 0.1, -100 + 0.1}
                                     : TDXFRect{x - half, y - half, x + half, y + half};
      ASSERT_EQ(tree.QueryLines(r), tree.Root().QueryLines(r)) << round << " " << q;
      ASSERT_EQ(tree.QueryCircles(r), tree.Root().QueryCircles(r)) << round << " " << q;
    }
  }
}

// The tree places items without node objects and makes the nodes when asked;
// they must be the very nodes that inserting into a root node one item at a
// time gives, also when the nodes were asked for halfway.
void ExpectSameNodes(const TDXFQuadNode& got, const TDXFQuadNode& want, const char* name) {
  std::vector<std::pair<const TDXFQuadNode*, const TDXFQuadNode*>> stack{{&got, &want}};
  while (!stack.empty()) {
    const auto [g, w] = stack.back();
    stack.pop_back();
    ASSERT_EQ(g->Bounds(), w->Bounds()) << name;
    ASSERT_EQ(g->FKeepsAll, w->FKeepsAll) << name;
    ASSERT_EQ(g->FObjects.size(), w->FObjects.size()) << name;
    for (std::size_t i = 0; i < g->FObjects.size(); ++i) {
      ASSERT_EQ(g->FObjects[i].Obj, w->FObjects[i].Obj) << name;
      ASSERT_EQ(g->FObjects[i].ObjKind, w->FObjects[i].ObjKind) << name;
      ASSERT_EQ(g->FObjects[i].Bounds, w->FObjects[i].Bounds) << name;
    }
    ASSERT_EQ(g->HasChildren(), w->HasChildren()) << name;
    if (g->HasChildren())
      for (int k = 0; k < 4; ++k) stack.emplace_back(g->FChildren[k].get(), w->FChildren[k].get());
  }
}

TEST(DxfQuadTree, NodesMatchInsertingIntoTheRoot) {
  struct Case {
    const char* name;
    TDXFRect bounds;
    int items;
    double spread;       // 0: every item on one point
    int askRootAfter;    // items inserted before the nodes are first asked for; -1: only at the end
    bool farCorner = false;  // items around the bottom-right corner instead of the middle
  } cases[] = {
      {"scattered", {-500, -500, 500, 500}, 5000, 500, -1},
      {"scattered, nodes asked first", {-500, -500, 500, 500}, 5000, 500, 0},
      {"scattered, nodes asked halfway", {-500, -500, 500, 500}, 5000, 500, 2500},
      {"one spot", {0, 0, 10, 10}, 300, 0, 100},
      {"a point as the whole tree", {3, 3, 3, 3}, 300, 0, -1},
      {"site coordinates", {7654000, 1234000, 7655000, 1235000}, 3000, 500, 1000},
      // Halving gives a child as large as its parent, which then keeps everything.
      {"no room to halve", {1, 1, std::nextafter(1.0, 2.0), std::nextafter(1.0, 2.0)}, 300, 0, 100, true},
  };
  for (const auto& c : cases) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-1, 1);
    std::uniform_real_distribution<double> size(0, 20);
    const double cx = c.farCorner ? c.bounds.Right : (c.bounds.Left + c.bounds.Right) / 2;
    const double cy = c.farCorner ? c.bounds.Bottom : (c.bounds.Top + c.bounds.Bottom) / 2;
    std::vector<std::unique_ptr<TLineSegment>> lines;
    Circles cs;
    TDXFQuadTree tree(c.bounds);
    TDXFQuadNode want(c.bounds);
    for (int i = 0; i < c.items; ++i) {
      if (i == c.askRootAfter) tree.Root();
      const double x = cx + pos(rng) * c.spread, y = cy + pos(rng) * c.spread;
      const double w = c.spread == 0 ? 0 : size(rng), h = c.spread == 0 ? 0 : size(rng);
      const TDXFRect box{x, y, x + w, y + h};
      if (i % 3 == 0) {
        lines.push_back(std::make_unique<TLineSegment>());
        tree.InsertLine(lines.back().get(), box);
        want.Insert(TDXFQuadObj{box, lines.back().get(), TDXFObjKind::okLine});
      } else {
        TCircle* circle = cs.Add(x, y, w);
        tree.InsertCircle(circle, box);
        want.Insert(TDXFQuadObj{box, circle, TDXFObjKind::okCircle});
      }
    }
    ExpectSameNodes(tree.Root(), want, c.name);
    const TDXFRect all{c.bounds.Left - 1, c.bounds.Top - 1, c.bounds.Right + 100, c.bounds.Bottom + 100};
    EXPECT_EQ(tree.QueryCircles(all), want.QueryCircles(all)) << c.name;
    EXPECT_EQ(tree.QueryLines(all), want.QueryLines(all)) << c.name;
  }
}

}  // namespace
}  // namespace qv
