#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "layout_core/delphi_round.h"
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

void CheckGridSize(const char* what, double rows, double cols) {
  if (rows * cols <= static_cast<double>(kMaxDXFGridCells)) return;
  char buf[256];
  std::snprintf(
      buf, sizeof buf,
      "The %s of this drawing would have %.0f rows and %.0f columns; at most %lld cells are allowed.", what,
      rows, cols, static_cast<long long>(kMaxDXFGridCells));
  throw DXFError(buf);
}

}  // namespace

float MedianStep(std::span<const float> Values, float MinimumGap) {
  if (Values.size() < 2) return 1;
  std::vector<float> gaps;
  gaps.reserve(Values.size() - 1);
  for (std::size_t i = 1; i < Values.size(); ++i) {
    const double gap = static_cast<double>(Values[i]) - static_cast<double>(Values[i - 1]);
    if (std::abs(gap) > MinimumGap) gaps.push_back(static_cast<float>(gap));
  }
  if (gaps.empty()) return 1;
  const std::size_t mid = gaps.size() / 2;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(mid), gaps.end());
  return gaps[mid];
}

void TDXFData::set_dxf_cir_w_h() {
  if (Circles.empty()) return;
  std::vector<float> xs;
  std::vector<float> ys;
  xs.reserve(Circles.size());
  ys.reserve(Circles.size());
  for (const auto& c : Circles) {
    xs.push_back(static_cast<float>(c->Center.X));
    ys.push_back(static_cast<float>(c->Center.Y));
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const double stepX = MedianStep(xs, 0.001f);
  const double stepY = MedianStep(ys, 0.001f);
  const double minX = xs.front(), maxX = xs.back();
  const double minY = ys.front(), maxY = ys.back();

  // Checked before anything changes.
  const double cols = std::nearbyint((maxX - minX) / stepX) + 1;
  const double rows = std::nearbyint((maxY - minY) / stepY) + 1;
  CheckGridSize("lamp grid", rows, cols);

  for (const auto& c : Circles) {
    c->GridCol = static_cast<std::int32_t>(DelphiRound((c->Center.X - minX) / stepX)) + 1;
    c->GridRow = static_cast<std::int32_t>(DelphiRound((c->Center.Y - minY) / stepY)) + 1;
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
  CheckGridSize("background grid", rows, cols);
  TBgPointList points;
  points.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < cols; ++c) {
      const TPointD p = TransformPoint(canvas.FMinX + c * canvas.stepX, canvas.FMaxY - r * canvas.stepY);
      TBgPoint pt;
      pt.Row = r;
      pt.Col = c;
      pt.X = p.X;
      pt.Y = p.Y;
      pt.Dia = 0;
      points.push_back(pt);
    }
  List = std::move(points);
}

}  // namespace qv
