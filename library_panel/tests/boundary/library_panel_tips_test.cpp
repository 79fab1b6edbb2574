// The panel's rich tool tip beside a room's hot item, on the test host's
// virtual clock, through the real libLibrary.so.

#include <functional>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/ui/listview.h"
#include "rooms/colour_boards/colour_board_room.h"

namespace library_test {
namespace {

// The timer id the tests look for; they only ask the host's message loop whether a timer with this
// id runs on the panel's window.
constexpr UINT_PTR kTipTimer = 4;

class TipTest : public PanelTest {
 protected:
  // Loads three colour boards by writing an archive and reading it back into the room: count 3,
  // then colour RGB(40*i, 20, 30) and time 500+i for i = 0, 1, 2, so items 0 and 1 exist for
  // SetHotItem.
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomColorBoards);
    boards_ = Room(CColorBoardRoom::kRoomId);
    ASSERT_NE(boards_, nullptr);
    CArchive out;
    out << static_cast<DWORD>(3);
    for (int i = 0; i < 3; ++i) {
      out << static_cast<DWORD>(RGB(40 * i, 20, 30));
      out << static_cast<std::int64_t>(500 + i);
    }
    // The reading archive is built from the written bytes, so Serialize on it reads the boards in
    // rather than writing them out.
    CArchive in(out.Bytes());
    boards_->Serialize(in);
    list_ = dynamic_cast<CListCtrl*>(boards_->GetDlgItem(CColorBoardRoom::kRoomId));
    ASSERT_NE(list_, nullptr);
  }
  // True while the panel's window has the tip timer, whatever started it.
  bool TimerRuns() const { return host_sdk::MessageLoop::Current()->HasTimer(library_->m_hWnd, kTipTimer); }

  CVirtualRoom* boards_ = nullptr;
  CListCtrl* list_ = nullptr;
};

TEST_F(TipTest, DeclinedTipShowsNothingAndTheTimerEndsWithTheHover) {
  list_->SetHotItem(1);
  // The due hover starts the tip timer even though no tip is shown for the hot item.
  library_->SendMessage(WM_ROOM_HOVER_DUE, CColorBoardRoom::kRoomId, 0);
  EXPECT_TRUE(TimerRuns());

  // While the item stays hot the timer keeps running.
  host_.Advance(350);
  EXPECT_TRUE(TimerRuns());

  list_->SetHotItem(-1);
  // Once no item is hot, 100 ms of virtual time is enough for the timer to be gone.
  host_.Advance(100);
  EXPECT_FALSE(TimerRuns());
}

TEST_F(TipTest, HoverEndAndRoomButtonsStopTheTimer) {
  const struct {
    const char* name;
    std::function<void(CLibrary*)> end;
  } cases[] = {
      {"HoverCancelled", [](CLibrary* l) { l->SendMessage(WM_ROOM_HOVER_CANCELLED, CColorBoardRoom::kRoomId, 0); }},
      {"ResetRoomButtons", [](CLibrary* l) { l->ResetRoomButtons(); }},
  };
  // Each case starts its own hover on item 0, so both ways of ending it begin with a running
  // timer; the later advance shows that nothing restarts it.
  for (const auto& c : cases) {
    list_->SetHotItem(0);
    library_->SendMessage(WM_ROOM_HOVER_DUE, CColorBoardRoom::kRoomId, 0);
    ASSERT_TRUE(TimerRuns()) << c.name;
    c.end(library_);
    EXPECT_FALSE(TimerRuns()) << c.name;
    host_.Advance(200);
    EXPECT_FALSE(TimerRuns()) << c.name;
  }
}

TEST_F(TipTest, MouseLeavingTheListWithoutATipDoesNotKeepTheHover) {
  // The pointer starts non-null so the test can see that the panel wrote null through the address
  // passed as lParam.
  void* keep = reinterpret_cast<void*>(0x1);
  library_->SendMessage(WM_ROOM_MOUSE_LEFT, CColorBoardRoom::kRoomId, reinterpret_cast<LPARAM>(&keep));
  EXPECT_EQ(keep, nullptr);
}

TEST_F(TipTest, AutomaticTestShowsNoTipAndKeepsNone) {
  host_.BasicSetting().record.bAutoTest = TRUE;
  list_->SetHotItem(1);
  library_->SendMessage(WM_ROOM_HOVER_DUE, CColorBoardRoom::kRoomId, 0);
  EXPECT_TRUE(TimerRuns());
  list_->SetHotItem(-1);
  // The keep-or-hide check is the host test's to skip; the hot entity is forgotten all the same.
  host_.Advance(100);
  // With the automatic-test setting the timer outlives the cleared hot item; only the cancelled
  // hover stops it.
  EXPECT_TRUE(TimerRuns());
  library_->SendMessage(WM_ROOM_HOVER_CANCELLED, CColorBoardRoom::kRoomId, 0);
  EXPECT_FALSE(TimerRuns());
}

}  // namespace
}  // namespace library_test
