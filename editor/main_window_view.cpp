/*
 * Turns the document into renderer instances and handles panning and zooming. RedrawAll rebuilds
 * every instance from the graphs, unwired lamps and background points whenever the view changes.
 * It also stores the screen-space box around all chains into the canvas, which the status bar
 * shows. Background points are culled through a row-and-column lattice detected from their
 * positions; it is cached until FLatticeStale asks for a new analysis. Wheel zoom and
 * middle-button panning each restart FScaleTimer, so the graphs' quad tree is rebuilt only once
 * the view stops changing.
 */
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/core/view_transform.h"
#include "layout_core/delphi_round.h"
#include "layout_core/opengl_renderer.h"

namespace qv {
namespace {

// A double stored into a single field; out-of-range values stay the largest
// single instead of turning infinite.
float ToSingle(double v) {
  // For example, 1e40 becomes kMaxSingle and -1e40 becomes -kMaxSingle.
  if (v > kMaxSingle) return kMaxSingle;
  if (v < -kMaxSingle) return -kMaxSingle;
  return static_cast<float>(v);
}

constexpr TVector3f kOutlineGrey{0.3f, 0.3f, 0.3f};
constexpr TVector3f kPointGrey{0.6f, 0.6f, 0.6f};

}  // namespace

void TForm1::initialize_gl() {
  // The GL side is built when the view's context exists (TLayoutView).
  Renderer = std::make_unique<TOpenGLRenderer>(this);
}

void TForm1::RedrawAll() {
  // Before initialize_gl there is nothing to draw into.
  if (!Renderer) return;
  z_canvas_class c = p_canvas();
  Renderer->ClearInstances();
  // Starts inverted; the first graph overwrites it, so the values stay only when there are no
  // graphs.
  c.GlobalMinX = c.GlobalMinY = kMaxSingle;
  c.GlobalMaxX = c.GlobalMaxY = -kMaxSingle;
  const int width = Panel3->width();
  const int height = Panel3->height();
  bool any = false;
  // Lamps no output writes stand out, so the user finds those the import
  // and the output counted.
  const auto onPorts = ChainsOnPorts(FDocument->Controllers);
  for (const auto& g : FDocument->Graphs) {
    if (!g) continue;
    // The last argument is true for graphs no controller port drives.
    g->UpdateOpenGLInstances(*Renderer, c.GlobalScale, c.GlobalOffsetX, c.GlobalOffsetY, c.GlobalScaleCenterX,
                             c.GlobalScaleCenterY, width, height, c.lock, !onPorts.contains(g.get()));
    const TPointD lo = WorldToScreen(c, g->MinX(), g->MinY());
    const TPointD hi = WorldToScreen(c, g->MaxX(), g->MaxY());
    if (!any) {
      c.GlobalMinX = ToSingle(lo.X);
      c.GlobalMinY = ToSingle(lo.Y);
      c.GlobalMaxX = ToSingle(hi.X);
      c.GlobalMaxY = ToSingle(hi.Y);
    } else {
      c.GlobalMinX = std::min(c.GlobalMinX, ToSingle(lo.X));
      c.GlobalMinY = std::min(c.GlobalMinY, ToSingle(lo.Y));
      c.GlobalMaxX = std::max(c.GlobalMaxX, ToSingle(hi.X));
      c.GlobalMaxY = std::max(c.GlobalMaxY, ToSingle(hi.Y));
    }
    any = true;
  }
  if (any) {
    // Widened by the lamp circle size so edge lamps sit inside the outline: a minimum X of 10 with
    // cir_size 5 becomes 5.
    const double grow = c.cir_size;
    c.GlobalMinX = ToSingle(c.GlobalMinX - grow);
    c.GlobalMinY = ToSingle(c.GlobalMinY - grow);
    c.GlobalMaxX = ToSingle(c.GlobalMaxX + grow);
    c.GlobalMaxY = ToSingle(c.GlobalMaxY + grow);
    Renderer->AddRectangleOutline(c.GlobalMinX, c.GlobalMinY, c.GlobalMaxX, c.GlobalMaxY, kOutlineGrey);
  }
  // Stored before the lamps and points below, which map through the same c.
  set_p_canvas(c);
  // Unwired lamps are in no chain, so they leave the layout's box alone.
  for (const TUnwiredLamp& lamp : FDocument->UnwiredLamps) {
    const TPointD at = WorldToScreen(c, lamp.X, lamp.Y);
    // Lamps more than 100 pixels outside the panel are skipped.
    if (!(at.X > -100 && at.X < width + 100 && at.Y > -100 && at.Y < height + 100)) continue;
    AddNoPortLampInstance(*Renderer, static_cast<float>(at.X), static_cast<float>(at.Y), lamp.Radius * c.GlobalScale);
  }
  AddBackgroundPointInstances(c, width, height);
  Panel3->InstancesChanged();
}

// Recognises points laid out row by row on a regular grid. cols is the count of leading points
// sharing the first point's Row. With 12 points and 4 in the first row, there are 3 rows; dx is
// pts[1].X - pts[0].X and dy is pts[4].Y - pts[0].Y.
void TForm1::AnalyseBackgroundLattice() {
  // Cleared first, so a layout that is not a lattice is analysed once rather than on every draw.
  FLatticeStale = false;
  FLattice = Lattice{};
  const TBgPointList& pts = *FDocument->BgPoints;
  const std::size_t n = pts.size();
  if (n == 0) return;
  std::size_t cols = 1;
  while (cols < n && pts[cols].Row == pts[0].Row) ++cols;
  // A count that rows of that width cannot fill leaves the lattice invalid, and every point is
  // then tested.
  if (n % cols != 0) return;
  const std::size_t rows = n / cols;
  Lattice l;
  l.rows = static_cast<std::int32_t>(rows);
  l.cols = static_cast<std::int32_t>(cols);
  l.x0 = pts[0].X;
  l.y0 = pts[0].Y;
  l.dx = cols > 1 ? pts[1].X - pts[0].X : 0;
  l.dy = rows > 1 ? pts[cols].Y - pts[0].Y : 0;
  // Every point must sit on the lattice, close enough that one cell of
  // margin in the culling covers any rounding.
  const double tolX = std::max(std::fabs(l.dx) * 0.01, 1e-9);
  const double tolY = std::max(std::fabs(l.dy) * 0.01, 1e-9);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t col = 0; col < cols; ++col) {
      const TBgPoint& p = pts[r * cols + col];
      if (std::fabs(p.X - (l.x0 + static_cast<double>(col) * l.dx)) > tolX ||
          std::fabs(p.Y - (l.y0 + static_cast<double>(r) * l.dy)) > tolY || !std::isfinite(p.X) ||
          !std::isfinite(p.Y)) {
        return;
      }
    }
  }
  l.valid = true;
  FLattice = l;
}

void TForm1::AddBackgroundPointInstances(const z_canvas_class& c, int width, int height) {
  if (!FDocument->BgPoints || FDocument->BgPoints->empty()) return;
  const float size = static_cast<float>(c.cir_size * 2);
  // Too small to see at this zoom: nothing is sent.
  if (!(static_cast<double>(c.GlobalScale) * c.cir_size > 1)) return;
  auto consider = [&](const TBgPoint& p) {
    const TPointD s = WorldToScreen(c, p.X, p.Y);
    if (-50 < s.X && s.X < width + 50 && -50 < s.Y && s.Y < height + 50) {
      Renderer->AddPointInstance(
          TPointInstanceData{TVector2f{static_cast<float>(s.X), static_cast<float>(s.Y)}, kPointGrey, size});
    }
  };
  if (FLatticeStale) AnalyseBackgroundLattice();
  const TBgPointList& pts = *FDocument->BgPoints;
  if (!FLattice.valid) {
    for (const TBgPoint& p : pts) consider(p);
    return;
  }
  // Screen position along one lattice axis is a + b * index; keep the indices
  // whose position can fall inside the window, with one cell of margin.
  auto range = [](double a, double b, double lo, double hi, std::int32_t count, std::int32_t& first,
                  std::int32_t& lastIdx) {
    // Zero spacing puts every index at one position, so the whole axis is kept.
    if (b == 0) {
      first = 0;
      lastIdx = count - 1;
      return;
    }
    double i0 = (lo - a) / b;
    double i1 = (hi - a) / b;
    // Negative spacing gives the bounds in reverse order.
    if (i0 > i1) std::swap(i0, i1);
    const double f = std::floor(i0) - 1;
    const double l = std::ceil(i1) + 1;
    first = f < 0 ? 0 : (f >= count ? count : static_cast<std::int32_t>(f));
    lastIdx = l >= count ? count - 1 : (l < 0 ? -1 : static_cast<std::int32_t>(l));
  };
  const double s = c.GlobalScale;
  // Screen position of the lattice origin: scaled about the scale centre, then offset.
  const double ax = (FLattice.x0 - c.GlobalScaleCenterX) * s + c.GlobalScaleCenterX + c.GlobalOffsetX;
  const double ay = (FLattice.y0 - c.GlobalScaleCenterY) * s + c.GlobalScaleCenterY + c.GlobalOffsetY;
  std::int32_t c0, c1, r0, r1;
  range(ax, FLattice.dx * s, -50.0, width + 50.0, FLattice.cols, c0, c1);
  range(ay, FLattice.dy * s, -50.0, height + 50.0, FLattice.rows, r0, r1);
  for (std::int32_t r = r0; r <= r1; ++r) {
    const std::size_t base = static_cast<std::size_t>(r) * static_cast<std::size_t>(FLattice.cols);
    for (std::int32_t col = c0; col <= c1; ++col) consider(pts[base + static_cast<std::size_t>(col)]);
  }
}

void TForm1::s_addcirClick() { Panel3->update(); }

bool TForm1::FormMouseWheel(int wheelDelta, QPoint globalPos) {
  const QPoint p = Panel3->mapFromGlobal(globalPos);
  // Ignored while the canvas is busy or outside the panel; false leaves the event to others.
  if (FDocument->Canvas.m_bool || !Panel3->rect().contains(p)) return false;
  // Each notch zooms in by 10% or out by 10% about the pointer.
  DoZoomAtMouse(TPointF{static_cast<float>(p.x()), static_cast<float>(p.y())}, wheelDelta > 0 ? 1.1f : 0.9f);
  // Restarting delays the quad tree rebuild until the wheel has been still for one timer period.
  FScaleTimer->stop();
  FScaleTimer->start();
  return true;
}

void TForm1::DoZoomAtMouse(TPointF point, float factor) {
  z_canvas_class c = p_canvas();
  ZoomAtPoint(c, point, factor);
  set_p_canvas(c);
  RedrawAll();
}

void TForm1::DoPan(float dx, float dy) {
  z_canvas_class c = p_canvas();
  c.GlobalOffsetX += dx;
  c.GlobalOffsetY += dy;
  set_p_canvas(c);
  RedrawAll();
}

void TForm1::Panel3MouseDown(Qt::MouseButton button, int x, int y) {
  if (button != Qt::MiddleButton) return;
  FIsMiddleDragging = true;
  FMiddleDragStart = TPointF{static_cast<float>(x), static_cast<float>(y)};
}

void TForm1::FormMouseDown(Qt::MouseButton button, int x, int y) { Panel3MouseDown(button, x, y); }

void TForm1::Panel3MouseMove(int x, int y) {
  if (FIsMiddleDragging) {
    DoPan(static_cast<float>(x) - FMiddleDragStart.X, static_cast<float>(y) - FMiddleDragStart.Y);
    FMiddleDragStart = TPointF{static_cast<float>(x), static_cast<float>(y)};
  }
  const z_canvas_class c = p_canvas();
  // Coordinates use the system decimal point, with '.' when it has no Latin-1 form.
  const char dp = QLocale::system().decimalPoint().at(0).toLatin1();
  auto num = [dp](float v) { return QString::fromStdString(FormatGeneral15(v, dp ? dp : '.')); };
  SetStatusText(3, QStringLiteral("[%1,%2]").arg(x).arg(y));
  SetStatusText(2, QStringLiteral("[%1,%2]").arg(DelphiRound(c.GlobalOffsetX)).arg(DelphiRound(c.GlobalOffsetY)));
  SetStatusText(1, QStringLiteral("[%1,%2-%3,%4]")
                       .arg(num(c.GlobalMinX), num(c.GlobalMinY), num(c.GlobalMaxX), num(c.GlobalMaxY)));
}

void TForm1::FormMouseMove(int x, int y) {
  // Pans only; the status bar is updated by Panel3MouseMove.
  if (!FIsMiddleDragging) return;
  DoPan(static_cast<float>(x) - FMiddleDragStart.X, static_cast<float>(y) - FMiddleDragStart.Y);
  FMiddleDragStart = TPointF{static_cast<float>(x), static_cast<float>(y)};
}

void TForm1::Panel3MouseUp(Qt::MouseButton button, int, int) {
  if (button != Qt::MiddleButton) return;
  FIsMiddleDragging = false;
  // Ending a drag schedules the same delayed quad tree rebuild as zooming.
  FScaleTimer->stop();
  FScaleTimer->start();
}

void TForm1::FormMouseUp(Qt::MouseButton button, int x, int y) { Panel3MouseUp(button, x, y); }

void TForm1::FScaleTimerTimer() {
  FScaleTimer->stop();
  TGraph::UpdateQuadTree(FDocument->Graphs);
}

void TForm1::Panel3Resize() {
  if (!Renderer) return;
  // The renderer learns the size only once GL is ready; the repaint is requested either way.
  if (Panel3->GLReady()) {
    Panel3->makeCurrent();
    Renderer->UpdateWindowSize(Panel3->width(), Panel3->height());
  }
  Panel3->update();
}

}  // namespace qv
