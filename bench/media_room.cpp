// links: rooms_media test_support_host library_host
// The media room listing 1,000 media items made from real clips, photos and
// a sound (the demo host's samples, repeated): how long until the list is
// filled and scrollable, and the longest the GUI thread is busy in one
// thumbnail tick (taking a finished poster and drawing the visible page)
// while the worker makes the posters. Baseline: opening the same files as
// often with a bare engine object, the least a fill that reads every file
// must cost.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "host_sdk/core/message_loop.h"
#include "host/library_host_samples.h"
#include "test_support/host/test_host.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/ui/skin.h"
#include "rooms/media/media_room.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kItems = 1000;
// The items a 600 x 400 room shows at once (icon view).
constexpr int kVisible = 24;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const std::vector<fs::path>& Samples() {
  static qv::test::TempFolder folder;
  static const std::vector<fs::path> files =
      library_host::MediaFilesIn(library_host::EnsureSampleMedia(folder.path()));
  return files;
}

class BenchRoom : public CMediaRoom {
 public:
  using CMediaRoom::CMediaRoom;
  bool Busy() {
    // The worker's results come back through this thread's loop.
    if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current()) loop->PumpPending();
    return IsThumbnailWorkPending() || GetReadyThumbnailCount() > 0 || GetPendingThumbnailCount() > 0;
  }
};

void BM_ListThousandItemsWithPosters(benchmark::State& state) {
  const std::vector<fs::path>& files = Samples();
  if (files.empty()) {
    state.SkipWithError("no sample media");
    return;
  }
  double fillMs = 0, maxTickMs = 0, postersMs = 0, baselineMs = 0;
  for (auto _ : state) {
    // Baseline: every file opened once, as the fill does.
    {
      MediaObjWrapper bare;
      const auto start = Clock::now();
      for (int i = 0; i < kItems; ++i)
        bare.LoadClip(CString(Utf8ToWide(files[static_cast<std::size_t>(i) % files.size()].string()).c_str()));
      bare.Unload();
      baselineMs = Ms(Clock::now() - start);
    }

    test_host::TestHost host;
    SetSkinFolder(CString(QV_SYSTEM_DIR) + L"/skins/");
    CTessellor layout;
    CImageMgr images;
    const CRect rect(0, 0, 600, 400);
    auto room = std::make_unique<BenchRoom>(&host.MainWindow(), &layout, &rect, CMediaRoom::kRoomId);
    room->Create(L"", L"MediaRoom", WS_CHILD | WS_VISIBLE, rect, &host.MainWindow(), 1451, 1456, &layout, 0);
    room->SetItemMetrics(136, 104, 24, 22, CRect(8, 6, 128, 96), CRect(0, 0, 160, 120));
    room->SetImageManager(&images);

    MediaRoomItemList records;
    for (int i = 0; i < kItems; ++i) {
      const fs::path& file = files[static_cast<std::size_t>(i) % files.size()];
      auto* record = new MEDIA_ROOM_ITEM();
      WriteRecordText(record->szFile, CString(Utf8ToWide(file.string()).c_str()));
      WriteRecordText(record->szName, CString(Utf8ToWide(file.stem().string() + std::to_string(i)).c_str()), 79);
      records.push_back(record);
    }
    const auto start = Clock::now();
    room->ImportEntityRecords(&records);
    fillMs = Ms(Clock::now() - start);
    for (MEDIA_ROOM_ITEM* record : records) delete record;
    if (room->GetItemCount(TRUE) != kItems) state.SkipWithError("the list is not filled");

    // The GUI thread's ticks while the posters arrive.
    maxTickMs = 0;
    const auto postersStart = Clock::now();
    while (room->Busy()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kThumbnailTimerMs));
      const auto tick = Clock::now();
      room->OnThumbnailTimer(kThumbnailTimerId, kThumbnailTimerMs);
      for (int i = 0; i < kVisible; ++i)
        if (HBITMAP picture = room->DrawItem(i, nullptr)) DeleteObject(picture);
      maxTickMs = std::max(maxTickMs, Ms(Clock::now() - tick));
      room->StartThumbnailThread();
    }
    postersMs = Ms(Clock::now() - postersStart);
    room.reset();
    SetSkinFolder(CString());
  }
  state.counters["fill_ms"] = fillMs;
  state.counters["baseline_open_ms"] = baselineMs;
  state.counters["fill_per_open"] = baselineMs > 0 ? fillMs / baselineMs : 0;
  state.counters["max_gui_tick_ms"] = maxTickMs;
  state.counters["posters_ms"] = postersMs;
}
BENCHMARK(BM_ListThousandItemsWithPosters)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
