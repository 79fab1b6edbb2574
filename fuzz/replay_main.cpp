// The plain driver: fuzz_replay TARGET PATH... feeds every file (a folder:
// every file in it, in name order) through the target once. A broken
// property aborts with the file named, so ctest reports the case.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fuzz/fuzz_target.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  const qv::fuzz::TargetFunction target = qv::fuzz::FindTarget(argv[1]);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target \"%s\"\n", argv[1]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no inputs for \"%s\"\n", argv[1]);
    return 2;
  }
  for (const auto& f : files) {
    std::fprintf(stderr, "%s: %s\n", argv[1], f.filename().c_str());
    target(qv::fuzz::ReadBytes(f));
  }
  std::printf("%s: %zu inputs replayed\n", argv[1], files.size());
  return 0;
}
