/*
 * Tests how a DXF import places lamp circles on a grid and centres the drawing in the panel.
 * MedianStep picks a spacing from coordinate values. Each other test writes a drawing with
 * DxfWriter and loads it through ImportedDrawing. It then checks the host canvas steps and size,
 * each circle's GridCol and GridRow, the translated positions and the background points handed to
 * the host. The failure tests expect a DXFError and an untouched canvas, canvas_writes and
 * bg_points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "layout_core/dxf_error.h"
#include "layout_core/tests/dxf_test_util.h"

namespace qv {
namespace {

using testing::DxfWriter;
using testing::ImportedDrawing;

TEST(DxfGrid, MedianStep) {
  struct Case {
    const char* name;
    std::vector<float> values;
    float step;
  } cases[] = {{"none", {}, 1},
               {"one", {5}, 1},
               {"equal", {2, 2, 2.0005f}, 1},
               {"odd count", {0, 10, 20, 30}, 10},
               {"upper middle", {0, 10, 25}, 15},
               {"small gaps ignored", {0, 0.0005f, 10, 20}, 10}};
  // Gaps under 0.001 are dropped before the median is taken, and with no gap left the step is 1.
  // With an even number of gaps the upper middle one wins: for {0, 10, 25} the gaps 10 and 15 give
  // 15.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(MedianStep(c.values, 0.001f), c.step) << c.name;
}

struct GridCase {
  const char* name;
  std::vector<std::pair<double, double>> lamps;
  double stepX, stepY;
  std::int32_t w, h;
  std::vector<std::int32_t> cols, rows;
};

// Cells are 1-based, and x divided by the step is rounded half to even. In "halves to even" the
// gaps 10, 5, 10 give step 10; 15/10 = 1.5 and 25/10 = 2.5 both round to 2, so both lamps land in
// column 3. Rows count up from the smallest y.
TEST(DxfGrid, LampGridFromCircleCentres) {
  const GridCase cases[] = {
      {"a row", {{0, 5}, {10, 5}, {20, 5}, {30, 5}}, 10, 1, 4, 1, {1, 2, 3, 4}, {1, 1, 1, 1}},
      {"one lamp", {{7, 7}}, 1, 1, 1, 1, {1}, {1}},
      {"upper middle gap", {{0, 0}, {10, 0}, {25, 0}}, 15, 1, 3, 1, {1, 2, 3}, {1, 1, 1}},
      {"halves to even", {{0, 0}, {10, 0}, {15, 0}, {25, 0}}, 10, 1, 3, 1, {1, 2, 3, 3}, {1, 1, 1, 1}},
      {"rows from the bottom", {{0, 0}, {0, 4}, {3, 8}}, 3, 4, 2, 3, {1, 1, 2}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DxfWriter w;
    for (const auto& [x, y] : c.lamps) w.Circle(x, y, 0.5);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_DOUBLE_EQ(d.host.canvas.stepX, c.stepX);
    EXPECT_DOUBLE_EQ(d.host.canvas.stepY, c.stepY);
    EXPECT_EQ(d.host.canvas.w, c.w);
    EXPECT_EQ(d.host.canvas.h, c.h);
    EXPECT_EQ(d.dxf->d_cir_w, c.w);
    EXPECT_EQ(d.dxf->d_cir_h, c.h);
    std::vector<std::int32_t> cols, rows;
    for (const auto& circle : d.dxf->Circles) {
      cols.push_back(circle->GridCol);
      rows.push_back(circle->GridRow);
    }
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
    // One background point per grid cell, whether or not a lamp sits in it.
    EXPECT_EQ(d.host.bg_points.size(), static_cast<std::size_t>(c.w * c.h));
  }
}

TEST(DxfGrid, CentresTheDrawingInThePanel) {
  DxfWriter w;
  w.Circle(1000, 2000, 2).Circle(1100, 2050, 2).Circle(1050, 2025, 2).Text(1000, 2050, "t");
  ImportedDrawing d;
  d.Load(w, 800, 600);
  // The lamps span 100 by 50, so the offsets are (800 - 100) / 2 = 350 and (600 - 50) / 2 = 275. Y
  // is flipped, so the lamp at the bottom, y = 2000, is drawn lower, at 275 + 50 = 325.
  EXPECT_EQ(d.dxf->TranslateX(), 350);
  EXPECT_EQ(d.dxf->TranslateY(), 275);
  EXPECT_EQ(d.dxf->Circles[0]->Center, TPointD(350, 325));
  EXPECT_EQ(d.dxf->Circles[1]->Center, TPointD(450, 275));
  EXPECT_EQ(d.dxf->Circles[1]->Radius, 2);
  EXPECT_EQ(d.dxf->Texts[0]->Position, TPointD(350, 275));
  EXPECT_EQ(d.dxf->TportLists[0]->x, 350);
  // can_w and can_h hold the lamps' extent in drawing units, not the panel size.
  EXPECT_EQ(d.host.canvas.can_w, 100);
  EXPECT_EQ(d.host.canvas.can_h, 50);

  // Lamps on one vertical line: the width counts as 1.
  DxfWriter v;
  v.Circle(5, 0, 1).Circle(5, 10, 1);
  ImportedDrawing dv;
  dv.Load(v, 801, 600);
  // A zero extent counts as 1: (801 - 1) / 2 = 400. The height of 10 gives (600 - 10) / 2 = 295.
  EXPECT_EQ(dv.dxf->TranslateX(), 400);
  EXPECT_EQ(dv.dxf->TranslateY(), 295);
}

TEST(DxfGrid, BackgroundPointsCoverTheLampGridFromTheTopLeft) {
  DxfWriter w;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) w.Circle(100 + c * 10, 200 + r * 20, 1);
  ImportedDrawing d;
  // Points already in the list and the present flag must not survive the load; only the 12 new
  // points may be left.
  d.host.bg_points_present = true;
  d.host.bg_points = {TBgPoint{9, 9, 9, 9, 9}};
  d.Load(w);
  const TBgPointList& pts = d.host.bg_points;
  ASSERT_EQ(pts.size(), 12u);
  EXPECT_EQ(pts[0].Row, 0);
  EXPECT_EQ(pts[0].Col, 0);
  // Point 0 is row 0, column 0 at the top-left lamp (x 100, y 240), since the grid's top is the
  // largest y. Points run row by row, so index 5 is row 1, column 1.
  const TPointD topLeft = d.dxf->TransformPoint(100, 240);
  EXPECT_EQ(pts[0].X, topLeft.X);
  EXPECT_EQ(pts[0].Y, topLeft.Y);
  EXPECT_EQ(pts[0].Dia, 0);
  EXPECT_EQ(pts[5].Row, 1);
  EXPECT_EQ(pts[5].Col, 1);
  const TPointD p5 = d.dxf->TransformPoint(110, 220);
  EXPECT_EQ(pts[5].X, p5.X);
  EXPECT_EQ(pts[5].Y, p5.Y);
  // The top-left point is where the top-left lamp is drawn.
  EXPECT_EQ(d.dxf->Circles[8]->Center, topLeft);
}

TEST(DxfGrid, DrawingWithoutCircles) {
  DxfWriter w;
  w.Text(10, 20, "C1-P1").Line(10, 20, 30, 20);
  ImportedDrawing d;
  d.host.canvas.h = 3;
  d.host.canvas.w = 4;
  d.host.canvas.stepX = 2;
  d.host.bg_points = {TBgPoint{}, TBgPoint{}};
  const z_canvas_class before = d.host.canvas;
  d.Load(w, 801, 601);
  // Without circles the extent is 0, so the offsets are (801 - 1) / 2 and (601 - 1) / 2. The text
  // still gets the same shift and flip.
  EXPECT_EQ(d.dxf->MinX(), 0);
  EXPECT_EQ(d.dxf->MaxY(), 0);
  EXPECT_EQ(d.dxf->TranslateX(), 400);
  EXPECT_EQ(d.dxf->TranslateY(), 300);
  EXPECT_EQ(d.dxf->Texts[0]->Position, TPointD(410, 601 - 320));
  EXPECT_TRUE(d.host.bg_points.empty());
  // The grid state set before the load must come through unchanged, while the background points
  // are cleared.
  EXPECT_EQ(d.host.canvas, before);
  EXPECT_TRUE(d.host.canvas_writes.empty());
  // Wires are still walked from the port label even without lamps.
  EXPECT_EQ(d.dxf->TportLists[0]->line.size(), 1u);
}

TEST(DxfGrid, OversizedGridIsRefusedChangingNothing) {
  // Steps of 0.002 across 20,000 units, two rows: over 16,777,216 cells.
  DxfWriter w;
  // The median x gap is 0.002, so 20000 / 0.002 + 1 = 10,000,001 columns times 2 rows is about 20
  // million cells.
  w.Circle(0, 0, 0.0005).Circle(0.002, 0, 0.0005).Circle(0.004, 0, 0.0005).Circle(20000, 0, 0.0005);
  w.Circle(0, 1, 0.0005).Text(0, 0, "C1-P1").Line(0, 0, 0.002, 0);
  ImportedDrawing d;
  d.host.bg_points = {TBgPoint{1, 1, 1, 1, 1}};
  const z_canvas_class before = d.host.canvas;
  try {
    d.Load(w);
    ADD_FAILURE() << "no error";
  } catch (const DXFError& e) {
    // The message must name the cell limit.
    EXPECT_NE(std::string(e.what()).find("16777216"), std::string::npos) << e.what();
  }
  EXPECT_EQ(d.host.canvas, before);
  EXPECT_TRUE(d.host.canvas_writes.empty());
  EXPECT_EQ(d.host.bg_points, (TBgPointList{TBgPoint{1, 1, 1, 1, 1}}));
}


// The points go to the main window's list by taking over the grid's buffer:
// a copy would hold a grid near the cell limit twice.
TEST(DxfGrid, BackgroundPointsAreHandedOverNotCopied) {
  DxfWriter w;
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 30; ++c) w.Circle(c * 5, r * 5, 1);
  ImportedDrawing d;
  d.host.bg_points.reserve(10'000);
  const TBgPoint* before = d.host.bg_points.data();
  d.Load(w);
  ASSERT_EQ(d.host.bg_points.size(), 600u);
  // A new data pointer and a capacity of exactly 600, despite the reserve of 10,000, show that the
  // host's vector was replaced and not filled in place.
  EXPECT_NE(d.host.bg_points.data(), before);
  EXPECT_EQ(d.host.bg_points.capacity(), 600u);
}

// Lamps a little off their places: centres closer than half the smallest lamp
// radius share a row or column, both for the steps and for the cells.
TEST(DxfGrid, LampsSlightlyOffTheirPlacesKeepTheirCells) {
  constexpr int kSide = 100;
  std::uint32_t seed = 12345;
  auto jitter = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the seed, scaled to [0, 1) and shifted, give an offset in [-0.05, 0.05).
    // That is far below half of the radius 2, the tolerance for sharing a row or column.
    return (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.1;  // within ±0.05
  };
  DxfWriter w;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) w.Circle(1000 + c * 10 + jitter(), 500 + r * 10 + jitter(), 2);
  ImportedDrawing d;
  d.Load(w, 1500, 1500);
  EXPECT_EQ(d.host.canvas.w, kSide);
  EXPECT_EQ(d.host.canvas.h, kSide);
  EXPECT_NEAR(d.host.canvas.stepX, 10, 0.01);
  EXPECT_NEAR(d.host.canvas.stepY, 10, 0.01);
  ASSERT_EQ(d.dxf->Circles.size(), static_cast<std::size_t>(kSide * kSide));
  for (int i = 0; i < kSide * kSide; ++i) {
    // Lamps are written row by row, so lamp i sits in column i % 100 + 1 and row i / 100 + 1.
    ASSERT_EQ(d.dxf->Circles[i]->GridCol, i % kSide + 1) << i;
    ASSERT_EQ(d.dxf->Circles[i]->GridRow, i / kSide + 1) << i;
  }
  EXPECT_EQ(d.host.bg_points.size(), static_cast<std::size_t>(kSide * kSide));
}

// A panel turned by a few degrees has no exact rows; it is imported on a
// grid as fine as half a lamp radius instead of being refused.
TEST(DxfGrid, RotatedPanelIsImported) {
  const double angle = 5 * 3.14159265358979323846 / 180;
  DxfWriter w;
  std::vector<std::pair<double, double>> centres;
  for (int r = 0; r < 50; ++r)
    for (int c = 0; c < 60; ++c) {
      const double x = c * 20.0, y = r * 20.0;
      centres.emplace_back(x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle));
      w.Circle(centres.back().first, centres.back().second, 4);
    }
  ImportedDrawing d;
  ASSERT_NO_THROW(d.Load(w, 1500, 1500));
  const z_canvas_class& canvas = d.host.canvas;
  // The 64-bit product keeps the cell count from overflowing before it is compared with the limit.
  EXPECT_LE(static_cast<std::int64_t>(canvas.w) * canvas.h, kMaxDXFGridCells);
  EXPECT_GT(canvas.stepX, 1);
  EXPECT_GT(canvas.stepY, 1);
  // Cells follow the centres: further right never means a smaller column.
  for (std::size_t i = 0; i < centres.size(); ++i)
    for (std::size_t j : {i + 1, i + 60}) {
      if (j >= centres.size()) continue;
      const TCircle& a = *d.dxf->Circles[i];
      const TCircle& b = *d.dxf->Circles[j];
      if (centres[i].first < centres[j].first) {
        EXPECT_LE(a.GridCol, b.GridCol) << i << " " << j;
      }
      if (centres[i].second < centres[j].second) {
        EXPECT_LE(a.GridRow, b.GridRow) << i << " " << j;
      }
      EXPECT_TRUE(a.GridCol >= 1 && a.GridCol <= canvas.w && a.GridRow >= 1 && a.GridRow <= canvas.h);
    }
}

// Far-off centres: a lamp far from the origin still has its cell; centres
// beyond the single-precision range cannot be numbered and are refused with
// finite numbers in the message, changing nothing.
TEST(DxfGrid, FarOffCentres) {
  {
    DxfWriter w;
    // A single lamp far from the origin still gets cell 1 and a one-row grid.
    w.Circle(0, 5e30, 1);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->Circles[0]->GridRow, 1);
    EXPECT_EQ(d.dxf->Circles[0]->GridCol, 1);
    EXPECT_EQ(d.host.canvas.h, 1);
  }
  {
    DxfWriter w;
    // Both values fit in single precision, so the extremes become the first and last rows.
    w.Circle(0, -3e38, 1).Circle(0, 3e38, 1);
    ImportedDrawing d;
    d.Load(w);
    EXPECT_EQ(d.dxf->Circles[0]->GridRow, 1);
    EXPECT_EQ(d.dxf->Circles[1]->GridRow, d.host.canvas.h);
  }
  // 1e39 is beyond single precision and -1e300 far beyond it. Each must be refused with "cannot be
  // numbered" and no nan or inf in the text.
  for (const auto& [x, y] : {std::pair{1e39, 0.0}, std::pair{0.0, -1e300}}) {
    // Tags each case in the failure output by x + y, since one of the two is always 0.
    SCOPED_TRACE(x + y);
    DxfWriter w;
    w.Circle(0, 0, 1).Circle(x, y, 1).Text(0, 0, "C1-P1").Line(0, 0, x, y);
    ImportedDrawing d;
    d.host.bg_points = {TBgPoint{1, 1, 1, 1, 1}};
    const z_canvas_class before = d.host.canvas;
    try {
      d.Load(w);
      ADD_FAILURE() << "no error";
    } catch (const DXFError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("cannot be numbered"), std::string::npos) << m;
      EXPECT_EQ(m.find("nan"), std::string::npos) << m;
      EXPECT_EQ(m.find("inf"), std::string::npos) << m;
    }
    EXPECT_EQ(d.host.canvas, before);
    EXPECT_TRUE(d.host.canvas_writes.empty());
    EXPECT_EQ(d.host.bg_points, (TBgPointList{TBgPoint{1, 1, 1, 1, 1}}));
  }
}

}  // namespace
}  // namespace qv
