// links: layout_core
// DXF import end to end for drawings of 100,000 and 200,000 lamps, against a
// bare scan that only splits the same file into lines, measured in the same
// run. Reports import/scan, the growth from 100,000 to 200,000 lamps, and the
// peak heap during the import relative to the file size. The cold figures
// run each measurement in a fresh process: the import against a streamed
// line split of the same drawing, with the peak resident memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "bench/support/cold_run.h"
#include "layout_core/document_host.h"
#include "layout_core/drawing_pool.h"
#include "layout_core/dxf_reader.h"
#include "layout_core/quad_tree.h"

// Heap accounting for the peak-memory figure.
namespace {
std::atomic<std::int64_t> gHeapNow{0};
std::atomic<std::int64_t> gHeapPeak{0};

void* Allocate(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  const std::int64_t now = gHeapNow += static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  gHeapNow -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

constexpr int kPorts = 200;

class BenchHost : public qv::DocumentHost {
 public:
  qv::z_canvas_class p_canvas() const override { return canvas; }
  void set_p_canvas(const qv::z_canvas_class& c) override { canvas = c; }
  qv::TBgPointList* BgPoint() override { return &points; }
  bool CancelRequested() const override { return false; }
  bool BackgroundPointsShown() const override { return true; }
  void MatrixControllers() override {}
  void ShowMessage(const std::string&) override {}

  qv::z_canvas_class canvas = qv::z_canvas_class::NewDocument();
  qv::TBgPointList points;
};

// A drawing as CAD programs write it: handles, owners, layers, line types,
// elevations and extrusion directions on every entity. Each port's label
// starts a row of lamps joined by wires.
class DrawingFile {
 public:
  explicit DrawingFile(int lamps) {
    path_ = std::filesystem::temp_directory_path() /
            ("qv-bench-dxf-" + std::to_string(::getpid()) + "-" + std::to_string(lamps) + ".dxf");
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) std::abort();
    unsigned handle = 0x100;
    std::fputs(
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n"
        "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n  9\r\n$INSUNITS\r\n 70\r\n     4\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n",
        f);
    const int perPort = lamps / kPorts;
    const double spacing = 25.0, x0 = 1234567.0, y0 = 7654321.0;
    for (int port = 0; port < kPorts; ++port) {
      const double y = y0 + port * spacing;
      std::fprintf(f,
                   "  0\r\nTEXT\r\n  5\r\n%X\r\n330\r\n1F\r\n  8\r\nLABELS\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n"
                   " 30\r\n0.0\r\n 40\r\n5.0\r\n  1\r\nC%d-P%d\r\n 62\r\n     2\r\n",
                   handle++, x0 - spacing, y, port / 8 + 1, port % 8 + 1);
      for (int i = 0; i < perPort; ++i) {
        const double x = x0 + i * spacing;
        const double px = i == 0 ? x0 - spacing : x - spacing;
        std::fprintf(
            f,
            "  0\r\nLINE\r\n  5\r\n%X\r\n330\r\n1F\r\n  8\r\nWIRES\r\n  6\r\nContinuous\r\n370\r\n    -1\r\n"
            " 62\r\n     5\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n 11\r\n%.6f\r\n 21\r\n%.6f\r\n"
            " 31\r\n0.0\r\n210\r\n0.0\r\n220\r\n0.0\r\n230\r\n1.0\r\n",
            handle++, px, y, x, y);
        std::fprintf(f,
                     "  0\r\nCIRCLE\r\n  5\r\n%X\r\n330\r\n1F\r\n  8\r\nLAMPS\r\n  "
                     "6\r\nContinuous\r\n370\r\n    -1\r\n"
                     " 62\r\n     1\r\n 10\r\n%.6f\r\n 20\r\n%.6f\r\n 30\r\n0.0\r\n 40\r\n6.0\r\n"
                     "210\r\n0.0\r\n220\r\n0.0\r\n230\r\n1.0\r\n",
                     handle++, x, y);
      }
    }
    std::fputs("  0\r\nENDSEC\r\n  0\r\nEOF\r\n", f);
    std::fclose(f);
    size_ = std::filesystem::file_size(path_);
  }
  ~DrawingFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::uintmax_t size() const { return size_; }

 private:
  std::filesystem::path path_;
  std::uintmax_t size_ = 0;
};

const DrawingFile& Drawing(int lamps) {
  static std::map<int, std::unique_ptr<DrawingFile>> files;
  auto& f = files[lamps];
  if (!f) f = std::make_unique<DrawingFile>(lamps);
  return *f;
}

// Baseline: read the file and split it into lines (CR, LF or CR LF).
std::size_t BareScan(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const std::size_t size = std::filesystem::file_size(path);
  auto bytes = std::make_unique_for_overwrite<char[]>(size);
  const std::size_t got = std::fread(bytes.get(), 1, size, f);
  std::fclose(f);
  std::size_t lines = 0, chars = 0;
  const char* p = bytes.get();
  const char* end = p + got;
  while (p < end) {
    const char* s = p;
    while (p < end && *p != '\n' && *p != '\r') ++p;
    chars += static_cast<std::size_t>(p - s);
    ++lines;
    if (p < end) p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
  }
  return lines + chars;
}

// The floor of the cold figures: the file read through one small buffer and
// split into lines, never held whole.
std::size_t StreamedSplit(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  static char buf[1 << 16];
  std::size_t lines = 0, chars = 0, n = 0;
  bool cr = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const char ch = buf[i];
      if (ch == '\r' || (ch == '\n' && !cr))
        ++lines;
      else if (ch != '\n')
        ++chars;
      cr = ch == '\r';
    }
  }
  std::fclose(f);
  return lines + chars;
}

// CPU time of this thread: the machine may be shared, and waiting for a core
// is no part of the import.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Figures {
  double scan = 1e30, import = 1e30;  // fastest of the iterations
  std::int64_t peak = 0;
  std::size_t lamps = 0;
};

Figures Measure(const DrawingFile& file, Figures f) {
  const double t0 = ThreadSeconds();
  benchmark::DoNotOptimize(BareScan(file.path()));
  const double t1 = ThreadSeconds();
  BenchHost host;
  qv::TQuadTree chains({0, 0, 1000, 1000});
  const std::int64_t before = gHeapNow.load();
  const auto poolBefore = static_cast<std::int64_t>(qv::DrawingPoolHeldBytes());
  gHeapPeak = before;
  std::int64_t poolGrowth = 0;
  const double t2 = ThreadSeconds();
  {
    qv::TDXFData dxf(host);
    dxf.LoadFromDXF(file.path(), 1600, 900, {}, &chains);
    f.lamps = 0;
    for (const auto& port : dxf.TportLists) f.lamps += port->cir.size();
    // The drawing pool maps its memory itself; it only grows during a load.
    poolGrowth = static_cast<std::int64_t>(qv::DrawingPoolHeldBytes()) - poolBefore;
  }
  const double t3 = ThreadSeconds();
  f.scan = std::min(f.scan, t1 - t0);
  f.import = std::min(f.import, t3 - t2);
  f.peak = std::max(f.peak, gHeapPeak.load() - before + poolGrowth);
  return f;
}

// Both sizes in every iteration, so that their ratio sees the same machine.
void BM_DxfImport(benchmark::State& state) {
  // Keep freed memory in the process: the figures are about the import, not
  // about how fast this machine hands out fresh pages.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  const DrawingFile& small = Drawing(100000);
  const DrawingFile& large = Drawing(200000);
  Figures a, b;
  for (auto _ : state) {
    a = Measure(small, a);
    b = Measure(large, b);
  }
  if (a.lamps != 100000 || b.lamps != 200000) state.SkipWithError("the import lost lamps");
  state.counters["file_MB_100k"] = static_cast<double>(small.size()) / 1e6;
  state.counters["scan_ms_100k"] = a.scan * 1e3;
  state.counters["import_ms_100k"] = a.import * 1e3;
  state.counters["import_ms_200k"] = b.import * 1e3;
  state.counters["import_over_scan_100k"] = a.import / a.scan;
  state.counters["import_over_scan_200k"] = b.import / b.scan;
  state.counters["time_200k_over_100k"] = b.import / a.import;
  state.counters["peak_heap_over_file"] =
      std::max(static_cast<double>(a.peak) / static_cast<double>(small.size()),
               static_cast<double>(b.peak) / static_cast<double>(large.size()));
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(10);

// One cold measurement in this fresh process: wall seconds and the growth of
// the resident set at its peak.
int ColdChild(const std::string& kind, const std::filesystem::path& file) {
  const bench::ColdChild child;
  timespec t0{}, t1{};
  clock_gettime(CLOCK_MONOTONIC, &t0);
  if (kind == "split") {
    benchmark::DoNotOptimize(StreamedSplit(file));
  } else {
    BenchHost host;
    qv::TQuadTree chains({0, 0, 1000, 1000});
    qv::TDXFData dxf(host);
    dxf.LoadFromDXF(file, 1600, 900, {}, &chains);
    if (dxf.TportLists.empty()) std::abort();
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  const double seconds =
      static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
  return child.Report(seconds);
}

using bench::Cold;
using bench::RunCold;

// The floor and the imports alternate, each in a fresh process; the best
// time of each is kept.
void BM_DxfImportCold(benchmark::State& state) {
  const DrawingFile& small = Drawing(25000);
  const DrawingFile& large = Drawing(100000);
  Cold split, import, smallImport;
  for (auto _ : state) {
    RunCold("split", large.path(), split);
    RunCold("import", large.path(), import);
    RunCold("import", small.path(), smallImport);
  }
  state.counters["file_MB_100k"] = static_cast<double>(large.size()) / 1e6;
  state.counters["streamed_split_ms"] = split.seconds * 1e3;
  state.counters["import_ms_100k"] = import.seconds * 1e3;
  state.counters["import_over_streamed_split"] = import.seconds / split.seconds;
  state.counters["peak_rss_over_file"] = import.peak / static_cast<double>(large.size());
  state.counters["time_4x_lamps"] = import.seconds / smallImport.seconds;
}
BENCHMARK(BM_DxfImportCold)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv, ColdChild); }
