/*
 * Converts MidiMaterial to and from format 1 Standard MIDI File bytes. WriteMidiFile emits a
 * header, a conductor track with tempo and metre, and then one track per instrument. Each track's
 * events are gathered as TimedEvents, and PutTrack orders them and delta-encodes them.
 * ReadMidiFile walks the chunks with a bounds-checking Reader, hands each MTrk chunk to ReadTrack,
 * and keeps only tracks that held a channel event. ReadTrack pairs note ons and offs per channel
 * and key, then sorts the notes in a total order, so material written here reads back equal.
 */
#include "host_sdk/music/midi_file.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace host_sdk::music {
namespace {

// Big-endian, like every multi-byte field in a MIDI file; only the low 16 bits of v are written.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
// Writes a variable-length quantity: 7 bits per byte, most significant group first, with the high
// bit set on every byte but the last. Groups are collected low first and emitted in reverse; for
// 200 the groups are 0x48 then 1, written as 0x81 0x48. Five bytes cover 32 bits.
void PutVarLen(std::string& out, std::uint32_t v) {
  char bytes[5];
  int n = 0;
  bytes[n++] = static_cast<char>(v & 0x7F);
  while (v >>= 7) bytes[n++] = static_cast<char>(0x80 | (v & 0x7F));
  while (n > 0) out += bytes[--n];
}

// One event waiting for its track; bytes holds the status and data, or the meta event, without the
// delta time.
struct TimedEvent {
  std::uint32_t tick;
  int order;  // offs before ons at one tick
  std::string bytes;
};

// Sorts by tick, then order; the sort is stable, so events with equal keys keep push order (the
// name before the program). Each event is written with its delta from the previous tick, then end
// of track is appended, and the body is prefixed with MTrk and its byte count.
void PutTrack(std::string& out, std::vector<TimedEvent> events) {
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string body;
  std::uint32_t now = 0;
  for (const TimedEvent& e : events) {
    // Cannot underflow: after the sort, e.tick is never below now.
    PutVarLen(body, e.tick - now);
    now = e.tick;
    body += e.bytes;
  }
  PutVarLen(body, 0);
  body += "\xFF\x2F";
  body += '\0';
  out += "MTrk";
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
}

// Meta event: 0xFF, the type, the data length as a variable-length quantity, then the data.
std::string Meta(unsigned type, std::string_view data) {
  std::string s("\xFF", 1);
  s += static_cast<char>(type);
  PutVarLen(s, static_cast<std::uint32_t>(data.size()));
  s += data;
  return s;
}

// Cursor over a byte view; the checked readers fail instead of reading past the end. Take does not
// check, so each caller tests Left first.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  bool Left(std::size_t n) const { return b_.size() - pos_ >= n; }
  std::size_t Pos() const { return pos_; }
  bool Byte(unsigned& v) {
    if (!Left(1)) return false;
    v = static_cast<unsigned char>(b_[pos_++]);
    return true;
  }
  bool U16(unsigned& v) {
    unsigned a, b;
    if (!Byte(a) || !Byte(b)) return false;
    v = (a << 8) | b;
    return true;
  }
  bool U32(std::uint32_t& v) {
    unsigned a, b;
    if (!U16(a) || !U16(b)) return false;
    v = (static_cast<std::uint32_t>(a) << 16) | b;
    return true;
  }
  // Reads at most four bytes, so the value is at most 0x0FFFFFFF; a fourth byte that still has the
  // continuation bit set fails.
  bool VarLen(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned c;
      if (!Byte(c)) return false;
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  bool Skip(std::size_t n) {
    if (!Left(n)) return false;
    pos_ += n;
    return true;
  }
  std::string_view Take(std::size_t n) {
    std::string_view s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
};

// Reads one track chunk's events; instrument is false for a track without
// channel events (the conductor).
bool ReadTrack(std::string_view chunk, MidiMaterial& material, MidiTrack& track, bool& instrument,
               std::string& error) {
  Reader r(chunk);
  // now is absolute ticks; status keeps the last channel status for running status.
  std::uint32_t now = 0;
  unsigned status = 0;
  instrument = false;
  // Each (channel, key) keeps a queue of sounding notes, and a release closes the oldest one on
  // its own channel. This lets overlapping notes of one key on two channels keep their lengths.
  std::map<std::pair<unsigned, unsigned>, std::vector<MidiNote>> open;  // (channel, key) -> notes sounding
  auto fail = [&](const char* why) {
    error = why;
    return false;
  };
  while (r.Left(1)) {
    std::uint32_t delta;
    if (!r.VarLen(delta)) return fail("broken delta time");
    // Written as a subtraction so the sum cannot wrap; track time is capped at the largest
    // four-byte delta.
    if (delta > 0x0FFFFFFF - now) return fail("track too long");
    now += delta;
    unsigned first;
    if (!r.Byte(first)) return fail("truncated event");
    if (first == 0xFF) {
      unsigned type;
      std::uint32_t len;
      if (!r.Byte(type) || !r.VarLen(len) || !r.Left(len)) return fail("truncated meta event");
      std::string_view data = r.Take(len);
      if (type == 0x2F) break;
      // Set Tempo holds microseconds per beat in three big-endian bytes; 500000 gives 60e6 /
      // 500000 = 120 beats per minute. A tempo in a later track overwrites an earlier one.
      if (type == 0x51 && len == 3) {
        const std::uint32_t us = (static_cast<unsigned char>(data[0]) << 16) |
                                 (static_cast<unsigned char>(data[1]) << 8) | static_cast<unsigned char>(data[2]);
        if (us == 0) return fail("zero tempo");
        material.tempo = 60e6 / us;
      } else if (type == 0x58 && len >= 2) {
        const int beats = static_cast<unsigned char>(data[0]);
        if (beats < 1 || beats > 32) return fail("unusable metre");
        material.beatsPerBar = beats;
      } else if (type == 0x03) {
        track.name.assign(data);
      }
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      std::uint32_t len;
      if (!r.VarLen(len) || !r.Skip(len)) return fail("truncated system exclusive");
      continue;
    }
    unsigned data1;
    // A byte with the high bit set is a new status; otherwise it is the first data byte under the
    // previous status.
    if (first & 0x80) {
      status = first;
      if (!r.Byte(data1)) return fail("truncated event");
    } else {
      if (!status) return fail("running status without status");
      data1 = first;
    }
    const unsigned kind = status & 0xF0;
    const unsigned channel = status & 0x0F;
    unsigned data2 = 0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; other channel
    // messages carry two.
    if (kind != 0xC0 && kind != 0xD0 && !r.Byte(data2)) return fail("truncated event");
    if (data1 > 127 || data2 > 127) return fail("data byte out of range");
    // The track's channel comes from its first channel event.
    if (!instrument) track.channel = static_cast<std::uint8_t>(channel);
    instrument = true;
    if (kind == 0xC0) {
      track.program = static_cast<std::uint8_t>(data1);
    } else if (kind == 0x90 && data2 > 0) {
      open[{channel, data1}].push_back(MidiNote{now, now, static_cast<std::uint8_t>(data1),
                                                static_cast<std::uint8_t>(data2), static_cast<std::int8_t>(channel)});
    } else if (kind == 0x80 || kind == 0x90) {
      auto it = open.find({channel, data1});
      if (it != open.end() && !it->second.empty()) {
        MidiNote note = it->second.front();
        it->second.erase(it->second.begin());
        note.end = now;
        // Zero-length notes are dropped, so an on and an off at the same tick yield nothing.
        if (note.end > note.start) track.notes.push_back(note);
      }
    }
  }
  // Notes never released end with the track.
  for (auto& [where, notes] : open)
    for (MidiNote note : notes) {
      note.end = now;
      if (note.end > note.start) track.notes.push_back(note);
    }
  // Notes on the track's own channel carry none; the order is total, so that
  // a file written from the notes reads back to the same list.
  for (MidiNote& note : track.notes)
    if (note.channel == track.channel) note.channel = -1;
  // Notes that tie on every field are identical, so their relative order cannot change equality.
  std::sort(track.notes.begin(), track.notes.end(), [](const MidiNote& a, const MidiNote& b) {
    return std::tie(a.start, a.key, a.channel, a.end, a.velocity) <
           std::tie(b.start, b.key, b.channel, b.end, b.velocity);
  });
  return true;
}

}  // namespace

// Header length 6, format 1, a track count one above the instruments to include the conductor, and
// ticksPerBeat as the division.
std::string WriteMidiFile(const MidiMaterial& m) {
  std::string out = "MThd";
  Put32(out, 6);
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(m.tracks.size() + 1));
  Put16(out, static_cast<unsigned>(m.ticksPerBeat));

  // 96 beats per minute gives lround(60e6 / 96) = 625000 microseconds, which reads back as exactly
  // 96.
  const auto us = static_cast<std::uint32_t>(std::lround(60e6 / m.tempo));
  std::string tempo;
  tempo += static_cast<char>((us >> 16) & 0xFF);
  tempo += static_cast<char>((us >> 8) & 0xFF);
  tempo += static_cast<char>(us & 0xFF);
  // The reader keeps only the first byte, beatsPerBar; the others fill the remaining fields of the
  // time signature.
  const char metre[4] = {static_cast<char>(m.beatsPerBar), 2, 24, 8};
  PutTrack(out, {TimedEvent{0, 0, Meta(0x51, tempo)}, TimedEvent{0, 0, Meta(0x58, std::string_view(metre, 4))}});

  for (const MidiTrack& t : m.tracks) {
    std::vector<TimedEvent> events;
    events.push_back(TimedEvent{0, 0, Meta(0x03, t.name)});
    // The program change sits at tick 0 with order 0, before any note, so the reader takes
    // t.channel as the track's channel.
    events.push_back(TimedEvent{0, 0, {static_cast<char>(0xC0 | t.channel), static_cast<char>(t.program)}});
    for (const MidiNote& n : t.notes) {
      // Each note on its own channel: the reader pairs ons and offs per channel.
      const unsigned channel = NoteChannel(t, n);
      // Starts have order 2 and releases order 1, so at a shared tick the ending note is written
      // before the starting one.
      events.push_back(TimedEvent{
          n.start, 2, {static_cast<char>(0x90 | channel), static_cast<char>(n.key), static_cast<char>(n.velocity)}});
      events.push_back(TimedEvent{n.end, 1, {static_cast<char>(0x80 | channel), static_cast<char>(n.key), 0}});
    }
    PutTrack(out, std::move(events));
  }
  return out;
}

bool ReadMidiFile(std::string_view bytes, MidiMaterial& out, std::string& error) {
  // Resetting first gives tempo 120 and 4 beats per bar when the file holds no such events.
  out = MidiMaterial{};
  Reader r(bytes);
  std::uint32_t headerLength;
  unsigned format, count, division;
  if (!r.Left(4) || r.Take(4) != "MThd" || !r.U32(headerLength) || headerLength < 6 || !r.U16(format) ||
      !r.U16(count) || !r.U16(division) || !r.Skip(headerLength - 6)) {
    error = "not a MIDI file";
    return false;
  }
  if (format != 1) {
    error = "not a format 1 MIDI file";
    return false;
  }
  // A division with the top bit set is SMPTE timing; only ticks per beat are accepted.
  if (division == 0 || (division & 0x8000)) {
    error = "unsupported time division";
    return false;
  }
  out.ticksPerBeat = static_cast<int>(division);
  // Chunks with another id still count toward the header's track count and are skipped by their
  // length.
  for (unsigned i = 0; i < count; ++i) {
    std::uint32_t length;
    if (!r.Left(8)) {
      error = "missing track";
      return false;
    }
    const std::string_view id = r.Take(4);
    if (!r.U32(length) || !r.Left(length)) {
      error = "truncated track";
      return false;
    }
    const std::string_view chunk = r.Take(length);
    if (id != "MTrk") continue;
    MidiTrack track;
    bool instrument = false;
    if (!ReadTrack(chunk, out, track, instrument, error)) return false;
    // Tracks with no channel event, such as the conductor, are dropped; a track with only a
    // program change is kept with no notes.
    if (instrument) out.tracks.push_back(std::move(track));
  }
  return true;
}

}  // namespace host_sdk::music
