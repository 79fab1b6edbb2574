// links: host_sdk_dsp library_rooms test_support_host
// The rooms' thumbnails of the whole effect and transition catalogue, made as
// the rooms make them (their RenderThumbnail at the panel's largest poster
// size, from the skin's sample pictures, written to the PNG cache): cold (an
// empty cache folder each pass) and warm (every picture read back from the
// cache), each set against as many plain RGBA copies of the sample picture in
// the same run. Then hover-preview frames as the rooms' timers make them (one
// timer tick: render and paint the item), the mean over every catalogue entry
// against one plain copy, with the slowest entry beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "test_support/host/test_host.h"
#include "host_sdk/core/files.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/ui/skin.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"

namespace {

using Clock = std::chrono::steady_clock;

// The panel's metrics (skin_Library.xml): icon, poster and largest poster.
const CRect kPoster(8, 6, 128, 96);
const CRect kMaxPoster(0, 0, 120, 90);
constexpr std::size_t kBytes = std::size_t(120) * 90 * 4;
const CRect kRoomRect(0, 0, 800, 500);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Room>
class BenchRoom : public Room {
 public:
  using Room::Room;
  CLibListCtrl* List() const { return this->m_pList.get(); }
};

// The test host, the skins, a cache folder and both rooms over the catalogue
// engine, made as the panel makes them.
struct Rooms {
  Rooms() {
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    layout = std::make_unique<CTessellor>();
    cache = std::filesystem::temp_directory_path() / ("bench_dsp_thumbnails_" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);
    SetApplicationDataPath(CString(cache.wstring().c_str()) + L"/");
    engine = host_sdk::DspEngine::FromFile(QV_SYSTEM_DIR "/dsp_catalogue.json");
    effects = Make<CEffectRoom>(1453, 1458, L"EffectRoom");
    transitions = Make<CTransitionRoom>(1454, 1459, L"TransitionRoom");
    // The effect room's sample pictures come with its loader's first step.
    effects->PrepareResources();
  }
  ~Rooms() {
    effects.reset();
    transitions.reset();
    SetApplicationDataPath(CString());
    std::error_code error;
    std::filesystem::remove_all(cache, error);
  }
  template <class Room>
  std::unique_ptr<BenchRoom<Room>> Make(UINT id, UINT secondId, const wchar_t* name) {
    auto room = std::make_unique<BenchRoom<Room>>(&host.MainWindow(), layout.get(), &kRoomRect, id);
    room->SetItemMetrics(136, 104, 24, 22, kPoster, kMaxPoster);
    room->SetDspContext(engine.get());
    room->Create(L"", name, WS_CHILD | WS_VISIBLE, kRoomRect, &host.MainWindow(), id, secondId, layout.get(), 0);
    return room;
  }
  void EmptyCache() {
    std::error_code error;
    std::filesystem::remove_all(cache / "DspThumbnails", error);
  }
  // One thumbnail of every catalogue entry through its room; the failures.
  long RenderAll() {
    long failures = 0;
    for (const auto& spec : engine->Catalogue()) {
      int width = 0, height = 0;
      CVirtualDspRoom* room = spec.kind == DSP_KIND_TRANSITION ? static_cast<CVirtualDspRoom*>(transitions.get())
                                                               : static_cast<CVirtualDspRoom*>(effects.get());
      std::unique_ptr<BYTE[]> picture(room->RenderThumbnail(spec.id.c_str(), &width, &height, FALSE, 0));
      failures += !picture;
      benchmark::DoNotOptimize(picture.get());
    }
    return failures;
  }

  test_host::TestHost host;
  std::unique_ptr<CTessellor> layout;
  std::filesystem::path cache;
  std::unique_ptr<host_sdk::DspEngine> engine;
  std::unique_ptr<BenchRoom<CEffectRoom>> effects;
  std::unique_ptr<BenchRoom<CTransitionRoom>> transitions;
};

// Plain copies of one sample picture, as many as the catalogue has entries.
double PlainCopies(std::size_t count) {
  static std::vector<BYTE> sample(kBytes, 0x5A);
  std::vector<std::vector<BYTE>> pictures(count, std::vector<BYTE>(kBytes));
  const auto t0 = Clock::now();
  for (auto& picture : pictures) {
    std::memcpy(picture.data(), sample.data(), kBytes);
    benchmark::DoNotOptimize(picture.data());
  }
  benchmark::ClobberMemory();
  return Seconds(Clock::now() - t0);
}

void Thumbnails(benchmark::State& state, bool cold) {
  Rooms rooms;
  rooms.EmptyCache();
  if (!cold) rooms.RenderAll();
  const std::size_t count = rooms.engine->Catalogue().size();
  double thumbs = 0, copies = 0;
  long failures = 0;
  for (auto _ : state) {
    if (cold) rooms.EmptyCache();
    const auto t0 = Clock::now();
    failures += rooms.RenderAll();
    const double elapsed = Seconds(Clock::now() - t0);
    thumbs += elapsed;
    copies += PlainCopies(count);
    state.SetIterationTime(elapsed);
  }
  const double n = double(state.iterations());
  state.counters["thumbnails"] = double(count);
  state.counters["all_thumbs_ms"] = thumbs / n * 1e3;
  state.counters["plain_copies_us"] = copies / n * 1e6;
  state.counters["thumbs_over_copies"] = thumbs / copies;
  state.counters["failures"] = double(failures);
}

void BM_AllThumbnailsColdCache(benchmark::State& state) { Thumbnails(state, true); }
BENCHMARK(BM_AllThumbnailsColdCache)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AllThumbnailsWarmCache(benchmark::State& state) { Thumbnails(state, false); }
BENCHMARK(BM_AllThumbnailsWarmCache)->UseManualTime()->Unit(benchmark::kMillisecond);

// The list's hover notification, as the list sends it.
template <class Room>
void Hover(Room& room, int item) {
  room.List()->SetHotItem(item);
  NMHDR header;
  header.hwndFrom = room.List()->GetSafeHwnd();
  header.idFrom = room.GetDlgCtrlID();
  header.code = NM_HOVER;
  room.SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Every entry of the catalogue is hovered in its room in turn; its preview
// starts (one tick opens the object) and each later tick is one frame.
void BM_PreviewFrame(benchmark::State& state) {
  Rooms rooms;
  rooms.effects->InitCategories();
  rooms.transitions->InitCategories();
  const auto& catalogue = rooms.engine->Catalogue();
  constexpr int kFramesPerEntry = 4;
  std::vector<double> perEntry(catalogue.size(), 0);
  double total = 0, copies = 0;
  long frames = 0;
  for (auto _ : state) {
    double iteration = 0;
    long iterationFrames = 0;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      const bool transition = catalogue[i].kind == DSP_KIND_TRANSITION;
      CVirtualDspRoom& room = transition ? static_cast<CVirtualDspRoom&>(*rooms.transitions)
                                         : static_cast<CVirtualDspRoom&>(*rooms.effects);
      const int item = room.FindById(catalogue[i].id.c_str(), TRUE);
      if (item < 0) continue;
      const auto hover = [&](int index) {
        if (transition)
          Hover(*rooms.transitions, index);
        else
          Hover(*rooms.effects, index);
      };
      hover(item);
      hover(item);
      rooms.host.Advance(CVirtualDspRoom::kPreviewTimerMs);  // opens the object
      for (int f = 0; f < kFramesPerEntry; ++f) {
        const auto t0 = Clock::now();
        rooms.host.Advance(CVirtualDspRoom::kPreviewTimerMs);
        const double d = Seconds(Clock::now() - t0);
        perEntry[i] += d;
        iteration += d;
        ++iterationFrames;
      }
      hover(-1);
    }
    copies += PlainCopies(1);
    total += iteration;
    frames += iterationFrames;
    state.SetIterationTime(iterationFrames ? iteration / double(iterationFrames) : 0);
  }
  const double n = double(state.iterations());
  const double meanFrame = frames ? total / double(frames) : 0;
  state.counters["mean_frame_ms"] = meanFrame * 1e3;
  const auto slowest = std::max_element(perEntry.begin(), perEntry.end());
  state.counters["slowest_entry_frame_ms"] = *slowest / (n * kFramesPerEntry) * 1e3;
  state.SetLabel("slowest " + catalogue[std::size_t(slowest - perEntry.begin())].id);
  state.counters["plain_copy_us"] = copies / n * 1e6;
  state.counters["frame_over_copy"] = meanFrame / (copies / n);
}
BENCHMARK(BM_PreviewFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
