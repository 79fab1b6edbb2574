/*
 * Tests the main view: zooming about the mouse, panning with the middle button, the status-bar
 * texts, the screen bounds and outline drawn around the chains, and the culling of background
 * points. The ViewTest fixture starts the editor and sizes Panel3 to 800×600, the size Expected
 * culls against. AddChain and SetCanvas write straight into the document and the canvas, so each
 * test sets up exactly the state it checks. Expected is a plain scan of every background point,
 * and Drawn reads back what the renderer was given, so the two can be compared.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>
#include <random>

#include "editor/layout_view.h"
#include "editor/core/view_transform.h"
#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

class ViewTest : public EditorTest {
 protected:
  // The 800×600 panel size is what the culling margins in Expected assume.
  void SetUp() override {
    Start();
    main().Panel3->resize(800, 600);
  }
  TForm1& f() { return main(); }
  // Each graph is numbered by the current graph count and registered with the document's quad
  // tree. Lamps are numbered from 1, and each lamp is joined to the one before it, so n lamps give
  // n−1 edges.
  void AddChain(std::int32_t c, std::int32_t p, std::vector<std::pair<float, float>> lamps, float radius = 3) {
    auto g = std::make_unique<TGraph>(static_cast<std::int32_t>(f().Document().Graphs.size()), f().Document().QuadTree.get());
    g->SetGC(c);
    g->SetGP(p);
    g->SetGTXT(PortLabel(c, p));
    TGraphNode* prev = nullptr;
    std::int32_t id = 1;
    for (auto [x, y] : lamps) {
      TGraphNode* n =
          g->AddNode(std::make_unique<TGraphNode>(x, y, 0xFFFF0000, radius, id++, g->GTXT(), false, 0, 0));
      if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, n, 0xFF0000FF, false));
      prev = n;
    }
    f().Document().Graphs.push_back(std::move(g));
  }
  // Reads the canvas, changes it and writes it back through set_p_canvas, so any checks that
  // setter makes also apply here; UnusableZoomCountsAsOne relies on this.
  void SetCanvas(float scale, float ox, float oy, double cirSize) {
    z_canvas_class c = f().p_canvas();
    c.GlobalScale = scale;
    c.GlobalOffsetX = ox;
    c.GlobalOffsetY = oy;
    c.cir_size = cirSize;
    f().set_p_canvas(c);
  }
};

// Each step multiplies GlobalScale, and a step that would leave the scale below 1 is refused. The
// world point under the mouse stays put through the accepted steps.
TEST_F(ViewTest, WheelStepsZoomAboutTheMouseAndNeverReachOne) {
  const TPointF p{200, 150};
  auto under = [&] { return ScreenToWorld(f().p_canvas(), p.X, p.Y); };
  const TPointD before = under();
  f().DoZoomAtMouse(p, 1.1f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f);
  f().DoZoomAtMouse(p, 1.1f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f * 1.1f);
  f().DoZoomAtMouse(p, 0.9f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f * 1.1f * 0.9f);
  // From 1.089 a step out would reach 0.98: refused.
  f().DoZoomAtMouse(p, 0.9f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f * 1.1f * 0.9f);
  const TPointD after = under();
  EXPECT_NEAR(after.X, before.X, 1e-3);
  EXPECT_NEAR(after.Y, before.Y, 1e-3);

  // At scale 1 a step out would give 0.9, below 1, so it is refused.
  SetCanvas(1, 0, 0, 0);
  f().DoZoomAtMouse(p, 0.9f);
  EXPECT_EQ(f().p_canvas().GlobalScale, 1.0f);

  // An old project's zoom below 1 is kept: both candidates are refused.
  SetCanvas(0.8f, 5, 5, 0);
  // From 0.8 a step in gives 0.88, still below 1, so it is refused as well.
  f().DoZoomAtMouse(p, 1.1f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 0.8f);
  f().DoZoomAtMouse(p, 0.9f);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 0.8f);
}

// Zero, negative, NaN and infinite scales are all stored as 1, and a zoom afterwards still yields
// a finite offset.
TEST_F(ViewTest, UnusableZoomCountsAsOne) {
  for (float bad : {0.0f, -2.0f, NAN, INFINITY}) {
    SetCanvas(bad, 0, 0, 0);
    EXPECT_EQ(f().p_canvas().GlobalScale, 1.0f) << bad;
  }
  f().DoZoomAtMouse(TPointF{10, 10}, 1.1f);
  EXPECT_TRUE(std::isfinite(f().p_canvas().GlobalOffsetX));
}

TEST_F(ViewTest, WheelOnlyOverThePanelAndNotWhileBusy) {
  const QPoint inside = f().Panel3->mapToGlobal(QPoint(20, 20));
  const QPoint outside = f().Panel3->mapToGlobal(QPoint(-5, 20));
  // A wheel turn outside Panel3 returns false and leaves both the scale and the settle timer
  // untouched.
  EXPECT_FALSE(f().FormMouseWheel(120, outside));
  EXPECT_EQ(f().p_canvas().GlobalScale, 1.0f);
  EXPECT_FALSE(f().FScaleTimer->isActive());
  {
    // While BusyScope is alive m_bool is set and the wheel is refused; leaving the scope clears
    // it.
    TForm1::BusyScope busy(f());
    EXPECT_TRUE(f().p_canvas().m_bool);
    EXPECT_FALSE(f().FormMouseWheel(120, inside));
  }
  EXPECT_FALSE(f().p_canvas().m_bool);
  // One notch of 120 inside the panel zooms by 1.1 and starts FScaleTimer; its handler stops the
  // timer again.
  EXPECT_TRUE(f().FormMouseWheel(120, inside));
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f);
  EXPECT_TRUE(f().FScaleTimer->isActive());
  f().FScaleTimerTimer();
  EXPECT_FALSE(f().FScaleTimer->isActive());
}

// Real events: the wheel over the view zooms, over the effect tree it does
// not; a middle-button drag on the view pans.
TEST_F(ViewTest, EventsReachTheHandlers) {
  // Sends a real QWheelEvent with the given vertical angle delta and reports whether the widget
  // accepted it.
  auto wheel = [](QWidget* w, QPoint at, int delta) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
  };
  // Turning the wheel over the effect tree must not zoom the view.
  wheel(f().TreeView2, QPoint(5, 5), 120);
  EXPECT_EQ(f().p_canvas().GlobalScale, 1.0f);
  EXPECT_TRUE(wheel(f().Panel3, QPoint(30, 40), 120));
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalScale, 1.1f);
  EXPECT_TRUE(f().FScaleTimer->isActive());

  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, f().Panel3->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(f().Panel3, &e);
  };
  const float x0 = f().p_canvas().GlobalOffsetX;
  // Moving from (50,50) to (60,45) with the middle button held shifts the offset by 10 in X, and
  // status panel 3 shows the last mouse position.
  mouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::MiddleButton, Qt::MiddleButton);
  mouse(QEvent::MouseMove, QPoint(60, 45), Qt::NoButton, Qt::MiddleButton);
  mouse(QEvent::MouseButtonRelease, QPoint(60, 45), Qt::MiddleButton, Qt::NoButton);
  EXPECT_FLOAT_EQ(f().p_canvas().GlobalOffsetX, x0 + 10);
  EXPECT_EQ(f().StatusText(3), QStringLiteral("[60,45]"));
}

TEST_F(ViewTest, MiddleDragPansAndStatusBarFollowsTheMouse) {
  // A left-button drag does not pan.
  f().Panel3MouseDown(Qt::LeftButton, 100, 100);
  f().Panel3MouseMove(150, 150);
  EXPECT_EQ(f().p_canvas().GlobalOffsetX, 0.0f);
  // A middle drag from (100,100) to (110,95) moves the offsets by (10,−5).
  f().Panel3MouseDown(Qt::MiddleButton, 100, 100);
  f().Panel3MouseMove(110, 95);
  EXPECT_EQ(f().p_canvas().GlobalOffsetX, 10.0f);
  EXPECT_EQ(f().p_canvas().GlobalOffsetY, -5.0f);
  // FormMouseMove pans as well while the drag is on: x 112 gives offset 12.
  f().FormMouseMove(112, 95);
  EXPECT_EQ(f().p_canvas().GlobalOffsetX, 12.0f);
  // Releasing ends the drag and starts the settle timer; later moves update panel 3 and no longer
  // pan. Panel 2 shows the offsets.
  f().Panel3MouseUp(Qt::MiddleButton, 112, 95);
  EXPECT_FALSE(f().FIsMiddleDragging);
  EXPECT_TRUE(f().FScaleTimer->isActive());
  f().Panel3MouseMove(120, 90);
  EXPECT_EQ(f().p_canvas().GlobalOffsetX, 12.0f);
  EXPECT_EQ(f().StatusText(3), QStringLiteral("[120,90]"));
  EXPECT_EQ(f().StatusText(2), QStringLiteral("[12,-5]"));
  // An empty document keeps the inverted bounds.
  EXPECT_EQ(f().StatusText(1),
            QStringLiteral("[3.40282346638529E38,3.40282346638529E38--3.40282346638529E38,-3.40282346638529E38]"));
}

// Prints up to 15 significant digits, in exponent form for 1E20 and 1E-6 but not for 0.00001.
// 12.3f shows the float's rounding error once widened to double, and a second argument sets the
// decimal separator.
TEST(ViewFormatTest, GeneralFormatWithFifteenDigits) {
  const std::pair<double, const char*> cases[] = {
      {12.3f, "12.3000001907349"}, {0, "0"},          {100, "100"},       {0.5, "0.5"},
      {-2.25, "-2.25"},            {1e20, "1E20"},    {1e-6, "1E-6"},     {0.00001, "0.00001"},
      {1.5e15, "1.5E15"},          {123456789012345.0, "123456789012345"}, {kMaxSingle, "3.40282346638529E38"},
      {-kMaxSingle, "-3.40282346638529E38"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(FormatGeneral15(v), text) << v;
  EXPECT_EQ(FormatGeneral15(2.5, ','), "2,5");
}

TEST_F(ViewTest, RedrawSetsScreenBoundsAndOutline) {
  AddChain(1, 1, {{100, 100}, {200, 100}});
  AddChain(1, 2, {{150, 300}});
  // On a controller's ports, as an import puts them: drawn in their colours.
  contro_parameters model;
  // With two ports per controller, BuildControllersFromGraphs puts both chains on controller
  // ports, as an import does.
  model.portn = 2;
  f().BuildControllersFromGraphs(f().Document().Graphs, f().Document().Controllers, model);
  // Scale 2, offset (10,20), cir_size 3: MinX = (100−3)·2+10−3 = 201 and MaxY = (300+3)·2+20+3 =
  // 629.
  SetCanvas(2, 10, 20, 3);
  f().RedrawAll();
  const z_canvas_class c = f().p_canvas();
  // Chain boxes include the radii; the bounds grow by cir_size in pixels.
  EXPECT_FLOAT_EQ(c.GlobalMinX, (100 - 3) * 2 + 10 - 3);
  EXPECT_FLOAT_EQ(c.GlobalMinY, (100 - 3) * 2 + 20 - 3);
  EXPECT_FLOAT_EQ(c.GlobalMaxX, (200 + 3) * 2 + 10 + 3);
  EXPECT_FLOAT_EQ(c.GlobalMaxY, (300 + 3) * 2 + 20 + 3);
  const auto& lines = f().Renderer->LineInstances();
  // One chain edge plus the four lines of the outline; lines[1] starts at the bounds' minimum
  // corner with red 0.3. The three point instances are the three lamps.
  ASSERT_EQ(lines.size(), 1u + 4u);
  EXPECT_FLOAT_EQ(lines[1].StartPos.x, c.GlobalMinX);
  EXPECT_FLOAT_EQ(lines[1].StartPos.y, c.GlobalMinY);
  EXPECT_FLOAT_EQ(lines[1].Color.r, 0.3f);
  EXPECT_EQ(f().Renderer->Instances().size(), 3u);
}

// With nothing to measure, the bounds stay at +max/−max and no outline is drawn.
TEST_F(ViewTest, EmptyDocumentDrawsNoOutline) {
  f().RedrawAll();
  const z_canvas_class c = f().p_canvas();
  EXPECT_EQ(c.GlobalMinX, kMaxSingle);
  EXPECT_EQ(c.GlobalMaxY, -kMaxSingle);
  EXPECT_TRUE(f().Renderer->LineInstances().empty());
}

// Reference culling: nothing is drawn unless scale·cir_size, taken in double, exceeds 1. Otherwise
// a point is kept when its screen position lies strictly within 50 px beyond each edge of w×h, so
// at w = 800, −49.9 and 849.9 are kept while −50 and 850 are not.
std::vector<std::pair<float, float>> Expected(const z_canvas_class& c, const TBgPointList& pts, int w, int h) {
  std::vector<std::pair<float, float>> out;
  if (!(static_cast<double>(c.GlobalScale) * c.cir_size > 1)) return out;
  for (const TBgPoint& p : pts) {
    const TPointD s = WorldToScreen(c, p.X, p.Y);
    if (-50 < s.X && s.X < w + 50 && -50 < s.Y && s.Y < h + 50) {
      out.emplace_back(static_cast<float>(s.X), static_cast<float>(s.Y));
    }
  }
  return out;
}

// Lists the positions sent to the renderer, in the order they were sent.
std::vector<std::pair<float, float>> Drawn(TForm1& f) {
  std::vector<std::pair<float, float>> out;
  for (const auto& p : f.Renderer->PointInstances()) out.emplace_back(p.Position.x, p.Position.y);
  return out;
}

TEST_F(ViewTest, BackgroundPointsNearTheEdgeAndTooSmallToSee) {
  *f().BgPoint() = {{0, 0, -50, 10, 0}, {0, 1, -49.9, 10, 0}, {0, 2, 849.9, 10, 0}, {0, 3, 850, 10, 0}};
  // At scale 1 and cir_size 2 the two points strictly inside the margin are drawn, each with size
  // 4.
  SetCanvas(1, 0, 0, 2);
  f().RedrawAll();
  EXPECT_EQ(Drawn(f()), (std::vector<std::pair<float, float>>{{-49.9f, 10}, {849.9f, 10}}));
  ASSERT_FALSE(f().Renderer->PointInstances().empty());
  EXPECT_EQ(f().Renderer->PointInstances()[0].Size, 4.0f);
  EXPECT_FLOAT_EQ(f().Renderer->PointInstances()[0].Color.r, 0.6f);
  // At cir_size 1 the product 1·1 is not above 1, so no point is drawn.
  SetCanvas(1, 0, 0, 1);
  f().RedrawAll();
  EXPECT_TRUE(Drawn(f()).empty());
}

// The lattice shortcut must send exactly what a scan of every point sends.
TEST_F(ViewTest, LatticeCullingMatchesAFullScan) {
  // A 60×90 lattice with 12.25 spacing, running right from x = 3.5 and down from y = 700.
  const int rows = 60, cols = 90;
  TBgPointList lattice;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) lattice.push_back({r, c, 3.5 + c * 12.25, 700 - r * 12.25, 0});
  }
  TBgPointList irregular = lattice;
  irregular[1234].X += 40;  // one point off the lattice: the view falls back to the scan
  // A fixed seed makes the 40 views the same on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> scale(1.0f, 6.0f), offset(-3000.0f, 900.0f);
  for (const TBgPointList* list : {&lattice, &irregular}) {
    *f().BgPoint() = *list;
    for (int i = 0; i < 40; ++i) {
      // View 0 is the identity; the others draw scale 1–6 and offsets −3000–900. Since cir_size is
      // 1.5 and the scale is at least 1, the product always exceeds 1, so culling is always
      // tested, never the hide-all case.
      SetCanvas(i == 0 ? 1.0f : scale(rng), i == 0 ? 0.0f : offset(rng), i == 0 ? 0.0f : offset(rng), 1.5);
      f().RedrawAll();
      EXPECT_EQ(Drawn(f()), Expected(f().p_canvas(), *list, 800, 600)) << "view " << i;
    }
  }
}

// After the chain index is emptied, the settle handler stops the timer and refills it: 3 entries
// for a chain of two lamps and one edge.
TEST_F(ViewTest, SettleRebuildsTheChainIndex) {
  AddChain(1, 1, {{100, 100}, {200, 100}});
  f().Document().QuadTree->Clear();
  ASSERT_EQ(f().Document().QuadTree->Count(), 0u);
  f().FScaleTimer->start();
  f().FScaleTimerTimer();
  EXPECT_FALSE(f().FScaleTimer->isActive());
  EXPECT_EQ(f().Document().QuadTree->Count(), 3u);
}

}  // namespace
}  // namespace qv::test
