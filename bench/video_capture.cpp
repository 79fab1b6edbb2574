// links: animation_output
// Video capture: sampling 100,000 lamps from a 1000 x 600 picture against a
// bare read of as many pixels (goal: under 2 ms a picture), and capturing a
// 640 x 360 clip into frames against decoding and scaling it alone (goal:
// within 1.3 times for 5,000 lamps). The 20,000-lamp case shows what storing
// larger frames adds: their memory is new to the process and each page is
// faulted in, which a busy machine makes slow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "animation_output/tests/support/test_clips.h"
#include "animation_output/video_capture.h"
#include "animation_output/video_decoder.h"
#include "layout_core/frame_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Lamps scattered over a box a little larger than the picture, so some are
// clamped to its edges.
std::vector<qv::TPixelPos> ScatteredLamps(std::size_t n, std::int32_t w, std::int32_t h) {
  std::vector<qv::TPixelPos> lamps(n);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (auto& p : lamps) {
    p.x = static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(w + 20)) - 10;
    p.y = static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(h + 20)) - 10;
  }
  return lamps;
}

void BM_SampleLamps(benchmark::State& state) {
  constexpr std::size_t kLamps = 100000;
  qv::TBgraBitmap picture;
  picture.SetSize(1000, 600);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
  const std::vector<qv::TPixelPos> lamps = ScatteredLamps(kLamps, 1000, 600);
  std::vector<std::uint8_t> frame(4 * kLamps);
  double sample = 0, plain = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The baseline: the same number of pixels read in a row.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kLamps; ++i) sum += picture.Pixels[i * 6];
    benchmark::DoNotOptimize(sum);
    const auto t1 = Clock::now();
    qv::SampleLamps(picture, lamps, frame.data());
    benchmark::DoNotOptimize(frame.data());
    const auto t2 = Clock::now();
    state.SetIterationTime(Seconds(t2 - t1));
    plain += Seconds(t1 - t0);
    sample += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["lamps"] = kLamps;
  state.counters["plain_ms"] = plain / n * 1e3;
  state.counters["sample_ms"] = sample / n * 1e3;
  state.counters["sample_over_plain"] = sample / plain;
}
BENCHMARK(BM_SampleLamps)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

constexpr int kClipW = 640;
constexpr int kClipH = 360;
constexpr int kClipFrames = 100;

// The clip, written once per run and removed at exit.
struct ClipFile {
  std::filesystem::path path;
  ClipFile() {
    path = std::filesystem::temp_directory_path() / ("qv_bench_capture_" + std::to_string(::getpid()) + ".mkv");
    qv::test::ClipSpec spec;
    spec.codec = "mpeg4";
    spec.width = kClipW;
    spec.height = kClipH;
    spec.frames = kClipFrames;
    spec.gop = 12;
    spec.paint = qv::test::PaintQuadrants;
    qv::test::WriteClip(path, spec);
  }
  ~ClipFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& Clip() {
  static const ClipFile file;
  return file.path;
}

class DirectHost : public qv::TCaptureHost {
 public:
  DirectHost(qv::TVideoDecoder& decoder, qv::TFrameGraphManager& effect) : FDecoder(decoder), FEffect(effect) {}
  bool NextPicture() override { return FDecoder.Decode(); }
  const qv::TBgraBitmap* ShowPicture() override {
    FDecoder.CopyToBitmap(FBitmap);
    return &FBitmap;
  }
  bool HandOver(std::unique_ptr<qv::TFrameGraphclass> frame) override {
    FEffect.AppendFrame(std::move(frame));
    return true;
  }

 private:
  qv::TVideoDecoder& FDecoder;
  qv::TFrameGraphManager& FEffect;
  qv::TBgraBitmap FBitmap;
};

// Process CPU time: the decoder's own threads count, and a busy machine
// that delays them does not.
double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Span {
  double wall = 0;
  double cpu = 0;
};

// Decoding and scaling every picture, nothing else.
Span DecodeAndScale(const std::string& file, int& pictures) {
  qv::TVideoDecoder decoder;
  decoder.LoadFile(file);
  decoder.SetScaleSize(kClipW, kClipH);
  qv::TBgraBitmap scaled;
  const double c0 = CpuSeconds();
  const auto t0 = Clock::now();
  pictures = 0;
  while (decoder.Decode() && decoder.CopyToBitmap(scaled)) ++pictures;
  return {Seconds(Clock::now() - t0), CpuSeconds() - c0};
}

Span Capture(const std::string& file, const std::vector<qv::TPixelPos>& lamps, std::int64_t& captured) {
  qv::TVideoDecoder decoder;
  decoder.LoadFile(file);
  decoder.SetScaleSize(kClipW, kClipH);
  qv::TFrameGraphManager effect;
  DirectHost host(decoder, effect);
  qv::TCaptureJob job;
  job.pixels = lamps;
  job.count = kClipFrames;
  const double c0 = CpuSeconds();
  const auto t0 = Clock::now();
  captured = qv::CaptureFrames(job, host);
  return {Seconds(Clock::now() - t0), CpuSeconds() - c0};
}

void BM_CaptureClip(benchmark::State& state) {
  const std::string file = Clip().string();
  // A grid of lamps over the 640 x 360 box, as many as a large installation.
  const int rows = static_cast<int>(state.range(0) / 100);
  std::vector<qv::TPixelPos> lamps;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 100; ++c) lamps.push_back({c * kClipW / 100, r * kClipH / rows});
  }
  // Best of the run for each: the two take turns, so both meet the same load.
  Span decode{1e9, 1e9}, capture{1e9, 1e9};
  bool captureFirst = false;
  for (auto _ : state) {
    int pictures = 0;
    std::int64_t captured = 0;
    Span d, c;
    if (captureFirst) {
      c = Capture(file, lamps, captured);
      d = DecodeAndScale(file, pictures);
    } else {
      d = DecodeAndScale(file, pictures);
      c = Capture(file, lamps, captured);
    }
    captureFirst = !captureFirst;
    if (pictures != kClipFrames || captured != kClipFrames) state.SkipWithError("clip did not decode whole");
    state.SetIterationTime(c.wall);
    decode = {std::min(decode.wall, d.wall), std::min(decode.cpu, d.cpu)};
    capture = {std::min(capture.wall, c.wall), std::min(capture.cpu, c.cpu)};
  }
  state.counters["lamps"] = static_cast<double>(lamps.size());
  state.counters["decode_ms"] = decode.wall * 1e3;
  state.counters["capture_ms"] = capture.wall * 1e3;
  state.counters["capture_over_decode"] = capture.wall / decode.wall;
  state.counters["cpu_capture_over_decode"] = capture.cpu / decode.cpu;
}
BENCHMARK(BM_CaptureClip)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
