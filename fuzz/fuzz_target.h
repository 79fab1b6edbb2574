#pragma once
// One fuzz target per reader of outside files. A target is written once with
// QV_FUZZ_TARGET(name) and built two ways: as a libFuzzer program
// (QV_FUZZ_LIBFUZZER, by scripts/fuzz with clang) and into the plain replay
// program fuzz_replay, which feeds every corpus file through its target in
// the normal and the sanitizer builds.
//
// A target checks a property of the reader, not only that nothing crashes;
// QV_FUZZ_CHECK reports a broken property and aborts, which both programs
// count as a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::fuzz {

using TargetFunction = void (*)(std::string_view input);

// The replay program's table of targets.
struct Registration {
  Registration(const char* name, TargetFunction function);
};
TargetFunction FindTarget(std::string_view name);

[[noreturn]] void Fail(const char* file, int line, const std::string& what);

// A folder of this process under the temporary folder, removed at exit; each
// call of a target may overwrite what it wrote there before.
const std::filesystem::path& ScratchFolder();
std::filesystem::path ScratchFile(std::string_view name);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

}  // namespace qv::fuzz

#define QV_FUZZ_CHECK(condition, what)                                      \
  do {                                                                      \
    if (!(condition)) ::qv::fuzz::Fail(__FILE__, __LINE__, (what));         \
  } while (false)

#ifdef QV_FUZZ_LIBFUZZER
#define QV_FUZZ_ENTRY(name)                                                                  \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {      \
    QvFuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size));             \
    return 0;                                                                               \
  }
#else
#define QV_FUZZ_ENTRY(name) static const ::qv::fuzz::Registration QvFuzzRegistration_##name(#name, &QvFuzz_##name);
#endif

#define QV_FUZZ_TARGET(name)                           \
  static void QvFuzz_##name(std::string_view input);   \
  QV_FUZZ_ENTRY(name)                                  \
  static void QvFuzz_##name(std::string_view input)
