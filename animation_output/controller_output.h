#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "layout_core/lamps_on_no_port.h"
#include "layout_core/user_text.h"
#include "animation_output/colour_models.h"
#include "animation_output/output_settings.h"
#include "animation_output/vqmor_firmware.h"

namespace qv {

// The controller models that have a file layout; every other model name gets
// an empty folder ("VQ-KEL-A", "VQ-MOR-BX" and "VQ-MOR-D" among them).
enum class OutputModel { None, TRX1, VqMorB, VqMorC, VqMorE, VqMorEW };

OutputModel OutputModelFromName(const std::string& t_name);
const char* OutputModelName(OutputModel model);
// Whether controllers of this id get frame data in their files.
bool OutputModelTakesData(OutputModel model, std::int32_t controllerID);

// One port's chain as the frame buffers hold it: lamps first_lamp ..
// first_lamp + lamp_count - 1 of every frame, 4 bytes each (B, G, R, W).
struct OutputChain {
  std::uint64_t first_lamp = 0;
  std::uint64_t lamp_count = 0;
};

struct OutputController {
  std::string t_name;
  std::int32_t controllerID = 0;
  std::int32_t cchip = 0;
  std::int32_t port_n = 0;       // ports
  std::int32_t port_nmax_t = 0;  // rows: the longest chain rounded up to 512
  // The drawing's controller number (the "C" of its port labels), for
  // messages only; -1 when no port has a chain.
  std::int32_t number = -1;
  // In port order; an absent entry, or one past the end, is a port without chain.
  std::vector<std::optional<OutputChain>> ports;
};

struct OutputEffect {
  // The effect's frames in order, each the frame store's byte buffer. A frame
  // shorter than the layout leaves the lamps it does not cover black.
  std::vector<std::span<const std::uint8_t>> frames;
};

// What the output dialog decides.
struct OutputSettings {
  TGammaTables gamma_table{};                    // BuildGammaTables(gamma, color_max)
  std::array<std::uint8_t, 4> color_max{};       // also written into "VQ-MOR-EW" headers
  TChannelOrder rgb_ord = kDefaultChannelOrder;  // output channel k takes component rgb_ord[k]
  bool pwm = false;                              // the "PWM~" box
  std::int32_t brightness_pct = 100;
  TBrightnessMode brightness_mode = bmHSV_VScale;
};

// Source of the headers' pseudo-random bytes.
class OutputRandom {
 public:
  virtual ~OutputRandom() = default;
  // Uniform in 0 .. n - 1.
  virtual std::uint32_t Below(std::uint32_t n) = 0;
};

class ClockSeededRandom final : public OutputRandom {
 public:
  ClockSeededRandom();
  std::uint32_t Below(std::uint32_t n) override;

 private:
  std::mt19937 engine_;
};

struct OutputJob {
  // The run's output folder; controller i writes into out_path / (i + 1).
  std::filesystem::path out_path;
  std::vector<OutputController> controllers;
  // False when the document has no effect list at all.
  bool effects_assigned = true;
  std::vector<OutputEffect> effects;
  OutputSettings settings;
  VqmorFirmware firmware = VqmorFirmware::Defaults();
  // Null: a generator seeded from the clock. Used on the calling thread only.
  OutputRandom* random = nullptr;
  // Controllers are written by this many workers; 0: one per processor.
  unsigned threads = 0;
  // The user chose to replace the whole output folder: once every
  // controller's folder is in place, whatever else out_path holds goes.
  bool replace_out_path = false;
  // Lamps that lie on no controller's port, so no file holds them: those of
  // chains no port holds and the unwired ones. For the run's message only.
  NoPortLamps on_no_port;
};

struct OutputError {
  int controller = -1;  // 0-based index in the job, -1 for the whole run
  int effect = -1;      // 0-based, -1 for all files of the controller
  std::filesystem::path file;
  std::string message;
  // The message as the editor words it; no key for messages without one.
  UserText text;
};

struct OutputReport {
  std::vector<OutputError> errors;
  // Messages the writers show without failing ("No effect index file").
  std::vector<UserText> notices;
  // Files now in place; 0 whenever the run failed before the swap.
  std::size_t files_written = 0;
  // Controllers (0-based) whose model writes no SD files: their folders stay
  // empty. And those whose id takes no frame data: their files hold headers only.
  std::vector<int> without_files;
  std::vector<int> headers_only;
  // Numbered folders in out_path that this run did not write (an earlier run
  // for more controllers did), in number order; out_path was not replaced.
  std::vector<std::string> earlier_folders;
  // "OUT OK" may be shown only then.
  bool ok() const { return errors.empty(); }
};

// out_bin: writes each controller's numbered folder inside out_path anew,
// with one ".bin" per effect in the layout of the controller's model.
// Nothing on disk changes until every controller has passed its checks; each
// folder is then filled under a staging name beside it, and only when every
// file of every controller is complete do the new folders take the places of
// the old ones. A run that fails leaves out_path as it was and reports every
// failure. The files are the same for any number of workers, which are
// joined before it returns. Throws std::invalid_argument for a job that
// cannot be run at all (empty out_path, channel order outside 0..3).
OutputReport WriteControllerFiles(const OutputJob& job);

// The header limits: a size that does not fit its field is an error, never a
// truncated header. Returns the message, or nothing when the sizes fit.
std::optional<UserText> CheckHeaderSizes(OutputModel model, std::uint64_t frames,
                                         std::uint64_t block_bytes, std::uint64_t pixels);

}  // namespace qv
