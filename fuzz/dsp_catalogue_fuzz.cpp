// The engine's DSP catalogue (JSON). Reading it ends in bounded time with the
// entries or a catalogue error, never another exception; it writes no file
// (the filters run in a folder of their own that must stay empty); every
// entry it accepts has the kind the file gives, a known one, and expands with
// its defaults.
#include <unistd.h>

#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "host_sdk/dsp/dsp_catalogue.h"
#include "host_sdk/dsp/dsp_interfaces.h"

QV_FUZZ_TARGET(dsp_catalogue) {
  static const std::filesystem::path folder = [] {
    av_log_set_level(AV_LOG_QUIET);
    const std::filesystem::path f = qv::fuzz::ScratchFile("cwd");
    std::filesystem::create_directories(f);
    if (::chdir(f.c_str()) != 0) qv::fuzz::Fail(__FILE__, __LINE__, "cannot enter the scratch folder");
    return f;
  }();
  std::vector<host_sdk::DspSpec> specs;
  try {
    specs = host_sdk::ParseDspCatalogue(input);
  } catch (const host_sdk::DspCatalogueError&) {
  }
  QV_FUZZ_CHECK(std::filesystem::is_empty(folder), "reading the catalogue wrote a file");
  if (specs.empty()) return;
  const nlohmann::json list = nlohmann::json::parse(input).at("dsps");
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const host_sdk::DspSpec& spec = specs[i];
    QV_FUZZ_CHECK(spec.kind == DSP_KIND_VIDEO_EFFECT || spec.kind == DSP_KIND_TRANSITION, "an unknown kind");
    QV_FUZZ_CHECK(list.at(i).at("kind") == spec.kind, "the kind read is not the kind written");
    std::vector<double> defaults;
    for (const auto& p : spec.params) defaults.push_back(p.defaultValue);
    try {
      host_sdk::ExpandDspChain(spec, defaults, 0.5, 120, 90);
    } catch (const host_sdk::DspCatalogueError& e) {
      QV_FUZZ_CHECK(false, std::string("an accepted entry does not expand: ") + e.what());
    }
  }
}
