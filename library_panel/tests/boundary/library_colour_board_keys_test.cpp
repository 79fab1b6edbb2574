// The colour-board room's keys through the real libLibrary.so: the host
// hands each key to the window with the focus, as the demo host does, after
// the user clicked a board; F2 renames, Ctrl+A selects all, Delete deletes.

#include <algorithm>
#include <string>
#include <vector>

#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"
#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {
namespace {

constexpr UINT kColourBoardRoom = 1455;

class ColourBoardKeysTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    host_sdk::ResetInputState();
    // On the screen, so the pointer finds the room under it.
    host_.MainWindow().ShowWindow(SW_SHOW);
    host_sdk::RegisterTopWindow(&host_.MainWindow());
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->ShowRoom(kRoomColorBoards);
    ASSERT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
    CVirtualRoom* room = Room(kColourBoardRoom);
    ASSERT_NE(room, nullptr);
    for (CWnd* child = room->GetWindow(GW_CHILD); child && !list_; child = child->GetWindow(GW_HWNDNEXT))
      list_ = dynamic_cast<CListCtrl*>(child);
    ASSERT_NE(list_, nullptr);
    ASSERT_GE(list_->GetItemCount(), 3);
  }
  void TearDown() override {
    host_sdk::ResetInputState();
    PanelTest::TearDown();
  }

  // A left click on the board's cell, where the user sees it.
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

  void Press(UINT key, bool ctrl = false) {
    if (ctrl) router_.Key(WM_KEYDOWN, VK_CONTROL);
    router_.Key(WM_KEYDOWN, key);
    router_.Key(WM_KEYUP, key);
    if (ctrl) router_.Key(WM_KEYUP, VK_CONTROL);
    host_.Pump();
  }

  CString NameAt(int index) const {
    ENTITY* entity = nullptr;
    return library_->GetEntity(index, &entity, kRoomColorBoards, TRUE) && entity ? CString(entity->m_szName)
                                                                                  : CString();
  }
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomColorBoards); ++i) names.push_back(NameAt(i));
    return names;
  }

  int Selected() const { return library_->GetSelectedCount(kRoomColorBoards); }

  host_sdk::InputRouter router_;
  CListCtrl* list_ = nullptr;
};

TEST_F(ColourBoardKeysTest, F2RenamesTheClickedBoard) {
  ClickItem(1);
  ASSERT_EQ(Selected(), 1);
  const CString old = NameAt(1);
  Press(VK_F2);
  ASSERT_EQ(list_->GetEditingItem(), 1);
  ASSERT_NE(list_->GetEditControl(), nullptr);
  // The user types the new name over the old one and keeps it with Enter.
  list_->GetEditControl()->SetWindowTextW(L"");
  for (wchar_t c : std::wstring(L"Dusk")) router_.Char(c);
  Press(VK_RETURN);
  EXPECT_EQ(list_->GetEditingItem(), -1);
  const std::vector<CString> names = Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), CString(L"Dusk")), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), old), 0);
}

TEST_F(ColourBoardKeysTest, CtrlASelectsEveryBoard) {
  ClickItem(0);
  ASSERT_EQ(Selected(), 1);
  host_.MainWindow().Clear();
  Press('A', true);
  EXPECT_EQ(Selected(), list_->GetItemCount());
  EXPECT_FALSE(Codes().empty()) << "the host did not hear of the new selection";
}

TEST_F(ColourBoardKeysTest, DeleteRemovesTheClickedBoard) {
  const int before = library_->GetItemCount(FALSE, kRoomColorBoards);
  ClickItem(2);
  ASSERT_EQ(Selected(), 1);
  const CString name = NameAt(2);
  Press(VK_DELETE);
  EXPECT_EQ(library_->GetItemCount(FALSE, kRoomColorBoards), before - 1);
  const std::vector<CString> names = Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), name), 0);
}

}  // namespace
}  // namespace library_test
