// The music page of the loaded plug-in as a user meets it: variations that
// render off the GUI thread (the newest request winning), "Add to Music
// Track", the duration typed as bare digits, the loudness of the renders,
// the selected item's frame, and a host without a data folder.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <map>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/music/tests/support/wave_probe.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/library_entity.h"
#include "library_panel/tests/boundary/library_room_pixels.h"
#include "rooms/music/sonavel_page.h"
#include "test_support/files/temp_folder.h"
#include "test_support/plugin/music_page_fixture.h"
#include "rooms/music/harmovel_room.h"
#include "rooms/music/sonavel_page_imp.h"

namespace {

namespace fs = std::filesystem;

// Answers from a script and notes, when each modal shows, what the test
// asks to see at that moment.
class WatchingPresenter : public IModalPresenter {
 public:
  ModalAnswer Present(const ModalRequest& request) override {
    if (watch) seenThen.push_back(watch());
    return script.Present(request);
  }
  ScriptedModalPresenter script;
  std::function<CString()> watch;
  std::vector<CString> seenThen;
};

class SonavelPageUserTest : public library_test::MusicPageFixture {
 protected:
  CGSpinTimeEdit* DurationEdit() {
    return dynamic_cast<CGSpinTimeEdit*>(page_->GetDlgItem(CSonavelPage_imp::IDC_DURATION));
  }
  CListCtrl* RoomList() {
    CWnd* room = page_->GetDlgItem(CHarmovel::kRoomId);
    return room ? dynamic_cast<CListCtrl*>(room->GetDlgItem(CHarmovel::kListId)) : nullptr;
  }
  CPoint ItemCentre(int index) {
    CRect icon;
    RoomList()->GetItemRect(index, &icon, LVIR_ICON);
    return icon.CenterPoint();
  }

  // The user presses the left button on the item and moves the mouse away
  // with it held, as a drag to the host's timeline starts.
  void DragItem(int index) {
    CListCtrl* list = RoomList();
    ASSERT_NE(list, nullptr);
    const CPoint at = ItemCentre(index);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    list->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 40, at.y + 40));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 40, at.y + 40));
  }

  // A left click on the item, as the user selects it.
  void ClickItem(int index) {
    CListCtrl* list = RoomList();
    ASSERT_NE(list, nullptr);
    const CPoint at = ItemCentre(index);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    host_.Pump();
  }

  // The item's cell as the host paints the list.
  QImage Cell(int index) {
    CListCtrl* list = RoomList();
    CRect cell;
    EXPECT_TRUE(list->GetItemRect(index, &cell, LVIR_BOUNDS));
    return library_test::PaintedWindow(*list).copy(cell.left, cell.top, cell.Width(), cell.Height());
  }

  // The item's cell, frame after frame until its fade ends (each frame goes
  // to seen, when given); the settled picture.
  QImage SettledCell(int index, const std::function<void(const QImage&)>& seen = {}) {
    QImage last = Cell(index);
    if (seen) seen(last);
    EXPECT_TRUE(host_.AdvanceUntil(
        [&] {
          const QImage now = Cell(index);
          if (seen) seen(now);
          const bool same = now == last;
          last = now;
          return same;
        },
        kFrameMs, std::chrono::seconds(5)))
        << "the cell never settles";
    return last;
  }
  static constexpr host_sdk::TimeMs kFrameMs = 40;

  // A right click on the item, whose menu the presenter answers.
  void RightClickItem(int index) {
    CListCtrl* list = RoomList();
    ASSERT_NE(list, nullptr);
    const CPoint at = ItemCentre(index);
    list->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    list->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }

  // The user clicks into the duration and types the text, staying in it.
  void TypeIntoDuration(const wchar_t* text) {
    CGSpinTimeEdit* edit = DurationEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SendMessage(WM_KEYDOWN, VK_END, 0);
    for (int i = 0; i < 16; ++i) edit->SendMessage(WM_CHAR, VK_BACK, 0);
    for (const wchar_t* c = text; *c; ++c) edit->SendMessage(WM_CHAR, *c, 0);
  }

  // The user clicks into the duration, types the text and leaves the edit.
  void TypeDuration(const wchar_t* text) {
    CGSpinTimeEdit* edit = DurationEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SendMessage(WM_KEYDOWN, VK_END, 0);
    for (int i = 0; i < 16; ++i) edit->SendMessage(WM_CHAR, VK_BACK, 0);
    for (const wchar_t* c = text; *c; ++c) edit->SendMessage(WM_CHAR, *c, 0);
    page_->SetFocus();
  }
};

// A change of duration returns at once with an empty room; the render runs
// on a worker, and of two quick changes only the newer one's items appear
// (the older render is cancelled, its long file never finished).
TEST_F(SonavelPageUserTest, VariationsRenderOnAWorkerAndTheNewestDurationWins) {
  UseEngine();
  ASSERT_NE(Open(), nullptr);
  const std::int64_t fps = GetOneSecondFrameCount();
  TypeDuration(L"00:10:00:00");
  EXPECT_EQ(page_->GetItemCount(), 0) << "the render ran on the GUI thread";
  TypeDuration(L"00:00:07:00");
  WaitForItems();
  const auto items = Items();
  ASSERT_FALSE(items.empty());
  for (const COMPOSERENTITY* item : items) {
    EXPECT_EQ(item->m_llFrames, 7 * fps);
    EXPECT_NEAR(host_sdk_music_test::ProbeWave(ToPath(item->m_strTrack)).Seconds(), 7.0, 0.05);
  }
  for (const auto& entry : fs::directory_iterator(engineFolder_.path() / "engine" / "Renders")) {
    if (entry.path().extension() != ".wav") continue;
    EXPECT_LT(host_sdk_music_test::ProbeWave(entry.path()).Seconds(), 599.0) << entry.path();
  }
}

// Each variation is normalised: its loudest sample lies near -1 dBFS and none clips.
TEST_F(SonavelPageUserTest, RenderedVariationsPeakNearOneDecibelBelowFullScale) {
  UseEngine();
  ASSERT_NE(Open(), nullptr);
  for (const COMPOSERENTITY* item : Items()) {
    const auto wave = host_sdk_music_test::ProbeWave(ToPath(item->m_strTrack));
    ASSERT_TRUE(wave.ok);
    EXPECT_NEAR(wave.peak, 0.891, 0.01) << WideToUtf8(item->m_strTrack.View());
    EXPECT_GT(wave.rms, 0.05);
  }
}

// "Add to Music Track" from the item's menu asks the host to add it and then
// tells the user it was added.
TEST_F(SonavelPageUserTest, AddToMusicTrackNotifiesTheHostAndTellsTheUser) {
  UseEngine();
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  const COMPOSERENTITY* clicked = Items().at(0);
  presenter.ExpectMenu(ID_HARMOVEL_ADD_TO_TRACK);
  presenter.ExpectMessageBox(IDOK);
  RightClickItem(0);
  host_.Pump();
  EXPECT_TRUE(presenter.Failures().empty());
  ENTITY* entity = nullptr;
  ASSERT_EQ(page_->GetNextSelected(-1, &entity), 0);
  ASSERT_EQ(entity, clicked) << "the right click did not select the item under the pointer";
  const auto codes = host_.MainWindow().NotifyCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), SONAVEL_NOTIFY_ADD_TO_TRACK), codes.end());
  const auto seen = presenter.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].kind, ModalRequest::Kind::MessageBox);
  EXPECT_GE(seen[1].text.Find(entity->m_szName), 0) << WideToUtf8(seen[1].text.View());
}

// The catalogue the program ships lists every style and song under a name of
// its own: none differs from another only in case, in the style list or in
// the catalogue dialog the page's button opens.
TEST_F(SonavelPageUserTest, TheShippedCatalogueHasNoTwoNamesThatDifferOnlyInCase) {
  UseEngine();
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  auto twins = [](const std::vector<std::wstring>& names) {
    std::map<std::wstring, std::wstring> seen;
    std::vector<std::string> found;
    for (const std::wstring& name : names) {
      std::wstring key = name;
      std::transform(key.begin(), key.end(), key.begin(), [](wchar_t c) { return std::towlower(c); });
      const auto [at, fresh] = seen.emplace(key, name);
      if (!fresh) found.push_back(WideToUtf8(at->second) + " / " + WideToUtf8(name));
    }
    return found;
  };

  auto* styles = dynamic_cast<CGComboBox*>(page_->GetDlgItem(CSonavelPage_imp::IDC_STYLE));
  ASSERT_NE(styles, nullptr);
  std::vector<std::wstring> styleNames;
  for (int i = 0; i < styles->GetCount(); ++i) styleNames.push_back(styles->GetLBText(i).Str());
  ASSERT_GE(styleNames.size(), 2u);
  EXPECT_EQ(twins(styleNames), std::vector<std::string>{});

  presenter.Expect(ModalRequest::Kind::Dialog, ModalAnswer::Result(IDCANCEL), MelodrithHelper::kDialogName);
  CWnd* button = page_->GetDlgItem(CSonavelPage_imp::IDC_CATALOGUE);
  ASSERT_NE(button, nullptr);
  CRect rect;
  button->GetClientRect(&rect);
  const LPARAM at = MAKELPARAM(rect.Width() / 2, rect.Height() / 2);
  button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  button->SendMessage(WM_LBUTTONUP, 0, at);
  host_.Pump();
  ASSERT_TRUE(presenter.Failures().empty()) << presenter.Failures().front();
  const auto seen = presenter.Seen();
  ASSERT_EQ(seen.size(), 1u);
  // The sound font first, then every song of the catalogue.
  ASSERT_GT(seen[0].texts.size(), 2u);
  std::vector<std::wstring> songs;
  for (std::size_t i = 1; i < seen[0].texts.size(); ++i) songs.push_back(seen[0].texts[i].Str());
  EXPECT_EQ(twins(songs), std::vector<std::string>{});
}

// Digits typed without separators fill the time code from the right; a time
// the page cannot take is refused with a message, never silently changed.
TEST_F(SonavelPageUserTest, BareDigitsInTheDurationFillFromTheRightOrAreRefused) {
  UseEngine();
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  const std::int64_t fps = GetOneSecondFrameCount();
  TypeDuration(L"00001200");
  WaitForItems();
  EXPECT_EQ(DurationEdit()->GetTotalFrameNum(), 12 * fps);
  EXPECT_EQ(Items().front()->m_llFrames, 12 * fps);

  presenter.ExpectMessageBox(IDOK);
  TypeDuration(L"000012");  // twelve frames: below the shortest duration
  host_.Pump();
  EXPECT_TRUE(presenter.Failures().empty());
  ASSERT_EQ(presenter.Seen().size(), 1u) << "refused without a word";
  EXPECT_EQ(DurationEdit()->GetTotalFrameNum(), 12 * fps) << "the duration in force stays";
  WaitForItems();
  EXPECT_EQ(Items().front()->m_llFrames, 12 * fps);
}

// A variation handed to the host, by a drag to its timeline or by "Add to
// Music Track", is the host's file: the renders of a later duration prune
// the cache (here to nothing), and the file handed over stays while the one
// only shown goes.
TEST_F(SonavelPageUserTest, ARenderHandedToTheHostSurvivesThePruneOfTheNextDuration) {
  struct Road {
    const char* name;
    bool drag;
  } roads[] = {{"dragged to the timeline", true}, {"added to the music track", false}};
  UseEngine();
  engine_->SetRenderCacheBytes(0);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  const wchar_t* durations[] = {L"00:00:07:00", L"00:00:08:00"};
  for (std::size_t r = 0; r < std::size(roads); ++r) {
    const Road& road = roads[r];
    SCOPED_TRACE(road.name);
    const auto shown = Items();
    ASSERT_GE(shown.size(), 2u);
    host_.MainWindow().Clear();
    if (road.drag) {
      DragItem(1);
    } else {
      presenter.ExpectMenu(ID_HARMOVEL_ADD_TO_TRACK);
      presenter.ExpectMessageBox(IDOK);
      RightClickItem(1);
    }
    host_.Pump();
    EXPECT_TRUE(presenter.Failures().empty());
    const auto codes = host_.MainWindow().NotifyCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(),
                        road.drag ? SONAVEL_NOTIFY_DRAG_PLACEABLE : SONAVEL_NOTIFY_ADD_TO_TRACK),
              codes.end());
    // The host takes the selected item's file, as it does on the notification.
    ENTITY* entity = nullptr;
    ASSERT_EQ(page_->GetNextSelected(-1, &entity), 1);
    const fs::path handed = ToPath(static_cast<const COMPOSERENTITY*>(entity)->m_strTrack);
    const fs::path onlyShown = ToPath(shown[0]->m_strTrack);
    ASSERT_NE(handed, onlyShown);

    TypeDuration(durations[r]);
    WaitForItems();
    EXPECT_TRUE(fs::exists(handed)) << "the file the host holds was deleted";
    EXPECT_FALSE(fs::exists(onlyShown)) << "nothing was pruned";
  }
}

// Enter in the duration applies it at once, the focus still in the box. A
// duration the page cannot take is refused at that moment: while the message
// shows, the box already shows the duration that stays, and the message names
// what was typed, what it reads as and what stays.
TEST_F(SonavelPageUserTest, EnterAppliesTheDurationAndEachRefusalSaysWhatStaysAtOnce) {
  UseEngine();
  WatchingPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  const std::int64_t fps = GetOneSecondFrameCount();
  CGSpinTimeEdit* edit = DurationEdit();
  ASSERT_NE(edit, nullptr);

  TypeIntoDuration(L"00001500");
  edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(CWnd::GetFocus(), edit) << "Enter left the duration";
  WaitForItems();
  ASSERT_FALSE(Items().empty());
  EXPECT_EQ(Items().front()->m_llFrames, 15 * fps) << "Enter did not apply the duration";

  const CString stays = edit->FormatFrames(15 * fps);
  presenter.watch = [edit] {
    CString shown;
    edit->GetWindowText(shown);
    return shown;
  };
  struct Refusal {
    const char* name;
    const wchar_t* typed;
    bool isTime;
  } refusals[] = {{"twelve frames, below the shortest", L"12", true},
                  {"two hours, above the longest", L"02000000", true},
                  {"no time", L"1:2:3:4:5", false}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    presenter.script.Reset();
    presenter.seenThen.clear();
    presenter.script.ExpectMessageBox(IDOK);
    TypeIntoDuration(r.typed);
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(presenter.script.Failures().empty());
    const auto seen = presenter.script.Seen();
    ASSERT_EQ(seen.size(), 1u) << "refused without a word, or the word comes later";
    ASSERT_EQ(presenter.seenThen.size(), 1u);
    EXPECT_EQ(presenter.seenThen[0], stays) << "the box showed another value than the one that stays";
    const CString text = seen[0].text;
    EXPECT_GE(text.Find(CString(L"\"") + r.typed + L"\""), 0) << WideToUtf8(text.View());
    // How the time was read (twelve frames, not twelve seconds).
    if (r.isTime) {
      EXPECT_GE(text.Find(edit->FormatFrames(edit->ParseFrames(r.typed))), 0) << WideToUtf8(text.View());
    }
    EXPECT_GE(text.Find(stays), 0) << WideToUtf8(text.View());
    EXPECT_EQ(edit->GetTotalFrameNum(), 15 * fps);
    // Nothing was applied: the room keeps its items (a refill would empty it).
    ASSERT_GT(page_->GetItemCount(), 0);
    EXPECT_EQ(Items().front()->m_llFrames, 15 * fps);
  }
}

// Answers from a script and notes, when each modal shows, whether the host
// had heard what the test watches for by then.
class ClickWatchingPresenter : public IModalPresenter {
 public:
  ModalAnswer Present(const ModalRequest& request) override {
    heardThen.push_back(heard && heard());
    return script.Present(request);
  }
  ScriptedModalPresenter script;
  std::function<bool()> heard;
  std::vector<bool> heardThen;
};

// A refused duration and a click elsewhere, through the host's input router:
// the click lands on what the user clicked (here the page's close button,
// which tells the host), and the refusal is said once the click is over. A
// message box is modal: a button released while it is up never reaches the
// host's windows, as on the demo host's screen.
TEST_F(SonavelPageUserTest, ARefusedDurationIsSaidWithoutEatingTheClickThatLeftTheBox) {
  UseEngine();
  ClickWatchingPresenter presenter;
  ScopedModalPresenter scope(&presenter);
  ASSERT_NE(Open(), nullptr);
  host_sdk::ResetInputState();
  host_.MainWindow().ShowWindow(SW_SHOW);
  host_sdk::RegisterTopWindow(&host_.MainWindow());
  host_sdk::InputRouter router;
  presenter.heard = [this] {
    const auto codes = host_.MainWindow().NotifyCodes();
    return std::find(codes.begin(), codes.end(), SONAVEL_NOTIFY_CLOSE) != codes.end();
  };
  // The middle of a control on the screen, short of a strip at its right (the time edit's spin buttons).
  auto centre = [](CWnd* wnd, int rightStrip = 0) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    return POINT{rect.left + (rect.Width() - rightStrip) / 2, rect.top + rect.Height() / 2};
  };
  // A click whose release is lost when a modal box came up under the press.
  auto click = [&](POINT at, bool twice = false) {
    router.MouseMove(at, 0);
    const std::size_t boxes = presenter.heardThen.size();
    router.MouseButton(WM_LBUTTONDOWN, at, MK_LBUTTON);
    if (presenter.heardThen.size() == boxes) router.MouseButton(WM_LBUTTONUP, at, 0);
    if (twice) {
      router.MouseButton(WM_LBUTTONDBLCLK, at, MK_LBUTTON);
      router.MouseButton(WM_LBUTTONUP, at, 0);
    }
    router.MouseMove(at, 0);
    host_.Pump();
  };
  CGSpinTimeEdit* edit = DurationEdit();
  CWnd* close = page_->GetDlgItem(CSonavelPage_imp::IDC_CLOSE);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(close, nullptr);
  const std::int64_t before = edit->GetTotalFrameNum();

  // A double click selects the duration; "12" (twelve frames) replaces it.
  click(centre(edit, CGSpinTimeEdit::kSpinWidth), true);
  ASSERT_EQ(CWnd::GetFocus(), edit);
  router.Char(L'1');
  router.Char(L'2');
  host_.MainWindow().Clear();
  presenter.script.ExpectMessageBox(IDOK);
  click(centre(close));

  EXPECT_TRUE(presenter.script.Failures().empty());
  EXPECT_TRUE(presenter.heard()) << "the click on the close button was swallowed";
  const auto seen = presenter.script.Seen();
  ASSERT_EQ(seen.size(), 1u) << "refused without a word";
  EXPECT_GE(seen[0].text.Find(L"\"12\""), 0) << WideToUtf8(seen[0].text.View());
  EXPECT_EQ(presenter.heardThen, std::vector<bool>{true}) << "the refusal came before the click landed";
  EXPECT_EQ(edit->GetTotalFrameNum(), before) << "the duration in force stays";
  host_sdk::ResetInputState();
}

// The item the user clicks is framed with the skin's frame, frame after
// frame, and the frame image's transparency key (magenta) never shows; a
// click on another item moves the frame there.
TEST_F(SonavelPageUserTest, TheSelectedVariationIsFramedWithoutTheTransparencyKey) {
  UseEngine();
  ASSERT_NE(Open(), nullptr);
  ASSERT_GE(page_->GetItemCount(), 2);
  const auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if ((a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu)) ++n;
    return n;
  };
  ClickItem(1);
  const QImage unselected = SettledCell(0);

  ClickItem(0);
  int frames = 0, magenta = 0;
  const QImage selected = SettledCell(0, [&](const QImage& cell) {
    ++frames;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x)
        if ((cell.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu) ++magenta;
  });
  ASSERT_EQ(selected.size(), unselected.size());
  EXPECT_GE(frames, 2);
  EXPECT_EQ(magenta, 0);
  EXPECT_GT(differing(selected, unselected), 50) << "the selection is not drawn";

  ClickItem(1);
  EXPECT_LE(differing(SettledCell(0), unselected), 50) << "the frame stayed on the item left";
}

// A host without a data folder: the renders go to a temporary folder, never
// into the folder the host was started from.
TEST_F(SonavelPageUserTest, WithoutADataFolderNoRenderIsWrittenIntoTheCurrentFolder) {
  qv::test::TempFolder started;
  const fs::path before = fs::current_path();
  fs::current_path(started.path());
  SetApplicationDataPath(CString());
  ASSERT_NE(Open(), nullptr);
  const auto items = Items();
  ASSERT_FALSE(items.empty());
  EXPECT_TRUE(fs::is_regular_file(ToPath(items.front()->m_strTrack)));
  EXPECT_TRUE(ToPath(items.front()->m_strTrack).is_absolute());
  release_(page_);
  page_ = nullptr;
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(started.path()));
}

}  // namespace
