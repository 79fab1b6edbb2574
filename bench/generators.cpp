// links: animation_output
// Effect generators: 300 frames on 100,000 lamps (250 chains of 400 lamps on
// a 250 x 400 grid) for each movement, against a plain production of the same
// frames by copying one prepared buffer into each (goal: under 0.5 s an
// effect).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "animation_output/effect_generators.h"
#include "layout_core/frame_store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 250;
constexpr int kCols = 400;
constexpr int kFrames = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const qv::TGraphList& Layout() {
  // Built once on first call and shared by every benchmark run, so the layout's cost stays out of
  // the timings.
  static const qv::TGraphList graphs = [] {
    qv::TGraphList g;
    for (int r = 1; r <= kRows; ++r) {
      auto chain = std::make_unique<qv::TGraph>(r, nullptr);
      // Every other chain runs right to left, as wiring snakes.
      for (int i = 0; i < kCols; ++i) {
        // Odd rows number their columns 1 to 400 and even rows 400 down to 1; for row 2, i = 0
        // gives c = 400.
        const int c = r % 2 ? i + 1 : kCols - i;
        chain->AddNode(std::make_unique<qv::TGraphNode>(static_cast<float>(c), static_cast<float>(r),
                                                        0xFF000000u, 1.f, i + 1, "", false, c, r));
      }
      g.push_back(std::move(chain));
    }
    return g;
  }();
  return graphs;
}

qv::TColorList Colours() {
  qv::TColorList list;
  const qv::TPaletteSet set = qv::tiaose_f(32);
  // Joins the first seven palettes of the set into one list, so the set must hold at least seven.
  for (std::size_t p = 0; p < 7; ++p) list.insert(list.end(), set[p].begin(), set[p].end());
  return list;
}

// The baseline: the same frames made and filled by a bare copy.
void PlainFrames(qv::TFrameGraphManager& effect, const std::vector<std::uint8_t>& prepared) {
  const auto size = static_cast<std::int64_t>(prepared.size());
  for (int i = 0; i < kFrames; ++i) {
    // The second argument grows by one buffer per frame: 4 × 250 × 400 = 400,000 bytes, so frame
    // 299 gets 119,600,000.
    auto frame = std::make_unique<qv::TFrameGraphclass>(i, i * size, size);
    std::memcpy(frame->FrameBuffer().data(), prepared.data(), prepared.size());
    effect.AppendFrame(std::move(frame));
  }
}

// kSteps and kNames are read at the same index, which DenseRange(0, 4) supplies, so both need five
// entries in matching order.
const qv::TGeneratorStep kSteps[] = {qv::lmove, qv::rmove, qv::umove, qv::dmove, qv::zt};
const char* const kNames[] = {"left", "right", "up", "down", "whole"};

void BM_Generator(benchmark::State& state) {
  const qv::TGeneratorStep step = kSteps[state.range(0)];
  state.SetLabel(kNames[state.range(0)]);
  const qv::TGraphList& graphs = Layout();
  const qv::TColorList colours = Colours();
  // Four bytes per lamp, all 0x5A, the same size as one generated frame.
  const std::vector<std::uint8_t> prepared(std::size_t{4} * kRows * kCols, 0x5A);
  double generator = 0, plain = 0;
  for (auto _ : state) {
    qv::TEffectCanvas grid;
    grid.SetSize(kRows, kCols);
    auto baseline = std::make_unique<qv::TFrameGraphManager>();
    auto effect = std::make_unique<qv::TFrameGraphManager>();
    const auto t0 = Clock::now();
    PlainFrames(*baseline, prepared);
    const auto t1 = Clock::now();
    // The baseline's 300 frames are released between t1 and t2, so their teardown counts in
    // neither timing.
    baseline.reset();
    const auto t2 = Clock::now();
    qv::RunGenerator(step, colours, kFrames, qv::kChannelRGB, graphs, grid, *effect);
    const auto t3 = Clock::now();
    // Reads the last frame so the generator's work cannot be dropped; this needs RunGenerator to
    // have appended kFrames frames.
    benchmark::DoNotOptimize(effect->Frame(kFrames - 1).FrameBuffer().data());
    // With UseManualTime, only the generator's span is reported as the iteration's time.
    state.SetIterationTime(Seconds(t3 - t2));
    plain += Seconds(t1 - t0);
    generator += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lamps"] = kRows * kCols;
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["effect_ms"] = generator / n * 1e3;
  // A ratio of the two sums: 0.4 s of effect against 0.1 s plain gives 4.
  state.counters["effect_over_plain"] = generator / plain;
}
BENCHMARK(BM_Generator)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
