/*
 * Renders sorted synthesiser events to a stereo 16-bit wave file through FluidSynth. UseSoundFont
 * builds a Synth, which owns both FluidSynth handles, and keeps it while the same font path is
 * asked for again. Render needs that Synth. It resets the synthesiser and makes two passes,
 * reporting progress over twice the frame count. The first pass fires events at their exact
 * frames, fades the tail and writes float frames to path plus ".part.f32" while tracking the peak.
 * The second pass scales those floats to kTargetPeak, writes them as 16-bit PCM behind a wave
 * header to path plus ".part", and renames that file over path.
 */
#include "host_sdk/music/wave_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

#include "host_sdk/core/trace.h"

namespace host_sdk::music {
namespace {

// Hands every FluidSynth log message to the trace with its numeric level; a null message is
// printed as empty text.
void TraceFluid(int level, const char* message, void*) {
  ddumpf(L"music: synthesiser (%d): %s", level, message ? message : "");
}

void RouteSynthLog() {
  // call_once installs the log handlers only once per process, however many renderers load fonts
  // or on how many threads.
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, TraceFluid, nullptr);
  });
}

// Little-endian order, low byte first: 0x1234 is stored as 34 12.
void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void Put32(unsigned char* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// Deleter for unique_ptr<FILE>, so every early return in Render closes the files it opened.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

struct WaveRenderer::Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  // The synth is deleted before the settings it was created from.
  ~Synth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

WaveRenderer::WaveRenderer(int sampleRate) : sampleRate_(sampleRate) {}
WaveRenderer::~WaveRenderer() = default;

bool WaveRenderer::UseSoundFont(const std::filesystem::path& soundFont, std::string& error) {
  // The cache is keyed by path equality only, so a changed file under the same path is not
  // reloaded.
  if (synth_ && font_ == soundFont) return true;
  RouteSynthLog();
  // The old synth is dropped before the new one loads, so a failed load leaves no font and a later
  // Render fails with "no sound font loaded".
  synth_.reset();
  font_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(soundFont, ec)) {
    error = "sound font not found: " + soundFont.string();
    return false;
  }
  auto s = std::make_unique<Synth>();
  s->settings = new_fluid_settings();
  if (!s->settings) {
    error = "cannot set up the synthesiser";
    return false;
  }
  fluid_settings_setnum(s->settings, "synth.sample-rate", sampleRate_);
  fluid_settings_setint(s->settings, "synth.chorus.active", 0);
  fluid_settings_setint(s->settings, "synth.reverb.active", 1);
  fluid_settings_setint(s->settings, "synth.polyphony", 128);
  fluid_settings_setint(s->settings, "synth.threadsafe-api", 0);
  fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
  s->synth = new_fluid_synth(s->settings);
  if (!s->synth) {
    error = "cannot start the synthesiser";
    return false;
  }
  // The third argument 1 asks FluidSynth to reset the channel presets to the new font;
  // FLUID_FAILED means the file is no usable font.
  if (fluid_synth_sfload(s->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    error = "not a usable sound font: " + soundFont.string();
    return false;
  }
  // Only a fully built synth with its font loaded replaces synth_.
  synth_ = std::move(s);
  font_ = soundFont;
  return true;
}

bool WaveRenderer::Render(const std::vector<SynthEvent>& events, std::int64_t frames,
                          const std::filesystem::path& path, std::string& error, const RenderControl& control) {
  if (!synth_) {
    error = "no sound font loaded";
    return false;
  }
  // Negative lengths become zero, which writes a valid header with no samples.
  frames = std::max<std::int64_t>(frames, 0);
  // Each frame takes 4 bytes, two 16-bit channels. The RIFF size 36 + dataBytes must fit in 32
  // bits, which allows up to 1073741814 frames, about 6.7 hours at 44100 Hz.
  const std::uint64_t dataBytes = static_cast<std::uint64_t>(frames) * 4;
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = "too long for a wave file";
    return false;
  }
  fluid_synth_t* synth = synth_->synth;
  // Clears notes and programs left over from an earlier render, so the same events always give the
  // same file.
  fluid_synth_system_reset(synth);
  const auto cancelled = [&control] { return control.cancel && control.cancel->load(); };
  // The total is frames * 2 because the first pass reports 0..frames and the second pass reports
  // frames..2*frames.
  const auto progress = [&control, frames](std::int64_t done) {
    if (control.progress) control.progress(done, frames * 2);
  };

  // First pass: the synthesiser's samples as floats beside the target, and
  // their peak; the second pass scales them to the usual music level.
  std::filesystem::path raw = path;
  raw += ".part.f32";
  std::filesystem::path temp = path;
  temp += ".part";
  std::error_code ec;
  // Errors from these removals land in ec and are ignored.
  const auto removeTemporaries = [&] {
    std::filesystem::remove(raw, ec);
    std::filesystem::remove(temp, ec);
  };
  // "w+b" lets the same handle be read back after the rewind.
  std::unique_ptr<std::FILE, FileCloser> rawFile(std::fopen(raw.c_str(), "w+b"));
  if (!rawFile) {
    error = "cannot write " + raw.string() + ": " + std::strerror(errno);
    return false;
  }
  // The tail fades out over 20 ms so the cut at the exact length does not click.
  const std::int64_t fadeFrames = std::min<std::int64_t>(frames, sampleRate_ / 50);
  const std::int64_t fadeFrom = frames - fadeFrames;
  constexpr int kBlock = 4096;
  std::vector<float> buffer(kBlock * 2);
  float peak = 0.0f;
  std::size_t next = 0;
  std::int64_t now = 0;
  bool ok = true;
  while (ok && now < frames) {
    if (cancelled()) {
      error = "cancelled";
      ok = false;
      break;
    }
    // Events must be sorted by frame. Each one due at or before now fires here, and any type other
    // than Program or NoteOn counts as a note off. Events at or after frames never fire.
    while (next < events.size() && events[next].frame <= now) {
      const SynthEvent& e = events[next++];
      if (e.type == SynthEvent::Program)
        fluid_synth_program_change(synth, e.channel, e.key);
      else if (e.type == SynthEvent::NoteOn)
        fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
      else
        fluid_synth_noteoff(synth, e.channel, e.key);
    }
    // A block ends at the next event's frame, so that event lands exactly there. With now = 4000
    // and the next event at 4100, count is 100. Count is never zero, because every event at or
    // before now has already fired.
    std::int64_t until = std::min<std::int64_t>(frames, now + kBlock);
    if (next < events.size()) until = std::min(until, events[next].frame);
    const int count = static_cast<int>(until - now);
    // Left goes to offset 0 and right to offset 1, both with stride 2, which interleaves the
    // buffer as L R L R.
    if (fluid_synth_write_float(synth, count, buffer.data(), 0, 2, buffer.data(), 1, 2) != FLUID_OK) {
      error = "the synthesiser failed";
      ok = false;
      break;
    }
    for (int i = 0; i < count; ++i) {
      const std::int64_t f = now + i;
      if (f >= fadeFrom) {
        // The gain falls linearly: at fadeFrom it is fadeFrames / fadeFrames = 1, and on the last
        // frame it is 1/882 at 44100 Hz.
        const float gain = static_cast<float>(frames - f) / static_cast<float>(fadeFrames);
        buffer[2 * i] *= gain;
        buffer[2 * i + 1] *= gain;
      }
      // The peak is taken after the fade, over both channels.
      peak = std::max({peak, std::fabs(buffer[2 * i]), std::fabs(buffer[2 * i + 1])});
    }
    ok = std::fwrite(buffer.data(), sizeof(float) * 2, static_cast<std::size_t>(count), rawFile.get()) ==
         static_cast<std::size_t>(count);
    now = until;
    progress(now);
  }
  // The buffered floats are flushed and the file rewound before the second pass reads it.
  if (ok && (std::fflush(rawFile.get()) != 0 || std::fseek(rawFile.get(), 0, SEEK_SET) != 0)) ok = false;

  std::unique_ptr<std::FILE, FileCloser> file;
  if (ok) {
    file.reset(std::fopen(temp.c_str(), "wb"));
    if (!file) {
      error = "cannot write " + temp.string() + ": " + std::strerror(errno);
      ok = false;
    }
  }
  if (ok) {
    // Header fields: fmt chunk size 16, format 1, 2 channels, byte rate sampleRate_ * 4, block
    // align 4, 16 bits.
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    Put32(header + 4, static_cast<std::uint32_t>(36 + dataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // PCM
    Put16(header + 22, 2);
    Put32(header + 24, static_cast<std::uint32_t>(sampleRate_));
    Put32(header + 28, static_cast<std::uint32_t>(sampleRate_) * 4);
    Put16(header + 32, 4);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, static_cast<std::uint32_t>(dataBytes));
    ok = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
  }
  // Silence stays silence; anything else peaks at kTargetPeak, so no sample clips.
  const double scale = (peak > 0.0f ? kTargetPeak / peak : 1.0) * 32767.0;
  std::vector<std::int16_t> samples(kBlock * 2);
  for (std::int64_t done = 0; ok && done < frames;) {
    if (cancelled()) {
      error = "cancelled";
      ok = false;
      break;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, frames - done));
    if (std::fread(buffer.data(), sizeof(float) * 2, count, rawFile.get()) != count) {
      error = "cannot read " + raw.string();
      ok = false;
      break;
    }
    for (std::size_t i = 0; i < count * 2; ++i)
      samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(buffer[i] * scale), -32768L, 32767L));
    // Samples go out little-endian, as the machine holds them.
    static_assert(std::endian::native == std::endian::little);
    ok = std::fwrite(samples.data(), 4, count, file.get()) == count;
    done += static_cast<std::int64_t>(count);
    // Second-pass progress continues from frames up to frames * 2.
    progress(frames + done);
  }
  if (ok && file && (std::fflush(file.get()) != 0 || std::ferror(file.get()))) ok = false;
  // Both handles close before the rename and the removals touch the files.
  file.reset();
  rawFile.reset();
  // The rename replaces any existing file at path; failure is reported through ec.
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    // The first recorded reason is kept; the generic message is used only when no step set one.
    if (error.empty()) error = "cannot write " + path.string();
    removeTemporaries();
    return false;
  }
  // On success only the float file is left over to remove.
  std::filesystem::remove(raw, ec);
  return true;
}

}  // namespace host_sdk::music
