// links: host_sdk_dsp
// The rooms' thumbnails of the whole effect and transition catalogue at the
// poster size (cold: a new object per thumbnail, as with an empty cache), set
// against as many plain copies of the sample picture in the same run; and one
// hover-preview frame, averaged over every catalogue entry, against one copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "host_sdk/dsp/dsp_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The skin's largest poster rectangle (IDC_LIBRARY_MAXPOSTER).
constexpr int kWidth = 120;
constexpr int kHeight = 90;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

host_sdk::DspEngine& Engine() {
  static std::unique_ptr<host_sdk::DspEngine> engine =
      host_sdk::DspEngine::FromFile(QV_SYSTEM_DIR "/dsp_catalogue.json");
  return *engine;
}

std::vector<BYTE> Sample(int seed) {
  std::vector<BYTE> p(kBytes);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      BYTE* px = &p[(std::size_t(y) * kWidth + x) * 4];
      px[0] = BYTE((x * 2 + seed * 70) & 0xFF);
      px[1] = BYTE((y * 3 + seed * 30) & 0xFF);
      px[2] = BYTE(((x + y) * 5 / 4) & 0xFF);
      px[3] = 255;
    }
  return p;
}

// The rooms' parameter set-up.
void ApplyParameters(IDspObject* dsp, int frames, bool keyed) {
  dsp->Prepare();
  std::vector<BYTE> buffer(16);
  auto loop = [&](BOOL (IDspObject::*get)(int, void*)) {
    for (int i = 0; i < dsp->GetParamCount(); ++i) {
      buffer.resize(std::max(dsp->GetParamSize(i), 1));
      (dsp->*get)(i, buffer.data());
      dsp->SetParam(i, buffer.data());
    }
  };
  if (keyed && dsp->HasKeys()) {
    loop(&IDspObject::GetParamBegin);
    dsp->SetKeyPosition(0);
    loop(&IDspObject::GetParamEnd);
    dsp->SetKeyPosition(frames - 1);
  } else {
    loop(&IDspObject::GetParamDefault);
  }
}

void BM_AllThumbnails(benchmark::State& state) {
  auto& engine = Engine();
  const auto a = Sample(0), b = Sample(1);
  const auto& catalogue = engine.Catalogue();
  std::vector<std::vector<BYTE>> pictures(catalogue.size(), std::vector<BYTE>(kBytes));
  double thumbs = 0, copies = 0;
  long failures = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      IDspObject* dsp = nullptr;
      if (!engine.CreateDsp(catalogue[i].id.c_str(), &dsp)) {
        ++failures;
        continue;
      }
      BYTE* out = pictures[i].data();
      bool ok = dsp->Open(kWidth, kHeight, DSP_FORMAT_DIB32, 0, 0, 0);
      if (catalogue[i].kind == DSP_KIND_TRANSITION) {
        ApplyParameters(dsp, 15, false);
        ok = ok && dsp->SetInput(5, a.data(), 0, 0) && dsp->SetInput(5, b.data(), 1, 0) && dsp->RenderAt(5, out);
      } else {
        std::memset(out, 0, kBytes);
        ok = ok && dsp->SetInput(0, a.data(), 0, 0) && dsp->Render(0.0f, out);
      }
      failures += !ok;
      dsp->Close();
      engine.ReleaseDsp(dsp);
    }
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      std::memcpy(pictures[i].data(), a.data(), kBytes);
      benchmark::DoNotOptimize(pictures[i].data());
    }
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    thumbs += Seconds(t1 - t0);
    copies += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = double(state.iterations());
  state.counters["thumbnails"] = double(catalogue.size());
  state.counters["all_thumbs_ms"] = thumbs / n * 1e3;
  state.counters["plain_copies_us"] = copies / n * 1e6;
  state.counters["thumbs_over_copies"] = thumbs / copies;
  state.counters["failures"] = double(failures);
}
BENCHMARK(BM_AllThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond);

// Preview frames as the rooms' timers ask for them: an effect renders frame
// k/59 of the 60 sample pictures with its defaults, a transition frame k/14
// with its keys; the figure is the mean frame over every entry, and the
// slowest entry's mean frame beside it.
void BM_PreviewFrame(benchmark::State& state) {
  auto& engine = Engine();
  const auto a = Sample(0), b = Sample(1);
  const auto& catalogue = engine.Catalogue();
  std::vector<IDspObject*> objects;
  for (const auto& spec : catalogue) {
    IDspObject* dsp = nullptr;
    engine.CreateDsp(spec.id.c_str(), &dsp);
    dsp->Open(kWidth, kHeight, DSP_FORMAT_DIB32, 0, 0, 0);
    if (spec.kind == DSP_KIND_TRANSITION) ApplyParameters(dsp, 15, true);
    objects.push_back(dsp);
  }
  std::vector<BYTE> out(kBytes), copy(kBytes);
  std::vector<double> perEntry(catalogue.size(), 0);
  double frames = 0, total = 0, copies = 0;
  long frame = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      IDspObject* dsp = objects[i];
      const auto t0 = Clock::now();
      if (catalogue[i].kind == DSP_KIND_TRANSITION) {
        const int k = int(frame % 15);
        dsp->SetInput(k, a.data(), 0, 0);
        dsp->SetInput(k, b.data(), 1, 0);
        dsp->Render(float(k) / 14.0f, out.data());
      } else {
        const int k = int(frame % 60);
        dsp->SetInput(k, a.data(), 0, 0);
        dsp->Render(float(k) / 59.0f, out.data());
      }
      const double d = Seconds(Clock::now() - t0);
      perEntry[i] += d;
      iteration += d;
    }
    const auto c0 = Clock::now();
    std::memcpy(copy.data(), a.data(), kBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copies += Seconds(Clock::now() - c0);
    ++frame;
    frames += double(catalogue.size());
    total += iteration;
    state.SetIterationTime(iteration / double(catalogue.size()));
  }
  for (IDspObject* dsp : objects) {
    dsp->Close();
    engine.ReleaseDsp(dsp);
  }
  const double n = double(state.iterations());
  state.counters["mean_frame_ms"] = total / frames * 1e3;
  const auto slowest = std::max_element(perEntry.begin(), perEntry.end());
  state.counters["slowest_entry_frame_ms"] = *slowest / n * 1e3;
  state.SetLabel("slowest " + catalogue[std::size_t(slowest - perEntry.begin())].id);
  state.counters["plain_copy_us"] = copies / n * 1e6;
  state.counters["frame_over_copy"] = (total / frames) / (copies / n);
}
BENCHMARK(BM_PreviewFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
