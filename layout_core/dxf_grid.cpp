#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "layout_core/delphi_round.h"
#include "layout_core/drawing_pool.h"
#include "layout_core/dxf_error.h"
#include "layout_core/dxf_reader.h"

namespace qv {

namespace {

// Rounded, ties to even, and kept inside int32 so that absurd extents cannot overflow.
std::int32_t RoundInt32(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  const double r = std::nearbyint(v);
  if (!(r >= lo)) return std::numeric_limits<std::int32_t>::min();
  if (r > hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(DelphiRound(v));
}

void CheckGridSize(const char* what, double rows, double cols, std::int64_t limit) {
  if (rows * cols <= static_cast<double>(limit)) return;
  char buf[256];
  // Only finite counts are shown; the grid sizes come from finite extents and steps.
  if (std::isfinite(rows) && std::isfinite(cols))
    std::snprintf(
        buf, sizeof buf,
        "The %s of this drawing would have %.0f rows and %.0f columns; at most %lld cells are allowed.", what,
        rows, cols, static_cast<long long>(limit));
  else
    std::snprintf(buf, sizeof buf, "The %s of this drawing would have more than %lld cells.", what,
                  static_cast<long long>(limit));
  throw DXFError(buf);
}

[[noreturn]] void CannotNumber() {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "The lamps of this drawing cannot be numbered in a grid: their centres must lie within "
                "%.4g drawing units of the origin.",
                static_cast<double>(std::numeric_limits<float>::max()));
  throw DXFError(buf);
}

// An import's temporary arrays, from the drawing pool, which hands the
// pages of one to the next.
template <typename T>
using PoolVector = std::vector<T, TDrawingAllocator<T>>;

// The centres of one axis grouped into grid lines. Sorted centres less than
// Tolerance past a group's first centre join that group, which stands for
// them by their mean, or by their common value when they are all equal, so
// that a drawing on an exact grid keeps its cells.
struct AxisGroups {
  PoolVector<double> Lines;        // ascending
  PoolVector<std::uint32_t> Line;  // per centre, its index in Lines
};

AxisGroups GroupAxis(const PoolVector<double>& centres, double Tolerance) {
  // Sorted as (value, index) pairs: no lookup through the index per comparison.
  PoolVector<std::pair<double, std::uint32_t>> sorted(centres.size());
  for (std::uint32_t i = 0; i < sorted.size(); ++i) sorted[i] = {centres[i], i};
  std::sort(sorted.begin(), sorted.end());
  AxisGroups g;
  g.Line.resize(centres.size());
  for (std::size_t i = 0; i < sorted.size();) {
    const double first = sorted[i].first;
    std::size_t j = i;
    double sum = 0;
    while (j < sorted.size() && sorted[j].first - first < Tolerance) {
      sum += sorted[j].first;
      g.Line[sorted[j].second] = static_cast<std::uint32_t>(g.Lines.size());
      ++j;
    }
    const double last = sorted[j - 1].first;
    g.Lines.push_back(last == first ? first : sum / static_cast<double>(j - i));
    i = j;
  }
  return g;
}

// The step between grid lines by MedianStep over the lines as singles.
float AxisStep(const PoolVector<double>& lines) {
  PoolVector<float> singles(lines.begin(), lines.end());
  return MedianStep(singles, 0.001f);
}

// Every centre's cell, counted from 1; CannotNumber when one lies beyond the grid.
PoolVector<std::int32_t> Cells(const AxisGroups& g, double step, double count) {
  PoolVector<std::int32_t> cells(g.Line.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double q = std::nearbyint((g.Lines[g.Line[i]] - g.Lines.front()) / step);
    if (!(q >= 0 && q < count)) CannotNumber();
    cells[i] = static_cast<std::int32_t>(q) + 1;
  }
  return cells;
}

}  // namespace

float MedianStep(std::span<const float> Values, float MinimumGap) {
  if (Values.size() < 2) return 1;
  std::vector<float> gaps;
  gaps.reserve(Values.size() - 1);
  for (std::size_t i = 1; i < Values.size(); ++i) {
    const double gap = static_cast<double>(Values[i]) - static_cast<double>(Values[i - 1]);
    // A gap beyond the single range counts as the largest single.
    if (std::abs(gap) > MinimumGap)
      gaps.push_back(static_cast<float>(std::min<double>(gap, std::numeric_limits<float>::max())));
  }
  if (gaps.empty()) return 1;
  const std::size_t mid = gaps.size() / 2;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(mid), gaps.end());
  return gaps[mid];
}

void TDXFData::set_dxf_cir_w_h() {
  if (Circles.empty()) return;
  constexpr double kSingleMax = std::numeric_limits<float>::max();
  PoolVector<double> xs;
  PoolVector<double> ys;
  xs.reserve(Circles.size());
  ys.reserve(Circles.size());
  double smallestRadius = std::numeric_limits<double>::infinity();
  for (const auto& c : Circles) {
    // The steps are singles; a centre beyond their range has no cell.
    if (!(std::abs(c->Center.X) <= kSingleMax && std::abs(c->Center.Y) <= kSingleMax)) CannotNumber();
    xs.push_back(c->Center.X);
    ys.push_back(c->Center.Y);
    smallestRadius = std::min(smallestRadius, std::abs(c->Radius));
  }
  // Lamps a little off their places still share a row or column.
  const double tolerance = std::max(0.001, smallestRadius / 2);
  const AxisGroups gx = GroupAxis(xs, tolerance);
  const AxisGroups gy = GroupAxis(ys, tolerance);
  const double stepX = AxisStep(gx.Lines);
  const double stepY = AxisStep(gy.Lines);
  const double minX = gx.Lines.front(), maxX = gx.Lines.back();
  const double minY = gy.Lines.front(), maxY = gy.Lines.back();

  // Checked before anything changes.
  const double cols = std::nearbyint((maxX - minX) / stepX) + 1;
  const double rows = std::nearbyint((maxY - minY) / stepY) + 1;
  CheckGridSize("lamp grid", rows, cols, MaxGridCells);
  const PoolVector<std::int32_t> colOf = Cells(gx, stepX, cols);
  const PoolVector<std::int32_t> rowOf = Cells(gy, stepY, rows);

  for (std::size_t i = 0; i < Circles.size(); ++i) {
    Circles[i]->GridCol = colOf[i];
    Circles[i]->GridRow = rowOf[i];
  }
  d_cir_w = static_cast<std::int32_t>(cols);
  d_cir_h = static_cast<std::int32_t>(rows);
  d_cir_mw = RoundInt32(maxX - minX);
  d_cir_mh = RoundInt32(maxY - minY);

  z_canvas.stepX = stepX;
  z_canvas.stepY = stepY;
  z_canvas.w = d_cir_w;
  z_canvas.h = d_cir_h;
  z_canvas.can_w = d_cir_mw;
  z_canvas.can_h = d_cir_mh;
  FGridPending = true;
}

void TDXFData::CalculateTransform(double ScreenWidth, double ScreenHeight) {
  // Without circles the bounds still hold their start values; centre an
  // empty extent at the origin instead.
  if (FMinX > FMaxX || FMinY > FMaxY) FMinX = FMaxX = FMinY = FMaxY = 0;
  double width = FMaxX - FMinX;
  if (width == 0) width = 1;
  double height = FMaxY - FMinY;
  if (height == 0) height = 1;
  FScale = 1;
  FTranslateX = std::trunc((ScreenWidth - width * 1) / 2);
  FTranslateY = std::trunc((ScreenHeight - height * FScale) / 2);
  FScreenHeight = ScreenHeight;
}

TPointD TDXFData::TransformPoint(double X, double Y) const {
  return TPointD((X - FMinX) * FScale + FTranslateX, FScreenHeight - ((Y - FMinY) * FScale + FTranslateY));
}

void TDXFData::ApplyTransformations() {
  auto move = [this](TPointD& p) { p = TransformPoint(p.X, p.Y); };
  for (auto& t : Texts) move(t->Position);
  for (auto& c : Circles) {
    move(c->Center);
    c->Radius *= FScale;
  }
  for (auto& l : Lines) {
    move(l->StartPoint);
    move(l->EndPoint);
  }
  for (auto& port : TportLists) {
    const TPointD p = TransformPoint(port->x, port->y);
    port->x = p.X;
    port->y = p.Y;
  }
  for (auto& pl : Polylines)
    for (TPointD& p : pl->Points) move(p);
  for (auto& port : TportLists) {
    for (auto& l : port->line) {
      move(l->StartPoint);
      move(l->EndPoint);
    }
    for (auto& c : port->cir) {
      move(c->Center);
      c->Radius *= FScale;
    }
  }
}

void TDXFData::BackgroundGrid(TBgPointList& List) {
  // A drawing without lamps has no grid to show.
  if (Circles.empty()) {
    List.clear();
    return;
  }
  const z_canvas_class canvas = CurrentCanvas();
  const std::int32_t rows = std::max(canvas.h, 0);
  const std::int32_t cols = std::max(canvas.w, 0);
  CheckGridSize("background grid", rows, cols, MaxGridCells);
  // The transform is separable: a column fixes X on screen and a row fixes Y,
  // so each cell costs only its own point.
  std::vector<double> colX(static_cast<std::size_t>(cols));
  std::vector<double> rowY(static_cast<std::size_t>(rows));
  for (std::int32_t c = 0; c < cols; ++c) colX[c] = TransformPoint(canvas.FMinX + c * canvas.stepX, canvas.FMaxY).X;
  for (std::int32_t r = 0; r < rows; ++r) rowY[r] = TransformPoint(canvas.FMinX, canvas.FMaxY - r * canvas.stepY).Y;
  TBgPointList points;
  points.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) points.push_back(TBgPoint{r, c, colX[c], rowY[r], 0});
  List = std::move(points);
}

}  // namespace qv
