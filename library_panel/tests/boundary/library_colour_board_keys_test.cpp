// The colour-board room's keys through the real libLibrary.so: the host
// hands each key to the window with the focus, as the demo host does, after
// the user clicked a board; F2 renames, Ctrl+A selects all, Delete deletes.

#include <algorithm>
#include <string>
#include <vector>

#include "rooms/colour_boards/colour_board_room.h"
#include "test_support/plugin/panel_keys_fixture.h"

namespace library_test {
namespace {

class ColourBoardKeysTest : public PanelKeysTest {
 protected:
  void SetUp() override {
    PanelKeysTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    ShowRoomAndItsList(kRoomColorBoards, CColorBoardRoom::kRoomId);
    ASSERT_GE(list_->GetItemCount(), 3);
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
  Press('A', VK_CONTROL);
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
