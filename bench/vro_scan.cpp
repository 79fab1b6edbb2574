// links: host_sdk_media test_support_files
// The DVD-VR scan of a 64 MiB recording file (two recordings of 2,048-byte
// packs, one picture packet each, the file in the page cache): how long
// finding its segments takes. Baseline: reading the same file through in
// 1 MiB chunks, the least any scan of every pack must cost. Counter
// "ratio" is scan time over read time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/files/temp_folder.h"
#include "host_sdk/media/program_stream_scan.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::size_t kPackSize = 2048;
constexpr std::size_t kPacks = 32 * 1024;  // 64 MiB

std::string Stamp(int marker, std::int64_t v) {
  return {static_cast<char>((marker << 4) | (((v >> 30) & 7) << 1) | 1), static_cast<char>((v >> 22) & 0xFF),
          static_cast<char>((((v >> 15) & 0x7F) << 1) | 1), static_cast<char>((v >> 7) & 0xFF),
          static_cast<char>(((v & 0x7F) << 1) | 1)};
}

std::string Pack(std::int64_t scr, std::int64_t pts, std::uint32_t& noise) {
  const unsigned char header[] = {0, 0, 1, 0xBA,
                                  static_cast<unsigned char>(0x44 | (((scr >> 30) & 7) << 3) | ((scr >> 28) & 3)),
                                  static_cast<unsigned char>((scr >> 20) & 0xFF),
                                  static_cast<unsigned char>((((scr >> 15) & 0x1F) << 3) | 0x04 | ((scr >> 13) & 3)),
                                  static_cast<unsigned char>((scr >> 5) & 0xFF),
                                  static_cast<unsigned char>(((scr & 0x1F) << 3) | 0x04), 0x01, 0x01, 0x89, 0xC3, 0xF8};
  std::string pack(reinterpret_cast<const char*>(header), sizeof header);
  const std::size_t body = kPackSize - pack.size() - 6;
  std::string pes = std::string("\x80\x80\x05", 3) + Stamp(2, pts) + std::string("\0\0\1\0\0\x0F\xFF\xF8", 8);
  while (pes.size() < body) {
    noise = noise * 1664525u + 1013904223u;
    pes.push_back(static_cast<char>((noise >> 24) | 0x80));  // never a start code
  }
  pack += std::string("\0\0\1\xE0", 4) + static_cast<char>(body >> 8) + static_cast<char>(body & 0xFF) + pes;
  return pack;
}

const fs::path& Recording() {
  static qv::test::TempFolder folder;
  static const fs::path file = [] {
    const fs::path path = folder.path() / "VR_MOVIE.VRO";
    std::ofstream out(path, std::ios::binary);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < kPacks; ++i) {
      const auto n = static_cast<std::int64_t>(i % (kPacks / 2));  // the second recording's clock starts again
      out << Pack(n * 3600, 45'000 + n * 3600, noise);
    }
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

void BM_ScanRecordingSegments(benchmark::State& state) {
  const fs::path& file = Recording();
  ReadThrough(file);  // into the page cache
  double scanS = 0, readS = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    benchmark::DoNotOptimize(ReadThrough(file));
    const auto b = Clock::now();
    const std::vector<VRO_CACHE_INFO> segments = host_sdk::ScanProgramStreamSegments(file);
    const auto c = Clock::now();
    if (segments.size() != 2) state.SkipWithError("the recordings were not found");
    readS += std::chrono::duration<double>(b - a).count();
    scanS += std::chrono::duration<double>(c - b).count();
  }
  state.counters["scan_ms"] = scanS * 1000 / static_cast<double>(state.iterations());
  state.counters["read_ms"] = readS * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = readS > 0 ? scanS / readS : 0;
}
BENCHMARK(BM_ScanRecordingSegments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
