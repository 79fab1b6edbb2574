#include "library_frame/library_button_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_support/host/test_host.h"
#include "host_sdk/core/window.h"

namespace {

// A panel with a column of ten 28-pixel buttons, 30 pixels apart.
class ButtonBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        panel_.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(100, 50, 400, 550), &host_.MainWindow(), 27));
    for (int i = 0; i < 10; ++i) {
      auto button = std::make_unique<CWnd>();
      ASSERT_TRUE(button->Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(4, i * 30, 84, i * 30 + 28), &panel_,
                                 static_cast<UINT>(1000 + i)));
      bar_.AddButton(button.get(), TRUE);
      buttons_.push_back(std::move(button));
    }
  }
  void TearDown() override {
    buttons_.clear();
    panel_.DestroyWindow();
  }

  // Which button each slot shows, by index, and -1 for a slot whose button is hidden.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (const CBtnPosition& slot : bar_.Slots()) {
      int index = -1;
      for (std::size_t b = 0; b < buttons_.size(); ++b)
        if (buttons_[b].get() == slot.pButton && slot.pButton->GetStyle() & WS_VISIBLE)
          index = static_cast<int>(b);
      out.push_back(index);
    }
    return out;
  }
  CRect RectOf(int button) const {
    CRect r;
    buttons_[static_cast<std::size_t>(button)]->GetWindowRect(&r);
    panel_.ScreenToClient(&r);
    return r;
  }

  test_host::TestHost host_;
  CWnd panel_;
  std::vector<std::unique_ptr<CWnd>> buttons_;
  LibraryButtonBar bar_{&panel_};
};

TEST_F(ButtonBarTest, SlotsTakeTheButtonsPlacesInPanelCoordinates) {
  ASSERT_EQ(bar_.Slots().size(), 10u);
  EXPECT_EQ(bar_.Slots()[3].rect, CRect(4, 90, 84, 118));
  EXPECT_EQ(bar_.UnionRect(), CRect(4, 0, 84, 298));
  bar_.AddButton(nullptr, TRUE);
  EXPECT_EQ(bar_.Slots().size(), 10u);
}

TEST_F(ButtonBarTest, EverythingFitsWithoutReservingTheScrollButtons) {
  // A limit at the union's bottom shows all ten without taking 23 pixels off.
  bar_.FitToHeight(298);
  EXPECT_EQ(bar_.CountVisible(), 10);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(bar_.CanScrollBack());
  EXPECT_FALSE(bar_.CanScrollForward());
}

TEST_F(ButtonBarTest, ScrollingMovesButtonsThroughTheFixedSlots) {
  // 297 does not hold the last button, so 23 pixels go to the scroll buttons: 274 holds nine.
  bar_.FitToHeight(297);
  EXPECT_EQ(bar_.CountVisible(), 9);
  // 240 - 23 = 217 holds seven.
  bar_.FitToHeight(240);
  EXPECT_EQ(bar_.CountVisible(), 7);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1, -1, -1}));
  EXPECT_FALSE(bar_.CanScrollBack());
  ASSERT_TRUE(bar_.CanScrollForward());

  int steps = 0;
  while (bar_.CanScrollForward()) {
    bar_.ScrollForward();
    ++steps;
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(bar_.GetOffset(), 3);
  EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, -1, -1, -1}));
  // Button 3 now stands in the first slot.
  EXPECT_EQ(RectOf(3), CRect(4, 0, 84, 28));
  EXPECT_TRUE(bar_.CanScrollBack());

  bar_.ScrollBack();
  EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, -1, -1, -1}));

  // Growing until all fit brings the offset back to 0.
  bar_.FitToHeight(400);
  EXPECT_EQ(bar_.GetOffset(), 0);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(RectOf(9), CRect(4, 270, 84, 298));
}

TEST_F(ButtonBarTest, WantedFlagFollowsTheButtonInItsSlot) {
  bar_.SetButtonWanted(buttons_[2].get(), FALSE);
  EXPECT_FALSE(bar_.Slots()[2].bWanted);
  EXPECT_TRUE(bar_.Slots()[1].bWanted);
}

}  // namespace
