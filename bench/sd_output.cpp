// links: animation_output
// Controller output files: 40 controllers of 8 ports x 512 lamps, one effect
// of 300 frames (about 147 MB), against a plain buffered write of the same
// bytes in the same run; and 80 controllers against 40.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animation_output/controller_output.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPorts = 8;
constexpr int kLampsPerPort = 512;
constexpr int kFrames = 300;
constexpr int kMaxControllers = 80;
// Bytes per controller per frame: 8 ports x 512 lamps x 3 = 12,288.
constexpr std::size_t kBlock = std::size_t{kPorts} * kLampsPerPort * 3;
// Bytes per document frame, sized for the largest job at four bytes a lamp: 80 x 8 x 512 x 4 =
// 1,310,720.
constexpr std::size_t kFrameBytes = std::size_t{kMaxControllers} * kPorts * kLampsPerPort * 4;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Frames for 80 controllers; the 40-controller job reads the first half of each.
struct Document {
  // 300 frames of 1,310,720 bytes, about 393 MB, all in memory before any timing.
  std::vector<std::vector<std::uint8_t>> frames;
  Document() {
    // A xorshift generator with a fixed seed, so every run writes the same bytes. Each position
    // takes its low byte.
    std::uint32_t x = 2463534242u;
    frames.resize(kFrames);
    for (auto& f : frames) {
      f.resize(kFrameBytes);
      for (auto& b : f) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
      }
    }
  }
};

// Shared by every job and both benchmarks, so the frames are generated once per process.
const Document& TheDocument() {
  static const Document doc;
  return doc;
}

// Controller i gets ports whose chains start at (i x 8 + p) x 512. Controller 1, port 2 starts at
// 5,120, so 40 controllers cover lamps 0 to 163,839 of each frame.
qv::OutputJob MakeJob(int controllers, const fs::path& out) {
  static const char* kModels[] = {"TRX-1", "VQ-MOR-B", "VQ-MOR-C", "VQ-MOR-E", "VQ-MOR-EW"};
  static const std::int32_t kIds[] = {4, 13, 200, 151, 157};
  qv::OutputJob job;
  job.out_path = out;
  job.settings.color_max = {255, 230, 200, 255};
  job.settings.gamma_table = qv::BuildGammaTables(qv::kDefaultGamma, job.settings.color_max);
  for (int i = 0; i < controllers; ++i) {
    qv::OutputController c;
    // Model name and ID cycle together through five pairs by i % 5.
    c.t_name = kModels[i % 5];
    c.controllerID = kIds[i % 5];
    c.port_n = kPorts;
    c.port_nmax_t = kLampsPerPort;
    for (int p = 0; p < kPorts; ++p)
      c.ports.push_back(
          qv::OutputChain{static_cast<std::uint64_t>(i * kPorts + p) * kLampsPerPort, kLampsPerPort});
    job.controllers.push_back(std::move(c));
  }
  qv::OutputEffect effect;
  // Every job takes all 300 frames; each effect frame is built from f.
  for (const auto& f : TheDocument().frames) effect.frames.emplace_back(f);
  job.effects.push_back(std::move(effect));
  return job;
}

class TempRoot {
 public:
  // mkdtemp replaces the XXXXXX in place and creates the folder. Failure aborts, since there is
  // nowhere to write.
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "qv_sd_output_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  // Removes the folder and everything written into it when the benchmark ends.
  ~TempRoot() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Empties the folder but keeps it, so each timed write starts with no earlier files present.
  void Clear() const {
    for (const auto& e : fs::directory_iterator(path_)) fs::remove_all(e.path());
  }

 private:
  fs::path path_;
};

// The baseline: the same files and bytes through stdio's buffered writes.
bool PlainWrite(int controllers, const fs::path& out) {
  // Made once. Each controller file is one header plus 300 blocks: 512 + 300 x 12,288 = 3,686,912
  // bytes.
  static const std::vector<std::uint8_t> block(kBlock, 0x5A);
  static const std::vector<std::uint8_t> header(512, 0x11);
  for (int i = 0; i < controllers; ++i) {
    // Folders are numbered from 1.
    const fs::path folder = out / std::to_string(i + 1);
    fs::create_directories(folder);
    std::FILE* f = std::fopen((folder / "0.bin").c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    for (int k = 0; k < kFrames && ok; ++k)
      ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    // fclose is checked as well, since buffered bytes are written out there and a failure can show
    // only then.
    if (std::fclose(f) != 0 || !ok) return false;
  }
  return true;
}

void BM_SdOutput(benchmark::State& state) {
  const int controllers = static_cast<int>(state.range(0));
  TempRoot root;
  const qv::OutputJob job = MakeJob(controllers, root.path() / "engine");
  double engine = 0, plain = 0;
  for (auto _ : state) {
    // Clearing before each side keeps deletion out of both spans, and neither write finds the
    // other's files.
    root.Clear();
    const auto t0 = Clock::now();
    if (!PlainWrite(controllers, root.path() / "plain")) state.SkipWithError("plain write failed");
    const auto t1 = Clock::now();
    root.Clear();
    const auto t2 = Clock::now();
    const qv::OutputReport report = qv::WriteControllerFiles(job);
    const auto t3 = Clock::now();
    if (!report.ok()) state.SkipWithError(report.errors.front().message.c_str());
    // The manual time is the engine span alone; the plain write and the clearing are excluded.
    state.SetIterationTime(Seconds(t3 - t2));
    plain += Seconds(t1 - t0);
    engine += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  // For 40 controllers: 40 x 3,686,912 = 147,476,480 bytes, the 147 MB.
  const double bytes = static_cast<double>(controllers) * (512 + kFrames * kBlock);
  state.counters["MB"] = bytes / 1e6;
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["engine_ms"] = engine / n * 1e3;
  state.counters["engine_over_plain"] = engine / plain;
}
BENCHMARK(BM_SdOutput)->Arg(40)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 80 controllers against 40 in the same iteration: the writers should scale
// with the controllers (goal: at most 2.1x).
void BM_SdOutputScaling(benchmark::State& state) {
  TempRoot root;
  // Both jobs are built before the loop from the shared frames; the 40-controller one uses the
  // first half of each.
  const qv::OutputJob job40 = MakeJob(40, root.path() / "forty");
  const qv::OutputJob job80 = MakeJob(80, root.path() / "eighty");
  double t40 = 0, t80 = 0;
  for (auto _ : state) {
    root.Clear();
    const auto t0 = Clock::now();
    const qv::OutputReport r40 = qv::WriteControllerFiles(job40);
    const auto t1 = Clock::now();
    root.Clear();
    const auto t2 = Clock::now();
    const qv::OutputReport r80 = qv::WriteControllerFiles(job80);
    const auto t3 = Clock::now();
    if (!r40.ok() || !r80.ok()) state.SkipWithError("output failed");
    // The reported time is the 80-controller span; eighty_over_forty compares it with the 40 job
    // timed in the same iteration.
    state.SetIterationTime(Seconds(t3 - t2));
    t40 += Seconds(t1 - t0);
    t80 += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["forty_ms"] = t40 / n * 1e3;
  state.counters["eighty_ms"] = t80 / n * 1e3;
  state.counters["eighty_over_forty"] = t80 / t40;
}
BENCHMARK(BM_SdOutputScaling)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
