#pragma once
// The music engine's catalogue on disk: "catalogue.xml" names the styles and
// the songs; each song's MIDI material (intro, loopable body, ending) lies in
// "songs/<id>/". Songs carry whether the composer may vary them, their
// instrument tracks and the variation rules the arranger follows.
//
// The catalogue is ours: GenerateCatalogue writes it, deterministically, into
// a folder that has none.

#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/music/midi_file.h"

namespace host_sdk::music {

inline constexpr int kCatalogueVersion = 1;

struct VariationRule {
  CString name;
  bool intro = true;
  bool body = true;   // loops the body to fill the duration
  bool ending = true;
  std::vector<int> tracks;  // indexes into the song's tracks; empty plays all
  double minTempo = 0.8;    // tempo factors the arranger may use
  double maxTempo = 1.25;
};

struct Section {
  int bars = 0;
  MidiMaterial material;
};

struct Song {
  std::string id;  // folder and file-name part: [a-z0-9_]
  CString name;
  int style = 0;
  bool composable = false;
  int placeable = 1;  // for single-track songs: may be placed on the timeline
  bool enabled = true;
  double tempo = 120;
  int beatsPerBar = 4;
  std::vector<CString> trackNames;
  Section intro, body, ending;
  std::vector<VariationRule> rules;
};

struct Catalogue {
  std::vector<CString> styles;
  std::vector<Song> songs;  // catalogue order
};

// Writes the catalogue files into folder (created when missing); the
// catalogue file last, so a folder with one holds the whole catalogue.
bool GenerateCatalogue(const std::filesystem::path& folder, std::string& error);

// Reads catalogue.xml and every song's material. A song whose material is
// missing or broken is left out and named in warnings; a missing or broken
// catalogue file fails.
bool LoadCatalogue(const std::filesystem::path& folder, Catalogue& out, std::string& error,
                   std::vector<std::string>* warnings = nullptr);

// Rewrites catalogue.xml (atomically) with the songs' enabled flags.
bool SaveEnabledFlags(const std::filesystem::path& folder, const Catalogue& catalogue, std::string& error);

}  // namespace host_sdk::music
