/*
 * Exercises chains of lamps and wires: their bounding boxes, how they file lamps and wires into a
 * shared quad tree, cloning, turning them into renderer instances for one view, and reading and
 * writing them as JSON. Lamp and AddChain build the test data. A chain given a tree at
 * construction files each lamp and wire there as AddNode and AddEdge add them, and Everything
 * counts the filed elements by querying a rectangle that covers any coordinate. Drawing tests use
 * a fresh TOpenGLRenderer per case, so its instance lists hold only that chain's output.
 */
#include "layout_core/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"

namespace qv {
namespace {

// Builds a lamp at (x, y) with the given id, radius, colour and label. The defaults give an opaque
// colour and the label "C1-P1", and the remaining constructor arguments are false, 0, 0 in every
// test.
std::unique_ptr<TGraphNode> Lamp(float x, float y, std::int32_t id, float radius = 5,
                                 TAlphaColor color = 0xFF112233, std::string text = "C1-P1") {
  return std::make_unique<TGraphNode>(x, y, color, radius, id, std::move(text), false, 0, 0);
}

// A chain of `n` lamps along X, wired in order.
TGraph& AddChain(TGraphList& chains, TQuadTree& tree, std::int32_t c, std::int32_t n, float x0, float y) {
  // The chain's id is the list's size before the push, so the first chain added gets 0 and the
  // second gets 1.
  auto g = std::make_unique<TGraph>(static_cast<std::int32_t>(chains.size()), &tree);
  g->c = c;
  g->p = 1;
  // Lamps take this label as their text, so a chain built with c = 3 gives its lamps the text
  // "C3-P1", as the clone test expects.
  g->txt = PortLabel(c, 1);
  TGraphNode* prev = nullptr;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Lamp i sits at x0 + 10 * i with id i and radius 2, so with x0 = 0 the lamps lie at x 10, 20,
    // ..., 10n.
    TGraphNode* node = g->AddNode(Lamp(x0 + 10.0f * static_cast<float>(i), y, i, 2, 0xFF00FF00, g->txt));
    // Each lamp after the first is wired to the one before it, so n lamps give n - 1 wires and 2n
    // - 1 filed elements.
    if (prev != nullptr) g->AddEdge(std::make_unique<TGraphEdge>(prev, node, 0xFF0000FF, false));
    prev = node;
  }
  chains.push_back(std::move(g));
  // The reference stays valid after later push_back calls because the vector holds unique_ptrs and
  // the chain object itself never moves.
  return *chains.back();
}

std::vector<TGraphicElement*> Everything(TQuadTree& tree) {
  return tree.Query({-1e30f, -1e30f, 1e30f, 1e30f});
}

// With no lamps the box is inverted: the minimum sits at the largest float and the maximum at its
// negative, so the first lamp added takes over both ends.
TEST(TGraph, EmptyChainHasEmptyBounds) {
  TGraph g(3, nullptr);
  g.RecalcBounds();
  EXPECT_EQ(g.graph_id(), 3);
  EXPECT_EQ(g.MinX(), 3.4028235e38f);
  EXPECT_EQ(g.MinY(), 3.4028235e38f);
  EXPECT_EQ(g.MaxX(), -3.4028235e38f);
  EXPECT_EQ(g.MaxY(), -3.4028235e38f);
}

// Lamp a at (10, 20) with radius 5 spans x 5..15 and y 15..25; lamp b at (50, 8) with radius 1
// spans x 49..51 and y 7..9. Together they give the box 5, 7, 51, 25.
TEST(TGraph, BoundsIncludeRadiiButNotWires) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraph g(0, &tree);
  TGraphNode* a = g.AddNode(Lamp(10, 20, 1, 5));
  TGraphNode* b = g.AddNode(Lamp(50, 8, 2, 1));
  g.AddEdge(std::make_unique<TGraphEdge>(a, b, 0xFF0000FF));
  EXPECT_EQ(g.MinX(), 5);
  EXPECT_EQ(g.MinY(), 7);
  EXPECT_EQ(g.MaxX(), 51);
  EXPECT_EQ(g.MaxY(), 25);
  // Writing X directly does not touch the box; only RecalcBounds brings MaxX to 30 + 1.
  b->X = 30;  // moved behind the chain's back
  g.RecalcBounds();
  EXPECT_EQ(g.MaxX(), 31);
}

// A wire's position is the midpoint of its two lamp centres, (20, 30), and its bounds span the
// centres alone, without the radius of 3.
TEST(TGraphEdge, PositionBoundsAndIds) {
  TGraphNode a(10, 40, 0, 3, 4, "", false, 0, 0);
  TGraphNode b(30, 20, 0, 3, 5, "", false, 0, 0);
  TGraphEdge e(&a, &b, 0xFF0000FF);
  EXPECT_EQ(e.X, 20);
  EXPECT_EQ(e.Y, 30);
  EXPECT_FALSE(e.Selected());
  EXPECT_EQ(e.FNode1ID, 4);
  EXPECT_EQ(e.FNode2ID, 5);
  EXPECT_EQ(e.GetBounds(), (TRectF{10, 20, 30, 40}));
  EXPECT_EQ(e.Color(), 0xFF0000FFu);

  // With only one end the second id reads 0 and GetBounds stays a default TRectF.
  TGraphEdge loose(&a, nullptr, 1);
  EXPECT_EQ(loose.FNode2ID, 0);
  EXPECT_EQ(loose.GetBounds(), TRectF{}) << "bounds stay as they were without both ends";
}

// FromJSON looks the ids 4 and 5 up among the lamps of g; the colour 0xFF0000FF is written as the
// unsigned decimal 4278190335.
TEST(TGraphEdge, JsonRoundTripFindsLampsInChain) {
  TGraph g(0, nullptr);
  TGraphNode* a = g.AddNode(Lamp(10, 40, 4));
  TGraphNode* b = g.AddNode(Lamp(30, 20, 5));
  const TGraphEdge e(a, b, 0xFF0000FF);
  EXPECT_EQ(WriteJson(e.ToJSON()), R"({"Node1ID":4,"Node2ID":5,"Color":4278190335})");

  TGraphEdge back(nullptr, nullptr, 0);
  back.FromJSON(e.ToJSON(), g);
  EXPECT_EQ(back.Node1, a);
  EXPECT_EQ(back.Node2, b);
  EXPECT_EQ(back.Color(), 0xFF0000FFu);
  EXPECT_EQ(back.FBounds, (TRectF{10, 20, 30, 40}));

  // Node1ID is absent, so the wire keeps id 4 and lamp a. Id 9 names no lamp in g, so Node2
  // becomes null and the box from the previous read is left as it was.
  back.FromJSON(JsonValue::parse(R"({"Node2ID":9})"), g);
  EXPECT_EQ(back.Node1, a) << "absent key keeps the id";
  EXPECT_EQ(back.Node2, nullptr);
  EXPECT_EQ(back.FBounds, (TRectF{10, 20, 30, 40})) << "bounds kept without both ends";
}

TEST(TGraph, AddNodeGrowsTheSharedTreeAndKeepsEarlierElements) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraphList chains;
  TGraph& g = AddChain(chains, tree, 1, 30, 0, 100);  // enough to split the root
  const std::size_t before = Everything(tree).size();
  EXPECT_EQ(before, 30u + 29u);
  // The lamp at x 1500 with radius 4 lies outside the 0..1000 root, so the root widens to 1504,
  // and the 59 elements filed before it stay findable.
  g.AddNode(Lamp(1500, 200, 31, 4));
  EXPECT_EQ(tree.RootBounds(), (TRectF{0, 0, 1504, 1000}));
  EXPECT_EQ(Everything(tree).size(), before + 1);
}

// After Clear the tree is empty, so every element found comes from UpdateQuadTree; two calls must
// still give 2 chains of 5 lamps and 4 wires each, 18 in all. The second chain lies on y = 300, so
// its moved first lamp at (900, 300) and the wire from it to the lamp at x 20 both meet the query
// box. MaxX of 902 is 900 plus the radius of 2, showing the bounds were recomputed.
TEST(TGraph, UpdateQuadTreeIndexesEveryChain) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraphList chains;
  AddChain(chains, tree, 1, 5, 0, 100);
  AddChain(chains, tree, 2, 5, 0, 300);
  tree.Clear();
  chains[1]->Nodes()[0]->X = 900;  // a lamp moved since it was filed
  TGraph::UpdateQuadTree(chains);
  TGraph::UpdateQuadTree(chains);  // twice: no duplicates
  const auto all = Everything(tree);
  EXPECT_EQ(all.size(), 2u * (5 + 4));
  EXPECT_EQ(std::count(all.begin(), all.end(), chains[0]->Nodes()[0]), 1);
  EXPECT_EQ(tree.Query({895, 295, 905, 305}).size(), 2u) << "the moved lamp and its wire";
  EXPECT_EQ(chains[1]->MaxX(), 902);
}

// The copy takes the new id 9 and the tree it is given. It keeps C = 3 but builds its label afresh
// instead of copying "stale", drops the selection, and points its wires at its own lamps, filing 4
// lamps and 3 wires in the cleared tree.
TEST(TGraph, CloneCopiesLampsAndWiresWithFreshLabel) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraphList chains;
  TGraph& src = AddChain(chains, tree, 3, 4, 0, 50);
  src.txt = "stale";
  src.Nodes()[1]->SetSelected(true);
  tree.Clear();
  auto copy = src.Clone(9, &tree);
  EXPECT_EQ(copy->graph_id(), 9);
  EXPECT_EQ(copy->GC(), 3);
  EXPECT_EQ(copy->GTXT(), "C3-P1");
  ASSERT_EQ(copy->Nodes().size(), 4u);
  ASSERT_EQ(copy->Edges().size(), 3u);
  EXPECT_EQ(copy->Nodes()[2]->Text, "C3-P1");
  EXPECT_FALSE(copy->Nodes()[1]->Selected());
  EXPECT_EQ(copy->Edges()[0]->Node2, copy->Nodes()[1]);
  EXPECT_EQ(Everything(tree).size(), 7u);
}

// A font of fixed metrics: every printable code advances 10 px, rises 30, and
// hangs 5 below the base line.
std::unique_ptr<TFont> FixedFont(std::uint32_t advancePx = 10) {
  // Each glyph is 8 wide and 35 high with a bearing of (1, 30). The advance is advancePx shifted
  // left by 6, which the label tests measure as advancePx per glyph.
  std::map<std::uint8_t, TCharacter> glyphs;
  for (int code = 32; code <= 126; ++code)
    glyphs[static_cast<std::uint8_t>(code)] = {0, {8, 35}, {1, 30}, advancePx << 6};
  return std::make_unique<TFont>(std::move(glyphs), 48);
}

// The defaults describe an unscaled, unshifted view of 800 by 600.
struct View {
  float scale = 1, offX = 0, offY = 0, cX = 0, cY = 0;
  std::int32_t w = 800, h = 600;
};

void Draw(TGraph& g, TOpenGLRenderer& r, const View& v, bool lock) {
  g.UpdateOpenGLInstances(r, v.scale, v.offX, v.offY, v.cX, v.cY, v.w, v.h, lock);
}

// With the default view a lamp is drawn only when -100 < x < 900 and -100 < y < 700; a centre
// exactly 100 beyond any edge is dropped.
TEST(TGraphUpdateOpenGLInstances, VisibilityUsesStrictMargins) {
  struct Case {
    const char* name;
    float x, y;
    bool visible;
  } cases[] = {
      {"x = -100", -100, 10, false},
      {"x = -99.9", -99.9f, 10, true},
      {"y = -100", 10, -100, false},
      {"x = width + 100", 900, 10, false},
      {"x just inside right", 899.9f, 10, true},
      {"y = height + 100", 10, 700, false},
  };
  for (const auto& c : cases) {
    TGraph g(0, nullptr);
    g.AddNode(Lamp(c.x, c.y, 2, 5));
    TOpenGLRenderer r;
    Draw(g, r, {}, false);
    EXPECT_EQ(r.Instances().size(), c.visible ? 1u : 0u) << c.name;
  }
}

// With scale 2, centre (10, 10) and offset (5, -5), lamp a at (10, 20) maps to ((10 - 10) * 2 + 10
// + 5, (20 - 10) * 2 + 10 - 5) = (15, 25), and b at x 30 maps to x 55; the radius of 4 doubles to
// 8. Colours are the ARGB bytes scaled to 0..1 with alpha dropped, and the selected lamp b is
// drawn in (1, 10/255, 1) whatever its own colour.
TEST(TGraphUpdateOpenGLInstances, ScreenTransformColoursAndWires) {
  TGraph g(0, nullptr);
  TGraphNode* a = g.AddNode(Lamp(10, 20, 1, 4, 0xFF336699));
  TGraphNode* b = g.AddNode(Lamp(30, 20, 2, 4, 0x00FF0000));
  b->SetSelected(true);
  g.AddEdge(std::make_unique<TGraphEdge>(a, b, 0xFFFF8000));
  TOpenGLRenderer r;
  View v;
  v.scale = 2, v.cX = 10, v.cY = 10, v.offX = 5, v.offY = -5;
  Draw(g, r, v, false);
  // x = (X - cX) * scale + cX + offX
  ASSERT_EQ(r.Instances().size(), 2u);
  EXPECT_EQ(r.Instances()[0].Position, (TVector2f{15, 25}));
  EXPECT_EQ(r.Instances()[0].Radius, 8);
  EXPECT_EQ(r.Instances()[0].Color, (TVector3f{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f}));
  EXPECT_EQ(r.Instances()[1].Color, (TVector3f{1, 10 / 255.0f, 1})) << "selected";
  ASSERT_EQ(r.LineInstances().size(), 1u);
  EXPECT_EQ(r.LineInstances()[0].StartPos, (TVector2f{15, 25}));
  EXPECT_EQ(r.LineInstances()[0].EndPos, (TVector2f{55, 25}));
  EXPECT_EQ(r.LineInstances()[0].Color, (TVector3f{1, 0x80 / 255.0f, 0}));
}

// Under the design lock each lamp is drawn in its frame colour, so 0x7FFF0000 gives pure red.
// Neither labels nor wires are produced, even though the radius of 40 and the font would otherwise
// allow a label.
TEST(TGraphUpdateOpenGLInstances, DesignLockDrawsFrameColoursOnly) {
  TGraph g(0, nullptr);
  TGraphNode* a = g.AddNode(Lamp(10, 20, 1, 40, 0xFF336699));
  TGraphNode* b = g.AddNode(Lamp(200, 20, 2, 40));
  a->set_fcolor(0x7FFF0000);
  g.AddEdge(std::make_unique<TGraphEdge>(a, b, 0xFF0000FF));
  TOpenGLRenderer r;
  r.SetFont(FixedFont());
  Draw(g, r, {}, true);
  ASSERT_EQ(r.Instances().size(), 2u);
  EXPECT_EQ(r.Instances()[0].Color, (TVector3f{1, 0, 0})) << "fcolor, alpha ignored";
  EXPECT_TRUE(r.TextInstances().empty());
  EXPECT_TRUE(r.LineInstances().empty());
}

// A label appears only when the lamp's radius on screen is above 20; exactly 20 gives none. These
// cases set no font, yet they still produce the text instance.
TEST(TGraphUpdateOpenGLInstances, LabelsAboveTwentyPixels) {
  struct Case {
    const char* name;
    float radius;
    bool label;
  } cases[] = {{"radius 20", 20, false}, {"radius 20.5", 20.5f, true}};
  for (const auto& c : cases) {
    TGraph g(0, nullptr);
    g.AddNode(Lamp(100, 100, 3, c.radius));
    TOpenGLRenderer r;
    Draw(g, r, {}, false);
    EXPECT_EQ(r.TextInstances().size(), c.label ? 1u : 0u) << c.name;
  }

  TGraph g(0, nullptr);
  // In these tests the text scale is the screen radius over 64: 32 gives 0.5 here, and 64 gives 1
  // in the caching test. The label is centred on the lamp by subtracting half its measured size.
  // The lamp with id 1 shows the chain label, while the one with id 12 shows "12", as the
  // expectations below require.
  g.AddNode(Lamp(100, 100, 1, 32, 0, "C2-P3"));
  g.AddNode(Lamp(300, 100, 12, 32, 0, "C2-P3"));
  TOpenGLRenderer r;
  r.SetFont(FixedFont());
  Draw(g, r, {}, false);
  ASSERT_EQ(r.TextInstances().size(), 2u);
  const auto& first = r.TextInstances()[0];
  EXPECT_EQ(first.Text, "C2-P3");
  EXPECT_EQ(first.Scale, 0.5f);
  EXPECT_EQ(first.Color, (TVector3f{0, 0.8f, 0.8f}));
  // 5 glyphs of 10 px at half scale = 25 wide; (30 + 5) * 0.5 = 17.5 high.
  EXPECT_EQ(first.Position, (TVector2f{100 - 12.5f, 100 - 8.75f}));
  EXPECT_EQ(r.TextInstances()[1].Text, "12");
}

// The label "7" is a single glyph, so at scale 1 the cached width is 10.
TEST(TGraphUpdateOpenGLInstances, LabelSizeIsCachedPerScale) {
  TGraph g(0, nullptr);
  TGraphNode* n = g.AddNode(Lamp(100, 100, 7, 64));
  TOpenGLRenderer r;
  r.SetFont(FixedFont(10));
  View v;
  Draw(g, r, v, false);
  EXPECT_EQ(n->LastTextScale, 1);
  EXPECT_EQ(n->CachedTextWidth, 10);

  r.SetFont(FixedFont(20));  // a re-measure would now give 20 per glyph
  v.scale = 1.00005f;        // text scale moves by 0.00005
  // The new font would double any fresh measurement, so an unchanged width shows the size came
  // from the cache when the text scale moved by only 0.00005.
  Draw(g, r, v, false);
  EXPECT_EQ(n->CachedTextWidth, 10) << "cached size reused";

  // A change of 0.01 is large enough to re-measure: one glyph of 20 at scale 1.01.
  v.scale = 1.01f;
  Draw(g, r, v, false);
  EXPECT_FLOAT_EQ(n->CachedTextWidth, 20 * 1.01f);
  EXPECT_FLOAT_EQ(n->LastTextScale, 1.01f);
}

// The keys come out in a fixed order, with grophid carrying the chain id. The fcolor set on lamp a
// is not written, and 0xFFF0F8FF is written as 4293982463.
TEST(TGraphJson, WritesKeysInOrder) {
  TGraph g(4, nullptr);
  g.c = 2;
  g.p = 3;
  g.txt = "C2-P3";
  TGraphNode* a = g.AddNode(Lamp(1.5f, 2, 1, 0.1f, 0xFFF0F8FF, "C2-P3"));
  a->SetRow(7);
  a->SetCol(8);
  a->set_fcolor(0x12345678);
  TGraphNode* b = g.AddNode(Lamp(3, 4, 2, 0.1f, 0xFF000000, "C2-P3"));
  g.AddEdge(std::make_unique<TGraphEdge>(a, b, 0xFF0000FF));
  EXPECT_EQ(
      WriteJson(g.ToJSON()),
      R"({"grophid":4,"C":2,"P":3,"TXT":"C2-P3","Nodes":[)"
      R"({"LastTextScale":-1,"FRow":7,"FCol":8,"Radius":0.1,"NID":1,"X":1.5,"Y":2,"Color":4293982463,"Text":"C2-P3"},)"
      R"({"LastTextScale":-1,"FRow":0,"FCol":0,"Radius":0.1,"NID":2,"X":3,"Y":4,"Color":4278190080,"Text":"C2-P3"}],)"
      R"("Edges":[{"Node1ID":1,"Node2ID":2,"Color":4278190335}]})");
}

// The round trip must reproduce the text exactly, including a label holding CJK, a quote and a
// newline, and a LastTextScale of 0.3. Reading recomputes the box from the lamps but files nothing
// in the tree the chain was built with.
TEST(TGraphJson, RoundTripRecomputesBoundsAndLeavesTreeAlone) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraphList chains;
  TGraph& src = AddChain(chains, tree, 5, 6, 0.25f, 33.3f);
  src.Nodes()[2]->LastTextScale = 0.3f;
  src.Nodes()[3]->Text = "灯 \"x\"\n";
  const std::string text = WriteJson(src.ToJSON());

  TQuadTree other({0, 0, 1000, 1000});
  TGraph back(0, &other);
  back.FromJSON(JsonValue::parse(text));
  EXPECT_EQ(WriteJson(back.ToJSON()), text);
  EXPECT_EQ(back.graph_id(), src.graph_id());
  EXPECT_EQ(back.MinX(), src.MinX());
  EXPECT_EQ(back.MaxY(), src.MaxY());
  // Six lamps make five wires, and the last wire ends at the sixth lamp.
  EXPECT_EQ(back.Edges()[4]->Node2, back.Nodes()[5]);
  EXPECT_TRUE(Everything(other).empty());
}

// NID is taken over ID when both appear, ID is the fallback, and Select sets the selection. A
// colour wider than 32 bits keeps its low bits, so 4294967301 = 2^32 + 5 reads as 5, and -1 reads
// as 0xFFFFFFFF. A wrongly typed NID or Color is skipped while the rest of the lamp is still read.
TEST(TGraphJson, LampKeysOldAndNew) {
  struct Case {
    const char* name;
    const char* lamp;
    std::int32_t nid;
    float x, radius;
    TAlphaColor color;
    bool selected;
    float lastTextScale;
  } cases[] = {
      {"NID wins over ID", R"({"ID":3,"NID":5})", 5, 0, 0, 0, false, -1},
      {"older files carry only ID", R"({"ID":3,"X":2.5,"Select":true})", 3, 2.5f, 0, 0, true, -1},
      {"missing scalars keep defaults", R"({})", 0, 0, 0, 0, false, -1},
      {"colour keeps low 32 bits", R"({"Color":4294967301})", 0, 0, 0, 5, false, -1},
      {"negative colour", R"({"Color":-1})", 0, 0, 0, 0xFFFFFFFF, false, -1},
      {"mistyped keys ignored", R"({"NID":"7","Color":"1","LastTextScale":0.5})", 0, 0, 0, 0, false, 0.5f},
      {"radius and position", R"({"NID":1,"X":-3.25,"Radius":12.5})", 1, -3.25f, 12.5f, 0, false, -1},
  };
  for (const auto& c : cases) {
    TGraph g(0, nullptr);
    g.FromJSON(JsonValue::parse(std::string(R"({"Nodes":[)") + c.lamp + R"(],"Edges":[]})"));
    ASSERT_EQ(g.Nodes().size(), 1u) << c.name;
    const TGraphNode& n = *g.Nodes()[0];
    EXPECT_EQ(n.NID(), c.nid) << c.name;
    EXPECT_EQ(n.X, c.x) << c.name;
    EXPECT_EQ(n.Radius(), c.radius) << c.name;
    EXPECT_EQ(n.Color(), c.color) << c.name;
    EXPECT_EQ(n.Selected(), c.selected) << c.name;
    EXPECT_EQ(n.LastTextScale, c.lastTextScale) << c.name;
    EXPECT_EQ(n.Row(), 0) << c.name;
    EXPECT_EQ(n.fcolor(), 0u) << c.name;
  }
  // A lamp's place or size of another kind is refused: read as 0 it would move the lamp.
  for (const char* lamp : {R"({"X":"1"})", R"({"Y":null})", R"({"Radius":true})"}) {
    // X, Y or Radius of the wrong type makes the whole read throw and leaves no lamp behind.
    TGraph g(0, nullptr);
    EXPECT_THROW(g.FromJSON(JsonValue::parse(std::string(R"({"Nodes":[)") + lamp + R"(],"Edges":[]})")),
                 std::runtime_error)
        << lamp;
    EXPECT_TRUE(g.Nodes().empty()) << lamp;
  }
}

// Of the four wires only two survive: the one to the unknown lamp 7 and the one lacking Node2ID
// are dropped. The survivors keep their order.
TEST(TGraphJson, WiresToUnknownLampsAreDropped) {
  TGraph g(0, nullptr);
  g.FromJSON(JsonValue::parse(
      R"({"Nodes":[{"NID":1},{"NID":2},{"NID":3},{"NID":4},{"NID":5}],)"
      R"("Edges":[{"Node1ID":1,"Node2ID":2,"Color":255},{"Node1ID":4,"Node2ID":7},{"Node1ID":2},{"Node1ID":4,"Node2ID":5}]})"));
  ASSERT_EQ(g.Edges().size(), 2u);
  EXPECT_EQ(g.Edges()[0]->Color(), 255u);
  EXPECT_EQ(g.Edges()[1]->FNode1ID, 4);
  EXPECT_EQ(g.Edges()[1]->Node2, g.Nodes()[4]);
}

// The absent grophid and TXT keep the chain's earlier values while C is read; with no lamps the
// box returns to its empty, inverted state.
TEST(TGraphJson, ScalarKeysOptional) {
  TGraph g(9, nullptr);
  g.txt = "old";
  g.FromJSON(JsonValue::parse(R"({"C":1,"Nodes":[],"Edges":[]})"));
  EXPECT_EQ(g.graph_id(), 9);
  EXPECT_EQ(g.GC(), 1);
  EXPECT_EQ(g.GTXT(), "old");
  EXPECT_EQ(g.MinX(), 3.4028235e38f);
}

// Each case breaks the required shape: no Nodes, Nodes not an array, a lamp that is not an object,
// no Edges, Edges not an array, a wire that is not an object, and a top-level array. Every one
// must throw and leave the earlier lamp in place.
TEST(TGraphJson, MissingOrMistypedListsFail) {
  const char* cases[] = {
      R"({"Edges":[]})",
      R"({"Nodes":{},"Edges":[]})",
      R"({"Nodes":[{"NID":1},3],"Edges":[]})",
      R"({"Nodes":[{"NID":1}]})",
      R"({"Nodes":[],"Edges":"none"})",
      R"({"Nodes":[],"Edges":[[1,2]]})",
      R"([])",
  };
  for (const char* c : cases) {
    TGraph g(0, nullptr);
    g.AddNode(Lamp(1, 1, 1));
    EXPECT_THROW(g.FromJSON(JsonValue::parse(c)), std::runtime_error) << c;
    EXPECT_EQ(g.Nodes().size(), 1u) << "unchanged after a failed read: " << c;
  }
}

// AddNode filed the first lamp in the tree. Reading again replaces the chain's lamps, yet a query
// still reaches that lamp and reads its id, so the replaced lamp must stay alive.
TEST(TGraphJson, ReadingAgainKeepsFiledLampsAlive) {
  TQuadTree tree({0, 0, 1000, 1000});
  TGraph g(0, &tree);
  g.AddNode(Lamp(10, 10, 1));
  g.FromJSON(JsonValue::parse(R"({"Nodes":[{"NID":2}],"Edges":[]})"));
  // The tree still refers to the first lamp; it must still be there to read.
  const auto hits = tree.Query({0, 0, 20, 20});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(static_cast<TGraphNode*>(hits[0])->NID(), 1);
}

}  // namespace
}  // namespace qv
