/*
 * Reads back a 16-bit PCM wave file as a raw byte string and reports its format fields, length in
 * frames, RMS and peak, both as fractions of full scale. Only the plain 44-byte layout is
 * accepted: "RIFF", "WAVEfmt ", a 16-byte fmt chunk and "data" at byte 36 with the samples right
 * behind it. Any other layout, or other sizes, leaves ok false.
 */
#pragma once
// Reads back what the engine rendered: the wave header and the loudness.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace host_sdk_music_test {

struct WaveProbe {
  bool ok = false;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::int64_t frames = 0;
  double rms = 0;   // of all samples, full scale 1
  double peak = 0;  // the largest sample's magnitude, full scale 1
  double Seconds() const { return rate ? static_cast<double>(frames) / rate : 0; }
};

inline WaveProbe ProbeWave(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), {});
  WaveProbe w;
  // Little-endian readers over the byte string; the unsigned char casts keep bytes above 0x7F from
  // sign-extending.
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8)); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
  // Both size fields must match the file length exactly, e.g. 176400 data bytes means a RIFF size
  // of 176436 and a file of 176444 bytes.
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
      b.compare(36, 4, "data") != 0 || u32(4) != b.size() - 8 || u32(40) != b.size() - 44)
    return w;
  w.format = static_cast<int>(u16(20));
  w.channels = static_cast<int>(u16(22));
  w.rate = static_cast<int>(u32(24));
  w.bits = static_cast<int>(u16(34));
  if (w.channels <= 0 || w.bits != 16) return w;
  // With 44100 Hz stereo and 176400 data bytes this gives 88200 samples, 44100 frames and
  // Seconds() of 1.0.
  const std::size_t samples = (b.size() - 44) / 2;
  w.frames = static_cast<std::int64_t>(samples / static_cast<std::size_t>(w.channels));
  double sum = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    std::int16_t s;
    std::memcpy(&s, b.data() + 44 + 2 * i, 2);
    sum += static_cast<double>(s) * s;
    // Dividing by 32768 lets the sample -32768 reach a peak of exactly 1.0.
    w.peak = std::max(w.peak, std::abs(static_cast<double>(s)) / 32768.0);
  }
  w.rms = samples ? std::sqrt(sum / static_cast<double>(samples)) / 32768.0 : 0;
  w.ok = true;
  return w;
}

}  // namespace host_sdk_music_test
