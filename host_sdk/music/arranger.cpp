/*
 * Fits a song to a duration and turns the result into synthesiser events. ArrangeVariation finds
 * the total bar count whose tempo ratio lies in the rule's range and is nearest 1.
 * ArrangeAsWritten gives the plain song. ArrangementEvents lays out the intro, the looped and
 * possibly cut body and the ending end to end at the arrangement's tempo, ending at the frame
 * ArrangementFrames gives. An arrangement whose rule is -1 plays every track and every section.
 */
#include "host_sdk/music/arranger.h"

#include <algorithm>
#include <cmath>

namespace host_sdk::music {
namespace {

int FixedBars(const Song& song, const VariationRule& r) {
  return (r.intro ? song.intro.bars : 0) + (r.ending ? song.ending.bars : 0);
}

// A null rule or an empty track list means every track plays.
bool Plays(const VariationRule* rule, int track) {
  return !rule || rule->tracks.empty() || std::find(rule->tracks.begin(), rule->tracks.end(), track) != rule->tracks.end();
}

}  // namespace

std::optional<Arrangement> ArrangeVariation(const Song& song, int rule, double seconds) {
  if (rule < 0 || rule >= static_cast<int>(song.rules.size()) || !std::isfinite(seconds) || seconds <= 0)
    return std::nullopt;
  const VariationRule& r = song.rules[static_cast<std::size_t>(rule)];
  const int fixed = FixedBars(song, r);
  // Example: 30 s at 120 bpm in 4/4 gives 15 bars, so 16 bars need factor 16/15 and are played at
  // 128 bpm.
  const double barsAtTempo = seconds * song.tempo / (60.0 * song.beatsPerBar);  // bars that fit at the own tempo
  auto factor = [&](int bars) { return bars / barsAtTempo; };
  auto fits = [&](int bars) {
    const double f = factor(bars);
    return bars > 0 && f >= r.minTempo && f <= r.maxTempo;
  };

  int best = -1;
  auto consider = [&](double bodyBars) {
    // The negated test also turns away NaN and negative counts. A rule with a body needs at least
    // one body bar.
    if (!(bodyBars >= (r.body ? 1 : 0)) || bodyBars > 1e6) return;
    const int total = fixed + static_cast<int>(bodyBars);
    if (!fits(total)) return;
    // On a log scale, speeding up and slowing down by the same ratio count alike. On a tie the
    // earlier candidate stays.
    if (best < 0 || std::abs(std::log(factor(total))) < std::abs(std::log(factor(best)))) best = total;
  };
  if (!r.body) {
    consider(0);
  } else {
    // Whole loops of the body first; single bars only when no loop count fits.
    const double loops = (barsAtTempo - fixed) / song.body.bars;
    // In the example, with 4 fixed bars and a 4-bar body, loops is 2.75, so 8 and 12 body bars are
    // tried. That gives totals 12 (factor 0.8) and 16 (factor 1.067), and 16 wins.
    for (double k : {std::floor(loops), std::floor(loops) + 1}) consider(k * song.body.bars);
    if (best < 0)
      for (double b : {std::floor(barsAtTempo - fixed), std::floor(barsAtTempo - fixed) + 1}) consider(b);
  }
  if (best < 0) return std::nullopt;
  return Arrangement{rule, best - fixed, song.tempo * factor(best), seconds};
}

Arrangement ArrangeAsWritten(const Song& song) {
  const int bars = song.intro.bars + song.body.bars + song.ending.bars;
  return Arrangement{-1, song.body.bars, song.tempo, bars * song.beatsPerBar * 60.0 / song.tempo};
}

std::int64_t ArrangementFrames(const Arrangement& a, int sampleRate) {
  return static_cast<std::int64_t>(std::llround(a.seconds * sampleRate));
}

std::vector<SynthEvent> ArrangementEvents(const Song& song, const Arrangement& a, int sampleRate) {
  const VariationRule* rule = a.rule >= 0 ? &song.rules[static_cast<std::size_t>(a.rule)] : nullptr;
  const bool intro = !rule || rule->intro, ending = !rule || rule->ending;
  const std::int64_t last = ArrangementFrames(a, sampleRate);
  const double framesPerBeat = 60.0 / a.tempo * sampleRate;
  std::vector<SynthEvent> events;

  for (std::size_t t = 0; t < song.trackNames.size(); ++t) {
    if (!Plays(rule, static_cast<int>(t))) continue;
    const MidiTrack& first = song.body.material.tracks[t];
    // Programs come from the body's track of the same index, at frame 0, so they sort ahead of any
    // note there.
    events.push_back(SynthEvent{0, SynthEvent::Program, first.channel, first.program, 0});
  }
  // Places the notes of a section from bar `at` on, cut after `bars` bars.
  auto place = [&](const Section& s, double atBeat, int bars) {
    const double tpb = s.material.ticksPerBeat;
    const double cutBeat = static_cast<double>(bars) * song.beatsPerBar;
    for (std::size_t t = 0; t < s.material.tracks.size(); ++t) {
      if (!Plays(rule, static_cast<int>(t))) continue;
      const MidiTrack& track = s.material.tracks[t];
      for (const MidiNote& n : track.notes) {
        const double start = n.start / tpb;
        // Notes are taken in list order, so the first one starting at or past the cut ends this
        // track. Notes that start earlier are held only up to the cut.
        if (start >= cutBeat) break;
        const double end = std::min(n.end / tpb, cutBeat);
        const auto on = static_cast<std::int64_t>(std::llround((atBeat + start) * framesPerBeat));
        const auto off = std::min(last, static_cast<std::int64_t>(std::llround((atBeat + end) * framesPerBeat)));
        // Both ends are held to the last frame, so a note that rounds to no length or starts at
        // the end adds nothing.
        if (off <= on) continue;
        const auto channel = static_cast<std::uint8_t>(NoteChannel(track, n));
        events.push_back(SynthEvent{on, SynthEvent::NoteOn, channel, n.key, n.velocity});
        events.push_back(SynthEvent{off, SynthEvent::NoteOff, channel, n.key, 0});
      }
    }
  };
  double beat = 0;
  if (intro) {
    place(song.intro, beat, song.intro.bars);
    beat += song.intro.bars * song.beatsPerBar;
  }
  // A 10-bar body over a 4-bar section plays 4, 4, then 2 bars.
  for (int done = 0; done < a.bodyBars; done += song.body.bars) {
    place(song.body, beat, std::min(song.body.bars, a.bodyBars - done));
    beat += std::min(song.body.bars, a.bodyBars - done) * song.beatsPerBar;
  }
  if (ending) place(song.ending, beat, song.ending.bars);

  std::stable_sort(events.begin(), events.end(), [](const SynthEvent& x, const SynthEvent& y) {
    if (x.frame != y.frame) return x.frame < y.frame;
    // At one frame a note-off sorts before a note-on, so a key struck again there is not silenced
    // by its own release.
    const int ox = x.type == SynthEvent::Program ? 0 : x.type == SynthEvent::NoteOff ? 1 : 2;
    const int oy = y.type == SynthEvent::Program ? 0 : y.type == SynthEvent::NoteOff ? 1 : 2;
    return ox < oy;
  });
  return events;
}

}  // namespace host_sdk::music
