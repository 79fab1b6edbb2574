#pragma once
// Renders synthesiser events to a 16-bit stereo wave file with FluidSynth,
// driven frame by frame (no audio driver, no clock), so the same events and
// sound font give the same file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/music/arranger.h"

namespace host_sdk::music {

class WaveRenderer {
 public:
  explicit WaveRenderer(int sampleRate = 44100);
  ~WaveRenderer();
  WaveRenderer(const WaveRenderer&) = delete;
  WaveRenderer& operator=(const WaveRenderer&) = delete;

  int SampleRate() const { return sampleRate_; }
  // Loads the sound font unless it is the one loaded; false with a reason.
  bool UseSoundFont(const std::filesystem::path& soundFont, std::string& error);
  // Writes frames of audio to a temporary name beside path and renames it
  // over path; the last few milliseconds fade out. Not thread-safe.
  bool Render(const std::vector<SynthEvent>& events, std::int64_t frames, const std::filesystem::path& path,
              std::string& error);

 private:
  struct Synth;
  int sampleRate_;
  std::unique_ptr<Synth> synth_;
  std::filesystem::path font_;
};

}  // namespace host_sdk::music
