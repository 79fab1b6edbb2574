// links: host_sdk_media test_support_media test_support_files
// The poster of a camera's photo (9000 x 6000, photo-like content, the file
// in the page cache) as the media room's thumbnail worker makes it: the
// engine opens the file and exports its picture into a 160 x 120 bitmap.
// Baselines in the same run: reading the file's bytes (the least any decode
// costs) and decoding the whole picture at its full size (what a reader
// that does not scale while decoding pays, memory limit lifted). Counter
// "ratio" is poster time over full-decode time.
// The turn of the same photo (read whole, turned, as the media room's turn
// job does before it writes) against that full decode, and how long a turn
// goes on once its cancel flag is set half-way through the read: what a
// panel's release waits for.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& Photo() {
  static qv::test::TempFolder folder;
  static const fs::path file = [] {
    const fs::path path = folder.path() / "camera.jpg";
    host_sdk_media_test::WriteLargeJpeg(path, 9000, 6000, 0, host_sdk_media_test::JpegPicture::kPhotoLike);
    return path;
  }();
  return file;
}

double ReadThrough(const fs::path& path) {
  std::vector<char> buffer(1 << 20);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  double sum = 0;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file)) sum += buffer[got - 1];
  std::fclose(file);
  return sum;
}

bool MakePoster(const fs::path& path) {
  MediaObjWrapper engine;
  engine.EnableSnapShotGraphMode();
  if (engine.LoadClip(CString(path.wstring().c_str())) < 0) return false;
  HBITMAP poster = CreateDIBSection32(160, 120);
  const bool made = poster && engine.ExportEditFrame(poster, 0) >= 0;
  if (poster) DeleteObject(poster);
  return made;
}

bool DecodeWhole(const fs::path& path) {
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(0);
  QImageReader reader(QString::fromStdString(path.string()));
  const QImage picture = reader.read();
  QImageReader::setAllocationLimit(limit);
  return picture.width() == 9000;
}

void BM_PosterOfACameraPhoto(benchmark::State& state) {
  const fs::path& file = Photo();
  ReadThrough(file);  // into the page cache
  double posterS = 0, readS = 0, wholeS = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    benchmark::DoNotOptimize(ReadThrough(file));
    const auto b = Clock::now();
    if (!MakePoster(file)) state.SkipWithError("no poster was made");
    const auto c = Clock::now();
    if (!DecodeWhole(file)) state.SkipWithError("the whole picture could not be decoded");
    const auto d = Clock::now();
    readS += std::chrono::duration<double>(b - a).count();
    posterS += std::chrono::duration<double>(c - b).count();
    wholeS += std::chrono::duration<double>(d - c).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["poster_ms"] = posterS * 1000 / n;
  state.counters["read_ms"] = readS * 1000 / n;
  state.counters["full_decode_ms"] = wholeS * 1000 / n;
  state.counters["ratio"] = wholeS > 0 ? posterS / wholeS : 0;
}
BENCHMARK(BM_PosterOfACameraPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TurnOfACameraPhoto(benchmark::State& state) {
  const fs::path& file = Photo();
  const CString path(file.wstring().c_str());
  ReadThrough(file);
  double turnS = 0, wholeS = 0, cancelS = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    HBITMAP turned = RotateBitmap(path, 90);
    const auto b = Clock::now();
    if (!turned) state.SkipWithError("the photo was not turned");
    DeleteObject(turned);
    if (!DecodeWhole(file)) state.SkipWithError("the whole picture could not be decoded");
    const auto c = Clock::now();

    std::atomic<bool> cancel{false};
    Clock::time_point cancelledAt;
    int rows = 0;
    SetWholePictureRowHook([&](const std::atomic<bool>&) {
      if (++rows == 3000) {
        cancelledAt = Clock::now();
        cancel = true;
      }
    });
    HBITMAP stopped = RotateBitmap(path, 90, nullptr, &cancel);
    const auto d = Clock::now();
    SetWholePictureRowHook({});
    if (stopped) {
      DeleteObject(stopped);
      state.SkipWithError("the cancelled turn went on to the end");
    }
    turnS += std::chrono::duration<double>(b - a).count();
    wholeS += std::chrono::duration<double>(c - b).count();
    cancelS += std::chrono::duration<double>(d - cancelledAt).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["turn_ms"] = turnS * 1000 / n;
  state.counters["full_decode_ms"] = wholeS * 1000 / n;
  state.counters["ratio"] = wholeS > 0 ? turnS / wholeS : 0;
  state.counters["after_cancel_ms"] = cancelS * 1000 / n;
}
BENCHMARK(BM_TurnOfACameraPhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
