// MIDI files of the music engine: a file that reads is written and read
// again to the same material, every note kept with its length and channel,
// and writing that material gives the same bytes again.
#include <string>

#include "fuzz/fuzz_target.h"
#include "host_sdk/music/midi_file.h"

QV_FUZZ_TARGET(midi_file) {
  using namespace host_sdk::music;
  MidiMaterial first;
  std::string error;
  if (!ReadMidiFile(input, first, error)) {
    QV_FUZZ_CHECK(!error.empty(), "a refused file without a reason");
    return;
  }
  for (const MidiTrack& t : first.tracks)
    for (const MidiNote& n : t.notes) QV_FUZZ_CHECK(n.end > n.start, "a note that does not end after its start");
  const std::string written = WriteMidiFile(first);
  MidiMaterial second;
  QV_FUZZ_CHECK(ReadMidiFile(written, second, error), "a written file does not read: " + error);
  QV_FUZZ_CHECK(second == first, "a write and a read changed the material");
  QV_FUZZ_CHECK(WriteMidiFile(second) == written, "write, read, write changed the bytes");
}
