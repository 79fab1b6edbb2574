/*
 * Tests MelodrithHelper as the host page drives it. Coverage includes style and song searches,
 * title selection, variations for a duration and their rendered wave files, and preview state. It
 * also covers the settings dialog through a scripted modal presenter, the shared instance, and
 * pruning and rendering in the Renders folder. The Engine fixture gives each test a new settings
 * store and an engine over a folder in its own temporary directory, and requires InitCaller to
 * succeed. Search and Select wrap the call sequences later tests repeat.
 */
#include "host_sdk/music/melodrith_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/music/tests/support/case_pair_catalogue.h"
#include "host_sdk/music/tests/support/wave_probe.h"
#include "host_sdk/storage/settings.h"

using qv::test::TempFolder;
using host_sdk_music_test::ProbeWave;

namespace {

// Sample rate of the engines made here; rendered waves are checked against it.
constexpr int kRate = 22050;

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new store before and after each test keeps settings such as the sound font or hidden songs
    // from leaking between tests.
    host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>());
    engine_ = std::make_unique<MelodrithHelper>(Folder(), kRate);
    ASSERT_TRUE(engine_->InitCaller()) << WideToUtf8(engine_->GetLastErrorText().View());
  }
  void TearDown() override { host_sdk::SetSettingsStore(std::make_shared<host_sdk::SettingsStore>()); }

  CString Folder() const { return FromPath(temp_.path() / "engine"); }

  // Sets type and style, refreshes, then reads each choice by index from 0 up to GetNumChoices.
  std::vector<std::wstring> Search(int type, int style) {
    engine_->SetSearchType(type);
    engine_->SetStyleFilter(style);
    engine_->RefreshStyleSelector();
    std::vector<std::wstring> names;
    for (int i = 0, n = engine_->GetNumChoices(); i < n; ++i) {
      CString name;
      EXPECT_TRUE(engine_->EnumComposerFilter(i, name));
      names.push_back(name.Str());
    }
    return names;
  }

  // Selects a song by style and name; its title index.
  int Select(int style, const wchar_t* song, int* tracks = nullptr) {
    engine_->SetStyleFilter(style);
    CString info1, name, info3;
    int count = 0;
    // Titles count every song of the style; the loop ends when GetMelodrithInfo returns false past
    // the last one.
    for (int t = 0; engine_->GetMelodrithInfo(t, info1, name, info3, count); ++t)
      if (name == song) {
        if (tracks) *tracks = count;
        return t;
      }
    ADD_FAILURE() << "no song " << WideToUtf8(song);
    return -1;
  }

  TempFolder temp_;
  std::unique_ptr<MelodrithHelper> engine_;
};

// Enumeration runs until EnumFilter returns false; an out-of-range index also clears the name.
TEST_F(Engine, StylesEndWithFalse) {
  std::vector<std::wstring> styles;
  CString name;
  for (int i = 0; engine_->EnumFilter(i, name); ++i) styles.push_back(name.Str());
  EXPECT_EQ(styles, (std::vector<std::wstring>{L"Acoustic", L"Electronic", L"Orchestral", L"Ambient"}));
  EXPECT_FALSE(engine_->EnumFilter(-1, name));
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(Engine, SearchesListAllSongsAndComposableSongsByStyle) {
  // Fourteen songs in all: four acoustic, four electronic, three orchestral and three ambient.
  // Later tests rely on that total.
  const struct {
    const char* what;
    int style;
    std::vector<std::wstring> all;
    std::vector<std::wstring> composer;
  } cases[] = {
      {"acoustic", 0, {L"Open Road", L"Morning Walk", L"Porch Light", L"Harvest Day"}, {L"Morning Walk", L"Harvest Day"}},
      {"electronic", 1, {L"Midnight Sketch", L"Night Drive", L"Neon Pulse", L"Circuit"}, {L"Night Drive", L"Neon Pulse"}},
      {"orchestral", 2, {L"Solo Cello", L"Grand Hall", L"First Light"}, {L"Grand Hall", L"First Light"}},
      {"ambient: nothing composable", 3, {L"Slow Clouds", L"Still Water", L"Deep Field"}, {}},
      {"no such style", 7, {}, {}},
  };
  // The composer search lists only composable songs; a style index without songs gives two empty
  // lists.
  for (const auto& c : cases) {
    EXPECT_EQ(Search(MELODRITH_SEARCH_ALL, c.style), c.all) << c.what;
    EXPECT_EQ(Search(MELODRITH_SEARCH_COMPOSER, c.style), c.composer) << c.what;
  }
}

// A song whose name differs from a composable one's only in case is neither
// composable nor varied: songs are told apart by their exact names.
TEST_F(Engine, ASongNamedLikeAComposableOneButForCaseIsNotComposable) {
  // Writes a catalogue in which one song's name differs from a composable song's name only in
  // case.
  const std::filesystem::path folder = temp_.path() / "case pair";
  std::string error;
  ASSERT_TRUE(host_sdk_music_test::WriteCasePairCatalogue(folder, error)) << error;
  engine_ = std::make_unique<MelodrithHelper>(FromPath(folder), kRate);
  ASSERT_TRUE(engine_->InitCaller()) << WideToUtf8(engine_->GetLastErrorText().View());
  EXPECT_EQ(Search(MELODRITH_SEARCH_ALL, 1),
            (std::vector<std::wstring>{L"night drive", L"Night Drive", L"Neon Pulse", L"Circuit"}));
  EXPECT_EQ(Search(MELODRITH_SEARCH_COMPOSER, 1), (std::vector<std::wstring>{L"Night Drive", L"Neon Pulse"}));
  int tracks = 0;
  // The lowercase song has three tracks of its own and offers no variations.
  Select(1, L"night drive", &tracks);
  EXPECT_EQ(tracks, 3);
  int count = -1;
  EXPECT_FALSE(engine_->GetVariationSelector(30.0f, count));
  EXPECT_EQ(count, 0);
}

TEST_F(Engine, SearchFollowsTypeAndFilterInEitherOrder) {
  // The page sets the filter after the refresh for the full search.
  engine_->SetSearchType(MELODRITH_SEARCH_ALL);
  engine_->RefreshStyleSelector();
  engine_->SetStyleFilter(2);
  // Filter 2 still applies when set after the refresh: three orchestral songs.
  EXPECT_EQ(engine_->GetNumChoices(), 3);
  EXPECT_EQ(engine_->GetStyleFilter(), 2);
  CString name = L"stale";
  // Index 3 is past the three choices; the call fails and clears a name that held text.
  EXPECT_FALSE(engine_->EnumComposerFilter(3, name));
  EXPECT_TRUE(name.IsEmpty());
  engine_->SetSearchType(MELODRITH_SEARCH_COMPOSER);
  EXPECT_EQ(engine_->GetSearchType(), MELODRITH_SEARCH_COMPOSER);
  // Changing only the type updates the choices to the two composable orchestral songs.
  EXPECT_EQ(engine_->GetNumChoices(), 2);
}

TEST_F(Engine, TitleIndexCountsAllSongsOfTheStyleWhateverTheSearchType) {
  engine_->SetSearchType(MELODRITH_SEARCH_COMPOSER);
  engine_->SetStyleFilter(1);
  CString info1, name, info3;
  int tracks = 0;
  // Title 0 is Midnight Sketch, which is not composable, because titles index all songs of the
  // style whatever the search type.
  ASSERT_TRUE(engine_->GetMelodrithInfo(0, info1, name, info3, tracks));
  EXPECT_EQ(name, L"Midnight Sketch");
  EXPECT_EQ(info1, L"Electronic");
  EXPECT_EQ(tracks, 3);
  EXPECT_FALSE(info3.IsEmpty());
  EXPECT_EQ(engine_->GetSelectedTitle(), 0);
  // Style 1 has four songs, so index 4 is out of range; the selection resets to -1 and the name is
  // cleared.
  EXPECT_FALSE(engine_->GetMelodrithInfo(4, info1, name, info3, tracks));
  EXPECT_EQ(engine_->GetSelectedTitle(), -1);
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(Engine, SongsTheComposerCannotVaryGiveTheirOwnTrackOrNothing) {
  const struct {
    int style;
    const wchar_t* song;
    int tracks;
    int placeable;
  } cases[] = {{0, L"Open Road", 1, 1}, {1, L"Circuit", 1, 0}, {2, L"Solo Cello", 1, 0},
               {3, L"Deep Field", 1, 0}, {3, L"Still Water", 1, 1}, {3, L"Slow Clouds", 3, 1},
               {1, L"Midnight Sketch", 3, 1}};
  // Single-track songs give their own wave through GetMeloTrackFromTitle; songs with more tracks
  // give none, whether placeable or not.
  for (const auto& c : cases) {
    const std::string what = WideToUtf8(c.song);
    int tracks = 0;
    const int title = Select(c.style, c.song, &tracks);
    EXPECT_EQ(tracks, c.tracks) << what;
    int count = -1;
    EXPECT_FALSE(engine_->GetVariationSelector(30.0f, count)) << what;
    EXPECT_EQ(count, 0) << what;
    int placeable = -1, seconds = 0;
    ASSERT_TRUE(engine_->GetEntityInfo(title, placeable, seconds)) << what;
    EXPECT_EQ(placeable, c.placeable) << what;
    CString path;
    if (c.tracks != 1) {
      EXPECT_FALSE(engine_->GetMeloTrackFromTitle(path)) << what;
      continue;
    }
    ASSERT_TRUE(engine_->GetMeloTrackFromTitle(path)) << what << ": " << WideToUtf8(engine_->GetLastErrorText().View());
    const auto wave = ProbeWave(ToPath(path));
    ASSERT_TRUE(wave.ok) << what;
    // The wave must last within a second of the seconds GetEntityInfo reports.
    EXPECT_NEAR(wave.Seconds(), seconds, 1.0) << what;
    // An RMS above 0.005 shows that the render is not silent.
    EXPECT_GT(wave.rms, 0.005) << what;
    CString song, style, variation, description;
    ASSERT_TRUE(engine_->GetMelodrithDataByString(path, song, style, variation, description)) << what;
    EXPECT_EQ(song, c.song);
    // A song's own track belongs to no variation.
    EXPECT_TRUE(variation.IsEmpty());
  }
}

// Tolerance: a wave holds the target duration rounded to whole samples, so
// within one sample; we allow a millisecond.
TEST_F(Engine, VariationsOfADurationAreWaveFilesOfThatLength) {
  const struct {
    int style;
    const wchar_t* song;
    float seconds;
  } cases[] = {{0, L"Morning Walk", 5.0f}, {0, L"Harvest Day", 30.0f}, {1, L"Night Drive", 61.5f},
               {2, L"Grand Hall", 12.25f}};
  // Fractional durations such as 61.5 s and 12.25 s must also be met within a millisecond.
  for (const auto& c : cases) {
    const std::string what = WideToUtf8(c.song) + " " + std::to_string(c.seconds);
    Select(c.style, c.song);
    int count = 0;
    ASSERT_TRUE(engine_->GetVariationSelector(c.seconds, count)) << what;
    ASSERT_GT(count, 0) << what;
    std::vector<std::wstring> names;
    for (int i = 0; i < count; ++i) {
      CString name, path;
      ASSERT_TRUE(engine_->GetMeloTrackFromVariation(i, name, path))
          << what << ": " << WideToUtf8(engine_->GetLastErrorText().View());
      names.push_back(name.Str());
      const auto wave = ProbeWave(ToPath(path));
      ASSERT_TRUE(wave.ok) << what << " " << WideToUtf8(name.View());
      // Format 1 is PCM; renders are stereo at the engine's rate.
      EXPECT_EQ(wave.format, 1);
      EXPECT_EQ(wave.channels, 2);
      EXPECT_EQ(wave.rate, kRate);
      EXPECT_NEAR(wave.Seconds(), c.seconds, 0.001) << what << " " << WideToUtf8(name.View());
      EXPECT_GT(wave.rms, 0.005) << what << " " << WideToUtf8(name.View()) << " is silent";
      CString song, style, variation, description;
      ASSERT_TRUE(engine_->GetMelodrithDataByString(path, song, style, variation, description));
      EXPECT_EQ(song, c.song);
      EXPECT_EQ(variation, name);
    }
    // After sorting, std::unique returns end only when no two names are equal.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << what << ": names repeat";
  }
}

TEST_F(Engine, ARenderedVariationIsReusedAndOthersAreNotOurs) {
  Select(0, L"Morning Walk");
  int count = 0;
  ASSERT_TRUE(engine_->GetVariationSelector(8.0f, count));
  CString name, first, again;
  ASSERT_TRUE(engine_->GetMeloTrackFromVariation(0, name, first));
  // The write time is recorded to show that the second request returns the file without rendering
  // it again.
  const auto written = std::filesystem::last_write_time(ToPath(first));
  ASSERT_TRUE(engine_->GetMeloTrackFromVariation(0, name, again));
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::filesystem::last_write_time(ToPath(again)), written);
  // Index count is one past the last variation; the call fails and clears the path.
  EXPECT_FALSE(engine_->GetMeloTrackFromVariation(count, name, again));
  EXPECT_TRUE(again.IsEmpty());

  // A copy of a render outside the engine's folder is not recognised, even under the same file
  // name.
  const std::filesystem::path elsewhere = temp_.path() / ToPath(first).filename();
  std::filesystem::copy_file(ToPath(first), elsewhere);
  CString a, b, c, d;
  EXPECT_FALSE(engine_->GetMelodrithDataByString(FromPath(elsewhere), a, b, c, d));
  EXPECT_FALSE(engine_->GetMelodrithDataByString(L"", a, b, c, d));
}

TEST_F(Engine, DurationsThatAreNotPositiveNumbersGiveNoVariations) {
  Select(0, L"Morning Walk");
  for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
    int count = -1;
    EXPECT_FALSE(engine_->GetVariationSelector(bad, count)) << bad;
    EXPECT_EQ(count, 0);
  }
}

TEST_F(Engine, AMissingSoundFontFailsTheRenderWithAReason) {
  // The sound font setting names a file that does not exist; variations are still listed and only
  // the render fails.
  MelodrithHelper::SetSoundFontSetting(FromPath(temp_.path() / "none.sf2"));
  Select(0, L"Morning Walk");
  int count = 0;
  ASSERT_TRUE(engine_->GetVariationSelector(20.0f, count));
  CString name, path;
  EXPECT_FALSE(engine_->GetMeloTrackFromVariation(0, name, path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_NE(engine_->GetLastErrorText().Find(L"sound font"), -1);
}

TEST_F(Engine, StopAndSeekKeepThePreviewState) {
  engine_->Play();
  EXPECT_FALSE(engine_->IsPlaying()) << "nothing selected";
  Select(0, L"Morning Walk");
  engine_->Play();
  EXPECT_TRUE(engine_->IsPlaying());
  // Seeks to 12.5 s while playing; Stop keeps that position.
  ASSERT_TRUE(engine_->SeekPosition(12.5));
  engine_->Stop();
  EXPECT_FALSE(engine_->IsPlaying());
  EXPECT_DOUBLE_EQ(engine_->GetPosition(), 12.5);
  EXPECT_TRUE(engine_->SeekPosition(0));
  EXPECT_DOUBLE_EQ(engine_->GetPosition(), 0);
  // Negative and NaN positions are refused and leave the position at 0.
  EXPECT_FALSE(engine_->SeekPosition(-1));
  EXPECT_FALSE(engine_->SeekPosition(std::nan("")));
  EXPECT_DOUBLE_EQ(engine_->GetPosition(), 0);
}

TEST_F(Engine, BrokenCatalogueIsReportedAndNotOverwritten) {
  TempFolder other;
  // An unclosed element, so loading must fail.
  TempFolder::Write(other.path() / "catalogue.xml", "<melodrith");
  MelodrithHelper broken(FromPath(other.path()), kRate);
  EXPECT_FALSE(broken.InitCaller());
  EXPECT_FALSE(broken.GetLastErrorText().IsEmpty());
  EXPECT_EQ(broken.GetNumChoices(), 0);
  // The broken file must be left as it was.
  EXPECT_EQ(TempFolder::Read(other.path() / "catalogue.xml"), "<melodrith");
}

// The page's worker searches while the GUI thread renders a variation.
TEST_F(Engine, SearchOnOneThreadWhileAnotherRenders) {
  Select(0, L"Morning Walk");
  int count = 0;
  ASSERT_TRUE(engine_->GetVariationSelector(20.0f, count));
  CString name, path;
  BOOL rendered = FALSE;
  // The render runs on its own thread while this thread runs 50 rounds of full searches over the
  // four styles. That is 14 songs per round, 700 in all.
  std::thread gui([&] { rendered = engine_->GetMeloTrackFromVariation(0, name, path); });
  int seen = 0;
  for (int round = 0; round < 50; ++round)
    for (int style = 0; style < 4; ++style) seen += static_cast<int>(Search(MELODRITH_SEARCH_ALL, style).size());
  gui.join();
  EXPECT_EQ(seen, 50 * 14);
  ASSERT_TRUE(rendered);
  EXPECT_NEAR(ProbeWave(ToPath(path)).Seconds(), 20.0, 0.001);
}

// --- the dialog

class EngineDialog : public Engine {
 protected:
  // One shown flag per song, fourteen in all, in the dialog's song order.
  std::vector<std::int64_t> AllShown() const { return std::vector<std::int64_t>(14, 1); }
  ScriptedModalPresenter presenter_;
  // Installs the scripted presenter for the fixture's lifetime, so dialogs go to it.
  ScopedModalPresenter scope_{&presenter_};
};

TEST_F(EngineDialog, AsksWithTheSoundFontAndTheSongs) {
  presenter_.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(IDCANCEL), MelodrithHelper::kDialogName);
  EXPECT_EQ(engine_->PopMelodrithDialog(), IDCANCEL);
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  const ModalRequest r = presenter_.Seen()[0];
  // Fifteen texts: the sound font path first, then the fourteen song names.
  ASSERT_EQ(r.texts.size(), 15u);
  EXPECT_TRUE(r.texts[0].IsEmpty()) << "the default font";
  EXPECT_EQ(r.texts[1], L"Open Road");
  EXPECT_EQ(r.values, AllShown());
  EXPECT_TRUE(presenter_.Failures().empty());
}

TEST_F(EngineDialog, ResultsSayWhetherTheCatalogueChanged) {
  const std::filesystem::path otherFont = temp_.path() / "other.sf2";
  std::filesystem::copy_file(ToPath(engine_->GetSoundFontPath()), otherFont);
  std::vector<std::int64_t> hidePorch = AllShown();
  // Index 2 is Porch Light, the third song of the acoustic style, which comes first.
  hidePorch[2] = 0;
  const struct {
    const char* what;
    ModalAnswer answer;
    INT_PTR result;
    bool messageBox;
    int acousticSongs;
    CString font;
  } cases[] = {
      {"cancel", MelodrithHelper::MakeDialogAnswer(IDCANCEL, L"", hidePorch), IDCANCEL, false, 4, L""},
      {"ok without change", MelodrithHelper::MakeDialogAnswer(IDOK, L"", AllShown()), IDOK, false, 4, L""},
      {"a song hidden", MelodrithHelper::MakeDialogAnswer(IDOK, L"", hidePorch), MELODRITH_CATALOGUE_CHANGED, false,
       3, L""},
      {"answer of another size", MelodrithHelper::MakeDialogAnswer(IDOK, L"", {1, 1}), IDCANCEL, true, 3, L""},
      {"not a sound font", MelodrithHelper::MakeDialogAnswer(IDOK, FromPath(temp_.path() / "catalogue.sf2"), AllShown()),
       IDCANCEL, true, 3, L""},
      {"another sound font", MelodrithHelper::MakeDialogAnswer(IDOK, FromPath(otherFont), hidePorch),
       MELODRITH_CATALOGUE_CHANGED, false, 3, FromPath(otherFont)},
      {"shown again, default font", MelodrithHelper::MakeDialogAnswer(IDOK, L"", AllShown()),
       MELODRITH_CATALOGUE_CHANGED, false, 4, L""},
  };
  // A RIFF file that is not a sound font, for the refused-font case.
  TempFolder::Write(temp_.path() / "catalogue.sf2", "RIFF....WAVE");
  for (const auto& c : cases) {
    presenter_.Reset();
    presenter_.Expect(ModalRequest::Kind::Dialog, c.answer, MelodrithHelper::kDialogName);
    // A refused answer shows one message box, answered with OK.
    if (c.messageBox) presenter_.ExpectMessageBox(IDOK);
    EXPECT_EQ(engine_->PopMelodrithDialog(), c.result) << c.what;
    // Every expected modal must have been shown.
    EXPECT_EQ(presenter_.Pending(), 0u) << c.what;
    EXPECT_TRUE(presenter_.Failures().empty()) << c.what;
    EXPECT_EQ(Search(MELODRITH_SEARCH_ALL, 0).size(), static_cast<std::size_t>(c.acousticSongs)) << c.what;
    // The saved sound font setting; empty means the default font.
    StringReg font(HKEY_CURRENT_USER, QNV_REG_PATH() + L"\\Melodrith", L"SoundFont");
    EXPECT_EQ(CString(font), c.font) << c.what;
  }
}

TEST_F(EngineDialog, AHiddenSongStaysHiddenForTheNextEngine) {
  std::vector<std::int64_t> shown = AllShown();
  shown[1] = 0;  // Morning Walk
  presenter_.Expect(ModalRequest::Kind::Dialog, MelodrithHelper::MakeDialogAnswer(IDOK, L"", shown),
                    MelodrithHelper::kDialogName);
  ASSERT_EQ(engine_->PopMelodrithDialog(), MELODRITH_CATALOGUE_CHANGED);
  // A new engine on the same folder must still see Morning Walk hidden, leaving Harvest Day as the
  // only composable acoustic song.
  engine_.reset();
  engine_ = std::make_unique<MelodrithHelper>(Folder(), kRate);
  EXPECT_EQ(Search(MELODRITH_SEARCH_COMPOSER, 0), std::vector<std::wstring>{L"Harvest Day"});
}

TEST_F(EngineDialog, WithoutAPresenterTheDialogIsUnexpected) {
  // Clears the presenter for this scope, so a dialog throws UnexpectedModal.
  ScopedModalPresenter none(nullptr);
  EXPECT_THROW(engine_->PopMelodrithDialog(), UnexpectedModal);
}

TEST(EngineInstance, InstalledEngineIsServedAndForgottenWhenItGoes) {
  TempFolder folder;
  // The instance served while none is installed.
  MelodrithHelper* fallback = MelodrithHelper::Inst();
  {
    MelodrithHelper mine(FromPath(folder.path()), kRate);
    MelodrithHelper::SetInst(&mine);
    EXPECT_EQ(MelodrithHelper::Inst(), &mine);
  }
  EXPECT_EQ(MelodrithHelper::Inst(), fallback);
}

}  // namespace

namespace {

// Renders the host took and those of the current song stay; of the others
// only the newest that fit the budget do.
TEST_F(Engine, PruningKeepsTheRendersInUseAndTakenAndTheNewestWithinTheBudget) {
  Select(0, L"Morning Walk");
  int count = 0;
  std::vector<CString> paths;
  // Renders one variation for each of four durations of the same song.
  for (const float seconds : {5.0f, 6.0f, 7.0f, 8.0f}) {
    ASSERT_TRUE(engine_->GetVariationSelector(seconds, count));
    CString name, path;
    ASSERT_TRUE(engine_->GetMeloTrackFromVariation(0, name, path));
    paths.push_back(path);
  }
  const auto size = std::filesystem::file_size(ToPath(paths[0]));
  // Oldest first: 5 s, 6 s, 7 s, 8 s.
  auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(4);
  for (const CString& path : paths) {
    std::filesystem::last_write_time(ToPath(path), when);
    when += std::chrono::hours(1);
  }
  engine_->KeepRender(paths[0]);
  // The budget is the 8 s file's size plus half the 5 s file's size. The 8 s render fits, and what
  // remains is smaller than the 7 s wave, which is removed.
  engine_->PruneRenders({paths[1]}, std::filesystem::file_size(ToPath(paths[3])) + size / 2);
  EXPECT_TRUE(std::filesystem::exists(ToPath(paths[0]))) << "taken by the host";
  EXPECT_TRUE(std::filesystem::exists(ToPath(paths[1]))) << "in use";
  EXPECT_FALSE(std::filesystem::exists(ToPath(paths[2]))) << "older, over the budget";
  EXPECT_TRUE(std::filesystem::exists(ToPath(paths[3]))) << "the newest other";
}

// Each render peaks at -1 dBFS; a cancelled one leaves no file behind.
TEST_F(Engine, RendersAreNormalisedAndACancelledRenderLeavesNothing) {
  Select(0, L"Harvest Day");
  int count = 0;
  ASSERT_TRUE(engine_->GetVariationSelector(20.0f, count));
  MelodrithHelper::RenderPlan plan;
  // The plan must list one arrangement per variation.
  ASSERT_TRUE(engine_->GetRenderPlan(plan, false));
  ASSERT_EQ(static_cast<int>(plan.arrangements.size()), count);
  CString path;
  std::vector<std::int64_t> seen;
  host_sdk::music::RenderControl control;
  // Progress values are recorded to check that they never decrease.
  control.progress = [&seen](std::int64_t done, std::int64_t) { seen.push_back(done); };
  ASSERT_TRUE(engine_->RenderPlanItem(plan, 0, path, control));
  // -1 dBFS as a linear sample peak.
  const double minusOneDb = std::pow(10.0, -1.0 / 20.0);
  EXPECT_NEAR(ProbeWave(ToPath(path)).peak, minusOneDb, 0.005);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  ASSERT_FALSE(seen.empty());

  const auto renders = [&] {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path() / "engine" / "Renders"))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::filesystem::path> before = renders();
  ASSERT_EQ(before, std::vector<std::filesystem::path>{ToPath(path)});
  // The flag is set before the render starts, so the render must stop and leave no file.
  std::atomic<bool> cancel{true};
  control.cancel = &cancel;
  CString none;
  // Renders another item when there is one, so the first render's file is not simply returned.
  EXPECT_FALSE(engine_->RenderPlanItem(plan, count > 1 ? 1 : 0, none, control));
  EXPECT_TRUE(none.IsEmpty()) << "a cancelled render names no file";
  EXPECT_EQ(renders(), before) << "a cancelled render leaves no file, whole or partial";
}

}  // namespace
