// links: editor
// One playback tick over 100,000 lamps and a 300-frame effect: the timer
// handler selects the next frame column, which copies the frame's colours
// into the lamps and rebuilds the view's instances (the GL draw itself waits
// for the next paint and is not part of it). It must stay well inside the
// 30 ms tick; the baseline is the least such a tick must do, copying the
// frame's colours into a plain array and placing every lamp and wire on
// screen into plain instance arrays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/lamp_layout.h"
#include "editor/layout_view.h"
#include "editor/main_window.h"
#include "editor/core/view_transform.h"
#include "layout_core/frame_store.h"
#include "layout_core/opengl_renderer.h"

namespace {

using qv::bench::kCols;
using qv::bench::kRows;
constexpr int kFrames = 300;
constexpr double kBudgetMs = 15;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This thread's processor time: on a busy machine the wall clock mostly
// measures the neighbours.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

qv::bench::SilentPrompts g_prompts;
// Built on first use; destroyed before the application object goes.
std::unique_ptr<qv::TForm1> form;

qv::TForm1& Window() {
  if (form) return *form;
  form = qv::bench::NewLampWindow(g_prompts);
  // A locked design shows the frame colours; the whole layout is in view.
  qv::z_canvas_class canvas = form->p_canvas();
  canvas.cir_size = 3;
  canvas.lock = true;
  canvas.GlobalScale = 0.2f;
  canvas.GlobalOffsetX = 50;
  canvas.GlobalOffsetY = 50;
  canvas.hy_n = 0;
  form->set_p_canvas(canvas);

  auto effect = std::make_unique<qv::TFrameGraphManager>();
  const std::int64_t size = 4LL * kRows * kCols;
  for (int f = 0; f < kFrames; ++f) {
    auto frame = std::make_unique<qv::TFrameGraphclass>(f, f * size, size);
    std::uint8_t* bytes = frame->FrameBuffer().data();
    for (std::int64_t i = 0; i < size; i += 4) {
      bytes[i] = static_cast<std::uint8_t>(i / 4 + f);
      bytes[i + 1] = static_cast<std::uint8_t>(f);
      bytes[i + 2] = static_cast<std::uint8_t>(255 - f);
      bytes[i + 3] = 0;
    }
    effect->AppendFrame(std::move(frame));
  }
  form->Document().Effects.clear();
  form->Document().Effects.push_back(std::move(effect));
  form->CellDraw();
  form->Button3Click();
  return *form;
}

void BM_PlaybackTick(benchmark::State& state) {
  qv::TForm1& f = Window();
  const qv::z_canvas_class c = f.p_canvas();
  std::vector<qv::TAlphaColor> colours(static_cast<std::size_t>(kRows) * kCols);
  std::vector<qv::TInstanceData> circles;
  std::vector<qv::TLineInstanceData> lines;
  circles.reserve(colours.size());
  lines.reserve(colours.size());
  double tickTime = 0, bareTime = 0, tickCpu = 0, bareCpu = 0;
  std::int32_t frame = 0;
  const int messagesBefore = g_prompts.messages;
  for (auto _ : state) {
    auto t0 = Clock::now();
    const double c0 = ThreadSeconds();
    f.Timer1Timer();
    benchmark::DoNotOptimize(f.Renderer->Instances().data());
    const double c1 = ThreadSeconds();
    auto t1 = Clock::now();
    const auto& bytes = f.Document().Effects[0]->Frame(frame).FrameBuffer();
    std::memcpy(colours.data(), bytes.data(), colours.size() * 4);
    circles.clear();
    lines.clear();
    std::size_t k = 0;
    for (const auto& g : f.Document().Graphs) {
      for (const qv::TGraphNode* n : g->Nodes()) {
        const qv::TPointD p = qv::WorldToScreen(c, n->X, n->Y);
        const qv::TAlphaColor col = colours[k++];
        circles.push_back({{static_cast<float>(p.X), static_cast<float>(p.Y)},
                           n->FRadius * c.GlobalScale,
                           {((col >> 16) & 0xFF) / 255.f, ((col >> 8) & 0xFF) / 255.f, (col & 0xFF) / 255.f}});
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
    const double c2 = ThreadSeconds();
    auto t2 = Clock::now();
    tickTime += Seconds(t1 - t0);
    bareTime += Seconds(t2 - t1);
    tickCpu += c1 - c0;
    bareCpu += c2 - c1;
    frame = (frame + 1) % kFrames;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["tick_ms"] = tickTime / n * 1e3;
  state.counters["bare_ms"] = bareTime / n * 1e3;
  state.counters["tick_over_bare"] = tickTime / bareTime;
  state.counters["tick_cpu_ms"] = tickCpu / n * 1e3;
  state.counters["bare_cpu_ms"] = bareCpu / n * 1e3;
  state.counters["cpu_tick_over_bare"] = tickCpu / bareCpu;
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["within_budget"] = tickCpu / n * 1e3 < kBudgetMs ? 1 : 0;
  state.counters["circles"] = static_cast<double>(f.Renderer->Instances().size());
  state.counters["messages"] = g_prompts.messages - messagesBefore;
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunLampBenchmarks(argc, argv, form); }
