#pragma once
// Renders synthesiser events to a 16-bit stereo wave file with FluidSynth,
// driven frame by frame (no audio driver, no clock), so the same events and
// sound font give the same file.

#include <cstdint>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/music/arranger.h"

namespace host_sdk::music {

// How a render may be stopped and followed.
struct RenderControl {
  const std::atomic<bool>* cancel = nullptr;  // checked between blocks
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

class WaveRenderer {
 public:
  explicit WaveRenderer(int sampleRate = 44100);
  ~WaveRenderer();
  WaveRenderer(const WaveRenderer&) = delete;
  WaveRenderer& operator=(const WaveRenderer&) = delete;

  int SampleRate() const { return sampleRate_; }
  // Loads the sound font unless it is the one loaded; false with a reason.
  bool UseSoundFont(const std::filesystem::path& soundFont, std::string& error);
  // Peak of every render, as a fraction of full scale (-1 dBFS).
  static constexpr double kTargetPeak = 0.8912509381337456;
  using RenderControl = music::RenderControl;
  // Writes frames of audio to a temporary name beside path and renames it
  // over path; the last few milliseconds fade out, and the whole is scaled
  // so its peak lies at kTargetPeak. A cancelled render leaves no file
  // (false, error "cancelled"). Not thread-safe.
  bool Render(const std::vector<SynthEvent>& events, std::int64_t frames, const std::filesystem::path& path,
              std::string& error, const RenderControl& control = {});

 private:
  struct Synth;
  int sampleRate_;
  std::unique_ptr<Synth> synth_;
  std::filesystem::path font_;
};

}  // namespace host_sdk::music
