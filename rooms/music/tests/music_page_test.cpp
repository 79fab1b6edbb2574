// The music page with its song list and composer room, over a real music
// engine whose catalogue and rendered files live in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_sdk/core/window.h"
#include "host_sdk/music/tests/support/case_pair_catalogue.h"
#include "host_sdk/music/tests/support/wave_probe.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "rooms/music/tests/support/music_page_host.h"

namespace music_test {
namespace {

using host_sdk_music_test::ProbeWave;

// Every TEST_F gets its own host environment and a page made in it. Tests read the combo and the
// song list right after SetUp, so the page MakePage returns already has its first catalogue read
// applied and the host's window enabled again.
class MusicPageTest : public ::testing::Test {
 protected:
  void SetUp() override { page = env.MakePage(); }
  // The window is destroyed before the object is released, the same order the tests that end a
  // page themselves follow. The null check covers a test that leaves page released.
  void TearDown() override {
    if (page) page->DestroyWindow();
    page.reset();
  }

  // env is declared before page, so members are destroyed in reverse order and the page goes
  // before the host and engine it was made with.
  MusicPageHost env;
  std::unique_ptr<CSonavelPage_imp> page;
};

// --- the catalogue

struct StyleCase {
  // Used only in SCOPED_TRACE to name the failing case.
  const char* name;
  int style;
  // Acoustic, for instance, lists its two composable songs "Morning Walk" and "Harvest Day" before
  // "Open Road" and "Porch Light".
  std::vector<std::wstring> rows;  // composable first, engine order within each group
  std::vector<int> composable;
  // These differ from the row order. For acoustic {1, 3, 0, 2}, row 0 "Morning Walk" is the
  // engine's song 1 and row 2 "Open Road" is song 0.
  std::vector<int> titleIndexes;  // positions in the engine's search of all songs
  // Whether selecting row 0, the selection the page makes itself, gives the room any items.
  bool firstRowHasVariations;
};

// Style numbers are the combo positions 0 to 3, which are also the combo's item data.
const StyleCase kStyles[] = {
    {"acoustic", 0, {L"Morning Walk", L"Harvest Day", L"Open Road", L"Porch Light"}, {1, 1, 0, 0}, {1, 3, 0, 2},
     true},
    {"electronic", 1, {L"Night Drive", L"Neon Pulse", L"Midnight Sketch", L"Circuit"}, {1, 1, 0, 0}, {1, 2, 0, 3},
     true},
    {"orchestral", 2, {L"Grand Hall", L"First Light", L"Solo Cello"}, {1, 1, 0}, {1, 2, 0}, true},
    // No composable song: engine order, none marked; the first is a
    // multi-track song the composer cannot vary, so the room stays empty.
    {"ambient_none_composable", 3, {L"Slow Clouds", L"Still Water", L"Deep Field"}, {0, 0, 0}, {0, 1, 2}, false},
};

// Checks what the first catalogue run leaves behind: four style names in engine order, item data
// equal to the position, style 0 chosen in both the combo and the room, and style 0's songs
// listed.
TEST_F(MusicPageTest, TheWorkerFillsTheStylesInEngineOrderAndChoosesTheFirst) {
  CGComboBox* combo = page->GetStyleCombo();
  ASSERT_NE(combo, nullptr);
  const std::vector<std::wstring> expected = {L"Acoustic", L"Electronic", L"Orchestral", L"Ambient"};
  ASSERT_EQ(combo->GetCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < combo->GetCount(); ++i) {
    EXPECT_EQ(combo->GetLBText(i).Str(), expected[static_cast<std::size_t>(i)]);
    // The item data equals the position (entry 2 holds 2), so the data maps each entry back to the
    // engine's style number.
    EXPECT_EQ(combo->GetItemData(i), static_cast<DWORD_PTR>(i));
  }
  EXPECT_EQ(combo->GetCurSel(), 0);
  EXPECT_EQ(page->GetRoom()->GetCategory(), 0);
  EXPECT_EQ(MusicPageHost::Songs(*page), kStyles[0].rows);
  // The worker's run is over: the host's window works again, the progress is gone.
  EXPECT_TRUE(env.host.MainWindow().IsWindowEnabled());
  // The progress dialog from the run is hidden once its finish has been applied.
  EXPECT_FALSE(page->GetProgressDialog()->IsWindowVisible());
}

TEST_F(MusicPageTest, EachStyleListsItsSongsComposableFirstAndSelectsTheFirst) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    // Choosing a style reads that style's songs again. GetStyleIndex has to follow the choice.
    MusicPageHost::ChooseStyle(*page, c.style);
    EXPECT_EQ(page->GetStyleIndex(), c.style);
    EXPECT_EQ(MusicPageHost::Songs(*page), c.rows);
    CHarmovelTitleListCtrl* list = page->GetSongList();
    std::vector<int> composable, titles;
    for (int i = 0; i < list->GetRowCount(); ++i) {
      const HARMOVEL_SONG_ROW* record = list->GetRowRecord(i);
      ASSERT_NE(record, nullptr);
      composable.push_back(record->nComposable);
      titles.push_back(record->nTitleIndex);
    }
    EXPECT_EQ(composable, c.composable);
    EXPECT_EQ(titles, c.titleIndexes);
    // Starting at -1 and 0 means a GetSelection call that writes nothing fails both checks below.
    int row = -1, count = 0;
    list->GetSelection(&row, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(row, 0);
    // The room takes the engine's index of row 0, not the row number. For electronic that is 1
    // ("Night Drive"), not 0.
    EXPECT_EQ(page->GetRoom()->GetTitleIndex(), c.titleIndexes[0]);
    const auto items = MusicPageHost::Items(*page);
    // Only the ambient style's first row, a multi-track song, leaves the room empty.
    EXPECT_EQ(!items.empty(), c.firstRowHasVariations);
    for (const COMPOSERENTITY* item : items) {
      ASSERT_NE(item, nullptr);
      // Each variation of a composable song is placeable and carries that song's name.
      EXPECT_EQ(item->m_nPlaceable, 1);
      EXPECT_EQ(item->m_strSongName.Str(), c.rows[0]);
    }
  }
}

// The cases pick songs below the composable group, by style and row.
struct SingleSongCase {
  const char* name;
  int style;
  int row;
  const wchar_t* song;
  int items;      // 1 for a single-track song, 0 for one the composer cannot vary
  int placeable;  // the engine's value for the one item
};

// "Open Road" at style 0 row 2 gives one placeable item. "Circuit" gives one item the engine marks
// 0. "Porch Light" and "Midnight Sketch" give none.
const SingleSongCase kSingleSongs[] = {
    {"single_placeable", 0, 2, L"Open Road", 1, 1},
    {"single_not_placeable", 1, 3, L"Circuit", 1, 0},
    {"single_not_placeable_orchestral", 2, 2, L"Solo Cello", 1, 0},
    {"multi_track_not_composable", 0, 3, L"Porch Light", 0, 0},
    {"multi_track_electronic", 1, 2, L"Midnight Sketch", 0, 0},
};

TEST_F(MusicPageTest, SongsTheComposerCannotVaryGiveTheSongItselfOrNothing) {
  for (const SingleSongCase& c : kSingleSongs) {
    SCOPED_TRACE(c.name);
    MusicPageHost::ChooseStyle(*page, c.style);
    MusicPageHost::ChooseSong(*page, c.row);
    ASSERT_EQ(page->GetSongList()->GetRowText(c.row).Str(), c.song);
    const auto items = MusicPageHost::Items(*page);
    ASSERT_EQ(static_cast<int>(items.size()), c.items);
    // Cases with no items have nothing more to check.
    if (c.items == 0) continue;
    // The single item is the song itself: its name and display name are both the song's name.
    EXPECT_STREQ(items[0]->m_szName, c.song);
    EXPECT_EQ(items[0]->m_strDisplayName.Str(), c.song);
    EXPECT_EQ(items[0]->m_nPlaceable, c.placeable);
    // Its track names a file that exists on disk.
    EXPECT_TRUE(std::filesystem::is_regular_file(ToPath(items[0]->m_strTrack)));
  }
}

// The page marks a song composable by its exact name: "night drive" is not
// the composable "Night Drive", sorts with the songs the composer cannot
// vary and gives no items.
TEST(MusicPageCasePairTest, ASongNamedLikeAComposableOneButForCaseIsNotMarkedComposable) {
  // This catalogue writer puts "night drive" beside "Night Drive", so the test builds its own
  // environment instead of using the fixture's.
  MusicPageHost env(host_sdk_music_test::WriteCasePairCatalogue);
  auto page = env.MakePage();
  MusicPageHost::ChooseStyle(*page, 1);
  EXPECT_EQ(MusicPageHost::Songs(*page),
            (std::vector<std::wstring>{L"Night Drive", L"Neon Pulse", L"night drive", L"Circuit"}));
  CHarmovelTitleListCtrl* list = page->GetSongList();
  std::vector<int> composable;
  for (int i = 0; i < list->GetRowCount(); ++i) composable.push_back(list->GetRowRecord(i)->nComposable);
  EXPECT_EQ(composable, (std::vector<int>{1, 1, 0, 0}));
  MusicPageHost::ChooseSong(*page, 2);
  ASSERT_EQ(list->GetRowText(2).Str(), L"night drive");
  EXPECT_TRUE(MusicPageHost::Items(*page).empty());
  // Without the fixture's TearDown, the test destroys the window itself.
  page->DestroyWindow();
}

// A preview is playing 12.5 seconds in. Choosing row 1 must stop it and rewind to 0 before the
// room is refilled.
TEST_F(MusicPageTest, ChoosingAnotherSongStopsThePreviewAndSeeksToTheStart) {
  env.engine->Play();
  env.engine->SeekPosition(12.5);
  MusicPageHost::ChooseSong(*page, 1);
  EXPECT_FALSE(env.engine->IsPlaying());
  EXPECT_EQ(env.engine->GetPosition(), 0.0);
  // Row 1 of acoustic is "Harvest Day", the engine's song 3.
  EXPECT_EQ(page->GetRoom()->GetTitleIndex(), kStyles[0].titleIndexes[1]);
  const auto items = MusicPageHost::Items(*page);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->m_strSongName, L"Harvest Day");
}

// --- variations of a target duration, written and measured

TEST_F(MusicPageTest, VariationsAreWaveFilesOfTheTargetDuration) {
  // 5 seconds is the edit's minimum (kMinSeconds). 47 is an arbitrary length that is not a round
  // one.
  for (const int seconds : {5, 47}) {
    SCOPED_TRACE(seconds);
    // The edit works in frames. At 25 frames per second, for instance, 47 seconds would be 1175
    // frames.
    MusicPageHost::EnterDuration(*page, seconds * MusicPageHost::Fps());
    const auto items = MusicPageHost::Items(*page);
    ASSERT_FALSE(items.empty());
    std::vector<std::wstring> names;
    for (const COMPOSERENTITY* item : items) {
      names.push_back(item->m_szName);
      EXPECT_EQ(item->m_nPlaceable, 1);
      // Each item records exactly the frame count that was entered.
      EXPECT_EQ(item->m_llFrames, seconds * MusicPageHost::Fps());
      const auto wave = ProbeWave(ToPath(item->m_strTrack));
      ASSERT_TRUE(wave.ok) << WideToUtf8(item->m_strTrack.View());
      EXPECT_EQ(wave.rate, kSampleRate);
      // The written wave must last within 0.05 s of the target, at the expected sample rate.
      EXPECT_NEAR(wave.Seconds(), seconds, 0.05);
      // An RMS above 0.001 rules out a file of the right length that holds only silence.
      EXPECT_GT(wave.rms, 0.001) << "silent";
    }
    // Variations come out in name order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }
}

// A new duration makes new files rather than rewriting the ones earlier items point at.
TEST_F(MusicPageTest, ItemsKeepTheDurationTheyWereMadeFor) {
  MusicPageHost::EnterDuration(*page, 8 * MusicPageHost::Fps());
  const auto before = MusicPageHost::Items(*page);
  ASSERT_FALSE(before.empty());
  const CString firstTrack = before[0]->m_strTrack;
  MusicPageHost::EnterDuration(*page, 9 * MusicPageHost::Fps());
  const auto after = MusicPageHost::Items(*page);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0]->m_llFrames, 9 * MusicPageHost::Fps());
  // The 9-second item has its own track, and the 8-second file is still there at 8 seconds.
  EXPECT_NE(after[0]->m_strTrack, firstTrack);
  EXPECT_NEAR(ProbeWave(ToPath(firstTrack)).Seconds(), 8, 0.05);
}

// --- the duration

double StoredDuration(bool* present = nullptr) {
  // Reads the same setting the page stores, "HarmovelDuration" under the current user's
  // QNV_REG_PATH().
  DoubleReg value(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration");
  const BOOL loaded = value.Load();
  // present reports whether Load found a value. The return value is whatever the DoubleReg
  // converts to either way.
  if (present) *present = loaded != FALSE;
  return value;
}

// With no setting stored, the edit starts at kDefaultSeconds (30) and limits entries to
// kMinSeconds (5) through kMaxSeconds (3600), all expressed in frames.
TEST_F(MusicPageTest, WithNothingStoredTheEditShowsThirtySecondsWithinFiveToAnHour) {
  CGSpinTimeEdit* edit = page->GetDurationEdit();
  ASSERT_NE(edit, nullptr);
  const std::int64_t fps = MusicPageHost::Fps();
  EXPECT_EQ(edit->GetTotalFrameNum(), 30 * fps);
  EXPECT_EQ(edit->GetMinTimeLength(), 5 * fps);
  EXPECT_EQ(edit->GetMaxTimeLength(), 3600 * fps);
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 30.0f);
  // Loading when nothing is stored leaves the 30-second default in place.
  page->SendMessage(WM_SONAVEL_LOAD_DURATION);
  EXPECT_EQ(edit->GetTotalFrameNum(), 30 * fps);
}

// Entering 20 seconds applies it to the room and stores it at once, without waiting for the page
// to be hidden.
TEST_F(MusicPageTest, AnAppliedDurationIsStoredAndTheNextRunStartsWithIt) {
  const std::int64_t fps = MusicPageHost::Fps();
  MusicPageHost::EnterDuration(*page, 20 * fps);
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 20.0f);
  EXPECT_DOUBLE_EQ(StoredDuration(), 20.0);
  page->DestroyWindow();
  page.reset();

  // The next run of the host reads the settings folder afresh.
  host_sdk::UseSettingsFolder(env.settings.path());
  // The new page's first duration comes from the stored 20 seconds, not the default.
  page = env.MakePage();
  EXPECT_EQ(page->GetDurationEdit()->GetTotalFrameNum(), 20 * fps);
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 20.0f);
  // The first items made by the new page are already 20-second variations.
  for (const COMPOSERENTITY* item : MusicPageHost::Items(*page)) EXPECT_EQ(item->m_llFrames, 20 * fps);
}

// Re-entering the current duration, or applying it by message, must neither rebuild the items nor
// touch the setting.
TEST_F(MusicPageTest, TheSameDurationAgainRefillsNothingAndWritesNothing) {
  const std::int64_t fps = MusicPageHost::Fps();
  MusicPageHost::EnterDuration(*page, 20 * fps);
  const auto before = MusicPageHost::Items(*page);
  // The setting is changed behind the page's back, so any write by the page would replace this 99.
  DoubleReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") = 99.0;
  MusicPageHost::EnterDuration(*page, 20 * fps);
  page->SendMessage(WM_SONAVEL_APPLY_DURATION);
  // The same item pointers mean the room was not refilled.
  EXPECT_EQ(MusicPageHost::Items(*page), before);
  // The 99 surviving shows the page wrote nothing.
  EXPECT_DOUBLE_EQ(StoredDuration(), 99.0);
}

// Both the load message and the reset message take the value from the setting and apply it to the
// edit and the room.
TEST_F(MusicPageTest, StoredDurationMessagesReadTheSettingBack) {
  const std::int64_t fps = MusicPageHost::Fps();
  DoubleReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") = 12.0;
  page->SendMessage(WM_SONAVEL_LOAD_DURATION);
  EXPECT_EQ(page->GetDurationEdit()->GetTotalFrameNum(), 12 * fps);
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 12.0f);

  DoubleReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") = 7.0;
  // Reset, like load, uses the stored 7 rather than the 30-second default.
  page->SendMessage(WM_SONAVEL_RESET_DURATION);
  EXPECT_EQ(page->GetDurationEdit()->GetTotalFrameNum(), 7 * fps);
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 7.0f);
}

// Showing applies the stored value. Hiding stores the edit's frames divided by the frame rate
// without rounding to whole seconds.
TEST_F(MusicPageTest, ShowingAppliesTheStoredDurationAndHidingStoresTheEditUnrounded) {
  const std::int64_t fps = MusicPageHost::Fps();
  DoubleReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") = 6.0;
  page->ShowPage(1);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 6.0f);
  // Showing a visible page applies the setting again.
  DoubleReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") = 7.0;
  page->ShowPage(1);
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_FLOAT_EQ(page->GetRoom()->GetDuration(), 7.0f);

  // One frame past 10 seconds, so a stored whole 10 would fail. At 25 fps it is 251/25 = 10.04
  // seconds.
  page->GetDurationEdit()->SetTotalFrameNum(10 * fps + 1);
  page->ShowPage(0);
  EXPECT_FALSE(page->IsWindowVisible());
  EXPECT_DOUBLE_EQ(StoredDuration(), static_cast<double>(10 * fps + 1) / static_cast<double>(fps));
  // Hiding a hidden page still stores it.
  page->GetDurationEdit()->SetTotalFrameNum(11 * fps);
  page->ShowPage(0);
  EXPECT_DOUBLE_EQ(StoredDuration(), 11.0);
}

// --- the engine's dialog and the worker

TEST_F(MusicPageTest, ADialogThatChangedNothingLeavesTheListsAsTheyAre) {
  // The scripted presenter answers the engine's dialog in place of a user.
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  // Cancel, with no shown flags, stands for a dialog that changed nothing.
  presenter.Expect(ModalRequest::Kind::Dialog, MelodrithHelper::MakeDialogAnswer(IDCANCEL, CString(), {}),
                   MelodrithHelper::kDialogName);
  const auto items = MusicPageHost::Items(*page);
  MusicPageHost::ClickButton(*page, CSonavelPage_imp::IDC_CATALOGUE);
  // A cancelled dialog must not start a catalogue read.
  EXPECT_FALSE(page->IsRefreshing());
  EXPECT_EQ(MusicPageHost::Songs(*page), kStyles[0].rows);
  // The same item pointers mean the room was not refilled either.
  EXPECT_EQ(MusicPageHost::Items(*page), items);
  EXPECT_TRUE(presenter.Failures().empty());
}

TEST_F(MusicPageTest, ACatalogueChangedInTheDialogIsReadAgainOnTheWorker) {
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  // The dialog lists every song in catalogue order; hide "Morning Walk" (the second).
  std::vector<std::int64_t> shown(14, 1);
  shown[1] = 0;
  presenter.Expect(ModalRequest::Kind::Dialog, MelodrithHelper::MakeDialogAnswer(IDOK, CString(), shown),
                   MelodrithHelper::kDialogName);
  MusicPageHost::ClickButton(*page, CSonavelPage_imp::IDC_CATALOGUE);
  ASSERT_TRUE(presenter.Failures().empty()) << presenter.Failures().front();
  // Right after the click the read is running: the host's window is disabled and the progress
  // dialog is showing.
  EXPECT_TRUE(page->IsRefreshing());
  EXPECT_FALSE(env.host.MainWindow().IsWindowEnabled());
  EXPECT_TRUE(page->GetProgressDialog()->IsWindowVisible());
  // Waits until the worker's finish has been applied on the GUI thread.
  env.WaitForCatalogue(*page);
  EXPECT_TRUE(env.host.MainWindow().IsWindowEnabled());
  EXPECT_FALSE(page->GetProgressDialog()->IsWindowVisible());
  // With "Morning Walk" gone, "Harvest Day" is the only composable song and leads the list.
  EXPECT_EQ(MusicPageHost::Songs(*page), (std::vector<std::wstring>{L"Harvest Day", L"Open Road", L"Porch Light"}));
  // Harvest Day's index drops from 3 to 2 because the hidden song no longer counts in the engine's
  // search.
  EXPECT_EQ(page->GetRoom()->GetTitleIndex(), 2);
  const auto items = MusicPageHost::Items(*page);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->m_strSongName, L"Harvest Day");
}

TEST_F(MusicPageTest, ARefreshAskedForWhileTheWorkerRunsFollowsIt) {
  // The second call comes while the first read runs. It starts no second read; it only asks for a
  // refresh to follow.
  page->StartRefresh();
  page->StartRefresh();
  EXPECT_TRUE(page->IsRefreshing());
  env.WaitForCatalogue(*page);
  EXPECT_TRUE(env.host.MainWindow().IsWindowEnabled());
  EXPECT_EQ(MusicPageHost::Songs(*page), kStyles[0].rows);
  // Four styles, not eight: each applied run replaces the combo's entries rather than adding to
  // them.
  EXPECT_EQ(page->GetStyleCombo()->GetCount(), 4);
}

// The page needs a parent of the test's own here, so the fixture is not used.
TEST(MusicPageWorker, DestroyingThePageWhileTheWorkerReadsCancelsItAndEnablesTheMainWindow) {
  MusicPageHost env;
  struct Case {
    const char* name;
    bool byParent;  // the host destroys its own window holding the page
  };
  for (const Case c : {Case{"by_the_page", false}, Case{"by_the_hosts_window", true}}) {
    SCOPED_TRACE(c.name);
    CWnd holder;
    // A plain child window of the host's main window holds the page. 77 is just its control id.
    ASSERT_TRUE(holder.Create(L"", L"holder", WS_CHILD | WS_VISIBLE, kPageRect, &env.host.MainWindow(), 77));
    auto page = std::make_unique<CSonavelPage_imp>(&holder, env.layout.get(), kPageRect);
    ASSERT_TRUE(page->Create(CSonavelPage::kTemplateId, &holder));
    // Create starts the first catalogue read at once, which disables the host's window.
    EXPECT_TRUE(page->IsRefreshing());
    EXPECT_FALSE(env.host.MainWindow().IsWindowEnabled());
    // Destroying the holder destroys the page as its child, without a direct call on the page.
    if (c.byParent)
      holder.DestroyWindow();
    else
      page->DestroyWindow();
    // However the window ends, the read is cancelled and waited for, and the host's window is
    // enabled again.
    EXPECT_FALSE(page->IsRefreshing());
    EXPECT_TRUE(env.host.MainWindow().IsWindowEnabled());
    page.reset();
    // What the worker posted goes nowhere.
    env.host.Pump();
  }
}

// --- the composer room

TEST_F(MusicPageTest, TheRoomIsAComposerRoomInsideThePage) {
  // The room is built as a child of the page with a fixed id, type, view mode and window name.
  CHarmovel* room = page->GetRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->GetParent(), page.get());
  EXPECT_EQ(room->GetDlgCtrlID(), static_cast<int>(CHarmovel::kRoomId));
  EXPECT_EQ(room->GetRoomType(), ROOM_KIND_COMPOSER);
  EXPECT_EQ(room->GetViewMode(), 0);
  CString name;
  room->GetWindowTextW(name);
  EXPECT_EQ(name, L"Harmovel");
  CWnd* list = room->GetDlgItem(static_cast<int>(CHarmovel::kListId));
  ASSERT_NE(list, nullptr);
  // The room's list allows one selection and has no column header.
  EXPECT_TRUE(list->GetStyle() & LVS_SINGLESEL);
  EXPECT_TRUE(list->GetStyle() & LVS_NOCOLUMNHEADER);
  CWnd* folderButton = room->GetDlgItem(static_cast<int>(IDC_ROOM_FOLDER_BUTTON));
  ASSERT_NE(folderButton, nullptr);
  // The room's folder button exists but stays hidden.
  EXPECT_FALSE(folderButton->GetStyle() & WS_VISIBLE);
  // Deleting a null entity reports failure.
  EXPECT_FALSE(room->DeleteEntity(nullptr));
}

TEST_F(MusicPageTest, StyleNamesComeBackWithinTheCallersCapacity) {
  CHarmovel* room = page->GetRoom();
  struct Case {
    const char* name;
    int index;
    int capacity;
    BOOL found;
    const wchar_t* text;
  };
  // The capacity counts the terminator. Capacity 5 gives "Elec" plus the end, capacity 1 gives
  // only the end, and index 4 lies past the four styles.
  const Case cases[] = {{"whole", 1, 64, TRUE, L"Electronic"},
                        {"cut_to_capacity", 1, 5, TRUE, L"Elec"},
                        {"one_character_room", 2, 1, TRUE, L""},
                        {"past_the_last", 4, 64, FALSE, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Four spare slots filled with '#' show any write past the capacity.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(c.capacity) + 4, L'#');
    EXPECT_EQ(room->GetItemInfo(c.index, nullptr, buffer.data(), c.capacity), c.found);
    EXPECT_STREQ(buffer.data(), c.text);
    // Nothing is written beyond the capacity.
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.capacity)], L'#');
  }
}

// In the default view the drag picture is the icon rectangle's width and 19 pixels taller than it.
TEST_F(MusicPageTest, ItemPicturesHaveTheIconSizeAndTheDragOffset) {
  CHarmovel* room = page->GetRoom();
  ASSERT_GT(page->GetItemCount(), 0);
  CRect icon;
  page->GetLayout()->GetRectTag(L"IDC_LIBRARY_ICONVIEW_ICON", icon);
  POINT offset{-1, -1};
  HBITMAP picture = page->DrawItem(0, &offset);
  ASSERT_NE(picture, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(::GetObject(picture, sizeof(bm), &bm));
  EXPECT_EQ(bm.bmWidth, icon.Width());
  EXPECT_EQ(std::abs(bm.bmHeight), icon.Height() + 19);
  DeleteObject(picture);
  // An index equal to the item count is past the end and gives no picture.
  EXPECT_EQ(page->DrawItem(page->GetItemCount(), nullptr), nullptr);

  // View mode 1 sizes item bitmaps by the report-view icon tag instead.
  room->SetViewMode(1);
  HBITMAP row = room->GetItemBitmap(0);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(::GetObject(row, sizeof(bm), &bm));
  CRect reportIcon;
  page->GetLayout()->GetRectTag(L"IDC_LIBRARY_REPORTVIEW_ICON", reportIcon);
  EXPECT_EQ(bm.bmWidth, reportIcon.Width());
  EXPECT_EQ(std::abs(bm.bmHeight), reportIcon.Height());
  DeleteObject(row);
  // Both ends out of range, -1 and the count, give null.
  EXPECT_EQ(room->GetItemBitmap(-1), nullptr);
  EXPECT_EQ(room->GetItemBitmap(page->GetItemCount()), nullptr);
}

// The cell around the poster is the base strip all over, however small the
// skin's strip picture is.
TEST_F(MusicPageTest, ItemPicturesAreFilledWithTheBaseStripAroundThePoster) {
  ASSERT_GT(page->GetItemCount(), 0);
  HBITMAP strip = page->GetLayout()->LoadImageTag(L"ROOM_STRIPBITMAP_BASE");
  ASSERT_NE(strip, nullptr);
  CDC stripDc;
  stripDc.CreateCompatibleDC(nullptr);
  HGDIOBJ oldStrip = stripDc.SelectObject(static_cast<HGDIOBJ>(strip));
  // The strip's top-left pixel is taken as the base colour the cell must show.
  const COLORREF base = stripDc.GetPixel(0, 0);
  stripDc.SelectObject(oldStrip);

  CRect poster;
  page->GetLayout()->GetRectTag(L"IDC_LIBRARY_POSTER", poster);
  HBITMAP picture = page->DrawItem(0, nullptr);
  ASSERT_NE(picture, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(::GetObject(picture, sizeof(bm), &bm));
  const int width = bm.bmWidth;
  const int height = std::abs(bm.bmHeight);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(picture));
  struct Spot {
    const char* name;
    int x, y;
  };
  // Each spot lies one pixel inside an edge. One sits level with the poster's centre, right of it.
  const Spot spots[] = {{"top_left", 1, 1},
                        {"top_right", width - 2, 1},
                        {"right_of_the_poster", width - 2, poster.CenterPoint().y},
                        {"bottom_left", 1, height - 2},
                        {"bottom_right", width - 2, height - 2}};
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    // A spot inside the poster would test the poster, not the cell around it.
    ASSERT_FALSE(poster.PtInRect(CPoint(s.x, s.y)));
    EXPECT_EQ(dc.GetPixel(s.x, s.y), base);
  }
  dc.SelectObject(old);
  DeleteObject(picture);
}

TEST_F(MusicPageTest, TheInfoTipNamesTheVariationTheStyleAndTheSong) {
  CHarmovel* room = page->GetRoom();
  ENTITY* entity = nullptr;
  ASSERT_TRUE(page->GetEntityAt(0, &entity));
  const auto* item = dynamic_cast<const COMPOSERENTITY*>(entity);
  ASSERT_NE(item, nullptr);
  CWnd* list = room->GetDlgItem(static_cast<int>(CHarmovel::kListId));
  ASSERT_NE(list, nullptr);
  struct Case {
    const char* name;
    int item;
    int capacity;
    std::wstring text;
  };
  // Three lines, each ending in a newline: the item's own name, then the style and song it came
  // from.
  const std::wstring whole = L"Name: " + std::wstring(item->m_szName) + L"\nStyle: Acoustic\nSong: Morning Walk\n";
  const Case cases[] = {{"whole", 0, 1024, whole},
                        {"cut_to_the_tip_buffer", 0, 8, whole.substr(0, 7)},
                        {"no_such_item", page->GetItemCount(), 1024, L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(c.capacity), L'\0');
    NMLVGETINFOTIP tip;
    tip.hdr.hwndFrom = list->m_hWnd;
    tip.hdr.idFrom = CHarmovel::kListId;
    tip.hdr.code = LVN_GETINFOTIP;
    tip.pszText = buffer.data();
    tip.cchTextMax = c.capacity;
    tip.iItem = c.item;
    // The notification is sent to the room as if it came from its list.
    room->SendMessage(WM_NOTIFY, CHarmovel::kListId, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(std::wstring(buffer.data()), c.text);
  }
}

// --- what the page tells the host

TEST_F(MusicPageTest, RoomAndButtonEventsReachTheHostAsNotifications) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    UINT code;
  };
  // Room messages and the add command each become exactly one host notification with a fixed code.
  const Case cases[] = {
      {"placeable_drag", WM_HARMOVEL_DRAG_PLACEABLE, CHarmovel::kRoomId, SONAVEL_NOTIFY_DRAG_PLACEABLE},
      {"selection_changed", WM_ROOM_SELECTION_CHANGED, CHarmovel::kRoomId, SONAVEL_NOTIFY_SELECTION_CHANGED},
      {"right_click", WM_HARMOVEL_RIGHT_CLICK, CHarmovel::kRoomId, SONAVEL_NOTIFY_RIGHT_CLICK},
      {"add_to_track_command", WM_COMMAND, ID_HARMOVEL_ADD_TO_TRACK, SONAVEL_NOTIFY_ADD_TO_TRACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.host.MainWindow().Clear();
    page->SendMessage(c.message, c.wParam, 0);
    ASSERT_EQ(env.host.MainWindow().NotifyCodes(), std::vector<UINT>{c.code});
    const test_host::HostMessage& sent = env.host.MainWindow().Received().front();
    // Every notification names the page's window, with the template id as both idFrom and wParam.
    EXPECT_EQ(sent.header.hwndFrom, page->m_hWnd);
    EXPECT_EQ(sent.header.idFrom, CSonavelPage::kTemplateId);
    EXPECT_EQ(sent.wParam, CSonavelPage::kTemplateId);
  }
  env.host.MainWindow().Clear();
  // The close button is reported to the host rather than closing the page.
  MusicPageHost::ClickButton(*page, CSonavelPage_imp::IDC_CLOSE);
  EXPECT_EQ(env.host.MainWindow().NotifyCodes(), std::vector<UINT>{SONAVEL_NOTIFY_CLOSE});
}

// Enter and Escape reach the empty OnOK and OnCancel. WM_CLOSE must not end the window either.
TEST_F(MusicPageTest, EnterEscapeAndCloseLeaveThePageOpen) {
  page->SendMessage(WM_COMMAND, IDOK, 0);
  page->SendMessage(WM_COMMAND, IDCANCEL, 0);
  page->SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(page->m_hWnd));
}

TEST_F(MusicPageTest, ADragTellsTheHostWhetherTheItemCanBePlaced) {
  struct Case {
    const char* name;
    int style;
    int row;
    UINT code;
  };
  // A placeable item being dragged is reported as a placeable drag. A drag of the non-placeable
  // "Circuit" is reported only as a selection change.
  const Case cases[] = {{"variation", 0, 0, SONAVEL_NOTIFY_DRAG_PLACEABLE},
                        {"single_track_placeable", 0, 2, SONAVEL_NOTIFY_DRAG_PLACEABLE},
                        {"single_track_not_placeable", 1, 3, SONAVEL_NOTIFY_SELECTION_CHANGED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicPageHost::ChooseStyle(*page, c.style);
    MusicPageHost::ChooseSong(*page, c.row);
    ASSERT_GT(page->GetItemCount(), 0);
    // Selects item 0 alone (keep FALSE) before the drag starts.
    page->SelectRange(0, 0, FALSE);
    env.host.MainWindow().Clear();
    MusicPageHost::ListNotify(*page->GetRoom(), LVN_BEGINDRAG);
    EXPECT_EQ(env.host.MainWindow().NotifyCodes(), std::vector<UINT>{c.code});
  }
}

TEST_F(MusicPageTest, TheContextMenuGreysAddingWhatCannotBePlaced) {
  struct Case {
    const char* name;
    int style;
    int row;
    int greyFlag;
    bool addEnabled;
  };
  // "Add" is greyed either by a non-zero flag from the host or by an item that cannot be placed.
  // "Properties" is never greyed.
  const Case cases[] = {{"variation", 0, 0, 0, true},
                        {"variation_with_grey_flag", 0, 0, 1, false},
                        {"single_track_not_placeable", 1, 3, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MusicPageHost::ChooseStyle(*page, c.style);
    MusicPageHost::ChooseSong(*page, c.row);
    page->SetMenuCommandFlag(c.greyFlag);
    page->SelectRange(0, 0, FALSE);
    ScriptedModalPresenter presenter;
    ScopedModalPresenter scope(&presenter);
    // The scripted menu answer of 0 picks no command, so only the menu's items are inspected.
    presenter.ExpectMenu(0);
    env.host.MainWindow().Clear();
    MusicPageHost::ListNotify(*page->GetRoom(), NM_RCLICK);
    // The right click is still reported to the host once, whether or not the menu greys anything.
    EXPECT_EQ(env.host.MainWindow().CountNotify(SONAVEL_NOTIFY_RIGHT_CLICK), 1);
    const auto seen = presenter.Seen();
    ASSERT_EQ(seen.size(), 1u);
    std::map<UINT, UINT> flags;
    for (const MenuItemTemplate& item : seen[0].menu) flags[item.id] = item.flags;
    ASSERT_TRUE(flags.count(ID_HARMOVEL_ADD_TO_TRACK));
    EXPECT_EQ((flags[ID_HARMOVEL_ADD_TO_TRACK] & MF_GRAYED) == 0, c.addEnabled);
    EXPECT_EQ(flags[ID_HARMOVEL_PROPERTIES] & MF_GRAYED, 0u);
  }
}

TEST_F(MusicPageTest, PropertiesShowTheSongAndStyleOfTheSelectedItemOnly) {
  {
    // Nothing selected: no dialog (the presenter has no answer for one).
    ScriptedModalPresenter presenter;
    ScopedModalPresenter scope(&presenter);
    page->GetRoom()->DeselectAll();
    page->SendMessage(WM_COMMAND, ID_HARMOVEL_PROPERTIES, 0);
    EXPECT_TRUE(presenter.Seen().empty());
  }
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  // With one item selected, the file property dialog is expected exactly once.
  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(IDOK), L"CFilePropertyDlgWrapper");
  page->SelectRange(0, 0, FALSE);
  page->SendMessage(WM_COMMAND, ID_HARMOVEL_PROPERTIES, 0);
  ASSERT_TRUE(presenter.Failures().empty()) << presenter.Failures().front();
  const auto seen = presenter.Seen();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_GE(seen[0].texts.size(), 4u);
  // The dialog's second text gives the selected item's song and style, each on its own CRLF-ended
  // line.
  EXPECT_EQ(seen[0].texts[1], L"Song: Morning Walk\r\nStyle: Acoustic\r\n");
  EXPECT_FALSE(seen[0].texts[3].IsEmpty());
}

}  // namespace
}  // namespace music_test
