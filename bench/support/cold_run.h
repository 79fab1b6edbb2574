#pragma once
// Cold measurements: each one runs in a fresh process (this program again,
// started with --cold-child KIND FILE), so that no cache, heap or page the
// earlier runs warmed helps it. The child prints its seconds and the growth
// of its resident set at the peak; the parent keeps the best of each.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status, in kB.
inline std::size_t StatusKB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field)));
  return 0;
}

// The child's side: made before the measured work, it notes the resident set
// the process starts from; Report prints the figures for the parent.
class ColdChild {
 public:
  ColdChild() : before_(StatusKB("VmRSS:")) {}
  int Report(double seconds) const {
    std::printf("%.9f %zu\n", seconds, (StatusKB("VmHWM:") - before_) * 1024);
    return 0;
  }

 private:
  std::size_t before_;
};

struct Cold {
  double seconds = 1e30;
  double peak = 0;
};

// The parent's side: one cold run of KIND over the file, folded into best.
inline void RunCold(const char* kind, const std::filesystem::path& file, Cold& best) {
  const std::string cmd =
      "/proc/" + std::to_string(::getpid()) + "/exe --cold-child " + kind + " '" + file.string() + "'";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  double seconds = 0, peak = 0;
  if (p == nullptr || std::fscanf(p, "%lf %lf", &seconds, &peak) != 2) std::abort();
  ::pclose(p);
  best.seconds = std::min(best.seconds, seconds);
  best.peak = std::max(best.peak, peak);
}

// The program's main: a cold child runs its one measurement, anything else
// runs the benchmarks.
inline int Main(int argc, char** argv,
                int (*coldChild)(const std::string& kind, const std::filesystem::path& file)) {
  if (argc == 4 && std::string(argv[1]) == "--cold-child") return coldChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
