// links: editor
// The main view with 100,000 lamps: rebuilding the instances of a redraw,
// and the chains' index rebuilt when a zoom settles, each against a plain
// baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/lamp_layout.h"
#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/core/view_transform.h"
#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"

namespace {

using qv::bench::kCols;
using qv::bench::kRows;
using qv::bench::kStep;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

qv::bench::SilentPrompts g_prompts;
// Built on first use; destroyed before the application object goes.
std::unique_ptr<qv::TForm1> form;

qv::TForm1& Window() {
  if (!form) {
    form = qv::bench::NewLampWindow(g_prompts);
    qv::TBgPointList& bg = *form->BgPoint();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) bg.push_back({r, c, c * kStep, (kRows - 1 - r) * kStep, 0});
    qv::z_canvas_class canvas = form->p_canvas();
    canvas.cir_size = 3;
    form->set_p_canvas(canvas);
  }
  return *form;
}

void SetView(qv::TForm1& f, float scale, float ox, float oy) {
  qv::z_canvas_class c = f.p_canvas();
  c.GlobalScale = scale;
  c.GlobalOffsetX = ox;
  c.GlobalOffsetY = oy;
  f.set_p_canvas(c);
}

// One redraw; baseline: a single pass that places every lamp and wire on
// screen into plain instance arrays, the least any redraw must do.
void BM_RedrawAll(benchmark::State& state) {
  qv::TForm1& f = Window();
  if (state.range(0) == 0) {
    SetView(f, 2, -2000, -1000);  // a zoomed-in corner
  } else {
    SetView(f, 0.2f, 50, 50);  // the whole layout
  }
  const qv::z_canvas_class c = f.p_canvas();
  std::vector<qv::TInstanceData> circles;
  std::vector<qv::TLineInstanceData> lines;
  circles.reserve(kRows * kCols);
  lines.reserve(kRows * kCols);
  double redrawTime = 0, scanTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    f.RedrawAll();
    benchmark::DoNotOptimize(f.Renderer->Instances().data());
    auto t1 = Clock::now();
    circles.clear();
    lines.clear();
    for (const auto& g : f.Document().Graphs) {
      for (const qv::TGraphNode* n : g->Nodes()) {
        const qv::TPointD p = qv::WorldToScreen(c, n->X, n->Y);
        circles.push_back({{static_cast<float>(p.X), static_cast<float>(p.Y)}, n->FRadius * c.GlobalScale, {1, 0, 0}});
      }
      for (const qv::TGraphEdge* e : g->Edges()) {
        const qv::TPointD a = qv::WorldToScreen(c, e->Node1->X, e->Node1->Y);
        const qv::TPointD b = qv::WorldToScreen(c, e->Node2->X, e->Node2->Y);
        lines.push_back({{static_cast<float>(a.X), static_cast<float>(a.Y)},
                         {static_cast<float>(b.X), static_cast<float>(b.Y)},
                         {0, 0, 1}});
      }
    }
    benchmark::DoNotOptimize(circles.data());
    benchmark::DoNotOptimize(lines.data());
    auto t2 = Clock::now();
    redrawTime += Seconds(t1 - t0);
    scanTime += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["redraw_ms"] = redrawTime / n * 1e3;
  state.counters["bare_scan_ms"] = scanTime / n * 1e3;
  state.counters["redraw_over_scan"] = redrawTime / scanTime;
  state.counters["circles"] = static_cast<double>(f.Renderer->Instances().size());
  state.counters["points"] = static_cast<double>(f.Renderer->PointInstances().size());
}
BENCHMARK(BM_RedrawAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The zoom settle: every chain re-filed in the shared index; baseline: the
// same lamps' and wires' bounds copied into a plain list.
void BM_SettleIndex(benchmark::State& state) {
  qv::TForm1& f = Window();
  double settleTime = 0, plainTime = 0;
  std::vector<qv::TQuadObj> plain;
  for (auto _ : state) {
    auto t0 = Clock::now();
    f.FScaleTimerTimer();
    benchmark::DoNotOptimize(&f.Document().QuadTree->Root());
    auto t1 = Clock::now();
    plain.clear();
    for (const auto& g : f.Document().Graphs) {
      for (qv::TGraphNode* node : g->Nodes()) plain.push_back({node, node->GetBounds()});
      for (qv::TGraphEdge* e : g->Edges()) plain.push_back({e, e->GetBounds()});
    }
    benchmark::DoNotOptimize(plain.data());
    auto t2 = Clock::now();
    settleTime += Seconds(t1 - t0);
    plainTime += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["settle_ms"] = settleTime / n * 1e3;
  state.counters["plain_list_ms"] = plainTime / n * 1e3;
  state.counters["settle_over_plain"] = settleTime / plainTime;
  state.counters["indexed"] = static_cast<double>(f.Document().QuadTree->Count());
}
BENCHMARK(BM_SettleIndex)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunLampBenchmarks(argc, argv, form); }
