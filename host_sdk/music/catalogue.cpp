/*
 * Builds a fixed demo catalogue of generated songs and reads and updates it on disk.
 * GenerateCatalogue seeds a generator from each song id, so the notes come out the same on every
 * run. MakeSection turns chord lists into intro, body and ending MIDI, written as three files
 * under songs/<id>, and catalogue.xml is saved last. LoadCatalogue reads the XML back and drops
 * any song that fails a check, with a warning, instead of failing the whole load. SaveEnabledFlags
 * edits only the enabled attributes of the file as it stands.
 */
#include "host_sdk/music/catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "host_sdk/core/files.h"
#include "host_sdk/storage/xml.h"

namespace host_sdk::music {
namespace {

// --- the generator

enum class Kind { Composable, Multi, Single };

struct StyleSpec {
  const char* name;
  int melody, chords, bass, solo;  // General MIDI programs
  int body[4];                     // scale degrees, one chord a bar
};

constexpr StyleSpec kStyles[] = {
    {"Acoustic", 25, 0, 32, 24, {0, 4, 5, 3}},
    {"Electronic", 80, 89, 38, 81, {5, 3, 0, 4}},
    {"Orchestral", 40, 48, 42, 42, {0, 5, 3, 4}},
    {"Ambient", 88, 91, 89, 89, {0, 3, 0, 4}},
};

// root is the MIDI key of the tonic, beats the beats per bar, style an index into kStyles.
struct SongSpec {
  const char* id;
  const char* name;
  int style;
  Kind kind;
  int placeable;
  int tempo;
  int beats;
  int root;
  bool minor;
};

// Catalogue order mixes composable songs with the others on purpose: the
// page sorts them itself.
constexpr SongSpec kSongs[] = {
    {"open_road", "Open Road", 0, Kind::Single, 1, 100, 4, 55, false},
    {"morning_walk", "Morning Walk", 0, Kind::Composable, 1, 96, 4, 60, false},
    {"porch_light", "Porch Light", 0, Kind::Multi, 1, 88, 4, 57, false},
    {"harvest_day", "Harvest Day", 0, Kind::Composable, 1, 132, 3, 62, false},
    {"night_drive_sketch", "Midnight Sketch", 1, Kind::Multi, 1, 118, 4, 57, true},
    {"night_drive", "Night Drive", 1, Kind::Composable, 1, 118, 4, 57, true},
    {"neon_pulse", "Neon Pulse", 1, Kind::Composable, 1, 140, 4, 60, false},
    {"circuit", "Circuit", 1, Kind::Single, 0, 124, 4, 52, true},
    {"solo_cello", "Solo Cello", 2, Kind::Single, 0, 72, 4, 48, true},
    {"grand_hall", "Grand Hall", 2, Kind::Composable, 1, 84, 4, 55, false},
    {"first_light", "First Light", 2, Kind::Composable, 1, 108, 3, 60, false},
    {"slow_clouds", "Slow Clouds", 3, Kind::Multi, 1, 70, 4, 53, false},
    {"still_water", "Still Water", 3, Kind::Single, 1, 76, 4, 60, false},
    {"deep_field", "Deep Field", 3, Kind::Single, 0, 64, 4, 50, true},
};

// Ticks per beat, and bars per section. These bar counts must equal the chord counts
// GenerateCatalogue passes to MakeSection (2, 4, 2).
constexpr int kTicks = 480;
constexpr int kIntroBars = 2, kBodyBars = 4, kEndingBars = 2;

// A deterministic 64-bit generator: the same seed always yields the same sequence.
class Random {
 public:
  explicit Random(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n must be positive. The result is the remainder, from 0 to n-1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t s_;
};

// A fixed string hash, so a song's seed depends only on its id.
std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Harmony {
  int root;
  bool minor;
  int Pitch(int degree) const {
    static constexpr int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    // Floor division keeps step in 0..6. Degree -1 gives octave -1 and step 6, so root - 12 + 11
    // in major. Degree 9 gives root + 12 + 4.
    const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    const int step = degree - octave * 7;
    return root + 12 * octave + (minor ? minorScale : major)[step];
  }
};

void Add(MidiTrack& t, int start, int length, int key, int velocity) {
  // Keys are clamped to the MIDI range. Velocity is passed through unclamped, and callers stay at
  // or below 104.
  key = std::clamp(key, 0, 127);
  t.notes.push_back(MidiNote{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start + length),
                             static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)});
}

// One section's tracks for a chord progression (one chord a bar); last marks
// the ending, whose final bar holds the tonic.
MidiMaterial MakeSection(const SongSpec& song, const std::vector<int>& chords, bool intro, bool last, Random& rng) {
  // All three sections draw from the caller's generator in turn. The intro draws nothing, but
  // changing the call order or the draws here changes every later note.
  const StyleSpec& style = kStyles[song.style];
  const Harmony h{song.root, song.minor};
  const int bar = kTicks * song.beats;
  MidiMaterial m;
  m.ticksPerBeat = kTicks;
  m.tempo = song.tempo;
  m.beatsPerBar = song.beats;

  MidiTrack melody{"Melody", 0, static_cast<std::uint8_t>(style.melody), {}};
  MidiTrack harmony{"Chords", 1, static_cast<std::uint8_t>(style.chords), {}};
  MidiTrack bass{"Bass", 2, static_cast<std::uint8_t>(style.bass), {}};
  MidiTrack drums{"Drums", 9, 0, {}};
  // Single songs use the style's solo program and skip bass and drums. Their chords go on the
  // melody's channel and are merged into the melody track below.
  const bool solo = song.kind == Kind::Single;
  if (solo) {
    melody.program = static_cast<std::uint8_t>(style.solo);
    harmony.channel = 0;
  }

  int line = 7;  // melody position in scale degrees above the root
  for (std::size_t b = 0; b < chords.size(); ++b) {
    const int at = static_cast<int>(b) * bar;
    const int degree = chords[b];
    const bool final = last && b + 1 == chords.size();
    // Triad on the bar's degree (degree, +2, +4), released 20 ticks early so it does not touch the
    // next bar's chord.
    for (int k = 0; k < 3; ++k) Add(harmony, at, bar - 20, h.Pitch(degree + 2 * k), solo ? 60 : 70);
    if (!solo) {
      // The bass plays an octave down in half-bar notes. The second half only sounds in 4/4, and
      // the final bar holds one whole-bar note.
      Add(bass, at, final ? bar : bar / 2, h.Pitch(degree) - 12, 90);
      if (!final && song.beats == 4) Add(bass, at + bar / 2, bar / 2, h.Pitch(degree) - 12, 80);
      for (int e = 0; e < song.beats * 2; ++e) {
        if (final && e > 0) break;
        // Eighth-note hits, on beats only in the intro. The final bar keeps just its first hit,
        // with another key.
        if (!intro || e % 2 == 0) Add(drums, at + e * kTicks / 2, kTicks / 4, final ? 49 : 42, e % 2 ? 55 : 70);
      }
      if (!intro)
        for (int beat = 0; beat < song.beats && !(final && beat > 0); ++beat)
          Add(drums, at + beat * kTicks, kTicks / 2, beat % 2 ? 38 : 36, 95);
    }
    if (intro) continue;
    if (final) {
      // The ending's last bar holds the tonic two octaves above root for the whole bar.
      Add(melody, at, bar, h.Pitch(7) + 12, 95);
      continue;
    }
    for (int beat = 0; beat < song.beats;) {
      // Notes last one beat, or two beats one time in three when they fit. The 30-tick gap keeps
      // them detached, and velocity ranges 80 to 104.
      const int length = rng.Below(3) == 0 && beat + 2 <= song.beats ? 2 : 1;
      // Chord tones on the bar's first beat, steps of the scale elsewhere.
      if (beat == 0)
        line = degree + 7 + 2 * rng.Below(3);
      else
        line = std::clamp(line + rng.Below(5) - 2, 4, 14);
      Add(melody, at + beat * kTicks, length * kTicks - 30, h.Pitch(line) + 12, 80 + rng.Below(25));
      beat += length;
    }
  }
  if (solo) {
    for (const MidiNote& n : harmony.notes) melody.notes.push_back(n);
    // Stable, so chord notes keep their order after melody notes that start on the same tick.
    std::stable_sort(melody.notes.begin(), melody.notes.end(),
                     [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
    m.tracks = {melody};
  } else if (song.kind == Kind::Multi) {
    m.tracks = {melody, harmony, bass};
  } else {
    m.tracks = {melody, harmony, bass, drums};
  }
  return m;
}

std::string Number(double v) {
  char text[32];
  // %g gives at most six significant digits, so 0.8 is written "0.8" and 118 is written "118".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string Utf8(const CString& s) { return WideToUtf8(s.View()); }
CString Wide(const char* s) { return CString(Utf8ToWide(s ? s : "")); }

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  std::error_code ec;
  if (!WriteFileAtomically(path, bytes, ec)) {
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void WriteSong(pugi::xml_node node, const Song& song) {
  node.append_attribute("id") = song.id.c_str();
  node.append_attribute("name") = Utf8(song.name).c_str();
  node.append_attribute("style") = song.style;
  node.append_attribute("composable") = song.composable ? 1 : 0;
  node.append_attribute("placeable") = song.placeable;
  node.append_attribute("enabled") = song.enabled ? 1 : 0;
  node.append_attribute("tempo") = Number(song.tempo).c_str();
  node.append_attribute("beats") = song.beatsPerBar;
  for (const CString& t : song.trackNames) node.append_child("track").append_attribute("name") = Utf8(t).c_str();
  const std::pair<const char*, const Section*> sections[] = {
      {"intro", &song.intro}, {"body", &song.body}, {"ending", &song.ending}};
  for (const auto& [kind, section] : sections) {
    pugi::xml_node s = node.append_child("section");
    s.append_attribute("kind") = kind;
    s.append_attribute("bars") = section->bars;
    // The same relative path GenerateCatalogue writes to; LoadCatalogue resolves it against the
    // folder.
    s.append_attribute("file") = ("songs/" + song.id + "/" + kind + ".mid").c_str();
  }
  for (const VariationRule& r : song.rules) {
    pugi::xml_node v = node.append_child("variation");
    v.append_attribute("name") = Utf8(r.name).c_str();
    v.append_attribute("intro") = r.intro ? 1 : 0;
    v.append_attribute("body") = r.body ? 1 : 0;
    v.append_attribute("ending") = r.ending ? 1 : 0;
    std::string tracks;
    // An empty list means every track, matching Plays in the arranger and ParseTracks on load.
    for (int t : r.tracks) tracks += (tracks.empty() ? "" : ",") + std::to_string(t);
    v.append_attribute("tracks") = tracks.c_str();
    v.append_attribute("minTempo") = Number(r.minTempo).c_str();
    v.append_attribute("maxTempo") = Number(r.maxTempo).c_str();
  }
}

bool SaveCatalogueFile(const std::filesystem::path& folder, const Catalogue& c, std::string& error) {
  XMLHelper xml;
  pugi::xml_node root = xml.Document().append_child("melodrith");
  // LoadCatalogue refuses any file whose version differs from kCatalogueVersion.
  root.append_attribute("version") = kCatalogueVersion;
  for (const CString& s : c.styles) root.append_child("style").append_attribute("name") = Utf8(s).c_str();
  for (const Song& song : c.songs) WriteSong(root.append_child("song"), song);
  if (!xml.SaveFile(FromPath(folder / "catalogue.xml"))) {
    error = "cannot write " + (folder / "catalogue.xml").string();
    return false;
  }
  return true;
}

bool SafeRelative(const std::string& file) {
  const std::filesystem::path p(file);
  // Rejects empty, absolute and backslash paths and any '..' part before the name is joined to the
  // folder.
  if (file.empty() || p.is_absolute() || file.find('\\') != std::string::npos) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// Empty text gives an empty list, meaning all tracks. Each part is 1 to 3 digits and below count.
// A trailing comma is accepted, and an empty part between commas is not. Duplicates stay.
bool ParseTracks(const std::string& text, int count, std::vector<int>& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string part = text.substr(at, comma - at);
    // Three digits at most keeps stoi from overflowing.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    const int t = std::stoi(part);
    if (t >= count) return false;
    out.push_back(t);
    at = comma + 1;
  }
  return true;
}

}  // namespace

// Stops at the first error. Files already written for earlier songs remain, and catalogue.xml is
// only written once every song's files are.
bool GenerateCatalogue(const std::filesystem::path& folder, std::string& error) {
  Catalogue c;
  for (const StyleSpec& s : kStyles) c.styles.push_back(Wide(s.name));
  for (const SongSpec& spec : kSongs) {
    Random rng(Hash(spec.id));
    Song song;
    song.id = spec.id;
    song.name = Wide(spec.name);
    song.style = spec.style;
    song.composable = spec.kind == Kind::Composable;
    song.placeable = spec.placeable;
    song.tempo = spec.tempo;
    song.beatsPerBar = spec.beats;
    const StyleSpec& style = kStyles[spec.style];
    song.intro = Section{kIntroBars, MakeSection(spec, {0, 3}, true, false, rng)};
    // The two pointers pick the iterator-range constructor, copying all four body degrees, one
    // chord per body bar.
    song.body = Section{kBodyBars, MakeSection(spec, {style.body, style.body + 4}, false, false, rng)};
    song.ending = Section{kEndingBars, MakeSection(spec, {4, 0}, false, true, rng)};
    for (const MidiTrack& t : song.body.material.tracks) song.trackNames.push_back(Wide(t.name.c_str()));
    if (song.composable) {
      song.rules.push_back(VariationRule{L"Full", true, true, true, {}, 0.8, 1.25});
      // Light plays tracks 0 to 2, leaving out the drum track.
      song.rules.push_back(VariationRule{L"Light", true, true, true, {0, 1, 2}, 0.8, 1.25});
      song.rules.push_back(VariationRule{L"Straight", false, true, true, {}, 0.8, 1.25});
      // The ending alone covers the shortest durations.
      song.rules.push_back(VariationRule{L"Sting", false, false, true, {}, 0.7, 1.4});
    }
    const std::filesystem::path dir = folder / "songs" / song.id;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      error = "cannot create " + dir.string() + ": " + ec.message();
      return false;
    }
    if (!WriteBytes(dir / "intro.mid", WriteMidiFile(song.intro.material), error) ||
        !WriteBytes(dir / "body.mid", WriteMidiFile(song.body.material), error) ||
        !WriteBytes(dir / "ending.mid", WriteMidiFile(song.ending.material), error))
      return false;
    c.songs.push_back(std::move(song));
  }
  return SaveCatalogueFile(folder, c, error);
}

// Returns false only when the file cannot be read or has the wrong root or version. Each bad song
// is skipped with a warning when warnings is given, and the load still returns true.
bool LoadCatalogue(const std::filesystem::path& folder, Catalogue& out, std::string& error,
                   std::vector<std::string>* warnings) {
  out = Catalogue{};
  XMLHelper xml;
  if (!xml.LoadFile(FromPath(folder / "catalogue.xml"))) {
    error = "cannot read " + (folder / "catalogue.xml").string();
    return false;
  }
  const pugi::xml_node root = xml.Document().child("melodrith");
  if (!root || root.attribute("version").as_int() != kCatalogueVersion) {
    error = "unsupported catalogue " + (folder / "catalogue.xml").string();
    return false;
  }
  for (pugi::xml_node s : root.children("style")) out.styles.push_back(Wide(s.attribute("name").value()));

  for (pugi::xml_node n : root.children("song")) {
    Song song;
    song.id = n.attribute("id").value();
    auto skip = [&](const std::string& why) {
      if (warnings) warnings->push_back("song '" + song.id + "' left out: " + why);
    };
    // Ids name the song's folder on save, so only lowercase letters, digits and underscore pass.
    if (song.id.empty() || song.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
      skip("bad id");
      continue;
    }
    song.name = Wide(n.attribute("name").value());
    song.style = n.attribute("style").as_int(-1);
    song.composable = n.attribute("composable").as_int() != 0;
    song.placeable = n.attribute("placeable").as_int(1);
    song.enabled = n.attribute("enabled").as_int(1) != 0;
    song.tempo = n.attribute("tempo").as_double();
    song.beatsPerBar = n.attribute("beats").as_int();
    // The negated tempo test also rejects NaN, which would otherwise pass both comparisons.
    if (song.name.IsEmpty() || song.style < 0 || song.style >= static_cast<int>(out.styles.size()) ||
        !(song.tempo >= 20 && song.tempo <= 400) || song.beatsPerBar < 1 || song.beatsPerBar > 16) {
      skip("bad attributes");
      continue;
    }
    for (pugi::xml_node t : n.children("track")) song.trackNames.push_back(Wide(t.attribute("name").value()));
    bool ok = !song.trackNames.empty();
    std::string why = ok ? "" : "no tracks";
    for (pugi::xml_node s : n.children("section")) {
      if (!ok) break;
      const std::string kind = s.attribute("kind").value();
      Section* section = kind == "intro" ? &song.intro : kind == "body" ? &song.body : kind == "ending" ? &song.ending
                                                                                                        : nullptr;
      const std::string file = s.attribute("file").value();
      if (section) section->bars = s.attribute("bars").as_int();
      // An unknown kind fails here. A repeated kind loads again over the earlier one.
      if (!section || !SafeRelative(file) || section->bars < 1 || section->bars > 256) {
        ok = false;
        why = "bad section " + kind;
        break;
      }
      // Section files are read only up to 16 MiB (16u << 20).
      const auto bytes = ReadFileBytes(folder / file, 16u << 20);
      std::string midiError;
      if (!bytes || !ReadMidiFile(*bytes, section->material, midiError)) {
        ok = false;
        why = file + ": " + (bytes ? midiError : "cannot read");
        break;
      }
      // ArrangementEvents indexes body tracks by trackNames, so each section must carry the same
      // track count. This failure ends the loop at its next pass.
      if (section->material.tracks.size() != song.trackNames.size()) {
        ok = false;
        why = file + ": track count differs from the catalogue";
      }
    }
    // Each of intro, body and ending must have been loaded.
    if (ok && (song.intro.bars == 0 || song.body.bars == 0 || song.ending.bars == 0)) {
      ok = false;
      why = "missing section";
    }
    for (pugi::xml_node v : n.children("variation")) {
      if (!ok) break;
      VariationRule r;
      r.name = Wide(v.attribute("name").value());
      r.intro = v.attribute("intro").as_int(1) != 0;
      r.body = v.attribute("body").as_int(1) != 0;
      r.ending = v.attribute("ending").as_int(1) != 0;
      r.minTempo = v.attribute("minTempo").as_double(0.8);
      r.maxTempo = v.attribute("maxTempo").as_double(1.25);
      // Ranges must contain 1, so the song's own tempo is always allowed. A rule must play at
      // least one section.
      if (r.name.IsEmpty() || !ParseTracks(v.attribute("tracks").value(), static_cast<int>(song.trackNames.size()),
                                           r.tracks) ||
          !(r.minTempo > 0 && r.minTempo <= 1 && r.maxTempo >= 1 && r.maxTempo <= 4) ||
          !(r.intro || r.body || r.ending)) {
        ok = false;
        why = "bad variation rule";
        break;
      }
      song.rules.push_back(std::move(r));
    }
    if (!ok) {
      skip(why);
      continue;
    }
    out.songs.push_back(std::move(song));
  }
  return true;
}

// Loads the file afresh rather than rewriting it from the catalogue. Songs the catalogue lacks
// keep their flags. A missing root leaves nothing to change, and the file is saved as read.
bool SaveEnabledFlags(const std::filesystem::path& folder, const Catalogue& catalogue, std::string& error) {
  XMLHelper xml;
  if (!xml.LoadFile(FromPath(folder / "catalogue.xml"))) {
    error = "cannot read " + (folder / "catalogue.xml").string();
    return false;
  }
  // Only the flags change; whatever else the file holds stays as it was.
  for (pugi::xml_node n : xml.Document().child("melodrith").children("song"))
    for (const Song& song : catalogue.songs)
      if (song.id == n.attribute("id").value()) {
        pugi::xml_attribute a = n.attribute("enabled");
        if (!a) a = n.append_attribute("enabled");
        a = song.enabled ? 1 : 0;
      }
  if (!xml.SaveFile(FromPath(folder / "catalogue.xml"))) {
    error = "cannot write " + (folder / "catalogue.xml").string();
    return false;
  }
  return true;
}

}  // namespace host_sdk::music
