/*
 * Holds the replay program's table of targets, which Registration objects fill during static
 * initialisation, and a scratch folder for this process. The folder is made with mkdtemp on first
 * use and removed at normal exit or by Fail before it aborts. ScratchFile, WriteBytes and
 * ReadBytes give targets their files inside it.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "fuzz/fuzz_target.h"

namespace qv::fuzz {
namespace {

// A function-local static, so the map exists before any Registration in another file runs;
// std::less<> lets FindTarget look up a string_view directly.
std::map<std::string, TargetFunction, std::less<>>& Targets() {
  static std::map<std::string, TargetFunction, std::less<>> targets;
  return targets;
}

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

// A second registration under the same name replaces the first.
Registration::Registration(const char* name, TargetFunction function) { Targets()[name] = function; }

TargetFunction FindTarget(std::string_view name) {
  const auto it = Targets().find(name);
  return it == Targets().end() ? nullptr : it->second;
}

void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what.c_str());
  std::fflush(stderr);
  // abort() skips the destructor that would remove the scratch folder.
  std::error_code ec;
  std::filesystem::remove_all(ScratchFolder(), ec);
  std::abort();
}

const std::filesystem::path& ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

std::filesystem::path ScratchFile(std::string_view name) { return ScratchFolder() / name; }

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string, with no error.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qv::fuzz
