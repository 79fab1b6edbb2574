#pragma once
// The panel on the screen, worked with the pointer and the keyboard through
// the host's input router: a click on an item's cell gives its list the
// focus, and keys then go where the host sends them.

#include <gtest/gtest.h>

#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {

class PanelKeysTest : public PanelTest {
 protected:
  // Creates the panel on the screen, so the pointer finds what is under it.
  void SetUp() override {
    PanelTest::SetUp();
    host_sdk::ResetInputState();
    host_.MainWindow().ShowWindow(SW_SHOW);
    host_sdk::RegisterTopWindow(&host_.MainWindow());
  }
  void TearDown() override {
    host_sdk::ResetInputState();
    PanelTest::TearDown();
  }

  // Shows the room and takes its item list.
  void ShowRoomAndItsList(int room, UINT roomId) {
    library_->ShowRoom(room);
    ASSERT_EQ(library_->GetCurrentRoom(), room);
    CVirtualRoom* shown = Room(roomId);
    ASSERT_NE(shown, nullptr);
    list_ = nullptr;
    for (CWnd* child = shown->GetWindow(GW_CHILD); child && !list_; child = child->GetWindow(GW_HWNDNEXT))
      list_ = dynamic_cast<CListCtrl*>(child);
    ASSERT_NE(list_, nullptr);
  }

  // A left click on the item's cell, where the user sees it.
  void ClickItem(int index) {
    CRect cell;
    ASSERT_TRUE(list_->GetItemRect(index, &cell, LVIR_ICON));
    list_->ClientToScreen(&cell);
    const POINT at = cell.CenterPoint();
    router_.MouseMove(at, 0);
    router_.MouseButton(WM_LBUTTONDOWN, at, MK_LBUTTON);
    router_.MouseButton(WM_LBUTTONUP, at, 0);
    host_.Pump();
  }

  // The key with the modifier held around it, as the keyboard sends them.
  void Press(UINT key, UINT modifier = 0) {
    if (modifier) router_.Key(WM_KEYDOWN, modifier);
    router_.Key(WM_KEYDOWN, key);
    router_.Key(WM_KEYUP, key);
    if (modifier) router_.Key(WM_KEYUP, modifier);
    host_.Pump();
  }

  host_sdk::InputRouter router_;
  CListCtrl* list_ = nullptr;
};

}  // namespace library_test
