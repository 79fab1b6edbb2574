#pragma once
// Arranges a song to a target duration by its variation rules: whole bars of
// the loopable body between the intro and the ending, played at a tempo within
// the rule's range so that the bars fill the duration exactly. The result is a
// list of synthesiser events in sample time.

#include <cstdint>
#include <optional>
#include <vector>

#include "host_sdk/music/catalogue.h"

namespace host_sdk::music {

struct Arrangement {
  int rule = -1;       // index into the song's rules; -1 for the song as written
  int bodyBars = 0;    // body bars played (loops, the last one possibly cut)
  double tempo = 0;    // beats per minute
  double seconds = 0;  // playing time
};

// The arrangement closest to the song's own tempo that fills seconds, or
// nothing when the rule cannot reach it (or seconds is not a positive finite number).
std::optional<Arrangement> ArrangeVariation(const Song& song, int rule, double seconds);
// Intro, the body once and the ending at the song's tempo.
Arrangement ArrangeAsWritten(const Song& song);

struct SynthEvent {
  enum Type : std::uint8_t { NoteOff, NoteOn, Program };
  std::int64_t frame = 0;
  Type type = NoteOn;
  std::uint8_t channel = 0;
  std::uint8_t key = 0;  // the program for Program
  std::uint8_t velocity = 0;
};

// Events by frame (at one frame: programs, then note-offs, then note-ons),
// every note ending by the arrangement's last frame.
std::vector<SynthEvent> ArrangementEvents(const Song& song, const Arrangement& arrangement, int sampleRate);
std::int64_t ArrangementFrames(const Arrangement& arrangement, int sampleRate);

}  // namespace host_sdk::music
