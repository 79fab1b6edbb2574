// links: host_sdk_dsp
// Reading the shipped DSP catalogue as the host does at start-up, against
// the bare JSON parse of the same file (the baseline printed beside it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host_sdk/dsp/dsp_catalogue.h"

namespace {

const std::string& Shipped() {
  static const std::string text = [] {
    std::ifstream in(QV_SYSTEM_DIR "/dsp_catalogue.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

void BareJsonParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(Shipped()));
}
BENCHMARK(BareJsonParse)->Unit(benchmark::kMillisecond);

// The whole read; "vs_json" is its time over the bare parse's, timed in the
// same iterations so the figure holds on a loaded machine.
void ReadCatalogue(benchmark::State& state) {
  double entries = 0;
  std::chrono::duration<double> read{}, bare{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto specs = host_sdk::ParseDspCatalogue(Shipped());
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(nlohmann::json::parse(Shipped()));
    bare += std::chrono::steady_clock::now() - middle;
    read += middle - start;
    entries = static_cast<double>(specs.size());
  }
  state.counters["entries"] = entries;
  state.counters["vs_json"] = read.count() / bare.count();
}
BENCHMARK(ReadCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
