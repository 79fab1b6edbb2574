#include "animation_output/output_job.h"

#include <unordered_map>

namespace qv {

OutputSettings OutputSettingsFrom(const out_class& output, const TGammaTables& gamma_table, bool pwm,
                                  std::int32_t brightness_pct, TBrightnessMode brightness_mode) {
  OutputSettings s;
  s.gamma_table = gamma_table;
  s.color_max = output.color_max;
  s.rgb_ord = ChannelOrderOf(output.rgb_ord);
  s.pwm = pwm;
  s.brightness_pct = brightness_pct;
  s.brightness_mode = brightness_mode;
  return s;
}

OutputJob MakeOutputJob(const std::filesystem::path& out_path, const TGraphList& graphs,
                        const std::vector<std::unique_ptr<TController_Class>>& controllers,
                        const std::vector<std::unique_ptr<TFrameGraphManager>>* effects,
                        const OutputSettings& settings, const VqmorFirmware& firmware) {
  // Far past any frame, yet small enough that lamp offsets cannot overflow.
  constexpr std::uint64_t kNotInFrames = std::uint64_t{1} << 60;

  std::unordered_map<const TGraph*, OutputChain> place;
  std::uint64_t next = 0;
  for (const auto& g : graphs) {
    if (!g) continue;
    const std::uint64_t n = g->Nodes().size();
    place.emplace(g.get(), OutputChain{next, n});
    next += n;
  }

  OutputJob job;
  job.out_path = out_path;
  job.settings = settings;
  job.firmware = firmware;
  for (const auto& c : controllers) {
    if (!c) continue;
    OutputController oc;
    oc.t_name = c->t_name;
    oc.controllerID = c->controllerID;
    oc.cchip = c->cchip;
    oc.port_n = c->port_n;
    oc.port_nmax_t = c->port_nmax_t;
    for (const TGraph* g : c->portlist) {
      if (g == nullptr) {
        oc.ports.emplace_back();
        continue;
      }
      const auto it = place.find(g);
      oc.ports.emplace_back(it != place.end()
                                ? it->second
                                : OutputChain{kNotInFrames, static_cast<std::uint64_t>(g->Nodes().size())});
    }
    job.controllers.push_back(std::move(oc));
  }

  job.effects_assigned = effects != nullptr;
  if (effects != nullptr) {
    for (const auto& manager : *effects) {
      OutputEffect e;
      if (manager) {
        for (const auto& frame : manager->FrameList()) {
          if (frame)
            e.frames.emplace_back(frame->FrameBuffer());
          else
            e.frames.emplace_back();
        }
      }
      job.effects.push_back(std::move(e));
    }
  }
  return job;
}

}  // namespace qv
