/*
 * Drives an InputRouter against a top-level ControlParent that holds two buttons. It checks how
 * screen points find windows, how a pressed button keeps the mouse until release, how a disabled
 * parent blocks its children and how keys reach the focus. SetUp resets the global input state so
 * that one test's capture, hot window or key state cannot reach the next.
 */
#include "host_sdk/ui/controls_input.h"

#include <gtest/gtest.h>

#include "host_sdk/core/clock.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/ui/tests/support/control_parent.h"

namespace {

using host_sdk::InputRouter;
using host_sdk::MessageLoop;
using host_sdk::VirtualClock;
using host_sdk_test::ControlParent;
using Lines = std::vector<std::string>;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_sdk::ResetInputState();
    // The parent's client origin sits at screen (100, 50), so left covers screen x 110..209 and y
    // 60..89, and right covers x 300..399.
    ASSERT_TRUE(parent.CreateTop(CRect(100, 50, 500, 350)));
    ASSERT_TRUE(left.Create(L"Left", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &parent, 1));
    ASSERT_TRUE(right.Create(L"Right", WS_CHILD | WS_VISIBLE, CRect(200, 10, 300, 40), &parent, 2));
    // Emptying the log here leaves each test with only its own lines.
    parent.Take();
  }

  VirtualClock clock;
  MessageLoop loop{clock};
  ControlParent parent;
  CGButton left, right;
  InputRouter router;
};

TEST_F(InputTest, PointsFindTheDeepestVisibleWindow) {
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{115, 65}), &left);
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{150, 200}), &parent);
  // (50, 50) lies outside the parent, so no window is found.
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{50, 50}), nullptr);
  // A hidden child is skipped, so its point falls through to the parent.
  right.ShowWindow(SW_HIDE);
  EXPECT_EQ(host_sdk::WindowFromScreenPoint(POINT{305, 65}), &parent);
}

TEST_F(InputTest, TheButtonPressedKeepsTheMouseUntilItIsUp) {
  router.MouseMove(POINT{115, 65}, 0);
  EXPECT_TRUE(left.IsHot());
  router.MouseButton(WM_LBUTTONDOWN, POINT{115, 65}, MK_LBUTTON);
  EXPECT_TRUE(left.IsPressed());
  // Over the other button the pressed one still hears the mouse: shown released.
  router.MouseMove(POINT{305, 65}, MK_LBUTTON);
  EXPECT_FALSE(left.IsPressed());
  EXPECT_FALSE(right.IsHot());
  router.MouseButton(WM_LBUTTONUP, POINT{305, 65}, 0);
  EXPECT_TRUE(parent.Take().empty());  // released outside: no click
  // Leaving the first button for the second tells the first.
  router.MouseMove(POINT{305, 66}, 0);
  EXPECT_FALSE(left.IsHot());
  EXPECT_TRUE(right.IsHot());
  router.MouseButton(WM_LBUTTONDOWN, POINT{305, 66}, MK_LBUTTON);
  router.MouseButton(WM_LBUTTONUP, POINT{305, 66}, 0);
  EXPECT_EQ(parent.Take(), (Lines{"cmd 2 0"}));
  // A null pointer fails; a real one gets the last point the router moved to.
  EXPECT_EQ(GetCursorPos(nullptr), FALSE);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 305);
}

TEST_F(InputTest, AHoldEndsWhenTheMouseMovesWithoutButtons) {
  // The button came up in a menu the press opened: the next move ends the hold.
  router.MouseButton(WM_LBUTTONDOWN, POINT{115, 65}, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), left.m_hWnd);
  // Zero flags means no button is down, so the capture is let go.
  router.MouseMove(POINT{305, 65}, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(right.IsHot());
}

TEST_F(InputTest, ADisabledWindowAndItsChildrenGetNoInput) {
  parent.EnableWindow(FALSE);
  router.MouseButton(WM_LBUTTONDOWN, POINT{115, 65}, MK_LBUTTON);
  router.MouseButton(WM_LBUTTONUP, POINT{115, 65}, 0);
  EXPECT_FALSE(left.IsPressed());
  EXPECT_TRUE(parent.Take().empty());
}

TEST_F(InputTest, KeysGoToTheFocusAndKeepTheKeyState) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 200, 124), &parent, 3));
  edit.SetFocus();
  router.Key(WM_KEYDOWN, VK_SHIFT);
  EXPECT_LT(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  // After a and b the caret is at 2; Left with Shift then selects 1..2.
  router.Char(L'a');
  router.Char(L'b');
  router.Key(WM_KEYDOWN, VK_LEFT);  // with Shift held: selects
  router.Key(WM_KEYUP, VK_SHIFT);
  EXPECT_EQ(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  int start, end;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"ab"));
}

}  // namespace
