/*
 * Tests that the status observer turns the engine's production length into panel calls, using
 * fakes for the engine and the panel and checking the ordered log of calls the fake panel records.
 * The fixture installs the fake engine as the wrapper's global instance before each test and
 * clears it after. The observer is given only the panel, so the engine is reached through that
 * instance. The single test makes four calls in sequence, changing length, success flag and
 * visible popup between them, so each expectation depends on the state left by the previous step.
 */
#include "library_frame/lib_status_observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/host/test_host.h"

namespace {

class FakeEngine : public CZelmarWrapper {
 public:
  // Writes value through the out-parameter even when ok is false, so a failing call still delivers
  // a number; the failed-call step checks that the observer disregards it.
  bool GetProductionDuration(std::int64_t* length) override {
    *length = value;
    return ok;
  }
  bool ok = true;
  std::int64_t value = 0;
};

class FakePanel : public ILibStatusPanel {
 public:
  explicit FakePanel(CWnd* wnd) : wnd_(wnd) {}
  CWnd* GetPanelWnd() override { return wnd_; }
  void EnableRoomButton(UINT id, BOOL enable) override {
    // The flag is logged as 1 or 0, so any non-zero BOOL matches the same expected string.
    log.push_back("enable " + std::to_string(id) + "=" + std::to_string(enable != FALSE));
  }
  BOOL IsSecondProductionRoomAllowed() override { return allowed; }
  int GetVisiblePopupId() override { return popup; }
  void ShowRoom(int room) override { log.push_back("show " + std::to_string(room)); }
  void ResetRoomButtons() override { log.push_back("reset"); }
  void SelectRange(int first, int last, int flag, int anchor, int notify) override {
    log.push_back("select " + std::to_string(first) + "," + std::to_string(last) + "," + std::to_string(flag) +
                  "," + std::to_string(anchor) + "," + std::to_string(notify));
  }
  std::vector<std::string> log;
  BOOL allowed = TRUE;
  int popup = 0;

 private:
  CWnd* wnd_;
};

class StatusObserverTest : public ::testing::Test {
 protected:
  void SetUp() override { CZelmarWrapper::SetInst(&engine_); }
  void TearDown() override { CZelmarWrapper::SetInst(nullptr); }
  test_host::TestHost host_;
  FakeEngine engine_;
  // Member order matters: host_ is built first so its main window exists when panel_ takes its
  // address, and panel_ exists before observer_ is given a pointer to it.
  FakePanel panel_{&host_.MainWindow()};
  CLibStatusObserver observer_{&panel_};
};

TEST_F(StatusObserverTest, LengthEnablesRoomButtonsAndAnEmptyProductionLeavesItsRooms) {
  using Log = std::vector<std::string>;
  // Length 250 with a second room disallowed enables only the first button, and popup 0 brings no
  // show or reset, only the cleared selection.
  engine_.value = 250;
  panel_.allowed = FALSE;
  EXPECT_EQ(observer_.OnStatusChanged(), 0);
  EXPECT_EQ(panel_.log, (Log{"enable 3766=1", "enable 3771=0", "select -1,-1,0,-1,0"}));

  panel_.log.clear();
  // Zero length with popup 4878 disables both buttons, returns the panel to room 0, resets it and
  // sends the main window one 2088 message.
  engine_.value = 0;
  panel_.popup = 4878;
  observer_.OnStatusChanged();
  EXPECT_EQ(panel_.log, (Log{"enable 3766=0", "enable 3771=0", "show 0", "reset", "select -1,-1,0,-1,0"}));
  EXPECT_EQ(host_.MainWindow().Messages(2088).size(), 1u);

  // A failed call changes no button, and counts as no production.
  panel_.log.clear();
  engine_.ok = false;
  engine_.value = 99;
  panel_.popup = 3772;
  observer_.OnStatusChanged();
  EXPECT_EQ(panel_.log, (Log{"show 0", "reset", "select -1,-1,0,-1,0"}));

  panel_.log.clear();
  // With popup 1 no room change happens, so only some popup ids make the observer leave the room.
  panel_.popup = 1;
  observer_.OnStatusChanged();
  EXPECT_EQ(panel_.log, (Log{"select -1,-1,0,-1,0"}));
  EXPECT_EQ(observer_.OnStatusText(L"x"), E_NOTIMPL);
  EXPECT_EQ(observer_.OnStatusProgress(5), E_NOTIMPL);
}

}  // namespace
