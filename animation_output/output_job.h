#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation_output/controller_output.h"
#include "layout_core/controller.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

// The output dialog's settings as the writers take them. gamma_table is the
// dialog's current tables (BuildGammaTables on OK), pwm the "PWM~" box.
OutputSettings OutputSettingsFrom(const out_class& output, const TGammaTables& gamma_table, bool pwm,
                                  std::int32_t brightness_pct = 100,
                                  TBrightnessMode brightness_mode = bmHSV_VScale);

// The writers' job over the document. Each port chain is found in `graphs`,
// whose order places its lamps in the frame buffers; a port chain missing
// from that list has no lamps in any frame and is written black. `effects`
// null means the document has no effect list. The job refers to the frame
// buffers: they must stay unchanged until the job has run. `unwired`: the
// document's lamps that no wire reaches, named with those on no port.
OutputJob MakeOutputJob(const std::filesystem::path& out_path, const TGraphList& graphs,
                        const std::vector<std::unique_ptr<TController_Class>>& controllers,
                        const std::vector<std::unique_ptr<TFrameGraphManager>>* effects,
                        const OutputSettings& settings, const VqmorFirmware& firmware,
                        const TUnwiredLampList& unwired = {});

// Whether a run that went without errors left a folder ready for the cards:
// every controller's model writes SD files with frame data, every lamp lies
// on a port, every controller's folder holds lamps, and no folder of an
// earlier run is left beside the new ones.
bool OutputRunComplete(const OutputJob& job, const OutputReport& report);

// A message text in the user's language by its key, or `fallback`; "%1" in
// it stands for what the message names.
using OutputTextLookup = std::function<std::string(const char* key, const std::string& fallback)>;

// The message that closes a run without errors: "OUT OK" only when it is
// complete, else what was left out and why; then which controller went to
// which numbered folder.
std::string OutputRunSummary(const OutputJob& job, const OutputReport& report,
                             const OutputTextLookup& text = {});

}  // namespace qv
