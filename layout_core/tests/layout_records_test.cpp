/*
 * Tests for the drawing record types and their helpers. `ACIColorToAlphaColor` is checked against
 * fixed and computed indices, including out-of-range ones. `TCircle` is checked for its defaults,
 * its equality within a small tolerance and its hash built from rounded coordinates.
 * `TLineSegment` is checked for writing JSON and reading a partial object. A `TPort_Class` is
 * checked for making an empty chain on the tree it is given and for owning its lists and chain,
 * and a new canvas for its defaults.
 */
#include "layout_core/layout_records.h"

#include <gtest/gtest.h>

#include "layout_core/drawing_entities.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

TEST(ACIColorToAlphaColor, MapsIndicesToOpaqueColours) {
  struct Case {
    std::int32_t index;
    TAlphaColor color;
  } cases[] = {
      {0, 0xFF000000},   {1, 0xFFFF0000}, {2, 0xFFFFFF00}, {3, 0xFF00FF00},
      {4, 0xFF00FFFF},   {5, 0xFF0000FF}, {6, 0xFFFF00FF}, {7, 0xFFFFFFFF},
      {256, 0xFF000000}, {8, 0xFF403070},  // 320, 560, 880 in the low byte
      {255, 0xFFD8BA92},                   // 216, 186, 146
      {-1, 0xFFD8BA92},                    // wraps like 255
      {9, 0xFF6876DE},
  };
  // Indices 0 to 7 give fixed colours and 256 gives black. Each case sets the alpha byte to 0xFF.
  for (const auto& c : cases) EXPECT_EQ(ACIColorToAlphaColor(c.index), c.color) << "index " << c.index;
}

TCircle MakeCircle(double x, double y, double r, std::int32_t color) {
  TCircle c;
  c.Center = {x, y};
  c.Radius = r;
  c.Color = color;
  return c;
}

TEST(TCircle, NewCircleDefaults) {
  TCircle c;
  EXPECT_EQ(c.Center, TPointD(0, 0));
  EXPECT_EQ(c.Radius, 0);
  // A new circle's colour is opaque black.
  EXPECT_EQ(static_cast<std::uint32_t>(c.Color), 0xFF000000u);
  EXPECT_FALSE(c.UsedInGraph);
  EXPECT_EQ(c.GridRow, 0);
  EXPECT_EQ(c.GridCol, 0);
  EXPECT_EQ(c.BgIdx, 0);
}

TEST(TCircle, EqualityWithinTolerance) {
  const TCircle base = MakeCircle(10, 20, 5, 3);
  struct Case {
    const char* name;
    TCircle other;
    bool equal;
  } cases[] = {
      {"same", MakeCircle(10, 20, 5, 3), true},
      {"x off by 0.0005", MakeCircle(10.0005, 20, 5, 3), true},
      {"y off by 0.001", MakeCircle(10, 20.001 - 1e-9, 5, 3), true},
      {"x off by 0.002", MakeCircle(10.002, 20, 5, 3), false},
      {"radius off by 0.002", MakeCircle(10, 20, 5.002, 3), false},
      {"other colour", MakeCircle(10, 20, 5, 4), false},
  };
  // Offsets up to 0.001 count as equal and 0.002 does not; the colour must match exactly.
  for (const auto& c : cases) EXPECT_EQ(base.Equals(&c.other), c.equal) << c.name;

  TLineSegment line;
  // Comparing with a record of another type or with null is never equal.
  EXPECT_FALSE(base.Equals(&line));
  EXPECT_FALSE(base.Equals(nullptr));
}

TEST(TCircle, HashCombinesRoundedCoordinatesAndColourTopByte) {
  const TCircle c = MakeCircle(1.2345, -2.0, 0.5, static_cast<std::int32_t>(0xAB000001u));
  // 1234.5 rounds to even 1234; -2000 keeps its low 32 bits; 500; 0xAB.
  const std::uint32_t expected = 1234u ^ static_cast<std::uint32_t>(-2000) ^ 500u ^ 0xABu;
  EXPECT_EQ(static_cast<std::uint32_t>(c.GetHashCode()), expected);
  // Equal inputs give equal hashes.
  EXPECT_EQ(MakeCircle(1.2345, -2.0, 0.5, 7).GetHashCode(), MakeCircle(1.2345, -2.0, 0.5, 7).GetHashCode());
}

TEST(TLineSegment, JsonRoundTripAndPartialRead) {
  TLineSegment s;
  s.StartPoint = {1.5, -2};
  s.EndPoint = {3, 4.25};
  // Whole numbers are written without a fraction.
  EXPECT_EQ(WriteJson(s.ToJSON()), R"({"x1":1.5,"y1":-2,"x2":3,"y2":4.25})");

  TLineSegment r;
  r.StartPoint = {9, 9};
  // Keys missing from the object leave their fields as they were: y1 keeps 9 and y2 keeps the
  // default 0.
  r.FromJSON(JsonValue::parse(R"({"x1":7,"x2":8})"));
  EXPECT_EQ(r.StartPoint, TPointD(7, 9));
  EXPECT_EQ(r.EndPoint, TPointD(8, 0));
}

TEST(TPort_Class, CreatesEmptyChainOnSharedTree) {
  TQuadTree tree({0, 0, 1000, 1000});
  auto port = std::make_unique<TPort_Class>(&tree);
  ASSERT_NE(port->Graph, nullptr);
  // The new chain has id 0 and uses the tree passed in.
  EXPECT_EQ(port->Graph->graph_id(), 0);
  EXPECT_EQ(port->Graph->QuadTree(), &tree);
  EXPECT_TRUE(port->line.empty() && port->cir.empty() && port->polylines.empty());
  // A port with nothing in it writes an empty object.
  EXPECT_EQ(WriteJson(port->ToJSON()), "{}");

  // The port's lists and chain go with it (checked by the sanitizer build).
  port->cir.push_back(std::make_unique<TCircle>());
  port->line.push_back(std::make_unique<TLineSegment>());
  port->polylines.push_back(std::make_unique<TPolyline>());
  port->Graph->AddNode(std::make_unique<TGraphNode>(1, 1, 0, 1, 1, "C1-P1", false, 0, 0));
  tree.Clear();
  port.reset();
}

TEST(z_canvas_class, NewDocumentIsZeroWithUnitScale) {
  // A new document equals a default canvas except for a `GlobalScale` of 1.
  const z_canvas_class c = z_canvas_class::NewDocument();
  z_canvas_class expected;
  expected.GlobalScale = 1;
  EXPECT_EQ(c, expected);
  EXPECT_FALSE(c.lock);
  EXPECT_TRUE(c.p_file.empty());
}

}  // namespace
}  // namespace qv
