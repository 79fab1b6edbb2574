#pragma once
// Standard MIDI files (format 1) as the music engine keeps its material: a
// conductor track with tempo and metre, then one track per instrument with its
// program and notes. Only what the engine writes is kept on reading; other
// events are skipped, and every length is checked against the bytes there.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host_sdk::music {

struct MidiNote {
  std::uint32_t start = 0;  // ticks
  std::uint32_t end = 0;    // ticks, after start
  std::uint8_t key = 60;
  std::uint8_t velocity = 100;
  // A track may hold notes on other channels than its own; -1 is the track's.
  std::int8_t channel = -1;
  bool operator==(const MidiNote&) const = default;
};

struct MidiTrack {
  std::string name;
  std::uint8_t channel = 0;  // of the track's first channel event
  std::uint8_t program = 0;
  std::vector<MidiNote> notes;  // by start, key, channel, end, velocity
  bool operator==(const MidiTrack&) const = default;
};

struct MidiMaterial {
  int ticksPerBeat = 480;
  double tempo = 120;  // beats per minute
  int beatsPerBar = 4;
  std::vector<MidiTrack> tracks;  // instrument tracks, conductor excluded
  bool operator==(const MidiMaterial&) const = default;
};

// The channel a note sounds on.
inline unsigned NoteChannel(const MidiTrack& track, const MidiNote& note) {
  return note.channel >= 0 ? static_cast<unsigned>(note.channel) & 0x0F : track.channel & 0x0Fu;
}

std::string WriteMidiFile(const MidiMaterial& material);
// False with a reason for anything but a well-formed format 1 file.
bool ReadMidiFile(std::string_view bytes, MidiMaterial& out, std::string& error);

}  // namespace host_sdk::music
