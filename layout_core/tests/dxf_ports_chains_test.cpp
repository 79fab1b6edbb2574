#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_core/tests/dxf_test_util.h"

namespace qv {
namespace {

using testing::DxfWriter;
using testing::ImportedDrawing;

// Lamps carry their number as colour, so a chain's lamp order reads back as a list.
std::vector<std::int32_t> LampIds(const TPort_Class& port) {
  std::vector<std::int32_t> ids;
  for (const auto& c : port.cir) ids.push_back(c->Color);
  return ids;
}

struct Port {
  std::int32_t c, p;
  std::string txt;
};

TEST(DxfPorts, EveryTextBecomesAPortSortedByNumbers) {
  DxfWriter w;
  for (const char* t : {"C10-P1", "  Room c2-p3 left ", "C2-P1", "hello", "C99999999999-P4", "C2-P3"})
    w.Text(0, 0, t, 5);
  ImportedDrawing d;
  d.Load(w);
  std::vector<Port> expected = {{0, 0, "hello"},           {0, 4, "C99999999999-P4"}, {2, 1, "C2-P1"},
                                {2, 3, "Room c2-p3 left"}, {2, 3, "C2-P3"},           {10, 1, "C10-P1"}};
  ASSERT_EQ(d.dxf->TportLists.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TPort_Class& port = *d.dxf->TportLists[i];
    EXPECT_EQ(port.c, expected[i].c) << i;
    EXPECT_EQ(port.p, expected[i].p) << i;
    EXPECT_EQ(port.txt, expected[i].txt) << i;
    EXPECT_EQ(port.Color, 5);
    ASSERT_NE(port.Graph, nullptr);
    EXPECT_TRUE(port.Graph->Nodes().empty());
  }
}

TEST(DxfPorts, TextsWithoutTheLabelFormAreNamedOnce) {
  const struct {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> unlabelled;
    std::string message;
  } cases[] = {
      {"labels only", {"C1-P1", "x C2-P2 y", "c3-p1"}, {}, ""},
      {"label without hyphen",
       {"C1-P1", " C1P1 "},
       {"C1P1"},
       "The drawing has 1 text that is no port label: \"C1P1\". The lamps wired to it are on controller 0, "
       "port 0. A port label reads \"C1-P1\": C, the controller number, -P, the port number."},
      {"more than five, one repeated",
       {"a", "b", "a", "c", "d", "e", "f"},
       {"a", "b", "a", "c", "d", "e", "f"},
       "The drawing has 7 texts that are no port label: \"a\", \"b\", \"c\", \"d\", \"e\" and more. The lamps "
       "wired to them are on controller 0, port 0. A port label reads \"C1-P1\": C, the controller number, -P, "
       "the port number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DxfWriter w;
    for (const std::string& t : c.texts) w.Text(0, 0, t);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->TportLists.size(), c.texts.size());
    EXPECT_EQ(d.dxf->UnlabelledTexts, c.unlabelled);
    EXPECT_EQ(UnlabelledTextsMessage(d.dxf->UnlabelledTexts), c.message);
  }
}

TEST(DxfPorts, FollowsWiresInEitherDirection) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1");
  w.Circle(10, 0, 1.25, 1).Circle(20, 0, 1, 2).Circle(30, 0, 1, 3).Circle(40, 0, 1, 4);
  w.Line(0, 0, 10, 0, 7).Line(20, 0, 10, 0).Line(20, 0, 30, 0);  // the middle wire is drawn backwards
  ImportedDrawing d;
  d.Load(w);
  ASSERT_EQ(d.dxf->TportLists.size(), 1u);
  const TPort_Class& port = *d.dxf->TportLists[0];
  EXPECT_EQ(LampIds(port), (std::vector<std::int32_t>{1, 2, 3}));
  ASSERT_EQ(port.line.size(), 3u);
  EXPECT_EQ(port.line[0]->Color, 7);
  EXPECT_EQ(port.line[1]->StartPoint, d.dxf->TransformPoint(20, 0));
  EXPECT_FALSE(port.cir[0]->UsedInGraph);
  EXPECT_EQ(port.cir[0]->Radius, 1.25);
  EXPECT_EQ(port.cir[0]->GridCol, 1);
  EXPECT_EQ(port.cir[2]->GridCol, 3);
  EXPECT_TRUE(d.dxf->Lines[1]->UsedInGraph);
  EXPECT_TRUE(d.dxf->Circles[0]->UsedInGraph);
  EXPECT_FALSE(d.dxf->Circles[3]->UsedInGraph);
  EXPECT_EQ(d.host.canvas.cir_size, 1.25);
  EXPECT_TRUE(port.polylines.empty());
}

TEST(DxfPorts, ToleranceAtTheTextAndAtTheLamps) {
  struct Case {
    const char* name;
    double wire_start_x;  // the text sits at 0, the wire runs to 10 over it
    double lamp_x;        // a lamp of radius 1
    std::size_t wires, lamps;
  } cases[] = {
      {"start 0.1 from the text", -0.1, 10, 1, 1},
      {"start 0.11 from the text", -0.11, 10, 0, 0},
      {"end well inside the lamp", 0, 10.5, 1, 1},
      {"end 0.985 from the centre", 0, 10.985, 1, 1},
      {"end on the rim", 0, 11, 1, 0},
      {"end 0.995 from the centre", 0, 10.995, 1, 0},
  };
  for (const auto& c : cases) {
    DxfWriter w;
    w.Text(0, 0, "C1-P1").Line(c.wire_start_x, 0, 10, 0).Circle(c.lamp_x, 0, 1);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->TportLists[0]->line.size(), c.wires) << c.name;
    EXPECT_EQ(d.dxf->TportLists[0]->cir.size(), c.lamps) << c.name;
  }
}

// A zero-radius lamp is reached within 0.01 of its centre.
TEST(DxfPorts, ZeroRadiusLampsCountWithinTheMargin) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1").Line(0, 0, 10, 0).Circle(10.005, 0, 0, 1).Circle(10, 0.02, 0, 2);
  ImportedDrawing d;
  d.Load(w);
  EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), std::vector<std::int32_t>{1});
}

// At a branch the first wire found is followed with all its branches before
// the next one.
TEST(DxfPorts, BranchesAreWalkedDepthFirst) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1");
  w.Circle(10, 0, 1, 1).Circle(10, 10, 1, 2).Circle(10, 20, 1, 3).Circle(20, 0, 1, 4);
  w.Line(0, 0, 10, 0).Line(10, 0, 10, 10).Line(10, 10, 10, 20).Line(10, 0, 20, 0);
  ImportedDrawing d;
  d.Load(w);
  EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(d.dxf->TportLists[0]->line.size(), 4u);
}

TEST(DxfPorts, FirstPortInSortedOrderClaimsSharedLamps) {
  // Two labels at one wire end: both walk the wires, only the first gets lamps.
  {
    DxfWriter w;
    w.Text(0, 0, "C1-P1", 1).Text(0, 0, "C1-P1", 2).Line(0, 0, 10, 0).Line(10, 0, 20, 0);
    w.Circle(10, 0, 1, 1).Circle(20, 0, 1, 2);
    ImportedDrawing d;
    d.Load(w);
    ASSERT_EQ(d.dxf->TportLists.size(), 2u);
    EXPECT_EQ(d.dxf->TportLists[0]->Color, 1);
    EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(d.dxf->TportLists[1]->line.size(), 2u);
    EXPECT_TRUE(d.dxf->TportLists[1]->cir.empty());
  }
  // Two wirings meeting at one lamp: the port sorting first takes it, even
  // when its label comes later in the drawing.
  {
    DxfWriter w;
    w.Text(0, 0, "C2-P1").Line(0, 0, 10, 0).Circle(10, 0, 1, 1);
    w.Text(20, 0, "C1-P1").Line(20, 0, 10, 0).Circle(20.5, 5, 0.1, 2);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->TportLists[0]->txt, "C1-P1");
    EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), std::vector<std::int32_t>{1});
    EXPECT_TRUE(d.dxf->TportLists[1]->cir.empty());
  }
  // The same numbers on two separate wirings: each gets its own lamps.
  {
    DxfWriter w;
    w.Text(0, 0, "C1-P1").Line(0, 0, 10, 0).Circle(10, 0, 1, 1);
    w.Text(0, 50, "C1-P1").Line(0, 50, 10, 50).Circle(10, 50, 1, 2);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), std::vector<std::int32_t>{1});
    EXPECT_EQ(LampIds(*d.dxf->TportLists[1]), std::vector<std::int32_t>{2});
  }
}

TEST(DxfPorts, PolylinesWireLikeLines) {
  DxfWriter w;
  w.Text(0, 0, "C3-P2").Polyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, 3);
  w.Circle(10, 0, 1, 1).Circle(10, 10, 1, 2).Circle(20, 10, 1, 3);
  ImportedDrawing d;
  d.Load(w);
  const TPort_Class& port = *d.dxf->TportLists[0];
  EXPECT_EQ(LampIds(port), (std::vector<std::int32_t>{1, 2, 3}));
  ASSERT_EQ(port.line.size(), 3u);
  EXPECT_EQ(port.line[2]->Color, 3);
  EXPECT_TRUE(port.polylines.empty());
}

// A serpentine chain of 100,000 wires and lamps: walked without recursion.
TEST(DxfPorts, HundredThousandWireChain) {
  DxfWriter w;
  const int perRow = 400, rows = 250;
  std::vector<std::pair<double, double>> pts;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < perRow; ++i) pts.emplace_back(r % 2 == 0 ? i : perRow - 1 - i, r);
  w.Text(-1, 0, "C1-P1").Line(-1, 0, pts[0].first, pts[0].second);
  for (std::size_t k = 0; k < pts.size(); ++k) {
    w.Circle(pts[k].first, pts[k].second, 0.25, static_cast<int>(k));
    if (k + 1 < pts.size()) w.Line(pts[k].first, pts[k].second, pts[k + 1].first, pts[k + 1].second);
  }
  ImportedDrawing d;
  d.Load(w, 1000, 1000);
  const TPort_Class& port = *d.dxf->TportLists[0];
  ASSERT_EQ(port.line.size(), 100'000u);
  ASSERT_EQ(port.cir.size(), 100'000u);
  for (std::size_t k = 0; k < port.cir.size(); ++k)
    ASSERT_EQ(port.cir[k]->Color, static_cast<std::int32_t>(k));
  EXPECT_EQ(d.host.canvas.w, perRow);
  EXPECT_EQ(d.host.canvas.h, rows);
}

// 100,000 lamps on one spot at a wire end: all become lamps, in drawing order.
TEST(DxfPorts, HundredThousandCoincidentLamps) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1").Line(0, 0, 5, 5);
  for (int i = 0; i < 100'000; ++i) w.Circle(5, 5, 0, i);
  ImportedDrawing d;
  d.Load(w);
  const TPort_Class& port = *d.dxf->TportLists[0];
  ASSERT_EQ(port.cir.size(), 100'000u);
  for (std::size_t k = 0; k < port.cir.size(); ++k)
    ASSERT_EQ(port.cir[k]->Color, static_cast<std::int32_t>(k));
  EXPECT_EQ(d.host.canvas.w, 1);
  EXPECT_EQ(d.host.bg_points.size(), 1u);
}


// Many identical wires under one label, and many nearly identical ones: each
// is taken once, in drawing order, with memory and time linear in the wires.
TEST(DxfPorts, DuplicateWiresAreEachTakenOnce) {
  constexpr int kWires = 20'000;
  for (const double shift : {0.0, 1e-6}) {
    SCOPED_TRACE(shift);
    DxfWriter w;
    w.Text(0, 0, "C1-P1").Circle(0, 0, 1, 0).Circle(10, 0, 1, 1);
    for (int i = 0; i < kWires; ++i) w.Line(i * shift, 0, 10 + i * shift, 0, i);
    ImportedDrawing d;
    d.Load(w);
    const TPort_Class& port = *d.dxf->TportLists[0];
    ASSERT_EQ(port.line.size(), static_cast<std::size_t>(kWires));
    for (int i = 0; i < kWires; ++i) ASSERT_EQ(port.line[i]->Color, i);
    EXPECT_EQ(LampIds(port), (std::vector<std::int32_t>{0, 1}));
  }
}

// Two ports on one wiring: the second walk starts afresh and takes the same
// wires again, while the lamps stay with the first port.
TEST(DxfPorts, EachPortWalksTheWiresAfresh) {
  DxfWriter w;
  w.Text(0, 0, "C1-P1").Text(0, 0, "C1-P2");
  for (int i = 0; i < 5; ++i) w.Line(i * 10, 0, i * 10 + 10, 0).Line(i * 10, 0, i * 10 + 10, 0);
  for (int i = 1; i <= 5; ++i) w.Circle(i * 10, 0, 1, i);
  ImportedDrawing d;
  d.Load(w);
  ASSERT_EQ(d.dxf->TportLists.size(), 2u);
  EXPECT_EQ(d.dxf->TportLists[0]->line.size(), 10u);
  EXPECT_EQ(d.dxf->TportLists[1]->line.size(), 10u);
  EXPECT_EQ(LampIds(*d.dxf->TportLists[0]), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(d.dxf->TportLists[1]->cir.empty());
}

}  // namespace
}  // namespace qv
