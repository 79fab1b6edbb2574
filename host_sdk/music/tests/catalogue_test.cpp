/*
 * Tests the MIDI round trip and its refusals, then a generated song catalogue: loading it, saving
 * enabled flags, and the arrangements that ArrangeVariation and ArrangementEvents build from it.
 * The MIDI tests build bytes with WriteMidiFile or by hand and check what ReadMidiFile returns.
 * Before each test, CatalogueFiles generates and loads a fresh catalogue in a temporary folder.
 * Several tests break one file and expect only the matching song to be left out, with a warning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/music/arranger.h"
#include "host_sdk/music/catalogue.h"
#include "host_sdk/music/midi_file.h"

using namespace host_sdk::music;
using qv::test::TempFolder;

namespace {

// Notes are listed in the reader's order (start, then key) with the default channel -1, so the
// material read back compares equal.
MidiMaterial SampleMaterial() {
  MidiMaterial m;
  m.tempo = 96;
  m.beatsPerBar = 3;
  // Each note's braces hold start, end, key and velocity.
  m.tracks.push_back(MidiTrack{"Lead", 0, 80, {{0, 240, 60, 100}, {240, 960, 64, 90}, {240, 480, 67, 70}}});
  m.tracks.push_back(MidiTrack{"Drums", 9, 0, {{0, 120, 36, 127}}});
  // Silent has a program change but no notes, so it still comes back as a track.
  m.tracks.push_back(MidiTrack{"Silent", 3, 48, {}});
  return m;
}

TEST(MidiFile, WrittenMaterialReadsBackTheSame) {
  const MidiMaterial m = SampleMaterial();
  MidiMaterial back;
  std::string error;
  ASSERT_TRUE(ReadMidiFile(WriteMidiFile(m), back, error)) << error;
  EXPECT_EQ(back, m);
}

// The header names four tracks and each chunk length is checked against the bytes present. Any
// cut, even inside the last end-of-track event, must therefore fail with a reason.
TEST(MidiFile, EveryTruncationIsRefusedOrShorter) {
  const std::string bytes = WriteMidiFile(SampleMaterial());
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    MidiMaterial back;
    std::string error;
    if (ReadMidiFile(std::string_view(bytes).substr(0, n), back, error)) {
      ADD_FAILURE() << "a file cut at " << n << " of " << bytes.size() << " bytes was read";
    } else {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
}

TEST(MidiFile, ForeignFilesAreRefusedWithAReason) {
  std::string format0 = WriteMidiFile(SampleMaterial());
  // Byte 9 is the low byte of the format field, so this marks the file as format 0.
  format0[9] = 0;
  std::string smpte = WriteMidiFile(SampleMaterial());
  // Bytes 12 and 13 hold the division; a high byte of 0xE7 sets the top bit, which means SMPTE
  // timing.
  smpte[12] = static_cast<char>(0xE7);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"not midi", "RIFF....WAVE"}, {"format 0", format0}, {"smpte division", smpte}};
  for (const auto& c : cases) {
    MidiMaterial back;
    std::string error;
    EXPECT_FALSE(ReadMidiFile(c.bytes, back, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// A file with one track as other programs write it: one key on two channels,
// the notes of each channel overlapping the other's.
std::string TwoChannelTrackFile(const std::string& events) {
  // An empty conductor: length 4, then a zero delta and end of track.
  const std::string conductor("MTrk\0\0\0\x04\x00\xFF\x2F\x00", 12);
  // Only the length's last byte is written from events, so events must stay under 256 bytes.
  std::string track("MTrk\0\0\0", 7);
  track += static_cast<char>(events.size());
  // Header: format 1, two tracks, and 0x01E0 = 480 ticks per beat.
  return std::string("MThd\0\0\0\x06\0\x01\0\x02\x01\xE0", 14) + conductor + track + events;
}

TEST(MidiFile, NotesOfOneTrackOnTwoChannelsKeepTheirLengthsThroughWriteAndRead) {
  using Note = std::tuple<std::uint32_t, std::uint32_t, unsigned>;
  struct Case {
    const char* name;
    std::string events;
    std::vector<Note> expected;  // start, end, channel
  };
  // Each event string is 31 bytes: a three-byte program change, six four-byte events and a
  // four-byte end of track.
  const Case cases[] = {
      {"channel 0 released first",
       std::string("\x00\xC0\x05"       // program 5 on channel 0
                   "\x00\x90\x3C\x64"   // 0: key 60 on, channel 0
                   "\x00\x91\x3C\x50"   // 0: key 60 on, channel 1
                   "\x0A\x90\x3C\x46"   // 10: key 60 on, channel 0
                   "\x0A\x80\x3C\x00"   // 20: off, channel 0
                   "\x0A\x80\x3C\x00"   // 30: off, channel 0
                   "\x0A\x81\x3C\x00"   // 40: off, channel 1
                   "\x00\xFF\x2F\x00",
                   31),
       {{0, 20, 0}, {0, 40, 1}, {10, 30, 0}}},
      // A release must close the note of its own channel, not the first one open.
      {"channel 1 released first",
       std::string("\x00\xC0\x05"       // program 5 on channel 0
                   "\x00\x90\x3C\x64"   // 0: key 60 on, channel 0
                   "\x00\x91\x3C\x50"   // 0: key 60 on, channel 1
                   "\x0A\x81\x3C\x00"   // 10: off, channel 1
                   "\x0A\x90\x3C\x46"   // 20: key 60 on, channel 0
                   "\x0A\x80\x3C\x00"   // 30: off, channel 0
                   "\x0A\x80\x3C\x00"   // 40: off, channel 0
                   "\x00\xFF\x2F\x00",
                   31),
       {{0, 10, 1}, {0, 30, 0}, {20, 40, 0}}},
  };
  // Reduces notes to start, end and the channel they sound on, then sorts them, so the comparison
  // ignores the reader's order and the -1 encoding.
  auto lengths = [](const MidiTrack& t) {
    std::vector<Note> out;
    for (const MidiNote& n : t.notes) out.emplace_back(n.start, n.end, NoteChannel(t, n));
    std::sort(out.begin(), out.end());
    return out;
  };
  // In the first case, the release at 20 closes the channel 0 note from 0, the one at 30 closes
  // the note from 10, and the one at 40 closes the channel 1 note.
  for (const Case& c : cases) {
    TempFolder dir;
    const std::filesystem::path first = dir.file("other.mid"), second = dir.file("written.mid");
    TempFolder::Write(first, TwoChannelTrackFile(c.events));
    MidiMaterial read;
    std::string error;
    const auto bytes = host_sdk::ReadFileBytes(first, 1u << 20);
    ASSERT_TRUE(bytes && ReadMidiFile(*bytes, read, error)) << c.name << ": " << error;
    ASSERT_EQ(read.tracks.size(), 1u) << c.name;
    EXPECT_EQ(lengths(read.tracks[0]), c.expected) << c.name;

    // In the written file each note carries its own channel, so reading it again must give the
    // same material.
    TempFolder::Write(second, WriteMidiFile(read));
    MidiMaterial again;
    const auto written = host_sdk::ReadFileBytes(second, 1u << 20);
    ASSERT_TRUE(written && ReadMidiFile(*written, again, error)) << c.name << ": " << error;
    EXPECT_EQ(lengths(again.tracks[0]), c.expected) << c.name;
    EXPECT_EQ(again, read) << c.name;
  }
}

class CatalogueFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(GenerateCatalogue(folder_.path(), error)) << error;
    ASSERT_TRUE(LoadCatalogue(folder_.path(), catalogue_, error)) << error;
  }
  const Song& Named(const wchar_t* name) const {
    for (const Song& s : catalogue_.songs)
      if (s.name == name) return s;
    // Throws when no song has that name, which fails the calling test.
    throw std::runtime_error("no such song");
  }
  TempFolder folder_;
  Catalogue catalogue_;
};

// Two generations in separate folders must match byte for byte, file by file.
TEST_F(CatalogueFiles, GenerationIsDeterministic) {
  TempFolder other;
  std::string error;
  ASSERT_TRUE(GenerateCatalogue(other.path(), error)) << error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
    if (!entry.is_regular_file()) continue;
    const auto relative = std::filesystem::relative(entry.path(), folder_.path());
    EXPECT_EQ(TempFolder::Read(entry.path()), TempFolder::Read(other.path() / relative)) << relative;
  }
}

TEST_F(CatalogueFiles, SongsHaveTheirTracksAndRules) {
  const struct {
    const wchar_t* name;
    bool composable;
    std::size_t tracks;
    std::size_t rules;
  } cases[] = {{L"Morning Walk", true, 4, 4}, {L"Night Drive", true, 4, 4}, {L"Midnight Sketch", false, 3, 0},
               {L"Slow Clouds", false, 3, 0}, {L"Open Road", false, 1, 0}, {L"Solo Cello", false, 1, 0}};
  for (const auto& c : cases) {
    const Song& s = Named(c.name);
    EXPECT_EQ(s.composable, c.composable) << WideToUtf8(c.name);
    EXPECT_EQ(s.trackNames.size(), c.tracks) << WideToUtf8(c.name);
    EXPECT_EQ(s.rules.size(), c.rules) << WideToUtf8(c.name);
    for (const Section* section : {&s.intro, &s.body, &s.ending})
      EXPECT_EQ(section->material.tracks.size(), c.tracks) << WideToUtf8(c.name);
  }
}

TEST_F(CatalogueFiles, BrokenSongMaterialLeavesOnlyThatSongOut) {
  // Only a cut MIDI header for one section; loading still succeeds without that song.
  TempFolder::Write(folder_.path() / "songs" / "grand_hall" / "body.mid", "MThd\0\0");
  Catalogue c;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadCatalogue(folder_.path(), c, error, &warnings)) << error;
  EXPECT_EQ(c.songs.size(), catalogue_.songs.size() - 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("grand_hall"), std::string::npos) << warnings[0];
}

TEST_F(CatalogueFiles, SectionPathsOutsideTheFolderAreRefused) {
  std::string xml = TempFolder::Read(folder_.path() / "catalogue.xml");
  const std::string from = "songs/open_road/intro.mid";
  // Points one section's file outside the catalogue folder.
  xml.replace(xml.find(from), from.size(), "../outside.mid");
  TempFolder::Write(folder_.path() / "catalogue.xml", xml);
  Catalogue c;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LoadCatalogue(folder_.path(), c, error, &warnings));
  EXPECT_EQ(c.songs.size(), catalogue_.songs.size() - 1);
  EXPECT_NE(warnings.at(0).find("open_road"), std::string::npos);
}

TEST_F(CatalogueFiles, MissingOrForeignCatalogueFails) {
  TempFolder empty;
  Catalogue c;
  std::string error;
  EXPECT_FALSE(LoadCatalogue(empty.path(), c, error));
  EXPECT_FALSE(error.empty());
  // A catalogue of an unknown version is refused as well.
  TempFolder::Write(empty.path() / "catalogue.xml", "<melodrith version=\"99\"/>");
  EXPECT_FALSE(LoadCatalogue(empty.path(), c, error));
}

// Every composable song reaches every duration the page accepts, exactly and
// within its rules' tempo range.
TEST_F(CatalogueFiles, EveryDurationFromFiveSecondsToAnHourHasAVariation) {
  for (const Song& s : catalogue_.songs) {
    if (!s.composable) continue;
    // Steps by 0.37 s up to 120 s, then by 5% per step up to an hour.
    for (double seconds = 5; seconds <= 3600; seconds = seconds < 120 ? seconds + 0.37 : seconds * 1.05) {
      int found = 0;
      for (int r = 0; r < static_cast<int>(s.rules.size()); ++r) {
        const auto a = ArrangeVariation(s, r, seconds);
        if (!a) continue;
        ++found;
        const VariationRule& rule = s.rules[static_cast<std::size_t>(r)];
        // The arranged tempo as a factor of the song's; it must lie in the rule's range, with 1e-9
        // of slack for rounding.
        const double factor = a->tempo / s.tempo;
        EXPECT_GE(factor, rule.minTempo - 1e-9);
        EXPECT_LE(factor, rule.maxTempo + 1e-9);
        // Duration from bars: at 96 beats per minute and 3 beats per bar, 10 bars last 10 * 3 * 60
        // / 96 = 18.75 s.
        const int bars = (rule.intro ? s.intro.bars : 0) + a->bodyBars + (rule.ending ? s.ending.bars : 0);
        EXPECT_NEAR(bars * s.beatsPerBar * 60.0 / a->tempo, seconds, 1e-6);
      }
      // At least one rule must reach each duration.
      EXPECT_GT(found, 0) << WideToUtf8(s.name.View()) << " at " << seconds << " s";
    }
  }
}

TEST_F(CatalogueFiles, ArrangementsKeepEveryNoteInsideAndPlayOnlyTheRulesTracks) {
  const Song& s = Named(L"Morning Walk");
  const int rate = 44100;
  for (int r = 0; r < static_cast<int>(s.rules.size()); ++r) {
    const auto a = ArrangeVariation(s, r, 47.3);
    if (!a) continue;
    // Event positions are frames at 44100 per second; each must fall between 0 and the
    // arrangement's length.
    const auto events = ArrangementEvents(s, *a, rate);
    const std::int64_t frames = ArrangementFrames(*a, rate);
    int notes = 0;
    for (const SynthEvent& e : events) {
      ASSERT_GE(e.frame, 0);
      ASSERT_LE(e.frame, frames);
      if (e.type == SynthEvent::NoteOn) ++notes;
      // "Light" leaves the drums (channel 9) out.
      if (s.rules[static_cast<std::size_t>(r)].name == L"Light") {
        EXPECT_NE(e.channel, 9);
      }
    }
    // At least eleven note starts show that the arrangement actually plays.
    EXPECT_GT(notes, 10) << WideToUtf8(s.rules[static_cast<std::size_t>(r)].name.View());
  }
}

TEST_F(CatalogueFiles, DurationsThatAreNotPositiveNumbersAreNotArranged) {
  const Song& s = Named(L"Morning Walk");
  for (double bad : {0.0, -5.0, std::nan(""), static_cast<double>(INFINITY)})
    for (int r = 0; r < static_cast<int>(s.rules.size()); ++r) EXPECT_FALSE(ArrangeVariation(s, r, bad)) << bad;
}

TEST_F(CatalogueFiles, EnabledFlagsAreSavedAndOtherContentKept) {
  // Disables only the third song; after saving and reloading, only that song is disabled and every
  // rule count is unchanged.
  catalogue_.songs[2].enabled = false;
  std::string error;
  ASSERT_TRUE(SaveEnabledFlags(folder_.path(), catalogue_, error)) << error;
  Catalogue back;
  ASSERT_TRUE(LoadCatalogue(folder_.path(), back, error)) << error;
  ASSERT_EQ(back.songs.size(), catalogue_.songs.size());
  for (std::size_t i = 0; i < back.songs.size(); ++i) {
    EXPECT_EQ(back.songs[i].enabled, i != 2) << i;
    EXPECT_EQ(back.songs[i].rules.size(), catalogue_.songs[i].rules.size()) << i;
  }
}

}  // namespace
