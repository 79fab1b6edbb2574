// The music page as a host gets it: the built libLibrary.so opened with
// dlopen, the page made, driven and released through its two exports and
// its interface, with a music engine over a temporary folder.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/music/tests/support/wave_probe.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/listview.h"
#include "host_sdk/ui/skin.h"
#include "test_support/plugin/music_page_fixture.h"
#include "library_frame/library_entity.h"
#include "rooms/music/sonavel_page.h"
#include "rooms/music/sonavel_page_imp.h"
#include "rooms/music/harmovel_room.h"
#include "rooms/music/harmovel_title_list.h"

namespace {

// Each test here gets the music engine that UseEngine sets up, after the fixture's own setup.
class SonavelPageBoundaryTest : public library_test::MusicPageFixture {
 protected:
  void SetUp() override {
    MusicPageFixture::SetUp();
    // A fatal failure in the fixture's setup leaves nothing to start the engine on, so setup stops
    // there.
    if (HasFatalFailure()) return;
    UseEngine();
  }

  // Makes the page's window as the host does and waits for the catalogue and
  // the first song's variations; the test releases the page.
  CSonavelPage* MakeAndCreate() {
    // EXPECT rather than ASSERT, because the helper returns the page; each caller asserts it is
    // not null.
    CSonavelPage* page = Make();
    EXPECT_NE(page, nullptr);
    EXPECT_TRUE(page->Create(CSonavelPage::kTemplateId, &host_.MainWindow()));
    WaitForItems(*page);
    // Clears what the host window recorded while the page was made, so later checks of NotifyCodes
    // see only what the test itself causes.
    host_.MainWindow().Clear();
    return page;
  }
};

TEST_F(SonavelPageBoundaryTest, BeforeItsWindowThePageAnswersEmpty) {
  // Releasing a null page must do nothing harmful.
  release_(nullptr);
  CSonavelPage* page = Make();
  ASSERT_NE(page, nullptr);
  // Until Create runs there is no window, and ShowPage must not make one.
  EXPECT_EQ(page->GetSafeHwnd(), nullptr);
  page->ShowPage(1);
  EXPECT_EQ(page->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(page->GetText().IsEmpty());
  EXPECT_EQ(page->GetItemCount(), 0);
  EXPECT_EQ(page->GetSelectedCount(), 0);
  ENTITY* entity = nullptr;
  // The empty answers: -1 for no next selection, 0 items or selected, a null entity and a null
  // picture.
  EXPECT_EQ(page->GetNextSelected(-1, &entity), -1);
  EXPECT_EQ(page->GetEntityAt(0, &entity), 0);
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(page->GetHotItem(), -1);
  POINT offset{};
  EXPECT_EQ(page->DrawItem(0, &offset), nullptr);
  EXPECT_EQ(page->SelectRange(0, 0, 0), 0);
  // These calls must also pass without a window.
  page->SetMenuCommandFlag(1);
  page->MoveToRect(CRect(0, 0, 800, 600));
  release_(page);
  // Releasing the page must not leave the host's window disabled.
  EXPECT_TRUE(host_.MainWindow().IsWindowEnabled());
}

TEST_F(SonavelPageBoundaryTest, ThePageIsAChildOfTheHostWithItsListsAndVariations) {
  CSonavelPage* page = MakeAndCreate();
  ASSERT_NE(page, nullptr);
  // The handle is kept because the page object is gone after release, and IsWindow on it shows the
  // window was destroyed.
  const HWND window = page->m_hWnd;
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(page->GetParent(), &host_.MainWindow());
  EXPECT_EQ(page->GetDlgCtrlID(), static_cast<int>(CSonavelPage::kTemplateId));
  EXPECT_TRUE(page->GetStyle() & WS_CHILD);
  EXPECT_TRUE(page->GetText().IsEmpty());

  page->ShowPage(1);
  EXPECT_TRUE(page->IsWindowVisible());
  page->MoveToRect(CRect(0, 0, 900, 640));
  CRect songs, variations, songTag, variationTag;
  ASSERT_NE(page->GetDlgItem(IDC_HARMOVEL_SONG_LIST), nullptr);
  ASSERT_NE(page->GetDlgItem(CHarmovel::kRoomId), nullptr);
  // The skin layout's tags give where each list belongs. Both window rects are turned into the
  // page's client coordinates before they are compared.
  page->GetLayout()->GetRectTag(L"LISTCTRL_SONG", songTag);
  page->GetLayout()->GetRectTag(L"LISTCTRL_VARIATION", variationTag);
  page->GetDlgItem(IDC_HARMOVEL_SONG_LIST)->GetWindowRect(&songs);
  page->GetDlgItem(CHarmovel::kRoomId)->GetWindowRect(&variations);
  page->ScreenToClient(&songs);
  page->ScreenToClient(&variations);
  EXPECT_EQ(songs, songTag);
  EXPECT_EQ(variations, variationTag);

  // The first style's first song is one the composer varies: placeable
  // variations, each a wave file of the page's 30 seconds.
  const auto items = Items(*page);
  ASSERT_FALSE(items.empty());
  for (const COMPOSERENTITY* item : items) {
    EXPECT_EQ(item->m_nPlaceable, 1);
    // Each variation is 30 seconds long, counted as 30 times the frames of one second.
    EXPECT_EQ(item->m_llFrames, 30 * GetOneSecondFrameCount());
    // The rendered file's own length must agree within 0.05 seconds.
    EXPECT_NEAR(host_sdk_music_test::ProbeWave(ToPath(item->m_strTrack)).Seconds(), 30.0, 0.05);
  }

  release_(page);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(host_.MainWindow().IsWindowEnabled());
}

TEST_F(SonavelPageBoundaryTest, ADragOfAVariationReachesTheHostAsANotification) {
  CSonavelPage* page = MakeAndCreate();
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->GetItemCount(), 0);
  EXPECT_TRUE(page->SelectRange(0, 0, 0));
  ENTITY* entity = nullptr;
  EXPECT_EQ(page->GetNextSelected(-1, &entity), 0);
  EXPECT_NE(entity, nullptr);
  EXPECT_EQ(page->GetSelectedCount(), 1);

  CWnd* room = page->GetDlgItem(CHarmovel::kRoomId);
  ASSERT_NE(room, nullptr);
  CWnd* list = room->GetDlgItem(CHarmovel::kListId);
  ASSERT_NE(list, nullptr);
  HWND from = nullptr;
  // Records which window sent the notification, so the test can check that the page forwards it
  // under its own handle.
  host_.MainWindow().SetNotifyCapture([&](const NMHDR& header, LPARAM) {
    from = header.hwndFrom;
    return std::any();
  });
  NMHDR header;
  header.hwndFrom = list->m_hWnd;
  header.idFrom = CHarmovel::kListId;
  header.code = LVN_BEGINDRAG;
  // A drag start from the room's list, as the list control would send it to the room.
  room->SendMessage(WM_NOTIFY, CHarmovel::kListId, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(host_.MainWindow().NotifyCodes(), std::vector<UINT>{SONAVEL_NOTIFY_DRAG_PLACEABLE});
  EXPECT_EQ(from, page->m_hWnd);

  POINT offset{};
  HBITMAP picture = page->DrawItem(0, &offset);
  EXPECT_NE(picture, nullptr);
  // The test deletes the returned bitmap itself.
  if (picture) DeleteObject(picture);
  release_(page);
}

TEST_F(SonavelPageBoundaryTest, TheDurationTheUserLeftIsTheNextPagesDuration) {
  const std::int64_t fps = GetOneSecondFrameCount();
  CSonavelPage* page = MakeAndCreate();
  ASSERT_NE(page, nullptr);
  page->ShowPage(1);
  auto* edit = dynamic_cast<CGSpinTimeEdit*>(page->GetDlgItem(CSonavelPage_imp::IDC_DURATION));
  ASSERT_NE(edit, nullptr);
  // Sets 9 seconds in the duration edit. Hiding the page then leaves that duration as the one the
  // user chose.
  edit->SetTotalFrameNum(9 * fps);
  page->ShowPage(0);
  EXPECT_FALSE(page->IsWindowVisible());
  release_(page);

  // Points the settings at the same folder again before the second page, so its duration is read
  // from there.
  host_sdk::UseSettingsFolder(settings_.path());
  page = MakeAndCreate();
  ASSERT_NE(page, nullptr);
  page->ShowPage(1);
  const auto items = Items(*page);
  ASSERT_FALSE(items.empty());
  // Every variation of the new page uses the 9 seconds left on the first page, not the default 30.
  for (const COMPOSERENTITY* item : items) EXPECT_EQ(item->m_llFrames, 9 * fps);
  release_(page);
}

}  // namespace
