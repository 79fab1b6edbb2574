// links: host_sdk_music
// The music engine: rendering a three-minute variation to a wave file against
// its playing time (goal: at least 50 times faster than real time), with a
// plain write of the same bytes as baseline; and arranging a variation (bars,
// tempo and the synthesiser's events) for target durations from 5 s to
// 10 min (goal: under 10 ms), with a bare copy of as many events as baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_sdk/music/arranger.h"
#include "host_sdk/music/catalogue.h"
#include "host_sdk/music/wave_render.h"

namespace {

using namespace host_sdk::music;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr double kRenderSeconds = 180;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The first rule that reaches the duration (the longer rules cannot reach 5 s).
Arrangement Arrange(const Song& song, double seconds) {
  for (int r = 0; r < static_cast<int>(song.rules.size()); ++r)
    if (auto a = ArrangeVariation(song, r, seconds)) return *a;
  throw std::runtime_error("no variation reaches the duration");
}

struct Fixture {
  std::filesystem::path folder;
  Catalogue catalogue;
  const Song* song = nullptr;
  Fixture() {
    char pattern[] = "/tmp/music-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    std::string error;
    if (!GenerateCatalogue(folder, error) || !LoadCatalogue(folder, catalogue, error)) throw std::runtime_error(error);
    for (const Song& s : catalogue.songs)
      if (s.id == "morning_walk") song = &s;
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// Writes the bytes plainly: the least a render of them must cost.
double PlainWriteSeconds(const std::filesystem::path& path, const std::vector<char>& bytes) {
  const auto t0 = Clock::now();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_RenderThreeMinutes(benchmark::State& state) {
  Fixture& f = Shared();
  WaveRenderer renderer(kRate);
  std::string error;
  if (!renderer.UseSoundFont(QV_BENCH_SOUNDFONT, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const Arrangement a = Arrange(*f.song, kRenderSeconds);
  const auto events = ArrangementEvents(*f.song, a, kRate);
  const auto frames = ArrangementFrames(a, kRate);
  const std::vector<char> bytes(static_cast<std::size_t>(44 + frames * 4), 1);
  double wall = 0, cpu = 0, plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = ThreadSeconds();
    if (!renderer.Render(events, frames, f.folder / "render.wav", error)) state.SkipWithError(error.c_str());
    cpu += ThreadSeconds() - c0;
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    plain += PlainWriteSeconds(f.folder / "plain.wav", bytes);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["x_realtime_wall"] = kRenderSeconds * n / wall;
  state.counters["x_realtime_cpu"] = kRenderSeconds * n / cpu;
  state.counters["plain_write_ms"] = plain / n * 1000;
  state.counters["render_vs_plain_write"] = wall / plain;
}
BENCHMARK(BM_RenderThreeMinutes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ArrangeVariation(benchmark::State& state) {
  Fixture& f = Shared();
  const double seconds = static_cast<double>(state.range(0));
  std::size_t events = 0;
  for (auto _ : state) {
    const Arrangement a = Arrange(*f.song, seconds);
    auto list = ArrangementEvents(*f.song, a, kRate);
    events = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_ArrangeVariation)->Arg(5)->Arg(30)->Arg(60)->Arg(180)->Arg(600)->Unit(benchmark::kMicrosecond);

// Baseline: copying as many events as a 10-minute arrangement holds.
void BM_CopyEventsBaseline(benchmark::State& state) {
  Fixture& f = Shared();
  const auto source = ArrangementEvents(*f.song, Arrange(*f.song, 600), kRate);
  for (auto _ : state) {
    std::vector<SynthEvent> copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["events"] = static_cast<double>(source.size());
}
BENCHMARK(BM_CopyEventsBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
