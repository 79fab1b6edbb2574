// links: layout_core
// Shared graph index: building it for 100,000 lamps and 1% window queries,
// each against a plain baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "layout_core/graph.h"
#include "layout_core/quad_tree.h"

namespace {

constexpr int kLamps = 100000;
constexpr float kExtent = 10000;

using Clock = std::chrono::steady_clock;

struct Layout {
  std::vector<std::unique_ptr<qv::TGraphNode>> lamps;
  std::vector<qv::TRectF> windows;  // each 1% of the layout's area

  Layout() {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> pos(0, kExtent);
    lamps.reserve(kLamps);
    for (int i = 0; i < kLamps; ++i)
      lamps.push_back(std::make_unique<qv::TGraphNode>(pos(rng), pos(rng), 0, 3, i + 1, "", false, 0, 0));
    std::uniform_real_distribution<float> corner(0, kExtent * 0.9f);
    for (int i = 0; i < 256; ++i) {
      const float x = corner(rng), y = corner(rng);
      windows.push_back({x, y, x + kExtent * 0.1f, y + kExtent * 0.1f});
    }
  }
};

const Layout& TheLayout() {
  static const Layout layout;
  return layout;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Filing every lamp, starting from the main window's initial bounds so the
// tree grows as it would on import; baseline: copying the same records into
// a plain list.
void BM_BuildIndex(benchmark::State& state) {
  const Layout& layout = TheLayout();
  double treeTime = 0, plainTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    qv::TQuadTree tree({0, 0, 1000, 1000});
    for (const auto& lamp : layout.lamps) tree.InsertElement(lamp.get());
    benchmark::DoNotOptimize(&tree.Root());
    auto t1 = Clock::now();
    std::vector<qv::TQuadObj> plain;
    for (const auto& lamp : layout.lamps) plain.push_back({lamp.get(), lamp->GetBounds()});
    benchmark::DoNotOptimize(plain.data());
    auto t2 = Clock::now();
    treeTime += Seconds(t1 - t0);
    plainTime += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["index_ms"] = treeTime / n * 1e3;
  state.counters["plain_list_ms"] = plainTime / n * 1e3;
  state.counters["index_over_plain"] = treeTime / plainTime;
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// Rectangle queries of 1% of the area; baseline: scanning every lamp's
// bounds for the same windows.
void BM_QueryWindow(benchmark::State& state) {
  const Layout& layout = TheLayout();
  qv::TQuadTree tree({0, 0, 1000, 1000});
  std::vector<qv::TRectF> bounds;
  for (const auto& lamp : layout.lamps) {
    tree.InsertElement(lamp.get());
    bounds.push_back(lamp->GetBounds());
  }
  tree.Root();
  double treeTime = 0, scanTime = 0;
  std::size_t treeHits = 0, scanHits = 0, queries = 0;
  for (auto _ : state) {
    // Each side runs its whole batch of windows, so neither evicts the other's data.
    auto t0 = Clock::now();
    for (const auto& w : layout.windows) {
      const auto hits = tree.Query(w);
      benchmark::DoNotOptimize(hits.data());
      treeHits += hits.size();
    }
    auto t1 = Clock::now();
    for (const auto& w : layout.windows) {
      std::vector<qv::TGraphicElement*> scan;
      for (std::size_t i = 0; i < bounds.size(); ++i)
        if (bounds[i].IntersectsWith(w)) scan.push_back(layout.lamps[i].get());
      benchmark::DoNotOptimize(scan.data());
      scanHits += scan.size();
    }
    auto t2 = Clock::now();
    treeTime += Seconds(t1 - t0);
    scanTime += Seconds(t2 - t1);
    queries += layout.windows.size();
  }
  if (treeHits != scanHits) state.SkipWithError("index and scan disagree");
  const double q = static_cast<double>(queries);
  state.counters["query_us"] = treeTime / q * 1e6;
  state.counters["scan_us"] = scanTime / q * 1e6;
  state.counters["scan_over_query"] = scanTime / treeTime;
  state.counters["hits_per_query"] = static_cast<double>(treeHits) / q;
}
BENCHMARK(BM_QueryWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
